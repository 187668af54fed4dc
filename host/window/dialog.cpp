// Modal dialogs, message boxes and the help engine.
#include "internal.h"

#include "../help/helpfile.h"
#include "../ui/session.h"

#include <cstdlib>

using namespace linvhost::win;
namespace ui = linvhost::ui;

namespace {

const linvhost::res::DialogTemplate* FindTemplate(HINSTANCE hinst, const char* name) {
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name))
        return linvhost::res::FindDialog(hinst, uint16_t(reinterpret_cast<uintptr_t>(name)));
    if (name[0] == '#')
        return linvhost::res::FindDialog(hinst, uint16_t(std::atoi(name + 1)));
    return nullptr;
}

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

extern "C" {

INT_PTR DialogBoxParam(HINSTANCE hinst, const char* name, HWND owner, DLGPROC proc, LPARAM init) {
    const auto* tmpl = FindTemplate(hinst, name);
    if (!tmpl || !proc)
        return -1;
    Created made = CreateDialogWindow(hinst, *tmpl, Alive(owner) ? owner : nullptr, proc, init);
    HWND dlg = made.hwnd;
    if (!dlg)
        return -1;
    dlg->modal = true;
    // After an initialise answer of 1 the focus goes to the first control that takes it.
    if (made.initAnswer && !dlg->ended) {
        if (HWND first = FirstTabStop(dlg))
            SetFocus(first);
    }
    ui::Emit("dialog " + ui::Quote(dlg->text) + " opened");
    PushModal(dlg);
    bool ok = WaitForUser(dlg);
    PopModal(dlg);
    INT_PTR code = -1;
    std::string title;
    if (Alive(dlg)) {
        if (ok || dlg->ended)
            code = dlg->endCode;
        if (ui::Failed())
            code = -1;
        title = dlg->text;
        // The owner's focus comes back before the dialog is destroyed.
        HWND before = dlg->focusBefore;
        if (Alive(before))
            SetFocus(before);
        else
            SetFocus(nullptr);
        Destroy(dlg);
    }
    ui::Emit("dialog " + ui::Quote(title) + " ended " + std::to_string(code));
    return code;
}

int32_t EndDialog(HWND dlg, INT_PTR code) {
    if (!Alive(dlg))
        return 0;
    dlg->ended = true;
    dlg->endCode = code;
    return 1;
}

int32_t MessageBox(HWND, const char* text, const char* caption, UINT flags) {
    if (!ui::Active())
        return 0;
    std::string t = text ? text : "";
    std::string c = caption ? caption : "Error";
    ui::Emit("message " + ui::Quote(c) + " " + ui::Quote(t) + " " + IconOf(flags) + " " +
             ButtonsOf(flags));
    int answer = ui::Answer(c, t, flags);
    if (answer)
        ui::Emit("message answer " + AnswerName(answer));
    return answer;
}

int32_t WinHelp(HWND, const char* file, UINT command, uintptr_t data) {
    if (!file || command != HELP_CONTEXT)
        return 0;
    auto topic = linvhost::help::Topic(file, uint32_t(data));
    std::string line = "help " + ui::Quote(file) + " " + std::to_string(data);
    if (topic) {
        std::string first = topic->substr(0, topic->find('\n'));
        line += " " + ui::Quote(first);
    } else {
        line += " no-topic";
    }
    ui::Emit(line);
    return 1;
}

} // extern "C"
