/*
 * Turns a parsed site file and a survey of the machine into an ordered list of changes, then
 * prints that list or shapes it as JSON. MakeSitePlan first matches each file adapter to a
 * surveyed one, by key first and then by address, TCP port and model. It then works out every
 * port's COM number after the plan and refuses any clash. Finally CompareAdapter adds one change
 * for each value the file gives that differs from what DescribeAdapter reports as current. Changes
 * run adapter by adapter in file order, with removals last, and PrintPlan and PlanJson both read
 * that same list.
 */
#include "site_plan.h"

#include "line_words.h"
#include "registry/codepage.h"
#include "reglayout.h"

#include <functional>
#include <map>
#include <set>
#include <type_traits>

namespace linvane {

namespace {

using linvhost::codepage::Utf8OfText;

// Pairs each kind with the name used in printed plans and in JSON; most names match the site
// file's keys.
struct KindInfo {
    ChangeKind kind;
    const char* name;
};
// ChangeName scans this table; a kind missing from it prints as "?".
constexpr KindInfo kKinds[] = {
    {ChangeKind::InstallAdapter, "install"},
    {ChangeKind::RemoveAdapter, "remove"},
    {ChangeKind::Description, "description"},
    {ChangeKind::Address, "address"},
    {ChangeKind::TcpPort, "tcp-port"},
    {ChangeKind::KeepAlive, "keep-alive"},
    {ChangeKind::ComName, "name"},
    {ChangeKind::ForcedBaud, "forced-baud"},
    {ChangeKind::WriteImmediately, "write-immediately"},
    {ChangeKind::OpenWhenNetworkDown, "open-when-network-down"},
    {ChangeKind::Baud, "baud"},
    {ChangeKind::DataBits, "data-bits"},
    {ChangeKind::Parity, "parity"},
    {ChangeKind::StopBits, "stop-bits"},
    {ChangeKind::Flow, "flow"},
};

std::string YesNo(bool b) {
    return b ? "true" : "false";
}

std::string ComText(uint32_t com) {
    // kNoComnum, a port with no COM number, is shown as "(none)".
    return com == kNoComnum ? "(none)" : "COM" + std::to_string(com);
}

// Adds a change when the file gives a value that differs from the current one (or when
// nothing is current: an adapter to install).
template <class T>
void Compare(std::vector<SiteChange>& out, SiteChange base, ChangeKind kind,
             const std::optional<SiteValue<T>>& want, const std::optional<SiteValue<T>>& have,
             const std::function<std::string(const T&)>& show) {
    // No change when the file leaves the value out, or when the current value equals it. With
    // nothing current (a new adapter, or an unknown value), `from` shows "-".
    if (!want || (have && have->value == want->value))
        return;
    base.kind = kind;
    base.from = have ? show(have->value) : "-";
    base.to = show(want->value);
    // Text values go to `text` (still code-page bytes) and everything else to `number`, with a
    // bool becoming 0 or 1.
    if constexpr (std::is_same_v<T, std::string>)
        base.text = want->value;
    else
        base.number = uint32_t(want->value);
    out.push_back(std::move(base));
}

void CompareAdapter(const SiteAdapter& want, const SiteAdapter* have, SiteChange base,
                    std::vector<SiteChange>& out) {
    const auto text = [](const std::string& s) { return "\"" + s + "\""; };
    const auto number = [](const uint32_t& n) { return std::to_string(n); };
    const auto flag = [](const bool& b) { return YesNo(b); };
    const auto ip = [](const uint32_t& n) { return DottedIp(n); };
    // Gives the current adapter's member, or an empty optional of the same type when there is no
    // current adapter. Example: with no `have`, opt(&SiteAdapter::keepAlive) is empty, so a file's
    // keep-alive becomes a change from "-".
    auto opt = [&](auto member) {
        return have ? have->*member : std::remove_cvref_t<decltype(want.*member)>{};
    };
    Compare<std::string>(out, base, ChangeKind::Description, want.description,
                         opt(&SiteAdapter::description), text);
    // An adapter to install gets its address and TCP port from the class installer.
    if (have) {
        Compare<uint32_t>(out, base, ChangeKind::Address, want.address, have->address, ip);
        Compare<uint32_t>(out, base, ChangeKind::TcpPort, want.tcpPort, have->tcpPort, number);
    }
    Compare<bool>(out, base, ChangeKind::KeepAlive, want.keepAlive, opt(&SiteAdapter::keepAlive),
                  flag);
    // Ports go in file order; `cur` is the current port with the same number, or null for a new
    // adapter or a port the description lacks.
    for (const SitePort& p : want.ports) {
        const SitePort* cur = nullptr;
        if (have)
            for (const SitePort& h : have->ports)
                if (h.port == p.port)
                    cur = &h;
        SiteChange pb = base;
        pb.port = p.port;
        auto popt = [&](auto member) {
            return cur ? cur->*member : std::remove_cvref_t<decltype(p.*member)>{};
        };
        const auto com = [](const uint32_t& n) { return ComText(n); };
        // The returned closure captures the list by reference; each list passed below is a named
        // object.
        const auto words = [](const LineWords& w) {
            return [&w](const uint32_t& c) { return WordOfChoice(w, c); };
        };
        // The order of these calls sets the order of a port's changes in the plan: name, the other
        // advanced settings, then the line settings.
        Compare<uint32_t>(out, pb, ChangeKind::ComName, p.com, popt(&SitePort::com), com);
        Compare<uint32_t>(out, pb, ChangeKind::ForcedBaud, p.forcedBaud,
                          popt(&SitePort::forcedBaud), number);
        Compare<bool>(out, pb, ChangeKind::WriteImmediately, p.writeImmediately,
                      popt(&SitePort::writeImmediately), flag);
        Compare<bool>(out, pb, ChangeKind::OpenWhenNetworkDown, p.openWhenNetworkDown,
                      popt(&SitePort::openWhenNetworkDown), flag);
        Compare<uint32_t>(out, pb, ChangeKind::Baud, p.baud, popt(&SitePort::baud), number);
        Compare<uint32_t>(out, pb, ChangeKind::DataBits, p.dataBits, popt(&SitePort::dataBits),
                          number);
        Compare<uint32_t>(out, pb, ChangeKind::Parity, p.parity, popt(&SitePort::parity),
                          words(kParityWords));
        Compare<uint32_t>(out, pb, ChangeKind::StopBits, p.stopBits, popt(&SitePort::stopBits),
                          words(kStopBitsWords));
        Compare<uint32_t>(out, pb, ChangeKind::Flow, p.flow, popt(&SitePort::flow),
                          words(kFlowWords));
    }
}

// A port as a message names it; messages are UTF-8, the registry's text Windows-1252.
std::string PortLabel(const SurveyPort& p) {
    // The friendly name, else the port name, else the path when both are empty. The whole label,
    // path included, is converted to UTF-8.
    std::string label = p.friendlyName.value_or(p.portName);
    if (label.empty())
        label = p.path;
    return Utf8OfText(label + " (" + p.path + ")");
}

} // namespace

const char* ChangeName(ChangeKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "?";
}

// The four adapter-level kinds. Install and remove fall in none of these three groups.
bool IsAdapterProperty(ChangeKind kind) {
    return kind == ChangeKind::Description || kind == ChangeKind::Address ||
           kind == ChangeKind::TcpPort || kind == ChangeKind::KeepAlive;
}

bool IsAdvancedSetting(ChangeKind kind) {
    return kind == ChangeKind::ComName || kind == ChangeKind::ForcedBaud ||
           kind == ChangeKind::WriteImmediately || kind == ChangeKind::OpenWhenNetworkDown;
}

bool IsLineSetting(ChangeKind kind) {
    return kind == ChangeKind::Baud || kind == ChangeKind::DataBits || kind == ChangeKind::Parity ||
           kind == ChangeKind::StopBits || kind == ChangeKind::Flow;
}

// Returns false with `error` set at the first fault, leaving `plan` partly filled; on success,
// `plan.found` has one entry per file adapter.
bool MakeSitePlan(const SiteFile& site, const Survey& survey, const DcbOfPort& dcbOf, bool prune,
                  SitePlan& plan, std::string& error) {
    plan = SitePlan{};
    // Find each file adapter: by key, else by address and TCP port.
    std::map<std::string, size_t> byInstance;
    for (size_t i = 0; i < survey.adapters.size(); ++i) {
        byInstance.emplace(FoldedName(survey.adapters[i].instance), i);
        byInstance.emplace(FoldedName(survey.adapters[i].path), i);
    }
    std::vector<int> found(site.adapters.size(), -1);
    std::set<size_t> taken;
    for (size_t f = 0; f < site.adapters.size(); ++f) {
        const SiteAdapter& a = site.adapters[f];
        // An adapter without a key, or whose key matches nothing, is left for the address pass.
        if (!a.key)
            continue;
        auto it = byInstance.find(FoldedName(a.key->value));
        if (it == byInstance.end())
            continue;
        const SurveyAdapter& s = survey.adapters[it->second];
        // A key that finds an adapter of another model is an error, not a reason to install a new
        // one.
        if (FoldedName(s.hdIdPrefix) != FoldedName(a.model.prefix)) {
            error =
                site.Where(a.key->pos) + ": " +
                Utf8OfText(a.key->value + " is a " + (s.modelName ? s.modelName : s.hdIdPrefix) +
                           ", not a " + a.model.name);
            return false;
        }
        found[f] = int(it->second);
        taken.insert(it->second);
    }
    // The second pass matches by address, TCP port (the default when none is given) and model. It
    // skips surveyed adapters already taken, so each is matched at most once, and the first free
    // one in survey order wins.
    for (size_t f = 0; f < site.adapters.size(); ++f) {
        const SiteAdapter& a = site.adapters[f];
        if (found[f] >= 0 || !a.address)
            continue;
        const uint32_t tcp = a.tcpPort ? a.tcpPort->value : kDefaultTcpPort;
        for (size_t i = 0; i < survey.adapters.size(); ++i) {
            const SurveyAdapter& s = survey.adapters[i];
            if (!taken.count(i) && s.ipAddress == a.address->value && s.tcpPort == tcp &&
                FoldedName(s.hdIdPrefix) == FoldedName(a.model.prefix)) {
                found[f] = int(i);
                taken.insert(i);
                break;
            }
        }
    }

    // COM numbers after the plan: each surveyed port's, the renamed ones moved, the
    // removed adapters' ports gone.
    std::set<size_t> removed;
    // With prune, every surveyed adapter that no file adapter matched is to be removed.
    if (prune)
        for (size_t i = 0; i < survey.adapters.size(); ++i)
            if (!taken.count(i))
                removed.insert(i);
    // Starts from each port's current COM; ports of adapters to be removed get kNoComnum, which
    // frees their numbers. A port with a negative adapter index keeps its COM.
    std::vector<uint32_t> finalCom(survey.ports.size(), kNoComnum);
    for (size_t i = 0; i < survey.ports.size(); ++i) {
        const SurveyPort& p = survey.ports[i];
        if (!(p.adapter >= 0 && removed.count(size_t(p.adapter))))
            finalCom[i] = p.com;
    }
    struct Claim {
        size_t adapter;
        const SitePort* port;
    };
    std::map<uint32_t, std::vector<Claim>> claims; // names the file gives
    for (size_t f = 0; f < site.adapters.size(); ++f) {
        const SiteAdapter& a = site.adapters[f];
        for (const SitePort& p : a.ports) {
            if (found[f] >= 0) {
                const SurveyAdapter& s = survey.adapters[size_t(found[f])];
                // s.ports maps a 0-based child index to an index into survey.ports, so file port 1
                // is child 0.
                auto it = s.ports.find(p.port - 1);
                if (it == s.ports.end()) {
                    error = site.Where(p.pos) + ": " + Utf8OfText(s.instance) +
                            " has no device for port " + std::to_string(p.port) +
                            " (linvane doctor tells more)";
                    return false;
                }
                // A name the file gives moves that port to it.
                if (p.com)
                    finalCom[it->second] = p.com->value;
            }
            // True when the port already has the named COM. A name above kMaxComnum is then
            // allowed because nothing changes. Example: a port at COM300 named COM300 passes, one
            // at COM5 named COM300 is refused. A new adapter's port never keeps. The .at cannot
            // miss, since find succeeded above.
            const bool keeps =
                found[f] >= 0 && p.com &&
                survey.ports[survey.adapters[size_t(found[f])].ports.at(p.port - 1)].com ==
                    p.com->value;
            if (p.com && p.com->value > kMaxComnum && !keeps) {
                error = site.Where(p.com->pos) + ": COM" + std::to_string(p.com->value) +
                        " cannot be given: a port's Advanced Settings offer COM1 to COM256";
                return false;
            }
            // Claims are grouped by number, new adapters' ports included, in file order.
            if (p.com)
                claims[p.com->value].push_back({f, &p});
        }
    }
    // For each claimed number, the surveyed ports that will hold it after the plan.
    std::map<uint32_t, std::vector<size_t>> finalHolders;
    for (size_t i = 0; i < survey.ports.size(); ++i)
        if (finalCom[i] != kNoComnum && claims.count(finalCom[i]))
            finalHolders[finalCom[i]].push_back(i);
    for (const auto& [com, list] : claims) {
        // Two file ports naming the same COM are refused at the second, citing the first's line.
        if (list.size() > 1) {
            error = site.Where(list[1].port->com->pos) + ": COM" + std::to_string(com) +
                    " is given to two ports (the other at line " +
                    std::to_string(list[0].port->com->pos.line) + ")";
            return false;
        }
        const Claim& c = list[0];
        const int self = found[c.adapter];
        // Every final holder must be the claiming port itself. Example: the file gives COM5 to
        // port 2 of adapter A while port 1 of B keeps COM5; that is refused unless B is pruned or
        // renamed away. For a new adapter, self is -1, so any holder is refused.
        for (size_t i : finalHolders[com]) {
            const SurveyPort& p = survey.ports[i];
            const bool isSelf = self >= 0 && p.adapter == self && p.child == c.port->port - 1;
            if (!isSelf) {
                error = site.Where(c.port->com->pos) + ": COM" + std::to_string(com) +
                        " is held by " + PortLabel(p) + ", which the file does not rename away";
                return false;
            }
        }
    }

    // The changes, adapter by adapter in file order, then the removals.
    for (size_t f = 0; f < site.adapters.size(); ++f) {
        const SiteAdapter& a = site.adapters[f];
        // Carries the file adapter index, path and label into every change of this adapter.
        SiteChange base{};
        base.adapter = f;
        if (found[f] >= 0) {
            const SurveyAdapter& s = survey.adapters[size_t(found[f])];
            base.path = s.path;
            base.label = s.instance;
            // plan.found runs parallel to site.adapters: the surveyed path, or "" for an adapter
            // to install.
            plan.found.push_back(s.path);
            // The current state is described as a SiteAdapter, so Compare sets like against like.
            const SiteAdapter have = DescribeAdapter(survey, s, dcbOf);
            CompareAdapter(a, &have, base, plan.changes);
        } else {
            plan.found.push_back("");
            const uint32_t tcp = a.tcpPort ? a.tcpPort->value : kDefaultTcpPort;
            base.label = "new " + a.model.prefix + " at " + DottedIp(a.address->value) + ":" +
                         std::to_string(tcp);
            // The install comes first, then every value the file gives, each as a change from "-".
            SiteChange install = base;
            install.kind = ChangeKind::InstallAdapter;
            install.to =
                a.model.prefix + " " + DottedIp(a.address->value) + " " + std::to_string(tcp);
            plan.changes.push_back(install);
            CompareAdapter(a, nullptr, base, plan.changes);
        }
    }
    // Removals come in ascending survey order; size_t(-1) marks that no file adapter belongs to
    // them.
    for (size_t i : removed) {
        SiteChange c{};
        c.kind = ChangeKind::RemoveAdapter;
        c.adapter = size_t(-1);
        c.path = survey.adapters[i].path;
        c.label = survey.adapters[i].instance;
        plan.changes.push_back(c);
    }
    return true;
}

void PrintPlan(const SitePlan& plan, std::ostream& out) {
    for (const SiteChange& c : plan.changes) {
        if (c.kind == ChangeKind::InstallAdapter) {
            out << "install " << c.to << "\n";
        } else if (c.kind == ChangeKind::RemoveAdapter) {
            out << "remove " << c.label << "\n";
        } else {
            out << c.label;
            // Port 0 marks an adapter-level change, since file ports start at 1.
            if (c.port)
                out << " port " << c.port;
            out << ": " << ChangeName(c.kind) << " " << c.from << " -> " << c.to << "\n";
        }
    }
    if (plan.changes.empty())
        out << "nothing to change\n";
}

// Empty key, from and to, and a port of 0, are left out; ordered_json keeps the keys in insertion
// order.
nlohmann::ordered_json PlanJson(const SitePlan& plan) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const SiteChange& c : plan.changes) {
        nlohmann::ordered_json e;
        e["change"] = ChangeName(c.kind);
        e["adapter"] = c.label;
        if (!c.path.empty())
            e["key"] = c.path;
        if (c.port)
            e["port"] = c.port;
        if (!c.from.empty())
            e["from"] = c.from;
        if (!c.to.empty())
            e["to"] = c.to;
        j.push_back(e);
    }
    return nlohmann::ordered_json{{"changes", j}};
}

} // namespace linvane
