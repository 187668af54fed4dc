#include "inventory.h"

#include "comm.h"
#include "linvhost/devices.h"
#include "linvhost/devinst.h"
#include "linvhost/regstore.h"
#include "linvhost/types.h"
#include "reglayout.h"

#include <ostream>
#include <unordered_set>

namespace linvane {

namespace reg = linvhost::reg;

namespace {

std::string Text(const reg::Key& key, const char* name) {
    return reg::ReadString(key, name).value_or(std::string());
}

// A little-endian number of up to 4 bytes, or nullopt.
std::optional<uint32_t> Number(const reg::Key& key, const char* name) {
    const reg::Value* v = reg::FindValue(key, name);
    if (!v || v->data.empty() || v->data.size() > 4)
        return std::nullopt;
    uint32_t n = 0;
    for (size_t i = v->data.size(); i-- > 0;)
        n = n << 8 | v->data[i];
    return n;
}

// The COM number of a port name as the system reads it, or nullopt for a name that is
// not "COM" and figures.
std::optional<uint32_t> ComNumber(const std::string& name) {
    uint32_t n = ParsePortName(name.c_str());
    return n == 0xFFFFFFFFu ? std::nullopt : std::optional<uint32_t>(n);
}

PortEntry ReadPort(const reg::Key& key) {
    PortEntry p;
    p.path = reg::PathOf(key);
    p.portName = Text(key, kValPortName);
    p.friendlyName = Text(key, kValFriendlyName);
    if (p.friendlyName.empty())
        p.friendlyName = Text(key, kValDeviceDesc);
    // A port of an adapter: "Enum\MF\CHILDnnnn\...".
    if (key.parent && ParseChildNumber(key.parent->name.c_str()) != 0xFFFFFFFFu)
        p.child = ParseChildNumber(key.parent->name.c_str());
    return p;
}

} // namespace

std::vector<ModelEntry> ReadModels() {
    std::vector<ModelEntry> models;
    const auto& db = linvhost::devinst::DriverDatabase();
    for (const auto& entry : db) {
        if (!reg::NamesEqual(entry.className, kClassAdapter))
            continue;
        ModelEntry m{entry.hardwareId, entry.description, 0};
        for (const auto& port : db) {
            const std::string& id = port.hardwareId;
            if (reg::NamesEqual(port.className, kClassPorts) && id.size() == m.prefix.size() + 6 &&
                reg::NamesEqual(id.substr(0, m.prefix.size() + 4), m.prefix + "Port"))
                ++m.ports;
        }
        models.push_back(std::move(m));
    }
    return models;
}

const std::vector<ModelEntry>& Models() {
    static const std::vector<ModelEntry> models = ReadModels();
    return models;
}

std::optional<ModelEntry> FindModel(const std::string& prefix) {
    for (const auto& m : Models())
        if (reg::NamesEqual(m.prefix, prefix))
            return m;
    return std::nullopt;
}

std::string AdapterRoot() {
    return std::string(kRegEnumRootPrefix) + kClassAdapter;
}

std::optional<std::string> ResolveAdapter(const std::string& arg) {
    std::string path = arg;
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    for (std::string candidate : {path, kRegEnumRootPrefix + path, AdapterRoot() + "\\" + path}) {
        const reg::Key* key = reg::Find(candidate);
        if (key && key->parent && reg::PathOf(*key->parent) == AdapterRoot())
            return reg::PathOf(*key);
    }
    return std::nullopt;
}

AdapterEntry ReadAdapter(const reg::Key& instance) {
    AdapterEntry a;
    a.path = reg::PathOf(instance);
    a.instance = std::string(kClassAdapter) + "\\" + instance.name;
    a.model = Text(instance, kValPortHdIdPrefix);
    if (auto m = FindModel(a.model))
        a.modelName = m->name;
    a.displayName = Text(instance, kValScreenname);
    a.ipAddress = Number(instance, kValIpAddress).value_or(0);
    a.tcpPort = Number(instance, kValTcpPort).value_or(kDefaultTcpPort);
    a.keepAlive = Number(instance, kValSendKeepAlive).value_or(0) != 0;
    for (const std::string& child : linvhost::devinst::ChildDevices(a.path))
        a.ports.push_back(ReadPort(*reg::Find(child)));
    return a;
}

std::optional<AdapterEntry> ReadAdapter(const std::string& path) {
    const reg::Key* key = reg::Find(path);
    if (!key)
        return std::nullopt;
    return ReadAdapter(*key);
}

Inventory TakeInventory() {
    Inventory inv;
    std::unordered_set<std::string> adapterPorts;
    if (const reg::Key* root = reg::Find(AdapterRoot())) {
        for (const auto& instance : root->subkeys) {
            inv.adapters.push_back(ReadAdapter(*instance));
            for (const PortEntry& p : inv.adapters.back().ports)
                adapterPorts.insert(p.path);
        }
    }

    std::map<uint32_t, std::vector<std::string>> holders;
    if (const reg::Key* enumKey = reg::Find(kRegEnum)) {
        for (const auto& enumerator : enumKey->subkeys)
            for (const auto& device : enumerator->subkeys)
                for (const auto& instance : device->subkeys) {
                    if (!reg::NamesEqual(Text(*instance, kValClass), kClassPorts))
                        continue;
                    PortEntry p = ReadPort(*instance);
                    if (auto n = ComNumber(p.portName))
                        holders[*n].push_back(p.path);
                    if (!adapterPorts.count(p.path))
                        inv.otherPorts.push_back(std::move(p));
                }
    }
    for (auto& [n, paths] : holders)
        if (paths.size() > 1)
            inv.sharedComNumbers[n] = paths;
    return inv;
}

std::string DottedIp(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 0xFF) + "." +
           std::to_string(ip >> 8 & 0xFF) + "." + std::to_string(ip & 0xFF);
}

