// In-memory dialog templates for tests: a dialog and its controls, with the styles the
// resource compiler would give them.
#pragma once

#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/styles.h"
#include "linvhost/window.h"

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
// A control of any class with a tab stop, visible, 60 x 60 dialog units.
ControlTemplate Control(int id, const std::string& cls, uint32_t style,
                        const std::string& text = "");
DialogTemplate Dialog(uint16_t id, const std::string& caption,
                      std::vector<ControlTemplate> controls);

} // namespace testutil
