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
    std::string line = "help " + Quote(file) + " " + std::to_string(data);
    if (topic) {
        std::string first = topic->substr(0, topic->find('\n'));
        line += " " + Quote(first);
    } else {
        line += " no-topic";
    }
    Record(line);
    return 1;
}

} // extern "C"
