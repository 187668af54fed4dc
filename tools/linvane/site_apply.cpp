/*
 * Carries out a site plan by driving the same code paths a person would use. Removals and installs
 * run first, with the installer's address prompt answered by a generated script. The survey and
 * the plan are then taken again, and each adapter's property sheet runs under a generated script,
 * with COM names tracked in holders and names as sheets rename ports. Finally, line settings are
 * written through the comm API's get-default and set-default entries. CommApiDcb gives the planner
 * each port's current DCB, with the default one fetched once and shared.
 */
#include "site_apply.h"

#include "comm_provider.h"
#include "device_actions.h"
#include "line_words.h"
#include "linesettings.h"
#include "reglayout.h"
#include "script.h"
#include "site_plan.h"
#include "site_sheet.h"

#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace linvane {

namespace {

// Runs a built-in UI script as the user of `act`; false, with the reason printed, when the
// script failed.
template <class Act> bool UnderScript(const std::string& name, const std::string& text, Act act) {
    std::ostringstream transcript;
    int status = kExitOk;
    // Empty options with preferBuiltIn true make ChooseUser use `text` as the script, never a
    // window or the terminal.
    auto user = ChooseUser(UserOptions{}, name, text, true, transcript, status);
    if (!user)
        return false;
    const bool done = act();
    // A failed script makes the result false even when `act` reported success.
    if (auto error = user->Finish()) {
        std::cerr << "linvane: " << *error << "\n";
        return false;
    }
    return done;
}

// The line settings the file gives a port, written into `dcb` through the page's mapping.
void ApplyLine(const SitePort& p, _WIN32DCB& dcb) {
    // Only the settings the file gives are written; all the others keep what the comm API
    // reported.
    if (p.baud)
        kLineBaudRate.apply(&dcb, p.baud->value);
    if (p.dataBits)
        kLineByteSize.apply(&dcb, p.dataBits->value);
    if (p.parity)
        kLineParity.apply(&dcb, p.parity->value);
    if (p.stopBits)
        kLineStopBits.apply(&dcb, p.stopBits->value);
    if (p.flow)
        kLineFlowCtl.apply(&dcb, p.flow->value);
}

bool SetLine(Context& ctx, const std::string& name, const SitePort& p) {
    auto get = GetDefaultCommConfig(ctx);
    auto set = SetDefaultCommConfig(ctx);
    if (!get || !set)
        return false;
    _COMM_CONFIG cc{};
    uint32_t size = sizeof cc;
    // With ERROR_BADDB the damaged configuration is still taken as the base. The memcmp shortcut
    // below requires ERROR_SUCCESS, so a damaged one is always rewritten.
    uint32_t result = get(name.c_str(), &cc, &size);
    if (result != ERROR_SUCCESS && result != ERROR_BADDB) {
        std::cerr << "linvane: " << name << ": cannot read its configuration (" << result << ")\n";
        return false;
    }
    _COMM_CONFIG want = cc;
    ApplyLine(p, want.dcb);
    // For example, if the file gives only 9600 baud and the port already has 9600, want.dcb equals
    // cc.dcb and nothing is written.
    if (result == ERROR_SUCCESS && std::memcmp(&want.dcb, &cc.dcb, sizeof cc.dcb) == 0)
        return true;
    want.dwSize = sizeof want;
    result = set(name.c_str(), &want, sizeof want);
    if (result != ERROR_SUCCESS) {
        std::cerr << "linvane: " << name << ": the comm API refused its configuration (" << result
                  << ")\n";
        return false;
    }
    return true;
}

const SiteAdapter* SiteAdapterOf(const SiteFile& site, const SiteChange& c) {
    // An adapter index outside the file's list yields nullptr.
    return c.adapter < site.adapters.size() ? &site.adapters[c.adapter] : nullptr;
}

} // namespace

