// A dialog procedure for tests that records every message it gets, as one text each.
#pragma once

#include "linvhost/window.h"

#include <functional>
#include <string>
#include <vector>

namespace testutil {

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

} // namespace testutil
