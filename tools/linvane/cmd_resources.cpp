// linvane resources: lists a library's strings, bitmaps and dialog templates, and shows a
// dialog template under the scripted user, with a neutral dialog procedure that carries
// none of the system's logic, so that templates can be reviewed and the host tried.
#include "commands.h"

#include "linvhost/loader.h"
#include "linvhost/propsheet.h"
#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/ui.h"
#include "linvhost/window.h"
#include "script.h"
#include "version.h"

#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace linvane {

namespace {

using linvhost::ui::Quote;

// Formats a value as "0x" and eight uppercase hex digits, zero-padded, so every style lines up:
// 255 prints as 0x000000FF.
std::string Hex(uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << v;
    return s.str();
}

// "linvprop" and "linvinst" name the system libraries; anything with a slash is a path.
std::string LibraryArgumentPath(const std::string& name) {
    // A name with a slash is used as given; a bare name is wrapped as a library file name, so
    // "linvprop" is looked up as LibraryPath("liblinvprop.so").
    if (name.find('/') != std::string::npos)
        return name;
    return LibraryPath("lib" + name + ".so");
}

// Prints one line for the library's version, then one line per string, bitmap and dialog, with
// each dialog's controls indented below it.
void List(const linvhost::res::ResourceSet& r, std::ostream& out) {
    const auto& v = r.version;
    out << "library " << Quote(v.moduleName) << " " << Quote(v.description) << " "
        << DottedVersion(v.fileVersion) << "\n";
    for (const auto& s : r.strings)
        out << "string " << s.id << " " << Quote(s.text) << "\n";
    for (const auto& b : r.bitmaps) {
        out << "bitmap " << b.id;
        // The width, height and bit count are read only when the data holds at least 40 bytes, so
        // the reads at offsets 4, 8 and 14 stay inside it; shorter data prints its size alone.
        if (b.dib.size() >= 40) {
            int32_t cx, cy;
            uint16_t bits;
            std::memcpy(&cx, b.dib.data() + 4, 4);
            std::memcpy(&cy, b.dib.data() + 8, 4);
            std::memcpy(&bits, b.dib.data() + 14, 2);
            // A negative height is printed without its sign: -32 prints as 32.
            out << " " << cx << "x" << (cy < 0 ? -cy : cy) << " " << bits << "-bit";
        }
        out << " " << b.dib.size() << " bytes\n";
    }
    for (const auto& d : r.dialogs) {
        out << "dialog " << d.id << " " << Quote(d.caption) << " " << d.cx << "x" << d.cy
            << " font " << Quote(d.font) << " " << d.pointSize << " style " << Hex(d.style) << "\n";
        // A control whose id is -1 is printed with "-" in place of the number.
        for (const auto& c : d.controls)
            out << "  control " << (c.id == -1 ? std::string("-") : std::to_string(c.id)) << " "
                << c.cls << " " << Quote(c.text) << " at " << c.x << "," << c.y << " size " << c.cx
                << "x" << c.cy << " style " << Hex(c.style) << "\n";
    }
}

// The neutral procedure: takes the default focus, ends on OK and Cancel, does nothing else.
int16_t NeutralDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Returning 1 for the first message lets the dialog manager give the default control the
    // focus.
    if (msg == WM_INITDIALOG)
        return 1;
    // Only a click on OK or Cancel ends the dialog, and the button's id becomes the dialog's
    // result.
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL) &&
        LPARAM_HIWORD(lParam) == BN_CLICKED) {
        EndDialog(hwnd, INT_PTR(wParam));
        return 1;
    }
    return 0;
}

int16_t NeutralPageProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? 1 : 0;
}

// Shows dialog `id` as a modal dialog, or as the only page of a sheet.
int Show(HINSTANCE lib, const std::string& name, uint16_t id, bool asPage,
         const UserOptions& options) {
    // The template is looked up before a user is chosen, so a missing id is reported without
    // opening any window or script.
    const auto* tmpl = linvhost::res::FindDialog(lib, id);
    if (!tmpl) {
        std::cerr << "linvane: " << name << " has no dialog " << id << "\n";
        return kExitSystemError;
    }
    int status = kExitOk;
    auto user = ChooseUser(options, "", "", false, std::cout, status);
    // When no user can be chosen, ChooseUser has already set the status to return.
    if (!user)
        return status;
    if (asPage) {
        // The page is built from the same library and template id, with a procedure that only
        // accepts its first message; the sheet takes its caption from the template.
        _PROPSHEETPAGE psp{PROPSHEETPAGE_V1_SIZE, PSP_DEFAULT, lib,    MAKEINTRESOURCE(id), nullptr,
                           NeutralPageProc,       0,           nullptr};
        HPROPSHEETPAGE page = CreatePropertySheetPage(&psp);
        _PROPSHEETHEADER h{PROPSHEETHEADER_V1_SIZE,
                           PSH_PROPTITLE,
                           nullptr,
                           lib,
                           tmpl->caption.c_str(),
                           1,
                           0,
                           &page};
        PropertySheet(&h);
    } else {
        DialogBoxParam(lib, MAKEINTRESOURCE(id), nullptr, NeutralDialogProc, 0);
    }
    // Both ways of showing block until closed; only then is the scripted user asked whether it
    // failed, and a failure becomes the command's error status.
    if (auto error = user->Finish()) {
        std::cerr << "linvane: " << *error << "\n";
        return kExitSystemError;
    }
    return kExitOk;
}

} // namespace

void AddResourcesCommands(CLI::App& app, Context& ctx) {
    auto* res =
        app.add_subcommand("resources", "List a library's resources, or show one of its dialogs");
    auto library = std::make_shared<std::string>();
    // -1 stands for no --dialog given and selects listing; the option's range check of 0 to 65535
    // keeps the later cast to uint16_t lossless.
    auto dialog = std::make_shared<int>(-1);
    auto user = std::make_shared<UserOptions>();
    auto page = std::make_shared<bool>(false);
    res->add_option("LIBRARY", *library, "linvprop, linvinst, or the path of a library")
        ->required();
    auto* dialogOpt = res->add_option("--dialog", *dialog, "Dialog template to show")
                          ->check(CLI::Range(0, 65535));
    auto* scriptOpt = res->add_option("--script", user->script,
                                      "UI script that acts as the user (default: the person at "
                                      "the terminal)");
    AddRecordOption(res, *user);
    res->add_flag("--page", *page, "Show the dialog as the only page of a property sheet");
    // A script is accepted only together with --dialog, since listing shows nothing for a user to
    // act on.
    scriptOpt->needs(dialogOpt);
    res->callback([&ctx, library, dialog, user, page] {
        // This command works on a library alone, so it asks for no registry.
        ctx.needsRegistry = false;
        ctx.run = [library, dialog, user, page] {
            std::string path = LibraryArgumentPath(*library);
            HINSTANCE lib = LoadLibrary(path.c_str());
            if (!lib) {
                std::cerr << "linvane: cannot load " << path << "\n";
                return int(kExitSystemError);
            }
            int status = kExitOk;
            // Every use of the resources and the library, listing or showing, comes before the
            // library is freed.
            const auto* r = linvhost::res::Resources(lib);
            if (*dialog < 0)
                List(*r, std::cout);
            else
                status = Show(lib, r->version.moduleName, uint16_t(*dialog), *page, *user);
            FreeLibrary(lib);
            return status;
        };
    });
}

} // namespace linvane
