// The listing of the survey for `linvane list` and `linvane install`, the adapter models
// of the device installer's database, and the adapter an ADAPTER argument names.
#include "inventory.h"

#include "comm.h"
#include "linvhost/devices.h"
#include "linvhost/devinst.h"
#include "linvhost/regstore.h"
#include "linvhost/types.h"
#include "reglayout.h"

#include <ostream>

namespace linvane {

namespace reg = linvhost::reg;

// For each adapter-class entry, counts the port-class entries whose hardware identifier is the
// adapter's prefix, then "Port", then exactly two more characters. For the prefix "Hub4",
// "Hub4Port03" (length 4 + 6 = 10) counts and "Hub4Port3" does not. Both the class and the prefix
// are compared with NamesEqual.
std::vector<ModelEntry> ReadModels() {
    std::vector<ModelEntry> models;
    const auto& db = linvhost::devinst::DriverDatabase();
    for (const auto& entry : db) {
        if (!reg::NamesEqual(entry.className, kClassAdapter))
            continue;
        ModelEntry m{entry.hardwareId, entry.description, 0};
        // Scans the whole database again for every adapter entry.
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

// Read on the first call only; every later call returns the same vector, so later changes to the
// database are not seen.
const std::vector<ModelEntry>& Models() {
    static const std::vector<ModelEntry> models = ReadModels();
    return models;
}

// The first match in database order, or nullopt.
std::optional<ModelEntry> FindModel(const std::string& prefix) {
    for (const auto& m : Models())
        if (reg::NamesEqual(m.prefix, prefix))
            return m;
    return std::nullopt;
}

std::string AdapterRoot() {
    return std::string(kRegEnumRootPrefix) + kClassAdapter;
}

// Trailing backslashes are dropped. The argument is then tried as a full key path, under the Enum
// root prefix, and under the adapter root, so "0000" matches only the third. A key counts only
// when its parent is the adapter root itself, which refuses port keys, the root and unrelated
// keys. The key's own path is returned, not the argument's spelling.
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

std::string DottedIp(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 0xFF) + "." +
           std::to_string(ip >> 8 & 0xFF) + "." + std::to_string(ip & 0xFF);
}

namespace {

// withChild adds the zero-based child and the one-based port number; otherPorts entries get
// neither.
nlohmann::ordered_json PortJson(const SurveyPort& p, bool withChild) {
    nlohmann::ordered_json j;
    if (withChild) {
        j["child"] = p.child;
        j["port"] = p.child + 1;
    }
    j["comName"] = p.portName;
    j["friendlyName"] = ShownName(p);
    j["path"] = p.path;
    return j;
}

} // namespace

// A missing and an empty friendly name both fall back to DeviceDesc.
std::string ShownName(const SurveyPort& p) {
    const std::string friendly = p.friendlyName.value_or(std::string());
    return friendly.empty() ? p.deviceDesc : friendly;
}

std::string ModelName(const SurveyAdapter& a) {
    auto m = FindModel(a.hdIdPrefix);
    return m ? m->name : std::string();
}

nlohmann::ordered_json ToJson(const Survey& s, const SurveyAdapter& a) {
    nlohmann::ordered_json j;
    j["instance"] = a.instance;
    j["path"] = a.path;
    j["model"] = a.hdIdPrefix;
    j["modelName"] = ModelName(a);
    j["displayName"] = a.displayName;
    j["ipAddress"] = DottedIp(a.ipAddress);
    j["tcpPort"] = a.tcpPort;
    j["keepAlive"] = a.keepAlive;
    j["ports"] = nlohmann::ordered_json::array();
    // Each entry pairs a child with an index into s.ports, which must be in range.
    for (const auto& [child, index] : a.ports)
        j["ports"].push_back(PortJson(s.ports[index], true));
    return j;
}

nlohmann::ordered_json ToJson(const Survey& s) {
    nlohmann::ordered_json j;
    j["adapters"] = nlohmann::ordered_json::array();
    for (const auto& a : s.adapters)
        j["adapters"].push_back(ToJson(s, a));
    j["otherPorts"] = nlohmann::ordered_json::array();
    // Only ports that no adapter owns go to otherPorts.
    for (const auto& p : s.ports)
        if (!s.AdapterOf(p))
            j["otherPorts"].push_back(PortJson(p, false));
    j["sharedComNumbers"] = nlohmann::ordered_json::object();
    // Only COM numbers held by two or more ports appear, keyed as "COM5".
    for (const auto& [n, indices] : s.holders) {
        if (indices.size() < 2)
            continue;
        auto& paths = j["sharedComNumbers"]["COM" + std::to_string(n)] =
            nlohmann::ordered_json::array();
        for (size_t i : indices)
            paths.push_back(s.ports[i].path);
    }
    return j;
}

void Print(const Survey& s, const SurveyAdapter& a, std::ostream& out) {
    const std::string modelName = ModelName(a);
    // An unknown model shows its prefix instead of a name. The display name and its quotes appear
    // only when it is set.
    out << a.instance << "  " << (modelName.empty() ? "unknown model " + a.hdIdPrefix : modelName)
        << (a.displayName.empty() ? "" : "  \"" + a.displayName + "\"") << "  "
        << DottedIp(a.ipAddress) << " port " << a.tcpPort << "  keep-alive "
        << (a.keepAlive ? "on" : "off") << "\n";
    for (const auto& [child, index] : a.ports) {
        const SurveyPort& p = s.ports[index];
        out << "  port " << p.child + 1 << "  " << (p.portName.empty() ? "-" : p.portName) << "  "
            << ShownName(p) << "\n";
    }
}

void Print(const Survey& s, std::ostream& out) {
    // The no-adapters line does not end the listing: other ports and warnings still follow.
    if (s.adapters.empty())
        out << "No adapters installed.\n";
    for (const auto& a : s.adapters)
        Print(s, a, out);
    bool first = true;
    for (const auto& p : s.ports) {
        if (s.AdapterOf(p))
            continue;
        // The heading is printed once, before the first port outside an adapter, and not at all
        // when every port belongs to one.
        if (first)
            out << "Other ports:\n";
        first = false;
        out << "  " << (p.portName.empty() ? "-" : p.portName) << "  " << ShownName(p) << "  ("
            << p.path << ")\n";
    }
    // The same rule as sharedComNumbers in ToJson: a number held by a single port gives no
    // warning.
    for (const auto& [n, indices] : s.holders) {
        if (indices.size() < 2)
            continue;
        out << "warning: COM" << n << " is held by " << indices.size() << " devices:";
        for (size_t i : indices)
            out << " " << s.ports[i].path;
        out << "\n";
    }
}

} // namespace linvane
