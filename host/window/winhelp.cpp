// The help engine: a help topic shown is a transcript line with the topic's title.
#include "../help/helpfile.h"
#include "internal.h"
#include "linvhost/user.h"

using namespace linvhost::win;
using linvhost::Quote;

extern "C" {

int32_t WinHelp(HWND, const char* file, UINT command, uintptr_t data) {
    if (!file || command != HELP_CONTEXT)
        return 0;
    auto topic = linvhost::help::Topic(file, uint32_t(data));
    // Appended piece by piece: GCC 12 at -O3 reports a false overlap (-Wrestrict) in the
    // inlined copies of a chain of `+` on temporaries.
    std::string line = "help ";
    line += Quote(file);
    line += ' ';
    line += std::to_string(data);
    if (topic) {
        line += ' ';
        line += Quote(topic->substr(0, topic->find('\n')));
    } else {
        line += " no-topic";
    }
    Record(line);
    return 1;
}

} // extern "C"
