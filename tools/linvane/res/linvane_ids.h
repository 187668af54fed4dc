// The ids of the linvane tool's own resources, as its resource script (linvane.rc)
// numbers them: the strings, the picture strip of the device tree, and the dialogs of the
// Device Manager home screen with their controls.
#pragma once

#include <cstdint>

// Message-box caption.
inline constexpr uint16_t kCaptionDevices = 400;

// Strings.
inline constexpr uint16_t kStrOtherPorts = 200;     // the node of ports of no adapter
inline constexpr uint16_t kMsgNoPages = 201;        // %1: the device
inline constexpr uint16_t kMsgRemoveQuestion = 202; // %1: the description, %2: its ports
inline constexpr uint16_t kMsgNothingToMend = 204;  // %1: the findings
inline constexpr uint16_t kMsgNoFindings = 205;
inline constexpr uint16_t kMsgMendable = 206; // %1: the findings

// Bitmaps.
inline constexpr uint16_t kBitmapTree = 171; // two cells, one above the other: adapter, port

// The home screen.
inline constexpr uint16_t kMG_Template = 100;
inline constexpr int32_t kMG_Ctrl_List = 1001;
inline constexpr int32_t kMG_Ctrl_Properties = 1002;
inline constexpr int32_t kMG_Ctrl_AddAdapter = 1003;
inline constexpr int32_t kMG_Ctrl_Remove = 1004;
inline constexpr int32_t kMG_Ctrl_Check = 1005;

// Add Adapter.
inline constexpr uint16_t kAA_Template = 110;
inline constexpr int32_t kAA_Ctrl_Models = 1101;

// Check Devices.
inline constexpr uint16_t kCK_Template = 120;
inline constexpr int32_t kCK_Ctrl_Findings = 1201;
inline constexpr int32_t kCK_Ctrl_Fix = 1202;
inline constexpr int32_t kCK_Ctrl_Status = 1203;
