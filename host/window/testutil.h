// Helpers of the host's tests: in-memory templates, a dialog procedure that records the
// messages it gets, and a scripted run.
#pragma once

#include "linvhost/propsheet.h"
#include "linvhost/resources.h"
#include "linvhost/ui.h"
#include "linvhost/window.h"

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testutil {

using linvhost::res::ControlTemplate;
using linvhost::res::DialogTemplate;

ControlTemplate Button(int id, const std::string& text, uint32_t style = BS_PUSHBUTTON);
ControlTemplate Edit(int id, uint32_t style = 0);
ControlTemplate Static(const std::string& text);
ControlTemplate Combo(int id, uint32_t type = CBS_DROPDOWN);
ControlTemplate List(int id, uint32_t style);
DialogTemplate Dialog(uint16_t id, const std::string& caption,
                      std::vector<ControlTemplate> controls);

// Messages a recording procedure got, one text each: the number, then for commands the
// control id and notification ("273 1002 3"), for measure/draw/key-to-item the control id
// ("44 1003"; draws add the row: "43 1003 0"; key-to-item adds the key: "46 1003 40"), for
// notify the code ("78 -202").
extern std::vector<std::string> gLog;
// Answers of the recording procedure; without one it answers 1 to WM_INITDIALOG and
// ends the dialog on commands 1 and 2.
extern std::function<int16_t(HWND, UINT, WPARAM, LPARAM)> gHandler;
int16_t RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
std::string Describe(UINT msg, WPARAM wParam, LPARAM lParam);

// A scripted run: installs the user with `script`, records the transcript.
struct ScriptRun {
    std::ostringstream transcript;
    linvhost::ui::ScriptedUser user;
    explicit ScriptRun(const std::string& script, const std::string& name = "test.ui")
        : user(name, script, transcript) {}
    std::optional<std::string> Error() {
        auto e = user.Finish();
        return e ? std::optional<std::string>(e->Message()) : std::nullopt;
    }
    std::vector<std::string> Lines() const;
};

} // namespace testutil