namespace {
nlohmann::ordered_json PortJson(const PortEntry& p, bool withChild) {
    nlohmann::ordered_json j;
    if (withChild) {
        j["child"] = p.child;
        j["port"] = p.child + 1;
    }
    j["comName"] = p.portName;
    j["friendlyName"] = p.friendlyName;
    j["path"] = p.path;
    return j;
}
} // namespace

nlohmann::ordered_json ToJson(const AdapterEntry& a) {
    nlohmann::ordered_json j;
    j["instance"] = a.instance;
    j["path"] = a.path;
    j["model"] = a.model;
    j["modelName"] = a.modelName;
    j["displayName"] = a.displayName;
    j["ipAddress"] = DottedIp(a.ipAddress);
    j["tcpPort"] = a.tcpPort;
    j["keepAlive"] = a.keepAlive;
    j["ports"] = nlohmann::ordered_json::array();
    for (const auto& p : a.ports)
        j["ports"].push_back(PortJson(p, true));
    return j;
}

nlohmann::ordered_json ToJson(const Inventory& inv) {
    nlohmann::ordered_json j;
    j["adapters"] = nlohmann::ordered_json::array();
    for (const auto& a : inv.adapters)
        j["adapters"].push_back(ToJson(a));
    j["otherPorts"] = nlohmann::ordered_json::array();
    for (const auto& p : inv.otherPorts)
        j["otherPorts"].push_back(PortJson(p, false));
    j["sharedComNumbers"] = nlohmann::ordered_json::object();
    for (const auto& [n, paths] : inv.sharedComNumbers)
        j["sharedComNumbers"]["COM" + std::to_string(n)] = paths;
    return j;
}

void Print(const AdapterEntry& a, std::ostream& out) {
    out << a.instance << "  " << (a.modelName.empty() ? "unknown model " + a.model : a.modelName)
        << (a.displayName.empty() ? "" : "  \"" + a.displayName + "\"") << "  "
        << DottedIp(a.ipAddress) << " port " << a.tcpPort << "  keep-alive "
        << (a.keepAlive ? "on" : "off") << "\n";
    for (const auto& p : a.ports)
        out << "  port " << p.child + 1 << "  " << (p.portName.empty() ? "-" : p.portName) << "  "
            << p.friendlyName << "\n";
}

void Print(const Inventory& inv, std::ostream& out) {
    if (inv.adapters.empty())
        out << "No adapters installed.\n";
    for (const auto& a : inv.adapters)
        Print(a, out);
    if (!inv.otherPorts.empty()) {
        out << "Other ports:\n";
        for (const auto& p : inv.otherPorts)
            out << "  " << (p.portName.empty() ? "-" : p.portName) << "  " << p.friendlyName
                << "  (" << p.path << ")\n";
    }
    for (const auto& [n, paths] : inv.sharedComNumbers) {
        out << "warning: COM" << n << " is held by " << paths.size() << " devices:";
        for (const auto& p : paths)
            out << " " << p;
        out << "\n";
    }
}

} // namespace linvane
