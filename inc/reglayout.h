// The registry layout shared by both libraries: every key path and value name in one
// place. Paths are relative to the local-machine root.
#pragma once

#include <cstdint>

// Device tree.
inline constexpr char kRegEnum[] = "Enum";
inline constexpr char kRegEnumPrefix[] = "Enum\\";
inline constexpr char kRegRootPrefix[] = "Root\\";
inline constexpr char kRegEnumRootPrefix[] = "Enum\\Root\\";
inline constexpr char kRegEnumMFPrefix[] = "Enum\\MF\\";
inline constexpr char kRegParameters[] = "Parameters";
// Driver keys: this prefix followed by a device key's "Driver" value (40 characters).
inline constexpr char kRegDriverPrefix[] = "System\\CurrentControlSet\\Services\\Class\\";
inline constexpr uint32_t kRegDriverPrefixLen = sizeof(kRegDriverPrefix) - 1;
// Serial device map.
inline constexpr char kRegSerialComm[] = "Hardware\\DeviceMap\\SerialComm";

// Device classes.
inline constexpr char kClassAdapter[] = "ZelkorLinvane";
inline constexpr char kClassPorts[] = "Ports";

// Values of every device key (written by the device installer).
inline constexpr char kValClass[] = "Class";
inline constexpr char kValDriver[] = "Driver";
// Adapter device key.
inline constexpr char kValPortHdIdPrefix[] = "PortHdIdPrefix";
inline constexpr char kValIpAddress[] = "IpAddress";
inline constexpr char kValTcpPort[] = "TcpPort";
inline constexpr char kValScreenname[] = "Screenname";
inline constexpr char kValHostname[] = "Hostname";
inline constexpr char kValSendKeepAlive[] = "SendKeepAlive";
// Port parameter key under the adapter.
inline constexpr char kValSerialComm[] = "SerialComm";
// Port device key.
inline constexpr char kValHardwareID[] = "HardwareID";
inline constexpr char kValPortName[] = "PortName";
inline constexpr char kValDeviceDesc[] = "DeviceDesc";
inline constexpr char kValFriendlyName[] = "FRIENDLYNAME";
inline constexpr char kValForceBaud[] = "ForceBaud";
inline constexpr char kValDoWriteImmed[] = "DoWriteImmed";
inline constexpr char kValNoNetwDoAllowOpens[] = "NoNetwDoAllowOpens";
// Port driver key.
inline constexpr char kValDCB[] = "DCB";

// Default TCP port of an adapter's service.
inline constexpr uint32_t kDefaultTcpPort = 771;
// Buffer size of every registry string and path of the system (255 characters and NUL).
inline constexpr uint32_t kMaxPath = 256;