DcbOfPort CommApiDcb(Context& ctx) {
    auto get = GetDefaultCommConfig(ctx);
    // A port that stores no DCB gets the default one: asked once, kept for the others.
    auto defaultDcb = std::make_shared<std::optional<_WIN32DCB>>();
    return [get, defaultDcb](const SurveyPort& p) {
        const linvhost::reg::Value* v =
            p.driverKey ? linvhost::reg::FindValue(*p.driverKey, kValDCB) : nullptr;
        _WIN32DCB dcb{};
        // A stored DCB is used only when it has exactly kDCBSize bytes and passes IsValidDCB.
        if (v && v->data.size() == kDCBSize) {
            std::memcpy(&dcb, v->data.data(), kDCBSize);
            if (IsValidDCB(&dcb))
                return dcb;
        }
        // The cache serves only ports that store no DCB value; a port whose stored DCB is invalid
        // is asked for separately each time.
        if (!v && defaultDcb->has_value())
            return **defaultDcb;
        if (get) {
            _COMM_CONFIG cc{};
            uint32_t size = sizeof cc;
            // A damaged DCB is read as the comm API reports it, to be replaced.
            const uint32_t result = get(p.portName.c_str(), &cc, &size);
            if (result == ERROR_SUCCESS || result == ERROR_BADDB)
                dcb = cc.dcb;
            // The answer is cached only for a port that has a driver key but no DCB value, so it
            // is the get-default answer for an empty key.
            if (!v && p.driverKey)
                *defaultDcb = dcb;
        }
        return dcb;
    };
}

