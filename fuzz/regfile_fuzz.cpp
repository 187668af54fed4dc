// Fuzz target: the registry file importer, in both modes, on REGEDIT4 and on UTF-16LE
// "version 5.00" input. An accepted file must export again, and the export must import
// to the same text (the importer and the exporter agree on every value they hold). The
// quicker reader of the writer's own lines and the general parser must agree on every
// input: the same verdict, the same problems at the same lines, the same tree. The export
// taken from a file's own text, whenever it is taken, must be the export of the tree the
// file loads into, for the whole registry and for keys below the root; it is tried on the
// input, on the input with CR LF line ends and on the export of what the input loads into.
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/testhooks/regfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// The keys worth exporting alone from the store: the root, the first and the last key
// below it, and the first key below that.
std::vector<std::string> SomeKeys() {
    std::vector<std::string> keys{""};
    const reg::Key& root = reg::Root();
    if (!root.subkeys.empty()) {
        const reg::Key& first = *root.subkeys.front();
        keys.push_back(reg::PathOf(first));
        keys.push_back(reg::PathOf(*root.subkeys.back()));
        if (!first.subkeys.empty())
            keys.push_back(reg::PathOf(*first.subkeys.front()));
    }
    return keys;
}

// Checks the export taken from `text` against the store's export, for each key of the
// tree that `text` loads into (and one it lacks).
void CheckExportFromText(std::string_view text) {
    reg::Reset();
    const bool loaded = regfile::ImportBytes(text, "fuzz.reg", {.replace = true, .exact = true}).ok;
    std::vector<std::string> keys = loaded ? SomeKeys() : std::vector<std::string>{""};
    keys.push_back("Lacking\\Key");
    for (const std::string& key : keys) {
        std::string head;
        std::string_view body;
        if (!regfile::ExportFromWrittenText(text, key, head, body))
            continue;
        Check(loaded);
        std::string fromTree;
        Check(regfile::ExportTo(key, fromTree) == regfile::ExportStatus::ok);
        Check(head.size() + body.size() == fromTree.size() &&
              fromTree.compare(0, head.size(), head) == 0 &&
              fromTree.compare(head.size(), body.size(), body) == 0);
    }
}

// The input with CR LF for every line feed that lacks its CR: hand-made or mutated files
// then come closer to the written form, whose every line ends so.
std::string WithCrLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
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
    CheckExportFromText(bytes);
    CheckExportFromText(WithCrLf(bytes));
    reg::Reset();
    if (regfile::ImportBytes(bytes, "fuzz.reg", {.replace = true, .exact = true}).ok) {
        std::string written;
        if (regfile::ExportTo("", written) == regfile::ExportStatus::ok)
            CheckExportFromText(written);
    }
    reg::Reset();
    return 0;
}
