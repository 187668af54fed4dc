// Fuzz target: the UI script parser. A script that does not parse is refused with
// UiScriptSyntaxError; anything else (another exception, a crash) is a fault.
#include "linvhost/ui.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream transcript;
    try {
        linvhost::ui::ScriptedUser user("fuzz.ui", text, transcript);
        (void)user.Finish();
    } catch (const linvhost::ui::UiScriptSyntaxError&) {
    }
    return 0;
}
