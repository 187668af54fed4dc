// What the verbs of a UI script do (verbs.h): each takes the turn (what waits) and the
// line, and returns "" when done or the reason it could not be done.
#pragma once

#include "verbs.h"

namespace linvhost::script {

// On the waiting dialog or sheet.
std::string PressOwnButton(Turn& turn, const Line& line); // ok, cancel, apply
std::string ClickControl(Turn& turn, const Line& line);
std::string FocusControl(Turn& turn, const Line& line);
std::string TypeInto(Turn& turn, const Line& line);
std::string SetCheck(Turn& turn, const Line& line); // check, uncheck
std::string SelectEntry(Turn& turn, const Line& line);
std::string SetRows(Turn& turn, const Line& line); // select-rows, deselect-rows
std::string DoubleClickRow(Turn& turn, const Line& line);
std::string PressKey(Turn& turn, const Line& line);
std::string DumpWindow(Turn& turn, const Line& line);
std::string PictureOfWindow(Turn& turn, const Line& line);
// Writes each text cut in the window's picture into the transcript.
std::string CutsOfWindow(Turn& turn, const Line& line);
std::string ExpectTitle(Turn& turn, const Line& line);
std::string ExpectText(Turn& turn, const Line& line);

// On the waiting message box.
std::string PictureOfBox(Turn& turn, const Line& line);
std::string ExpectMessage(Turn& turn, const Line& line);
std::string AnswerBox(Turn& turn, const Line& line);

// "dialog \"Title\"" or "sheet \"Title\"".
std::string WaitName(HWND window);

} // namespace linvhost::script
