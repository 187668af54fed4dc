// Fuzz target: the registry file importer, in both modes, on REGEDIT4 and on UTF-16LE
// "version 5.00" input. An accepted file must export again, and the export must import
// to the same text (the importer and the exporter agree on every value they hold). The
// quicker reader of the writer's own lines and the general parser must agree on every
// input: the same verdict, the same problems at the same lines, the same tree.
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/testhooks/regfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

namespace reg = linvhost::reg;
namespace regfile = linvhost::regfile;

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// What an import leaves: the verdict, the problems and the export of the store.
std::string Outcome(std::string_view bytes, const regfile::ImportOptions& options, bool common) {
    reg::Reset();
    regfile::UseCommonLineReader(common);
    regfile::ImportResult result = regfile::ImportBytes(bytes, "fuzz.reg", options);
    regfile::UseCommonLineReader(true);
    std::string out = result.ok ? "accepted\n" : "refused\n";
    for (const regfile::Problem& p : result.problems)
        out += p.ToString() + "\n";
    std::string text;
    if (regfile::ExportTo("", text) != regfile::ExportStatus::ok)
        text = "unwritable";
    return out + text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool skip : {false, true}) {
        reg::Reset();
        regfile::ImportOptions options;
        options.skipBadLines = skip;
        regfile::ImportResult result = regfile::ImportBytes(bytes, "fuzz.reg", options);
        if (!result.ok)
            continue;
        std::string text;
        if (regfile::ExportTo("", text) != regfile::ExportStatus::ok)
            continue; // a name no line can carry: refused by the save, never written
        reg::Reset();
        Check(regfile::ImportBytes(text, "export.reg", {}).ok);
        std::string again;
        Check(regfile::ExportTo("", again) == regfile::ExportStatus::ok);
        Check(again == text);
    }
    for (bool skip : {false, true})
        for (bool exact : {false, true}) {
            regfile::ImportOptions options{.skipBadLines = skip, .replace = exact, .exact = exact};
            Check(Outcome(bytes, options, true) == Outcome(bytes, options, false));
        }
    reg::Reset();
    return 0;
}
