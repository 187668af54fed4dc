// linvane site export | plan | apply: a machine's adapters and ports as one site file
// (site_file.h, docs/site-file.md), and the installation made to match one.
#include "commands.h"
#include "printed_text.h"
#include "site_apply.h"

#include "linvhost/regfile.h"
#include "site_file.h"
#include "site_plan.h"
#include "site_state.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace linvane {

namespace {

// The exit status of `site plan` when something would change.
constexpr int kExitWouldChange = 3;

// One instance is shared by all three site subcommands; each reads only the fields its own options
// fill, and the rest keep these defaults.
struct SiteArgs {
    std::string file;
    std::string output;
    bool prune = false;
    bool json = false;
    bool dryRun = false;
};

// Reads and parses a site file ("-": standard input); prints the reason when it cannot.
bool LoadSite(const std::string& file, SiteFile& site) {
    // The whole input is read as bytes, the file in binary mode, so the parser sees the text
    // unchanged; messages name standard input as "(standard input)".
    std::string text;
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "linvane: " << file << ": cannot read the site file\n";
            return false;
        }
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    std::string error;
    if (!ParseSiteFile(text, file == "-" ? "(standard input)" : file, site, error)) {
        std::cerr << "linvane: " << error << "\n";
        return false;
    }
    return true;
}

int RunExport(Context& ctx, const SiteArgs& a) {
    // The site file is made from a fresh survey of the installation and the comm API's settings;
    // an empty or "-" output goes to standard output.
    const std::string text = WriteSiteFile(DescribeSite(TakeSurvey(), CommApiDcb(ctx)));
    if (a.output.empty() || a.output == "-") {
        std::cout << text;
        return kExitOk;
    }
    // As a registry file is saved: never a half-written file, a link's target replaced
    // and the link kept, a device or pipe written into.
    std::string error;
    // The file is replaced only by a complete write; on failure the reason is printed and the old
    // file is left in place.
    if (!linvhost::regdisk::WriteFileAtomic(a.output, text, error)) {
        std::cerr << "linvane: cannot write the site file: " << error << "\n";
        return kExitSystemError;
    }
    return kExitOk;
}

int RunPlan(Context& ctx, const SiteArgs& a) {
    SiteFile site;
    if (!LoadSite(a.file, site))
        return kExitSystemError;
    SitePlan plan;
    std::string error;
    if (!MakeSitePlan(site, TakeSurvey(), CommApiDcb(ctx), a.prune, plan, error)) {
        std::cerr << "linvane: " << error << "\n";
        return kExitSystemError;
    }
    if (a.json) {
        std::cout << JsonText(PlanJson(plan)) << "\n";
    } else {
        Utf8Stream out(std::cout);
        PrintPlan(plan, out);
    }
    // The status tells a script what apply would do: a plan with two changes exits 3, an empty
    // plan 0, and a failure to load or plan exits with the system error status.
    return plan.changes.empty() ? kExitOk : kExitWouldChange;
}

int RunApply(Context& ctx, const SiteArgs& a) {
    // A dry run prints the same plan, but the plan's 3 for pending changes becomes 0, so only a
    // failure gives a nonzero status.
    if (a.dryRun)
        return RunPlan(ctx, a) == kExitSystemError ? kExitSystemError : kExitOk;
    SiteFile site;
    if (!LoadSite(a.file, site))
        return kExitSystemError;
    Utf8Stream out(std::cout);
    // ApplySite prints its progress to the UTF-8 stream and reports success as a boolean, mapped
    // here to the exit status.
    return ApplySite(ctx, site, a.prune, out) ? kExitOk : kExitSystemError;
}

} // namespace

void AddSiteCommands(CLI::App& app, Context& ctx) {
    auto* site = app.add_subcommand("site", "Describe the adapters in a site file, or apply one");
    site->require_subcommand(1);

    auto args = std::make_shared<SiteArgs>();
    auto* exp = site->add_subcommand("export", "Write every adapter and its ports as a site file");
    exp->add_option("-o,--output", args->output, "The file to write (default: standard output)");
    exp->callback([&ctx, args] {
        ctx.readOnly = true;
        ctx.run = [&ctx, args] { return RunExport(ctx, *args); };
    });

    auto* plan = site->add_subcommand(
        "plan", "Print what apply would change; exit status 0 nothing, 3 something, 1 error");
    plan->add_option("FILE", args->file, "The site file ('-': standard input)")->required();
    plan->add_flag("--prune", args->prune, "Also remove the adapters the file does not list");
    plan->add_flag("--json", args->json, "Print the changes as JSON");
    plan->callback([&ctx, args] {
        ctx.readOnly = true;
        ctx.run = [&ctx, args] { return RunPlan(ctx, *args); };
    });

    auto* apply =
        site->add_subcommand("apply", "Make the adapters and ports match a site file, saved once");
    apply->add_option("FILE", args->file, "The site file ('-': standard input)")->required();
    apply->add_flag("--prune", args->prune, "Also remove the adapters the file does not list");
    apply->add_flag("--dry-run", args->dryRun, "Print the plan and change nothing");
    apply->callback([&ctx, args] {
        // Only a dry run leaves the registry untouched; a real apply needs it writable.
        ctx.readOnly = args->dryRun;
        ctx.run = [&ctx, args] { return RunApply(ctx, *args); };
    });
}

} // namespace linvane
