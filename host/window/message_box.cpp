// Message boxes: the box is shown in the transcript, the user answers it.
#include "internal.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"

#include <sstream>

using namespace linvhost::win;
using linvhost::Quote;

namespace {

std::string ButtonsOf(UINT flags) {
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return "OK Cancel";
    case MB_ABORTRETRYIGNORE:
        return "Abort Retry Ignore";
    case MB_YESNOCANCEL:
        return "Yes No Cancel";
    case MB_YESNO:
        return "Yes No";
    case MB_RETRYCANCEL:
        return "Retry Cancel";
    default:
        return "OK";
    }
}

std::string IconOf(UINT flags) {
    switch (flags & 0xF0) {
    case MB_ICONHAND:
        return "stop";
    case MB_ICONQUESTION:
        return "question";
    case MB_ICONEXCLAMATION:
        return "exclamation";
    case MB_ICONINFORMATION:
        return "information";
    default:
        return "no-icon";
    }
}

std::string AnswerName(int answer) {
    switch (answer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDRETRY:
        return "Retry";
    case IDIGNORE:
        return "Ignore";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    default:
        return "none";
    }
}

} // namespace

namespace linvhost {

std::vector<std::string> MessageBoxButtons(UINT flags) {
    std::istringstream in(ButtonsOf(flags));
    std::vector<std::string> names;
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
}

} // namespace linvhost

extern "C" {

int32_t MessageBox(HWND, const char* text, const char* caption, UINT flags) {
    if (!UserActive())
        return 0;
    std::string t = text ? text : "";
    std::string c = caption ? caption : "Error";
    Record("message " + Quote(c) + " " + Quote(t) + " " + IconOf(flags) + " " + ButtonsOf(flags));
    int answer = linvhost::CurrentUser()->Answer(c, t, flags);
    if (answer)
        Record("message answer " + AnswerName(answer));
    return answer;
}

} // extern "C"
