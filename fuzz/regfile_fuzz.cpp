// Fuzz target: the registry file importer, in both modes, on REGEDIT4 and on UTF-16LE
// "version 5.00" input. An accepted file must export again, and the export must import
// to the same text (the importer and the exporter agree on every value they hold).
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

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
    reg::Reset();
    return 0;
}
