/*
 * Surveys the registry's device tree once, checks what it gathered, and mends the few findings
 * whose repair is unambiguous. Walk collects every "Ports" instance, every adapter instance under
 * "Enum\Root", and the driver keys of the two classes into a Survey. It also links each port under
 * "Enum\MF" to its adapter and counts how many ports hold each COM number. Examiner keeps that
 * Survey and runs its checks in a fixed order, each appending findings to the caller's report.
 * MendRegistry then applies only the fix fields that the checks set, and ToJson and Print render
 * the same findings for scripts or for a person.
 */
#include "doctor.h"

#include "comm.h"
#include "reglayout.h"

#include "linvhost/registry.h"
#include "linvhost/regstore.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace linvane {

namespace {

namespace reg = linvhost::reg;

// Marks "no number" both for a port's COM number and for a port's child number; ChildKeyNumber
// refuses this value so a parsed child can never be mistaken for it.
constexpr uint32_t kNoNumber = 0xFFFFFFFF;
// COM numbers the ports-in-use maps of the dialogs track.
constexpr uint32_t kLastTrackedCom = 256;
// A stored "DCB" must be exactly this many bytes, and its first four bytes, read little-endian,
// must hold this same size.
constexpr uint32_t kDcbSize = 28;

// Lowers ASCII letters only and leaves every other byte as it is; map keys built with it make
// lookups ignore case the way the registry does.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The child number of a "Parameters" subkey: decimal without leading zeros.
std::optional<uint32_t> ChildKeyNumber(const std::string& name) {
    // Accepts plain decimal only: "7" gives 7, while "07", "", "+7" and "12345678901" (more than
    // ten digits) give nullopt. With at most ten digits, stoull cannot overflow here.
    if (name.empty() || name.size() > 10 || (name[0] == '0' && name.size() > 1) ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long n = std::stoull(name);
    // 4294967295 is refused because it equals kNoNumber.
    if (n > 0xFFFFFFFEull)
        return std::nullopt;
    return static_cast<uint32_t>(n);
}

// A port device: a "Ports" instance anywhere three levels below "Enum".
struct PortSeen {
    std::string path;
    // Kept as read, with its case, for display, for the fix value and for exact comparisons with
    // "SerialComm".
    std::string portName;     // "PortName", "" when absent
    std::string nameKey;      // the same in lower case, as names compare
    uint32_t com = kNoNumber; // its COM number; kNoNumber for no usable port name
    // Filled in after the walk from the sorted holders list; it stays 0 for a port with no number.
    uint32_t holders = 0;     // ports that hold that number, this one included
    std::optional<std::string> friendlyName;
    std::string driver;                  // "Driver", "" when absent
    const reg::Key* driverKey = nullptr; // null when "Driver" names no key
    const reg::Key* key = nullptr;
    int adapter = -1; // index of its adapter, -1 for a port of no adapter
    // From ParseChildNumber on the port's path; the link to an adapter is only made when this is
    // not kNoNumber.
    uint32_t child = 0;
};

// An adapter device: a "ZelkorLinvane" instance under "Enum\Root".
struct AdapterSeen {
    std::string path;
    std::string instance; // the path from "Enum\Root\" on, as commands name the adapter
    const reg::Key* key = nullptr;
    // Stays NonZelkorDevice unless GetAdapterInfo identifies the model, and the checks treat that
    // value as "model not identified".
    int16_t model = NonZelkorDevice;
    uint32_t numPorts = 0;
    const char* modelName = nullptr;
    std::string driver;
    const reg::Key* driverKey = nullptr;
    // Ordered by child number, so the checks visit an adapter's ports in port order; each child
    // number maps to at most one port.
    std::map<uint32_t, size_t> ports; // child number -> index of the port device
};

// Everything one walk over the device tree gathers.
struct Survey {
    std::vector<PortSeen> ports;
    std::vector<AdapterSeen> adapters;
    // The driver keys of the classes "Ports" and "ZelkorLinvane", by their lower-case
    // "Driver" name ("ports\0002"), and whether a device names them.
    std::unordered_map<std::string, std::pair<const reg::Key*, bool>> drivers;
    // (COM number, port index) of every port with a number, sorted by number then index.
    std::vector<std::pair<uint32_t, size_t>> holders;
};

// Linear search of the adapter table; null for a model not in it, in which case the mend command
// leaves out the install step.
const char* ModelPrefix(int16_t model) {
    for (const _AdapterTableRow& row : kZelkorAdapterTable)
        if (row.adaptDevType == model)
            return row.portHdIdPrefix;
    return nullptr;
}

// Builds "linvane remove <instance>", followed by ", then linvane install <prefix>" only when the
// model has a table row.
std::string CommandRemoveAndReinstall(const AdapterSeen& a) {
    std::string cmd = "linvane remove " + a.instance;
    if (const char* prefix = ModelPrefix(a.model))
        cmd += ", then linvane install " + std::string(prefix);
    return cmd;
}

// Gathers the driver keys of the system's two classes, so that each device's "Driver" is
// looked up once in a table rather than by its path.
void GatherDrivers(Survey& s) {
    // Without the class root no table is built, and every "Driver" lookup falls through to the
    // path lookup in DriverKeyOf.
    const reg::Key* classRoot =
        reg::Find(std::string_view(kRegDriverPrefix, kRegDriverPrefixLen - 1));
    if (!classRoot)
        return;
    for (const auto& cls : classRoot->subkeys) {
        // Driver keys of any other class are left out of the table, so they can never be reported
        // as orphaned.
        if (!reg::NamesEqual(cls->name, kClassPorts) && !reg::NamesEqual(cls->name, kClassAdapter))
            continue;
        // Keyed as "class\driver" in lower case; the flag starts false and DriverKeyOf sets it
        // once a device names the key.
        for (const auto& drv : cls->subkeys)
            s.drivers.emplace(Lower(cls->name + "\\" + drv->name),
                              std::make_pair(drv.get(), false));
    }
}

// The driver key a "Driver" value names (marking it named), or null.
const reg::Key* DriverKeyOf(Survey& s, const std::string& driver) {
    // An empty "Driver" gives null, and DriverKeys then reports the device as having no driver
    // key.
    if (driver.empty())
        return nullptr;
    if (auto it = s.drivers.find(Lower(driver)); it != s.drivers.end()) {
        // Marking it named keeps DriverKeys from reporting this key as orphaned.
        it->second.second = true;
        return it->second.first;
    }
    // A driver of another class is found by its full path instead; since it is not in the table,
    // nothing is marked.
    return reg::Find(std::string(kRegDriverPrefix) + driver);
}

// Visits keys exactly three levels below "Enum" (enumerator, device, instance), and only instances
// whose class makes them a port or an adapter are kept.
Survey Walk() {
    Survey s;
    // Adapters by the postfix that names their port devices under "Enum\MF".
    std::unordered_map<std::string, size_t> adapterByPostfix;
    GatherDrivers(s);
    const reg::Key* enumKey = reg::Find(kRegEnum);
    if (!enumKey)
        return s;
    for (const auto& enumerator : enumKey->subkeys) {
        // An exact, case-sensitive comparison: only instances under this enumerator can be
        // adapters.
        const bool underRoot = enumerator->name == "Root";
        for (const auto& device : enumerator->subkeys) {
            for (const auto& instance : device->subkeys) {
                const reg::Key& key = *instance;
                const std::string cls = reg::ReadString(key, kValClass).value_or("");
                const bool isPort = reg::NamesEqual(cls, kClassPorts);
                // An adapter either says so in its class value, or has no class value and sits
                // under a device key named after the adapter class.
                const bool isAdapter =
                    underRoot && (reg::NamesEqual(cls, kClassAdapter) ||
                                  (cls.empty() && reg::NamesEqual(device->name, kClassAdapter)));
                if (!isPort && !isAdapter)
                    continue;
                std::string driver = reg::ReadString(key, kValDriver).value_or("");
                if (isAdapter) {
                    AdapterSeen a;
                    a.path = reg::PathOf(key);
                    // sizeof counts the terminating NUL, so subtracting one leaves the prefix's
                    // length; what remains is the name that commands take.
                    a.instance = a.path.substr(sizeof(kRegEnumRootPrefix) - 1);
                    a.key = &key;
                    uint32_t maxBaud = 0;
                    GetAdapterInfo(a.path.c_str(), &a.model, &a.numPorts, &maxBaud, &a.modelName);
                    a.driver = std::move(driver);
                    a.driverKey = DriverKeyOf(s, a.driver);
                    char postfix[kMaxPath];
                    AssmMultiFcnDevPostfix(postfix, a.path.c_str());
                    // Lower-cased so port keys match their adapter whatever the case; if two
                    // adapters share a postfix, emplace keeps the first.
                    adapterByPostfix.emplace(Lower(postfix), s.adapters.size());
                    s.adapters.push_back(std::move(a));
                    continue;
                }
                PortSeen p;
                p.path = reg::PathOf(key);
                p.key = &key;
                p.portName = reg::ReadString(key, kValPortName).value_or("");
                p.nameKey = Lower(p.portName);
                const uint32_t com = ParsePortName(p.portName.c_str());
                // "COM" alone parses as 0: no number the system can hold.
                if (com != kNoNumber && com != 0) {
                    p.com = com;
                    s.holders.emplace_back(com, s.ports.size());
                }
                p.friendlyName = reg::ReadString(key, kValFriendlyName);
                p.driver = std::move(driver);
                p.driverKey = DriverKeyOf(s, p.driver);
                p.child = ParseChildNumber(p.path.c_str());
                s.ports.push_back(std::move(p));
            }
        }
    }
    // Pairs sort by number and then by port index, so all holders of one number form a single
    // contiguous run.
    std::sort(s.holders.begin(), s.holders.end());
    // Gives every port in a run the run's length: for holders (3,0),(5,1),(5,4),(7,2), ports 1 and
    // 4 get 2 while ports 0 and 2 get 1.
    for (size_t i = 0; i < s.holders.size();) {
        size_t end = i;
        while (end < s.holders.size() && s.holders[end].first == s.holders[i].first)
            ++end;
        for (size_t k = i; k < end; ++k)
            s.ports[s.holders[k].second].holders = static_cast<uint32_t>(end - i);
        i = end;
    }
    // A port key "Enum\MF\CHILDnnnn\{postfix}" belongs to the adapter of that postfix.
    for (size_t i = 0; i < s.ports.size(); ++i) {
        PortSeen& p = s.ports[i];
        // Only ports under "Enum\MF" that have a child number can belong to an adapter.
        if (p.path.rfind(kRegEnumMFPrefix, 0) != 0 || p.child == kNoNumber)
            continue;
        // The port instance key's own name is the postfix that identifies its adapter.
        auto it = adapterByPostfix.find(Lower(p.key->name));
        if (it == adapterByPostfix.end())
            continue;
        // Two keys for one child ("CHILD1", "CHILD0001"): the second counts as no adapter's.
        if (s.adapters[it->second].ports.emplace(p.child, i).second)
            p.adapter = static_cast<int>(it->second);
    }
    return s;
}

// The name a person uses for a port in commands: its COM name, else its key.
std::string PortLabel(const PortSeen& p) {
    // Ports without a usable number are named by their full key path instead.
    return p.com != kNoNumber ? p.portName : p.path;
}

class Examiner {
  public:
    // The survey is taken once, at construction; report_ is a reference, so the report must
    // outlive the Examiner.
    explicit Examiner(DoctorReport& report) : report_(report), s_(Walk()) {}

    void Run() {
        // One finding per device is only a guess at capacity; checks may add more findings or
        // none.
        report_.findings.reserve(s_.ports.size() + s_.adapters.size());
        // This call order is the order in which kinds appear in the report; within a kind,
        // findings follow the survey's order.
        ComShared();
        SerialMap();
        SerialComm();
        FriendlyNames();
        AdapterPorts();
        DriverKeys();
        Dcb();
        ComAbove256();
    }

  private:
    // The returned reference lasts only until the next Add, since emplace_back may reallocate;
    // each check finishes one finding before it starts the next.
    DoctorFinding& Add(const char* kind, std::string subject) {
        DoctorFinding& f = report_.findings.emplace_back();
        f.kind = kind;
        f.subject = std::move(subject);
        return f;
    }

    const AdapterSeen* AdapterOf(const PortSeen& p) const {
        return p.adapter < 0 ? nullptr : &s_.adapters[size_t(p.adapter)];
    }

    void ComShared() {
        // Each step jumps over a whole run, using the run length stored in the first port's
        // holders; that count is at least 1, so the loop always advances.
        for (size_t first = 0; first < s_.holders.size();) {
            const uint32_t com = s_.holders[first].first;
            const size_t count = s_.ports[s_.holders[first].second].holders;
            const size_t end = first + count;
            if (count < 2) {
                first = end;
                continue;
            }
            DoctorFinding& f = Add("com-shared", "COM" + std::to_string(com));
            f.comNumbers = {com};
            f.summary = f.subject + " is held by " + std::to_string(count) + " ports:";
            // One props command per distinct adapter: two clashing ports on the same adapter yield
            // a single command.
            std::vector<std::string> mends;
            for (size_t k = first; k < end; ++k) {
                const PortSeen& p = s_.ports[s_.holders[k].second];
                // Every path except the last is followed by a comma.
                f.summary += " " + p.path + (k + 1 == end ? "" : ",");
                f.keys.push_back(p.path);
                if (const AdapterSeen* a = AdapterOf(p)) {
                    std::string cmd = "linvane props " + a->instance;
                    if (std::find(mends.begin(), mends.end(), cmd) == mends.end())
                        mends.push_back(cmd);
                }
            }
            first = end;
            f.meaning = "opening " + f.subject +
                        " reaches whichever of these ports the system finds first; the others "
                        "cannot be reached by their name. Give each port its own number.";
            // When no holder belongs to an adapter, the fallback names the number itself for
            // props.
            if (mends.empty())
                mends.push_back("linvane props " + f.subject);
            for (const std::string& cmd : mends)
                f.mend += (f.mend.empty() ? "" : " or ") + cmd;
        }
    }

    // Compares the serial device map with the ports in both directions: map values that no port
    // names are stale, and numbered ports the map lacks are missing.
    void SerialMap() {
        const reg::Key* map = reg::Find(kRegSerialComm);
        std::unordered_set<std::string> portNames, mapNames;
        // Includes ports whose names do not parse, so a map value matching such a name is not
        // counted as stale.
        for (const PortSeen& p : s_.ports)
            if (!p.portName.empty())
                portNames.insert(p.nameKey);
        if (map) {
            for (const reg::Value& v : map->values) {
                // Every value goes into mapNames, stale ones included, so the second pass sees the
                // map as it stands now.
                mapNames.insert(Lower(v.name));
                if (portNames.count(Lower(v.name)))
                    continue;
                DoctorFinding& f = Add("map-stale", v.name);
                // comNumbers is left empty when the value's name does not parse.
                if (const uint32_t com = ParsePortName(v.name.c_str()); com != kNoNumber)
                    f.comNumbers = {com};
                f.keys = {std::string(kRegSerialComm) + ": " + v.name};
                f.summary =
                    std::string(kRegSerialComm) + " value " + Quoted(v.name) + " names no port";
                f.meaning = "programs that list the serial ports offer " + v.name +
                            ", which no device provides.";
                f.fix = DoctorFix::removeMapValue;
                f.fixValue = v.name;
            }
        }
        for (const PortSeen& p : s_.ports) {
            // Ports without a number are never reported as missing, and names compare in lower
            // case.
            if (p.com == kNoNumber || mapNames.count(p.nameKey))
                continue;
            DoctorFinding& f = Add("map-missing", p.path);
            f.comNumbers = {p.com};
            f.keys = {p.path, std::string(kRegSerialComm)};
            f.summary = p.portName + " (" + p.path + ") is not a value of " + kRegSerialComm;
            f.meaning = "programs that list the serial ports do not offer " + p.portName + ".";
            // A shared number or a missing driver key gives a mend instead of a fix. A name too
            // long for SetLayoutString's buffer gets neither, so MendCommand returns nothing for
            // it.
            if (p.holders > 1) {
                f.meaning += " Other devices hold the same number, so which one the map should "
                             "name is for you to decide (see com-shared).";
                f.mend = "give " + p.portName + " to one port only, then linvane doctor --fix";
            } else if (!p.driverKey) {
                // The system cannot open the port: the map is not to offer it yet.
                f.mend = "give the port its driver key first (see no-driver-key), then linvane "
                         "doctor --fix";
            } else if (p.portName.size() < kMaxPath - 1) {
                f.fix = DoctorFix::addMapValue;
                f.fixValue = p.portName;
            }
        }
    }

    // Only adapters with a "Parameters" key are checked, and within them only linked, numbered
    // ports whose child key exists; a missing child key is AdapterPorts' finding.
    void SerialComm() {
        for (const AdapterSeen& a : s_.adapters) {
            const reg::Key* parameters = reg::FindChild(*a.key, kRegParameters);
            if (!parameters)
                continue;
            for (const auto& [child, index] : a.ports) {
                const PortSeen& p = s_.ports[index];
                const reg::Key* param = reg::FindChild(*parameters, std::to_string(child));
                if (!param || p.com == kNoNumber)
                    continue;
                const auto serialComm = reg::ReadString(*param, kValSerialComm);
                // A missing value (nullopt) never equals a string, so it is reported as missing.
                // The comparison is exact, so a difference in case alone is reported.
                if (serialComm == p.portName)
                    continue;
                const std::string paramPath = reg::PathOf(*param);
                DoctorFinding& f = Add("serialcomm-mismatch", paramPath);
                f.comNumbers = {p.com};
                f.keys = {paramPath, p.path};
                // Child numbers start at 0 and users count from 1: child 0 is reported as "port
                // 1".
                f.summary = paramPath + " " + Quoted(kValSerialComm) +
                            (serialComm ? " is " + Quoted(*serialComm) : " is missing") +
                            " but port " + std::to_string(child + 1) + " of " + a.instance +
                            " is " + p.portName;
                f.meaning = "removing the adapter leaves " + p.portName +
                            " in the serial device map" +
                            (serialComm && !serialComm->empty()
                                 ? " and takes out " + *serialComm + ", which may be another port's"
                                 : "") +
                            ".";
                // Same length limit as the map fix, so that SetLayoutString never shortens the
                // value it writes.
                if (p.portName.size() < kMaxPath - 1) {
                    f.fix = DoctorFix::rewriteSerialComm;
                    f.fixKey = paramPath;
                    f.fixValue = p.portName;
                }
            }
        }
    }

    // Numbered ports only; an identified adapter's port must match the built name exactly, while
    // any other port only needs to end in its own port name.
    void FriendlyNames() {
        for (const PortSeen& p : s_.ports) {
            if (p.com == kNoNumber)
                continue;
            std::string expected;
            bool ok = false;
            const AdapterSeen* a = AdapterOf(p);
            if (a && a->model != NonZelkorDevice) {
                char name[kMaxPath], desc[kMaxPath], friendly[kMaxPath];
                // Only the friendly name is used. The port number passed is one-based, and the
                // name and description buffers are discarded.
                AssemblePortKeys(name, desc, friendly, a->model, p.child + 1, p.com);
                expected = friendly;
                // A missing "FRIENDLYNAME" compares unequal and is reported.
                ok = p.friendlyName == expected;
            } else {
                // A port of another driver (or of an unidentified model): its description is
                // its own; the port name must end it.
                const std::string tail = " (" + p.portName + ")";
                const std::string& fn = p.friendlyName.value_or("");
                // A missing name passes. "USB Serial Port (COM4)" passes for COM4, but a case
                // difference such as "(com4)" does not.
                ok = !p.friendlyName ||
                     (fn.size() >= tail.size() &&
                      fn.compare(fn.size() - tail.size(), tail.size(), tail) == 0);
            }
            if (ok)
                continue;
            DoctorFinding& f = Add("friendlyname-mismatch", p.path);
            f.comNumbers = {p.com};
            f.keys = {p.path};
            f.summary = p.path + " " + Quoted(kValFriendlyName) + " is " +
                        (p.friendlyName ? Quoted(*p.friendlyName) : std::string("missing")) +
                        " but its " + Quoted(kValPortName) + " is " + p.portName +
                        (expected.empty() ? "" : " (expected " + Quoted(expected) + ")");
            f.meaning = "dialogs and programs show the port under a name that is not its own; "
                        "opening it by that friendly name fails or reaches the wrong port.";
            f.mend = "linvane props " + p.portName + " (renaming the port rewrites its names)";
        }
    }

    // Checks the union of child numbers taken from "Parameters" subkeys, from linked port devices
    // and, for an identified model, from 0 up to its port count. Every problem for one adapter is
    // collected into a single finding.
    void AdapterPorts() {
        for (const AdapterSeen& a : s_.adapters) {
            std::set<uint32_t> params;
            std::vector<std::string> problems, keys;
            auto note = [&](std::string what, std::string key) {
                problems.push_back(std::move(what));
                keys.push_back(std::move(key));
            };
            const std::string paramRoot = a.path + "\\" + kRegParameters + "\\";
            if (const reg::Key* parameters = reg::FindChild(*a.key, kRegParameters)) {
                for (const auto& k : parameters->subkeys) {
                    // Any subkey whose name is not a plain decimal child number is noted and
                    // otherwise ignored.
                    if (auto n = ChildKeyNumber(k->name))
                        params.insert(*n);
                    else
                        note("unexpected key " + paramRoot + k->name, paramRoot + k->name);
                }
            }
            const bool known = a.model != NonZelkorDevice;
            std::set<uint32_t> children(params);
            for (const auto& [child, index] : a.ports)
                children.insert(child);
            for (uint32_t child = 0; known && child < a.numPorts; ++child)
                children.insert(child);
            for (uint32_t child : children) {
                const auto port = a.ports.find(child);
                const bool hasPort = port != a.ports.end(), hasParams = params.count(child) > 0;
                const std::string portPath = hasPort ? s_.ports[port->second].path : a.path;
                const std::string paramPath = paramRoot + std::to_string(child);
                const std::string portWord = "port " + std::to_string(child + 1);
                // Children at or beyond the model's port count are extra, whatever else is missing
                // for them.
                if (known && child >= a.numPorts) {
                    if (hasPort)
                        note("extra port device " + portPath, portPath);
                    if (hasParams)
                        note("extra key " + paramPath, paramPath);
                    continue;
                }
                // For an unidentified model, a child found only as a key or only as a device is
                // noted once.
                if (!hasPort)
                    note("no port device for " + portWord, paramPath);
                if (!hasParams)
                    note("no key " + paramPath + " for " + portWord, portPath);
            }
            if (problems.empty())
                continue;
            DoctorFinding& f = Add("adapter-ports-mismatch", a.instance);
            f.keys = {a.path};
            // The adapter path comes first, then each other key once, in the order it was noted.
            for (std::string& k : keys)
                if (std::find(f.keys.begin(), f.keys.end(), k) == f.keys.end())
                    f.keys.push_back(std::move(k));
            // For example "(<model>, 1 port):" or "(model not identified):", followed by the
            // problems separated by semicolons.
            f.summary = a.instance + " (" +
                        (known ? std::string(a.modelName) + ", " + std::to_string(a.numPorts) +
                                     " port" + (a.numPorts == 1 ? "" : "s")
                               : std::string("model not identified")) +
                        "):";
            for (size_t i = 0; i < problems.size(); ++i)
                f.summary += (i ? "; " : " ") + problems[i];
            f.meaning = "the adapter's ports are not as the installer leaves them: a port "
                        "without its key keeps its map entry when the adapter is removed, and a "
                        "port without its device cannot be used.";
            f.mend = CommandRemoveAndReinstall(a);
        }
    }

    void DriverKeys() {
        // Two wordings: no "Driver" value at all, or a "Driver" value naming a key that does not
        // exist.
        auto missing = [](const std::string& path, const std::string& driver) {
            return path + (driver.empty()
                               ? " has no " + Quoted(kValDriver) + " value"
                               : " " + Quoted(kValDriver) + " is " + Quoted(driver) +
                                     " but there is no key " + kRegDriverPrefix + driver);
        };
        for (const AdapterSeen& a : s_.adapters) {
            if (a.driverKey)
                continue;
            DoctorFinding& f = Add("no-driver-key", a.path);
            f.keys = {a.path};
            f.summary = missing(a.path, a.driver);
            f.meaning = "the adapter's properties cannot be read or saved.";
            f.mend = CommandRemoveAndReinstall(a);
        }
        for (const PortSeen& p : s_.ports) {
            if (p.driverKey)
                continue;
            DoctorFinding& f = Add("no-driver-key", p.path);
            f.keys = {p.path};
            if (p.com != kNoNumber)
                f.comNumbers = {p.com};
            f.summary = missing(p.path, p.driver);
            f.meaning = "the system cannot see this port: the comm dialogs do not find it";
            if (p.com != kNoNumber)
                f.meaning += ", and " + p.portName +
                             " is not counted as in use, so it may be handed to another port";
            f.meaning += ".";
            // A port that belongs to no adapter gets no mend, so MendCommand gives it no command.
            if (const AdapterSeen* a = AdapterOf(p))
                f.mend = CommandRemoveAndReinstall(*a);
            else
                f.meaning += " No linvane command mends a port of another driver.";
        }
        // Driver keys of the two classes that no device names, in registry order.
        std::vector<const reg::Key*> orphans;
        // The unordered map's order is arbitrary; the sort that follows puts orphans in class
        // order and then name order, using the registry's own name comparison.
        for (const auto& [name, entry] : s_.drivers)
            if (!entry.second)
                orphans.push_back(entry.first);
        std::sort(orphans.begin(), orphans.end(), [](const reg::Key* a, const reg::Key* b) {
            const int byClass = reg::CompareNames(a->parent->name, b->parent->name);
            return byClass != 0 ? byClass < 0 : reg::CompareNames(a->name, b->name) < 0;
        });
        for (const reg::Key* drv : orphans) {
            const std::string path = reg::PathOf(*drv);
            DoctorFinding& f = Add("driver-orphaned", path);
            f.keys = {path};
            f.summary = path + " is named by no device's " + Quoted(kValDriver) + " value";
            f.meaning = "it was left behind by a device removed by hand and is not used; "
                        "its settings apply to nothing. No linvane command removes it: "
                        "delete it in a registry editor once no device is to be restored.";
        }
    }

    // Only ports whose driver key was found and holds a "DCB" value are checked. The size is
    // tested first so that the four-byte read below stays in range.
    void Dcb() {
        for (const PortSeen& p : s_.ports) {
            if (!p.driverKey)
                continue;
            const reg::Value* v = reg::FindValue(*p.driverKey, kValDCB);
            if (!v)
                continue;
            std::string problem;
            if (v->data.size() != kDcbSize) {
                problem = "is " + std::to_string(v->data.size()) + " bytes, not 28";
            } else {
                // Little-endian: bytes 28, 0, 0, 0 read as 28, which passes.
                const uint32_t length = uint32_t(v->data[0]) | uint32_t(v->data[1]) << 8 |
                                        uint32_t(v->data[2]) << 16 | uint32_t(v->data[3]) << 24;
                if (length != kDcbSize)
                    problem = "has DCBLength " + std::to_string(length) + ", not 28";
            }
            if (problem.empty())
                continue;
            const std::string driverPath = reg::PathOf(*p.driverKey);
            DoctorFinding& f = Add("dcb-invalid", driverPath);
            f.keys = {driverPath, p.path};
            if (p.com != kNoNumber)
                f.comNumbers = {p.com};
            f.summary =
                driverPath + " " + Quoted(kValDCB) + " " + problem + " (port " + PortLabel(p) + ")";
            f.meaning = "the comm API refuses this port's stored settings, and the Port "
                        "Settings page shows the defaults instead of them.";
            // A port with no usable number has no name to pass to "comm set", so it gets no mend.
            if (p.com != kNoNumber)
                f.mend = "linvane comm set " + p.portName + " --dcb-hex HEX (all 28 bytes)";
        }
    }

    void ComAbove256() {
        for (const PortSeen& p : s_.ports) {
            // COM256 itself is still inside the tracked range and is not reported.
            if (p.com == kNoNumber || p.com <= kLastTrackedCom)
                continue;
            DoctorFinding& f = Add("com-above-256", p.path);
            f.comNumbers = {p.com};
            f.keys = {p.path};
            f.summary = p.path + " is " + p.portName + ", above COM256";
            f.meaning = "the dialogs' in-use map covers COM1 to COM256 only: they cannot show " +
                        p.portName + " as taken, and a renumbering may collide with it.";
            f.mend = "linvane props " + p.portName + " (give it a number of 256 or less)";
        }
    }

    DoctorReport& report_;
    Survey s_;
};

// Opens (or, with create, creates) a key for a fix; the handle closes with the object.
class OpenKey {
  public:
    OpenKey(const char* path, bool create) {
        // On failure the handle is set to 0, so get() lets each caller detect that the key was
        // missing or could not be created.
        if ((create ? RegCreateKey : RegOpenKey)(HKEY_LOCAL_MACHINE, path, &h_) != ERROR_SUCCESS)
            h_ = 0;
    }
    ~OpenKey() { RegCloseKey(h_); }
    // Copying is disabled so that each handle is closed exactly once.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return h_; }

  private:
    HKEY h_ = 0;
};

// Writes a string value as the system writes its strings ("length + 2").
bool SetLayoutString(HKEY h, const char* name, const std::string& text) {
    // The zero-filled buffer and the copy of at most kMaxPath - 1 bytes keep the text
    // NUL-terminated; callers check the length first, so nothing is cut off.
    char buf[kMaxPath] = {};
    std::memcpy(buf, text.data(), std::min<size_t>(text.size(), kMaxPath - 1));
    return RegSetLayoutString(h, name, buf) == ERROR_SUCCESS;
}

} // namespace

DoctorReport ExamineRegistry() {
    // The Examiner is temporary. Findings hold only strings and numbers, never pointers into its
    // survey, so the report stays valid after the Examiner is gone.
    DoctorReport report;
    Examiner(report).Run();
    return report;
}

size_t MendRegistry(DoctorReport& report) {
    size_t mended = 0;
    // Each fix opens its own key and succeeds or fails alone, so one failure does not stop the
    // others.
    for (DoctorFinding& f : report.findings) {
        switch (f.fix) {
        case DoctorFix::none:
            continue;
        case DoctorFix::removeMapValue: {
            OpenKey map(kRegSerialComm, false);
            // Fixed only if the map key opened and the value was deleted.
            f.fixed = map.get() && RegDeleteValue(map.get(), f.fixValue.c_str()) == ERROR_SUCCESS;
            f.change = "removed " + Quoted(f.fixValue) + " from " + kRegSerialComm;
            break;
        }
        case DoctorFix::addMapValue: {
            // Opened with create, so a serial device map that does not exist yet is made before
            // the value is added.
            OpenKey map(kRegSerialComm, true);
            // Value name and data are both the port name, for example "COM4"="COM4".
            f.fixed = map.get() && SetLayoutString(map.get(), f.fixValue.c_str(), f.fixValue);
            f.change =
                "added " + Quoted(f.fixValue) + "=" + Quoted(f.fixValue) + " to " + kRegSerialComm;
            break;
        }
        case DoctorFix::rewriteSerialComm: {
            // Opened without create, so a "Parameters" child key that has gone since the survey
            // leaves the finding unmended.
            OpenKey param(f.fixKey.c_str(), false);
            f.fixed = param.get() && SetLayoutString(param.get(), kValSerialComm, f.fixValue);
            f.change =
                "set " + f.fixKey + " " + Quoted(kValSerialComm) + " to " + Quoted(f.fixValue);
            break;
        }
        }
        if (f.fixed) {
            ++mended;
        } else {
            // A failed fix keeps no change text, so Print and ToJson never describe a change that
            // was not made.
            f.change.clear();
        }
    }
    return mended;
}

std::string MendCommand(const DoctorFinding& f) {
    if (f.fixed)
        return {};
    // Empty once fixed; otherwise findings that --fix can mend point to it, and all others give
    // their own mend, which may be empty.
    return f.fix != DoctorFix::none ? "linvane doctor --fix" : f.mend;
}

size_t Unmended(const DoctorReport& report) {
    return static_cast<size_t>(std::count_if(report.findings.begin(), report.findings.end(),
                                             [](const DoctorFinding& f) { return !f.fixed; }));
}

nlohmann::ordered_json ToJson(const DoctorReport& report) {
    // ordered_json keeps each object's keys in the order they are assigned below.
    auto list = nlohmann::ordered_json::array();
    for (const DoctorFinding& f : report.findings) {
        nlohmann::ordered_json j;
        j["kind"] = f.kind;
        j["subject"] = f.subject;
        j["summary"] = f.summary;
        j["meaning"] = f.meaning;
        j["keys"] = f.keys;
        j["comNumbers"] = f.comNumbers;
        // Stays true after a successful fix; "fixed" tells the two states apart.
        j["fixable"] = f.fix != DoctorFix::none;
        j["fixed"] = f.fixed;
        j["change"] = f.change;
        j["mend"] = MendCommand(f);
        list.push_back(std::move(j));
    }
    return list;
}

// Lists the changes made first, then every finding still open, then one count line.
void Print(const DoctorReport& report, std::ostream& out) {
    for (const DoctorFinding& f : report.findings)
        if (f.fixed)
            out << "fixed " << f.kind << ": " << f.change << "\n";
    for (const DoctorFinding& f : report.findings) {
        if (f.fixed)
            continue;
        out << f.kind << ": " << f.summary << "\n"
            << "    what it means: " << f.meaning << "\n";
        if (const std::string mend = MendCommand(f); !mend.empty())
            out << "    to mend: " << mend << "\n";
    }
    const size_t left = Unmended(report);
    const size_t fixed = report.findings.size() - left;
    const size_t mendable = static_cast<size_t>(
        std::count_if(report.findings.begin(), report.findings.end(),
                      [](const DoctorFinding& f) { return !f.fixed && f.fix != DoctorFix::none; }));
    // Three endings: "No problems found."; after fixes, "5 findings: 2 mended, 3 left."; or, with
    // none fixed, "5 findings (3 mended by linvane doctor --fix)." when some can be fixed.
    const size_t count = report.findings.size();
    if (count == 0)
        out << "No problems found.\n";
    else if (fixed > 0)
        out << count << " finding" << (count == 1 ? "" : "s") << ": " << fixed << " mended, "
            << left << " left.\n";
    else
        out << count << " finding" << (count == 1 ? "" : "s")
            << (mendable ? " (" + std::to_string(mendable) + " mended by linvane doctor --fix)"
                         : std::string())
            << ".\n";
}

} // namespace linvane
