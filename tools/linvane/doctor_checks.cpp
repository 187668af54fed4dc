// The checks of `linvane doctor`: each kind of damage looked for in the survey of the
// installation, in the order of the kinds.
#include "doctor.h"

#include "comm.h"
#include "commcfg.h"
#include "netaddress.h"
#include "survey.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>

namespace linvane {

namespace {

namespace reg = linvhost::reg;

// The child number of a "Parameters" subkey: decimal without leading zeros.
std::optional<uint32_t> ChildKeyNumber(const std::string& name) {
    // This rejects empty names, names longer than 10 characters, leading zeros and any non-digit
    // before stoull is called. So "0" and "12" pass, while "007" and "1a" give nullopt, and
    // AdapterPorts then reports them as unexpected keys. Ten digits at most always fit in unsigned
    // long long, so stoull cannot overflow here.
    if (name.empty() || name.size() > 10 || (name[0] == '0' && name.size() > 1) ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long n = std::stoull(name);
    // The ten-digit limit still admits values up to 9999999999, so this bound keeps the result
    // within uint32_t. For example, "4294967295" passes every character check but is rejected
    // here.
    if (n > 0xFFFFFFFEull)
        return std::nullopt;
    return static_cast<uint32_t>(n);
}

// This is a linear search of kZelkorAdapterTable by adaptDevType that returns the first matching
// row. It returns nullptr for a model with no row, which makes ForcedRates skip the port and
// ModelPrefix return nullptr.
const _AdapterTableRow* ModelRow(int16_t model) {
    for (const _AdapterTableRow& row : kZelkorAdapterTable)
        if (row.adaptDevType == model)
            return &row;
    return nullptr;
}

// This is nullptr when the model has no table row, and the reinstall command then leaves out its
// install half.
const char* ModelPrefix(int16_t model) {
    const _AdapterTableRow* row = ModelRow(model);
    return row ? row->portHdIdPrefix : nullptr;
}

// For the adapter in the tests, this gives "linvane remove ZelkorLinvane\0000, then linvane
// install ZelkorWave2". Without a table row for the model, only the remove part is returned.
std::string CommandRemoveAndReinstall(const SurveyAdapter& a) {
    std::string cmd = "linvane remove " + a.instance;
    if (const char* prefix = ModelPrefix(a.model))
        cmd += ", then linvane install " + std::string(prefix);
    return cmd;
}

// The name a person uses for a port in commands: its COM name, else its key.
std::string PortLabel(const SurveyPort& p) {
    // A port without a COM number is named by its registry path instead of an empty or meaningless
    // portName.
    return p.com != kNoComnum ? p.portName : p.path;
}

// Examiner takes the survey once, at construction, and every check reads that same snapshot.
// Findings are appended to the caller's report, which is held by reference and must outlive the
// Examiner. Within one check, findings follow the order of the survey's lists.
class Examiner {
  public:
    explicit Examiner(DoctorReport& report) : report_(report), s_(TakeSurvey()) {}

    // The order of these calls is the order of the kinds in the report. In the "no-driver-key"
    // test case, the map-missing finding for the port comes before both no-driver-key findings
    // because SerialMap runs before DriverKeys.
    void Run() {
        // Reserving one slot per port and adapter is only a starting size. One port can produce
        // several findings, such as map-missing and no-driver-key, so the vector may still grow.
        report_.findings.reserve(s_.ports.size() + s_.adapters.size());
        ComShared();
        SerialMap();
        SerialComm();
        FriendlyNames();
        AdapterPorts();
        DriverKeys();
        Dcb();
        ComAbove256();
        TcpPorts();
        ForcedRates();
    }

  private:
    // The returned reference points into report_.findings, and the next emplace_back can
    // reallocate the vector and invalidate it. For that reason, each check fills in a finding
    // completely before it calls Add again.
    DoctorFinding& Add(const char* kind, std::string subject) {
        DoctorFinding& f = report_.findings.emplace_back();
        f.kind = kind;
        f.subject = std::move(subject);
        return f;
    }

    // A nullptr result is treated by the callers as a port that belongs to no surveyed adapter,
    // for example a BIOS port of another driver.
    const SurveyAdapter* AdapterOf(const SurveyPort& p) const { return s_.AdapterOf(p); }

    // holders maps each COM number to the indices of the ports holding it, and only numbers with
    // two or more holders are reported. For COM5 held by the BIOS port and by the first adapter
    // port, the summary reads "COM5 is held by 2 ports: Enum\BIOS\*PNP0501\0D, <port path>". A
    // comma follows every path except the last.
    void ComShared() {
        for (const auto& [com, indices] : s_.holders) {
            const size_t count = indices.size();
            if (count < 2)
                continue;
            DoctorFinding& f = Add("com-shared", "COM" + std::to_string(com));
            f.comNumbers = {com};
            f.summary = f.subject + " is held by " + std::to_string(count) + " ports:";
            std::vector<std::string> mends;
            for (size_t k = 0; k < count; ++k) {
                const SurveyPort& p = s_.ports[indices[k]];
                f.summary += " " + p.path + (k + 1 == count ? "" : ",");
                f.keys.push_back(p.path);
                // Only ports of a surveyed adapter contribute a command. When several of the ports
                // belong to the same adapter, its props command is listed once, because the find
                // below skips duplicates.
                if (const SurveyAdapter* a = AdapterOf(p)) {
                    std::string cmd = "linvane props " + a->instance;
                    if (std::find(mends.begin(), mends.end(), cmd) == mends.end())
                        mends.push_back(cmd);
                }
            }
            f.meaning = "opening " + f.subject +
                        " reaches whichever of these ports the system finds first; the others "
                        "cannot be reached by their name. Give each port its own number.";
            // When no holder belongs to a surveyed adapter, the mend falls back to running props
            // on the COM name itself.
            if (mends.empty())
                mends.push_back("linvane props " + f.subject);
            // The commands are joined with " or ", so two adapters give "linvane props A or
            // linvane props B".
            for (const std::string& cmd : mends)
                f.mend += (f.mend.empty() ? "" : " or ") + cmd;
        }
    }

    // This check makes two passes, comparing names case-folded. The first pass marks each map
    // value as stale when no port has that name. The second marks each numbered port as missing
    // when its name is not a map value. mapNames is filled only in the first pass, so when the map
    // key is absent, every port with a COM number is reported missing.
    void SerialMap() {
        const reg::Key* map = reg::Find(kRegSerialComm);
        std::unordered_set<std::string> portNames, mapNames;
        for (const SurveyPort& p : s_.ports)
            if (!p.portName.empty())
                portNames.insert(FoldedName(p.portName));
        if (map) {
            for (const reg::Value& v : map->values) {
                mapNames.insert(FoldedName(v.name));
                if (portNames.count(FoldedName(v.name)))
                    continue;
                DoctorFinding& f = Add("map-stale", v.name);
                // A COM number is attached only when HeldComNumber recognises one in the value
                // name; otherwise comNumbers stays empty.
                if (const uint32_t com = HeldComNumber(v.name.c_str()); com != kNoComnum)
                    f.comNumbers = {com};
                f.keys = {std::string(kRegSerialComm) + ": " + v.name};
                f.summary =
                    std::string(kRegSerialComm) + " value " + Quoted(v.name) + " names no port";
                f.meaning = "programs that list the serial ports offer " + v.name +
                            ", which no device provides.";
                // A stale value is always marked for --fix, and MendRegistry then deletes the map
                // value named by fixValue.
                f.fix = DoctorFix::removeMapValue;
                f.fixValue = v.name;
            }
        }
        for (const SurveyPort& p : s_.ports) {
            if (p.com == kNoComnum || mapNames.count(FoldedName(p.portName)))
                continue;
            DoctorFinding& f = Add("map-missing", p.path);
            f.comNumbers = {p.com};
            f.keys = {p.path, std::string(kRegSerialComm)};
            f.summary = p.portName + " (" + p.path + ") is not a value of " + kRegSerialComm;
            f.meaning = "programs that list the serial ports do not offer " + p.portName + ".";
            // The branches are tried in order. A shared number or a missing driver key leads to a
            // written mend but no automatic fix. Only otherwise is addMapValue offered, and then
            // only when the name fits kMaxPath with its terminator. A name that is too long gets
            // neither a fix nor a mend, so MendCommand returns an empty string for it.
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

    // For each adapter that has a Parameters key, this compares the SerialComm string under
    // Parameters\<child> with the PortName of that child's port. Ports without a COM number, or
    // without their child key, are skipped here; AdapterPorts reports the missing key.
    void SerialComm() {
        for (const SurveyAdapter& a : s_.adapters) {
            const reg::Key* parameters = reg::FindChild(*a.key, kRegParameters);
            if (!parameters)
                continue;
            for (const auto& [child, index] : a.ports) {
                const SurveyPort& p = s_.ports[index];
                const reg::Key* param = reg::FindChild(*parameters, std::to_string(child));
                if (!param || p.com == kNoComnum)
                    continue;
                const auto serialComm = reg::ReadString(*param, kValSerialComm);
                // A missing value (nullopt) never equals a string, so it falls through and is
                // reported as "is missing".
                if (serialComm == p.portName)
                    continue;
                const std::string paramPath = reg::PathOf(*param);
                DoctorFinding& f = Add("serialcomm-mismatch", paramPath);
                f.comNumbers = {p.com};
                f.keys = {paramPath, p.path};
                f.summary = paramPath + " " + Quoted(kValSerialComm) +
                            (serialComm ? " is " + Quoted(*serialComm) : " is missing") +
                            " but port " + std::to_string(child + 1) + " of " + a.instance +
                            " is " + p.portName;
                // The "takes out" clause is added only when the stored value is non-empty. The
                // test's stale "COM9" gives "takes out COM9, which may be another port's".
                f.meaning = "removing the adapter leaves " + p.portName +
                            " in the serial device map" +
                            (serialComm && !serialComm->empty()
                                 ? " and takes out " + *serialComm + ", which may be another port's"
                                 : "") +
                            ".";
                // This uses the same length limit as map-missing. With the fix, MendRegistry sets
                // SerialComm under fixKey to the port's name.
                if (p.portName.size() < kMaxPath - 1) {
                    f.fix = DoctorFix::rewriteSerialComm;
                    f.fixKey = paramPath;
                    f.fixValue = p.portName;
                }
            }
        }
    }

    // Two rules apply, depending on the port. For a port of an identified model, the FriendlyName
    // must equal the name AssemblePortKeys builds from the model, the 1-based port number and the
    // COM number. For any other port, an absent FriendlyName is accepted, and a present one must
    // end with " (COMn)". In that second case expected stays empty, so the summary has no
    // "(expected ...)" part.
    void FriendlyNames() {
        for (const SurveyPort& p : s_.ports) {
            if (p.com == kNoComnum)
                continue;
            std::string expected;
            bool ok = false;
            const SurveyAdapter* a = AdapterOf(p);
            if (a && a->model != NonZelkorDevice) {
                char name[kMaxPath], desc[kMaxPath], friendly[kMaxPath];
                AssemblePortKeys(name, desc, friendly, a->model, p.child + 1, p.com);
                expected = friendly;
                ok = p.friendlyName == expected;
            } else {
                // A port of another driver (or of an unidentified model): its description is
                // its own; the port name must end it.
                const std::string tail = " (" + p.portName + ")";
                const std::string& fn = p.friendlyName.value_or("");
                // For example, with portName COM6, "Other Port (COM6)" passes and "Other Port
                // (COM7)" fails. The size test stops compare from being given a start position
                // before the string begins.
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

    // For each adapter, child numbers are collected from three sources: the numeric Parameters
    // subkeys, the surveyed port devices, and, for an identified model, 0 to numPorts-1. Every
    // child is then checked for both a device and a key. Children at or above numPorts of an
    // identified model are extras. Example: a 2-port model with devices for children 0, 1 and 2
    // but only key 0 yields "no key ...\Parameters\1 for port 2; extra port device
    // ...CHILD0002...".
    void AdapterPorts() {
        for (const SurveyAdapter& a : s_.adapters) {
            std::set<uint32_t> params;
            std::vector<std::string> problems, keys;
            auto note = [&](std::string what, std::string key) {
                problems.push_back(std::move(what));
                keys.push_back(std::move(key));
            };
            const std::string paramRoot = a.path + "\\" + kRegParameters + "\\";
            if (const reg::Key* parameters = reg::FindChild(*a.key, kRegParameters)) {
                for (const auto& k : parameters->subkeys) {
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
            // For a model that is not identified, numPorts is not consulted, so only children that
            // have a device or a key are checked.
            for (uint32_t child = 0; known && child < a.numPorts; ++child)
                children.insert(child);
            for (uint32_t child : children) {
                const auto port = a.ports.find(child);
                const bool hasPort = port != a.ports.end(), hasParams = params.count(child) > 0;
                // When a child has no port device, the adapter's path is recorded as the key
                // involved.
                const std::string portPath = hasPort ? s_.ports[port->second].path : a.path;
                const std::string paramPath = paramRoot + std::to_string(child);
                const std::string portWord = "port " + std::to_string(child + 1);
                // The std::set iterates in ascending order, so problems are listed in child order.
                if (known && child >= a.numPorts) {
                    if (hasPort)
                        note("extra port device " + portPath, portPath);
                    if (hasParams)
                        note("extra key " + paramPath, paramPath);
                    continue;
                }
                if (!hasPort)
                    note("no port device for " + portWord, paramPath);
                if (!hasParams)
                    note("no key " + paramPath + " for " + portWord, portPath);
            }
            // One finding per adapter gathers all of that adapter's problems.
            if (problems.empty())
                continue;
            DoctorFinding& f = Add("adapter-ports-mismatch", a.instance);
            // keys starts with the adapter path and then holds each noted key once, in the order
            // the keys were noted.
            f.keys = {a.path};
            for (std::string& k : keys)
                if (std::find(f.keys.begin(), f.keys.end(), k) == f.keys.end())
                    f.keys.push_back(std::move(k));
            // This gives, for example, "ZelkorLinvane\0000 (Zelkor Wave 2, 2 ports):", or "1 port"
            // when numPorts is 1.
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

    // This makes three passes: adapters without a driver key, then ports without one, then driver
    // keys that no device names. The missing lambda builds the first two summaries. An empty
    // Driver value reads "has no "Driver" value"; otherwise the summary names the key expected
    // under kRegDriverPrefix.
    void DriverKeys() {
        auto missing = [](const std::string& path, const std::string& driver) {
            return path + (driver.empty()
                               ? " has no " + Quoted(kValDriver) + " value"
                               : " " + Quoted(kValDriver) + " is " + Quoted(driver) +
                                     " but there is no key " + kRegDriverPrefix + driver);
        };
        for (const SurveyAdapter& a : s_.adapters) {
            if (a.driverKey)
                continue;
            DoctorFinding& f = Add("no-driver-key", a.path);
            f.keys = {a.path};
            f.summary = missing(a.path, a.driver);
            f.meaning = "the adapter's properties cannot be read or saved.";
            f.mend = CommandRemoveAndReinstall(a);
        }
        for (const SurveyPort& p : s_.ports) {
            if (p.driverKey)
                continue;
            DoctorFinding& f = Add("no-driver-key", p.path);
            f.keys = {p.path};
            if (p.com != kNoComnum)
                f.comNumbers = {p.com};
            f.summary = missing(p.path, p.driver);
            f.meaning = "the system cannot see this port: the comm dialogs do not find it";
            if (p.com != kNoComnum)
                f.meaning += ", and " + p.portName +
                             " is not counted as in use, so it may be handed to another port";
            f.meaning += ".";
            // Only a port of a surveyed adapter gets the reinstall command. Any other port's mend
            // stays empty, so MendCommand prints nothing for it.
            if (const SurveyAdapter* a = AdapterOf(p))
                f.mend = CommandRemoveAndReinstall(*a);
            else
                f.meaning += " No linvane command mends a port of another driver.";
        }
        // Driver keys of the two classes that no device names, in registry order.
        for (const SurveyDriverKey& drv : s_.drivers) {
            // An orphaned driver key gets neither a fix nor a mend, which is why the test expects
            // an empty command for it.
            if (drv.named)
                continue;
            const std::string path = reg::PathOf(*drv.key);
            DoctorFinding& f = Add("driver-orphaned", path);
            f.keys = {path};
            f.summary = path + " is named by no device's " + Quoted(kValDriver) + " value";
            f.meaning = "it was left behind by a device removed by hand and is not used; "
                        "its settings apply to nothing. No linvane command removes it: "
                        "delete it in a registry editor once no device is to be restored.";
        }
    }

    // The DCB value is checked in three steps: its size must be kDCBSize, its DCBLength must pass
    // IsValidDCB, and ByteSize, Parity and StopBits must be accepted. The first step that fails
    // supplies the wording, and an empty problem means the value is accepted. Ports without a
    // driver key, or without a DCB value, are skipped.
    void Dcb() {
        for (const SurveyPort& p : s_.ports) {
            if (!p.driverKey)
                continue;
            const reg::Value* v = reg::FindValue(*p.driverKey, kValDCB);
            if (!v)
                continue;
            std::string problem;
            // Zero-initialising dcb keeps the IsValidDCB call in the mend choice below working on
            // defined bytes, even when the size check failed and nothing was copied.
            _WIN32DCB dcb{};
            if (v->data.size() != kDCBSize) {
                problem = "is " + std::to_string(v->data.size()) + " bytes, not 28";
            } else {
                std::memcpy(&dcb, v->data.data(), kDCBSize);
                if (!IsValidDCB(&dcb))
                    problem = "has DCBLength " + std::to_string(dcb.DCBLength) + ", not 28";
                else
                    problem = FieldsOutOfRange(dcb);
            }
            if (problem.empty())
                continue;
            const std::string driverPath = reg::PathOf(*p.driverKey);
            DoctorFinding& f = Add("dcb-invalid", driverPath);
            f.keys = {driverPath, p.path};
            if (p.com != kNoComnum)
                f.comNumbers = {p.com};
            f.summary =
                driverPath + " " + Quoted(kValDCB) + " " + problem + " (port " + PortLabel(p) + ")";
            f.meaning = "the comm API refuses this port's stored settings, and the Port "
                        "Settings page shows the defaults instead of them.";
            // A DCB with the right size and length but bad fields can be mended with field
            // options. A wrong size or DCBLength needs all the bytes given in hex. A port without
            // a COM number gets no mend.
            if (p.com != kNoComnum)
                f.mend = IsValidDCB(&dcb) && v->data.size() == kDCBSize
                             ? "linvane comm set " + p.portName +
                                   " --data-bits 8 --parity none --stop-bits 1 (or the values "
                                   "the device needs)"
                             : "linvane comm set " + p.portName + " --dcb-hex HEX (all 28 bytes)";
        }
    }

    // The fields of a well-formed DCB that the comm API refuses, or "" when none.
    static std::string FieldsOutOfRange(const _WIN32DCB& dcb) {
        // Each rejected field appends "<field> <value> (not <range>)". The first is prefixed with
        // "has" and later ones are joined with ", ". The test's ByteSize 15 and StopBits 9 give
        // "has ByteSize 15 (not 5-8), StopBits 9 (not 0-2)".
        std::string out;
        const auto note = [&out](bool ok, const char* field, unsigned value, const char* range) {
            if (!ok)
                out += (out.empty() ? "has " : ", ") + std::string(field) + " " +
                       std::to_string(value) + " (not " + range + ")";
        };
        note(IsAcceptedByteSize(dcb.ByteSize), "ByteSize", dcb.ByteSize, "5-8");
        note(IsAcceptedParity(dcb.Parity), "Parity", dcb.Parity, "0-4");
        note(IsAcceptedStopBits(dcb.StopBits), "StopBits", dcb.StopBits, "0-2");
        return out;
    }

    // One finding is added per adapter whose TcpPort fails IsValidTcpPort. For example, 99999
    // reads "... "TcpPort" is 99999, not 1-65535".
    void TcpPorts() {
        for (const SurveyAdapter& a : s_.adapters) {
            if (IsValidTcpPort(a.tcpPort))
                continue;
            DoctorFinding& f = Add("tcpport-invalid", a.path);
            f.keys = {a.path};
            f.summary = a.path + " " + Quoted(kValTcpPort) + " is " + std::to_string(a.tcpPort) +
                        ", not 1-65535";
            f.meaning = "the driver cannot reach the adapter at a TCP port outside 1-65535.";
            f.mend = "linvane props " + a.instance + " (Device Properties: the TCP port)";
        }
    }

    // Only ports whose adapter's model has a table row, and whose ForceBaud value is exactly 4
    // bytes long, are checked. The bytes are copied into a uint32_t in host byte order. A rate
    // equal to maxbaud passes, while the test's 1843200 against the model's 921600 is reported.
    void ForcedRates() {
        for (const SurveyPort& p : s_.ports) {
            const SurveyAdapter* a = AdapterOf(p);
            const _AdapterTableRow* row = a ? ModelRow(a->model) : nullptr;
            // ForceBaud is read from the port's own key, not its driver key, and p.key is checked
            // for null first.
            const reg::Value* v = p.key ? reg::FindValue(*p.key, kValForceBaud) : nullptr;
            if (!row || !v || v->data.size() != 4)
                continue;
            uint32_t rate = 0;
            std::memcpy(&rate, v->data.data(), sizeof rate);
            if (rate <= row->maxbaud)
                continue;
            DoctorFinding& f = Add("forcebaud-too-high", p.path);
            f.keys = {p.path};
            if (p.com != kNoComnum)
                f.comNumbers = {p.com};
            f.summary = p.path + " " + Quoted(kValForceBaud) + " is " + std::to_string(rate) +
                        ", above the " + row->deviceDesc + "'s " + std::to_string(row->maxbaud);
            f.meaning = "the port is forced to a bit rate its adapter cannot run.";
            f.mend = "linvane props " + PortLabel(p) +
                     " (Advanced Settings: OK lowers the forced rate to the model's maximum)";
        }
    }

    // Numbers up to kMaxComnum pass, and ports without a number are skipped.
    void ComAbove256() {
        for (const SurveyPort& p : s_.ports) {
            if (p.com == kNoComnum || p.com <= kMaxComnum)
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
    // The survey is const and taken only once, so changes made by --fix after Run are not visible
    // here. Seeing them needs a new ExamineRegistry call, as the tests make after mending.
    const Survey s_;
};

} // namespace

// Each call builds a new report from a new survey, with nothing yet marked fixed.
DoctorReport ExamineRegistry() {
    DoctorReport report;
    Examiner(report).Run();
    return report;
}

} // namespace linvane
