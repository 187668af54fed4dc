// The ids of linvinst's strings and bitmap, as its resource script (linvinst.rc) numbers
// them. They are this library's own: its 503 is not linvprop's. The dialog templates and
// their controls are named by the view that runs them (vc_dp.h).
#pragma once

#include <cstdint>

// Message-box captions.
inline constexpr uint16_t kCaptionCannotContinue = 400;
inline constexpr uint16_t kCaptionInvalidSettings = 401;
inline constexpr uint16_t kCaptionAlert = 403;

// Messages.
inline constexpr uint16_t kMsgNoMemoryAddressPrompt = 503;
inline constexpr uint16_t kMsgInstallCancelled = 504;
inline constexpr uint16_t kMsgOctetOutOfRange = 505;   // the address prompt's octet boxes
inline constexpr uint16_t kMsgTcpPortOutOfRange = 506; // and its TCP port box

// Bitmaps.
inline constexpr uint16_t kBitmapAddressPrompt = 152; // the picture of the address prompt
