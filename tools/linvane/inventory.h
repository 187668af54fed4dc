// What is installed: the adapters with their ports, and every other serial port, read
// from the registry's device tree as the Device Manager shows it.
#pragma once

#include "reglayout.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace linvane {

struct PortEntry {
    std::string path; // device key
    uint32_t child = 0;
    std::string portName; // "PortName", "" when none
    std::string friendlyName;
};

struct AdapterEntry {
    std::string path;     // Enum\Root\ZelkorLinvane\NNNN
    std::string instance; // ZelkorLinvane\NNNN
    std::string model;    // hardware-identifier prefix ("PortHdIdPrefix")
    std::string modelName;
    std::string displayName; // "Screenname"
    uint32_t ipAddress = 0;
    uint32_t tcpPort = kDefaultTcpPort;
    bool keepAlive = false;
    std::vector<PortEntry> ports;
};

struct Inventory {
    std::vector<AdapterEntry> adapters;
    std::vector<PortEntry> otherPorts; // "Ports" devices that belong to no adapter
    // COM numbers held by more than one device, with the devices' key paths.
    std::map<uint32_t, std::vector<std::string>> sharedComNumbers;
};

Inventory TakeInventory();
// One adapter by its device key path; nullopt when there is no such key.
std::optional<AdapterEntry> ReadAdapter(const std::string& path);
nlohmann::ordered_json ToJson(const Inventory& inv);
nlohmann::ordered_json ToJson(const AdapterEntry& adapter);
void Print(const AdapterEntry& adapter, std::ostream& out);
void Print(const Inventory& inv, std::ostream& out);
std::string DottedIp(uint32_t ip);

// A model of the device installer's database: the hardware-identifier prefix as written
// there, its name and its number of ports; nullopt for an unknown model (case-insensitive).
struct ModelEntry {
    std::string prefix, name;
    uint32_t ports = 0;
};
const std::vector<ModelEntry>& Models();
std::optional<ModelEntry> FindModel(const std::string& prefix);

// The key under which the adapters' device keys lie: "Enum\Root\ZelkorLinvane".
std::string AdapterRoot();

// The adapter's device key for an ADAPTER argument: a key path, "ZelkorLinvane\NNNN" or
// "NNNN"; nullopt when no such adapter is installed.
std::optional<std::string> ResolveAdapter(const std::string& arg);

} // namespace linvane
