// The survey of an installation: one walk over the registry that gathers what is
// installed, for every command that shows or checks it. `linvane list` prints it,
// `linvane doctor` checks it, and a view of the installation (a Device Manager screen, an
// export of a site) reads it the same way.
//
// What it gathers:
//   - every serial port: an instance of class "Ports" three levels below "Enum", with its
//     names, the COM number it holds and its driver key;
//   - every adapter: an instance under "Enum\Root" of class "ZelkorLinvane" (or with no
//     "Class" at all under "Enum\Root\ZelkorLinvane"), its model as the adapter table
//     identifies it, its properties and its driver key;
//   - each adapter's ports: the port devices "Enum\MF\CHILDnnnn\{the adapter's postfix}",
//     by child number (a second key for one child, "CHILD1" beside "CHILD0001", counts as
//     no adapter's port);
//   - the COM holders: for every COM number, the ports that hold it (the shared rule of
//     comholders.h: "COM" and figures of a number from 1 up), whether or not they have a
//     driver key;
//   - the driver keys of the classes "Ports" and "ZelkorLinvane", and whether a device
//     names them.
//
// The survey points into the registry tree: it is valid until the registry next changes.
#pragma once

#include "adapters.h"
#include "comholders.h"
#include "reglayout.h"

#include "linvhost/regstore.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linvane {

struct SurveyPort {
    std::string path; // its device key
    const linvhost::reg::Key* key = nullptr;
    std::string portName;                          // "PortName", "" when absent
    uint32_t com = kNoComnum;                      // the COM number it holds; kNoComnum for none
    uint32_t holders = 0;                          // ports holding that number, itself included
    std::optional<std::string> friendlyName;       // "FRIENDLYNAME"
    std::string deviceDesc;                        // "DeviceDesc", "" when absent
    std::string driver;                            // "Driver", "" when absent
    const linvhost::reg::Key* driverKey = nullptr; // null when "Driver" names no key
    int adapter = -1;                              // index in Survey::adapters; -1 for none
    uint32_t child = kNoComnum; // the number behind "CHILD" in its path; kNoComnum without
};

struct SurveyAdapter {
    std::string path;     // "Enum\Root\ZelkorLinvane\NNNN"
    std::string instance; // the path from "Enum\Root\" on, as commands name the adapter
    const linvhost::reg::Key* key = nullptr;
    std::string hdIdPrefix;          // "PortHdIdPrefix", "" when absent
    int16_t model = NonZelkorDevice; // as the adapter table identifies it
    uint32_t numPorts = 0;           // the model's ports; 0 when not identified
    const char* modelName = nullptr; // the model's name in the table; null when unknown
    std::string displayName;         // "Screenname"
    uint32_t ipAddress = 0;          // first octet in the most significant byte
    uint32_t tcpPort = kDefaultTcpPort;
    bool keepAlive = false;
    std::string driver;
    const linvhost::reg::Key* driverKey = nullptr;
    std::map<uint32_t, size_t> ports; // child number -> index in Survey::ports
};

// A driver key of the class "Ports" or "ZelkorLinvane".
struct SurveyDriverKey {
    const linvhost::reg::Key* key = nullptr;
    bool named = false; // some device's "Driver" names it
};

struct Survey {
    std::vector<SurveyPort> ports;        // in registry order
    std::vector<SurveyAdapter> adapters;  // in registry order
    std::vector<SurveyDriverKey> drivers; // in registry order, class by class
    // Every COM number held, with the ports that hold it (indices in `ports`, in order).
    std::map<uint32_t, std::vector<size_t>> holders;

    // The adapter a port belongs to, or null.
    const SurveyAdapter* AdapterOf(const SurveyPort& port) const;
};

// The whole installation.
Survey TakeSurvey();

// A value read as the libraries read their numbers: little-endian, of up to 4 bytes; or
// nullopt.
std::optional<uint32_t> NumberValue(const linvhost::reg::Key& key, const char* name);

// A name folded as the registry compares names (ASCII letters without regard to case):
// the key of the survey's lookups, and of anything matched against its names.
std::string FoldedName(std::string_view name);

// One adapter and its ports only (holders and driver keys among those alone), without a
// walk over the whole device tree; nullopt when the key at `path` is no adapter.
std::optional<Survey> SurveyAdapterAt(const std::string& path);

} // namespace linvane
