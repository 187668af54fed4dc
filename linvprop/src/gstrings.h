// Texts of linvprop that are not in its string table: the version line of the Device
// Configuration page and the page's title.
#pragma once

inline constexpr char kPropPageVersionString[] = "Version: 1.0.10.0";
inline constexpr char kDeviceConfigTitle[] = "Device Configuration";