bool ApplySite(Context& ctx, const SiteFile& site, bool prune, std::ostream& out) {
    SitePlan plan;
    std::string error;
    std::optional<Survey> survey = TakeSurvey();
    // `prune` applies only to this first plan; the second plan below passes false.
    if (!MakeSitePlan(site, *survey, CommApiDcb(ctx), prune, plan, error)) {
        std::cerr << "linvane: " << error << "\n";
        return false;
    }
    if (plan.changes.empty()) {
        out << "nothing to change\n";
        return true;
    }
    PrintPlan(plan, out);

    // Removals and installs change the registry: the survey and the plan are taken again
    // after them. Without them, the first ones still hold.
    bool changesDevices = false;
    // The survey is dropped only when some removal or install changes the devices; otherwise the
    // first plan stands as the second.
    for (const SiteChange& c : plan.changes)
        changesDevices = changesDevices || c.kind == ChangeKind::RemoveAdapter ||
                         c.kind == ChangeKind::InstallAdapter;
    if (changesDevices)
        survey.reset();
    // All removals run before any install, and the first failed removal stops the whole apply.
    for (const SiteChange& c : plan.changes)
        if (c.kind == ChangeKind::RemoveAdapter && !RemoveAdapter(ctx, c.path))
            return false;
    for (const SiteChange& c : plan.changes) {
        if (c.kind != ChangeKind::InstallAdapter)
            continue;
        const SiteAdapter& a = *SiteAdapterOf(site, c);
        // The file's address and TCP port, or kDefaultTcpPort when the file gives none, become the
        // answers to the installer's prompt.
        const std::string answers =
            AddressPromptAnswers(a.address->value, a.tcpPort ? a.tcpPort->value : kDefaultTcpPort);
        InstallOutcome outcome = InstallOutcome::failed;
        std::string path;
        // The result is false both when the script fails and when the outcome is not installed;
        // only a cancelled outcome gets the extra message.
        if (!UnderScript("(site file)", answers, [&] {
                outcome = InstallAdapter(ctx, a.model, path);
                return outcome == InstallOutcome::installed;
            })) {
            if (outcome == InstallOutcome::cancelled)
                std::cerr << "linvane: " << site.Where(a.pos)
                          << ": the address prompt refused the adapter; nothing was installed\n";
            return false;
        }
    }

    // What is installed now, planned again: the new adapters are found by their address.
    SitePlan now = plan;
    if (!survey) {
        survey = TakeSurvey();
        if (!MakeSitePlan(site, *survey, CommApiDcb(ctx), false, now, error)) {
            std::cerr << "linvane: " << error << "\n";
            return false;
        }
    }
    // holders counts, for each COM number, how many ports claim it. It is updated as renames
    // apply, so later sheets see earlier ones.
    std::map<uint32_t, int> holders;
    for (const auto& [com, list] : survey->holders)
        holders[com] = int(list.size());

    std::map<size_t, std::vector<SiteChange>> sheets;
    std::set<std::pair<size_t, uint32_t>> lines; // ports whose line settings change
    for (const SiteChange& c : now.changes) {
        // Any install still planned here means a newly installed adapter was not matched by its
        // address.
        if (c.kind == ChangeKind::InstallAdapter) {
            std::cerr << "linvane: " << site.Where(site.adapters[c.adapter].pos)
                      << ": the installed adapter was not found again\n";
            return false;
        }
        if (IsSheetChange(c.kind))
            sheets[c.adapter].push_back(c);
        // An OK on Port Properties stores the page's DCB: set the file's line settings
        // again on every port whose dialog opens.
        if (IsLineSetting(c.kind) || IsAdvancedSetting(c.kind))
            lines.insert({c.adapter, c.port});
    }
    // The ports of each adapter with its sheet's changes, and their names afterwards.
    std::map<std::string, const SurveyAdapter*> adapters;
    for (const SurveyAdapter& a : survey->adapters)
        adapters[a.path] = &a;
    // Port numbers are child indexes plus one: child 0 is port 1.
    std::map<std::pair<size_t, uint32_t>, std::string> names; // (adapter, port) -> name
    for (size_t f = 0; f < site.adapters.size(); ++f) {
        // now.found[f] is the survey path matched to file adapter f.
        const SurveyAdapter* a = adapters.at(now.found[f]);
        for (const auto& [child, index] : a->ports)
            names[{f, child + 1}] = survey->ports[index].portName;
    }
    for (const auto& [f, changes] : sheets) {
        const SurveyAdapter* a = adapters.at(now.found[f]);
        std::vector<SheetPort> ports;
        for (const auto& [child, index] : a->ports)
            ports.push_back({child + 1, survey->ports[index].com});
        // held is rebuilt for each sheet from the current counts, so a number freed by an earlier
        // rename (count 0) is offered as free again.
        std::set<uint32_t> held;
        for (const auto& [com, count] : holders)
            if (count > 0)
                held.insert(com);
        const std::string script = SheetScript(changes, ports, held);
        if (!UnderScript("(site file: " + a->instance + ")", script, [&] {
                return ShowDeviceSheet(ctx, DeviceRef{a->path, true}) == SheetOutcome::closed;
            })) {
            std::cerr << "linvane: the property sheet of " << a->instance
                      << " refused the site file's changes; nothing was saved\n";
            return false;
        }
        // This records the renames once the sheet closes. For example, port 2 moving from COM3 to
        // COM7 lowers holders[3], raises holders[7] and names the port "COM7" for SetLine.
        for (const SiteChange& c : changes) {
            if (c.kind != ChangeKind::ComName)
                continue;
            const uint32_t old = survey->ports[a->ports.at(c.port - 1)].com;
            if (old != kNoComnum)
                --holders[old];
            ++holders[c.number];
            names[{f, c.port}] = "COM" + std::to_string(c.number);
        }
    }
    // Line settings last: an OK on Port Properties stores the page's DCB.
    for (size_t f = 0; f < site.adapters.size(); ++f)
        for (const SitePort& p : site.adapters[f].ports) {
            // A port is skipped unless the plan changed its line or advanced settings and the file
            // gives at least one line setting.
            if (!lines.count({f, p.port}) ||
                (!p.baud && !p.dataBits && !p.parity && !p.stopBits && !p.flow))
                continue;
            if (!SetLine(ctx, names[{f, p.port}], p))
                return false;
        }
    return true;
}

} // namespace linvane
