// A generated registry laid out like the real system's, for benchmarks (registry load and
// save, device enumeration).
#pragma once

#include <string>

namespace linvbench {

// Replaces the store's content with `adapters` installed adapters of `portsPerAdapter`
// ports each (a "ZelkorWave16" model, whatever the port count), as the device installer
// and the libraries write them (sizes as in the registry layout: installer strings with
// their NUL, the libraries' strings "length + 2"):
//   Enum\Root\ZelkorLinvane\NNNN                      adapter key: "PortHdIdPrefix",
//       "IpAddress" (4-byte binary), "TcpPort" (4-byte binary), "Class", "Driver"
//   Enum\Root\ZelkorLinvane\NNNN\Parameters\n         "SerialComm", n = 0 .. ports - 1
//   Enum\MF\CHILDnnnn\Root&ZelkorLinvane&NNNN          port key: "HardwareID", "PortName",
//       "DeviceDesc", "FRIENDLYNAME", "Class"="Ports", "Driver"="Ports\PPPP"
//   System\CurrentControlSet\Services\Class\Ports\PPPP          28-byte "DCB"
//   System\CurrentControlSet\Services\Class\ZelkorLinvane\NNNN  adapter driver key (empty)
//   Hardware\DeviceMap\SerialComm                 the serial device map: one value per
//       port, named by its port name and holding it
// NNNN is the adapter number, nnnn the child (port) number on its adapter and PPPP the
// port's number over all adapters, in four figures (more when needed). Ports are named
// COM5 upward over all adapters (past COM256 for large counts), so the serial device map
// of a large site is one key with many thousand values.
void GenerateRegistry(unsigned adapters, unsigned portsPerAdapter);

// The registry of GenerateRegistry(adapters, portsPerAdapter) as the text of a registry
// file, generated the first time it is asked for (the store then holds that registry).
const std::string& GeneratedRegistryText(unsigned adapters, unsigned portsPerAdapter);

// A scratch folder "<temporary folder>/<name>.XXXXXX" for a benchmark's files, made on
// first use and removed with everything in it when the program exits.
const std::string& ScratchFolder(const char* name);

} // namespace linvbench
