// The ids of linvprop's strings and bitmaps, as its resource script (linvprop.rc) numbers
// them. The dialog templates and their controls are named by the views that run them
// (vc_*.h); the list entries 200-314 by the settings tables (linesettings.h).
#pragma once

#include <cstdint>

// Message-box captions.
inline constexpr uint16_t kCaptionCannotContinue = 400;
inline constexpr uint16_t kCaptionInvalidSettings = 401;
inline constexpr uint16_t kCaptionConfirmation = 402;
inline constexpr uint16_t kCaptionAlert = 403;

// Messages.
inline constexpr uint16_t kMsgNoMemorySheet = 500;
inline constexpr uint16_t kMsgNoMemoryPortConfiguration = 501;
inline constexpr uint16_t kMsgNoMemoryPortSettings = 502; // Port Properties, Device Properties
inline constexpr uint16_t kMsgNoMemoryDialog = 503; // Advanced, Copy Port Settings, Renumber Ports
inline constexpr uint16_t kMsgBaudRateUnavailable = 504;
inline constexpr uint16_t kMsgBaudRateNotNumeric = 505;
inline constexpr uint16_t kMsgComNumberInUse = 506;
inline constexpr uint16_t kMsgRenumberConflict = 507;
inline constexpr uint16_t kMsgBaudRateLockedSeeAdvanced = 508;      // the page has Advanced...
inline constexpr uint16_t kMsgBaudRateLockedSeeDeviceManager = 509; // it has not
inline constexpr uint16_t kMsgWaitTimeoutNotNumeric = 510;
inline constexpr uint16_t kMsgLatencyNotNumeric = 511;
inline constexpr uint16_t kMsgLatencyChanged = 512;
inline constexpr uint16_t kMsgConfigurationChanged = 513;
inline constexpr uint16_t kMsgOctetOutOfRange = 514;   // Device Properties' address boxes
inline constexpr uint16_t kMsgTcpPortOutOfRange = 515; // and its TCP port box
inline constexpr uint16_t kMsgSaveFailed = 516; // %s: the device whose changes were not saved

// Bitmaps.
inline constexpr uint16_t kBitmapPortListStrip = 171;       // adapter and port cells of the lists
inline constexpr uint16_t kBitmapDeviceConfiguration = 151; // the Device Configuration page
inline constexpr uint16_t kBitmapPortSettings = 152;        // the Port Properties pages
