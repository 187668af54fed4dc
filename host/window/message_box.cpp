// Message boxes: the box is shown in the transcript, the user answers it.
#include "internal.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"

using namespace linvhost::win;
using linvhost::MessageBoxButton;
using linvhost::Quote;

namespace {

// Every button a message box may have, in the order a list of answers names them.
constexpr MessageBoxButton kYes{IDYES, "Yes", "yes"};
constexpr MessageBoxButton kNo{IDNO, "No", "no"};
constexpr MessageBoxButton kOk{IDOK, "OK", "ok"};
constexpr MessageBoxButton kCancel{IDCANCEL, "Cancel", "cancel"};
// Abort, Retry and Ignore carry an empty answer word, so MessageBoxAnswerWords leaves them out of
// the words it returns.
constexpr MessageBoxButton kAbort{IDABORT, "Abort", ""};
constexpr MessageBoxButton kRetry{IDRETRY, "Retry", ""};
constexpr MessageBoxButton kIgnore{IDIGNORE, "Ignore", ""};
constexpr MessageBoxButton kEveryButton[] = {kYes, kNo, kOk, kCancel, kAbort, kRetry, kIgnore};

// Joins the labels of the buttons the flags choose with single spaces; MB_YESNO, for example,
// gives "Yes No" on the transcript line.
std::string ButtonsOf(UINT flags) {
    std::string names;
    for (const MessageBoxButton& b : linvhost::MessageBoxButtons(flags))
        names += (names.empty() ? "" : " ") + std::string(b.label);
    return names;
}

std::string IconOf(UINT flags) {
    // Only the bits under 0xF0 are compared, so any icon value other than these four, or no icon
    // bits at all, reads "no-icon".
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

// An answer that matches the id of none of the seven buttons is named "none".
std::string AnswerName(int answer) {
    for (const MessageBoxButton& b : kEveryButton)
        if (b.id == answer)
            return b.label;
    return "none";
}

} // namespace

namespace linvhost {

std::vector<MessageBoxButton> MessageBoxButtons(UINT flags) {
    // The low four bits choose the buttons; any value not listed, such as MB_OK, gives OK alone.
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE:
        return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL:
        return {kYes, kNo, kCancel};
    case MB_YESNO:
        return {kYes, kNo};
    case MB_RETRYCANCEL:
        return {kRetry, kCancel};
    default:
        return {kOk};
    }
}

std::vector<std::string> MessageBoxAnswerWords() {
    std::vector<std::string> words;
    for (const MessageBoxButton& b : kEveryButton)
        if (*b.word)
            words.push_back(b.word);
    return words;
}

} // namespace linvhost

extern "C" {

int32_t MessageBox(HWND, const char* text, const char* caption, UINT flags) {
    // Without an active user, nothing is recorded and 0 comes back.
    if (!UserActive())
        return 0;
    std::string t = text ? text : "";
    // A null caption is shown as "Error" and a null text as an empty string.
    std::string c = caption ? caption : "Error";
    Record("message " + Quote(c) + " " + Quote(t) + " " + IconOf(flags) + " " + ButtonsOf(flags));
    int answer = linvhost::CurrentUser()->Answer(c, t, flags);
    // An answer of 0 records no answer line and is returned as it is.
    if (answer)
        Record("message answer " + AnswerName(answer));
    return answer;
}

} // extern "C"
