// Windows made from dialog templates: a dialog or page with its font and controls, and
// the frame of a property sheet with its buttons.
#include "internal.h"
#include "linvhost/drawops.h"
#include "linvhost/resourceset.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace linvhost::win {
namespace {

// Character height of a window's font; the dialog font's 13 pixels without one.
int32_t FontHeight(HFONT font) {
    int32_t h = draw::FontHeight(font);
    return h > 0 ? h : 13;
}

int32_t ToPixelsX(HWND dlg, int32_t du) {
    return du * dlg->baseX / 4;
}
int32_t ToPixelsY(HWND dlg, int32_t du) {
    return du * dlg->baseY / 8;
}

HWND CreateControl(HWND dlg, const res::ControlTemplate& t) {
    Kind kind;
    if (strcasecmp(t.cls.c_str(), "BUTTON") == 0)
        kind = Kind::Button;
    else if (strcasecmp(t.cls.c_str(), "EDIT") == 0)
        kind = Kind::Edit;
    else if (strcasecmp(t.cls.c_str(), "STATIC") == 0)
        kind = Kind::Static;
    else if (strcasecmp(t.cls.c_str(), "COMBOBOX") == 0)
        kind = Kind::ComboBox;
    else if (strcasecmp(t.cls.c_str(), "LISTBOX") == 0)
        kind = Kind::ListBox;
    else
        return nullptr;
    HWND c = NewWindow(kind, dlg);
    c->id = t.id;
    c->style = t.style;
    c->enabled = !(t.style & WS_DISABLED);
    c->rect = {ToPixelsX(dlg, t.x), ToPixelsY(dlg, t.y), ToPixelsX(dlg, t.x + t.cx),
               ToPixelsY(dlg, t.y + t.cy)};
    if (kind == Kind::ListBox) {
        c->cursel = IsMultiList(c) ? 0 : -1;
        c->itemHeight = std::max(1, FontHeight(dlg->font));
        c->dirty = true; // painted when the dialog first waits
    }
    if (kind != Kind::ListBox && kind != Kind::ComboBox)
        c->text = t.text;
    if (kind == Kind::ComboBox && ComboHasEdit(c))
        c->text = t.text;
    dlg->children.push_back(c);
    c->font = dlg->font;
    return c;
}

} // namespace

const res::DialogTemplate* FindTemplate(HINSTANCE hinst, const char* name) {
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name))
        return res::FindDialog(hinst, uint16_t(reinterpret_cast<uintptr_t>(name)));
    if (name[0] == '#')
        return res::FindDialog(hinst, uint16_t(std::atoi(name + 1)));
    return nullptr;
}

Created CreateDialogWindow(HINSTANCE hinst, const res::DialogTemplate& tmpl, HWND parent,
                           DLGPROC proc, LPARAM init) {
    HWND dlg = NewWindow(Kind::Dialog, parent);
    dlg->proc = proc;
    dlg->hinst = hinst;
    dlg->style = tmpl.style;
    dlg->text = tmpl.caption;
    dlg->focusBefore = GetFocus();
    if (Alive(parent) && parent->kind == Kind::Frame)
        parent->children.push_back(dlg); // a page
    if (!tmpl.font.empty()) {
        // Character height of a point size at 96 pixels per inch, plus the font's leading.
        int32_t pt = tmpl.pointSize ? tmpl.pointSize : 8;
        HFONT font = CreateFont(-((pt * 96 + 36) / 72), tmpl.font.c_str());
        dlg->font = font;
        dlg->ownsFont = true;
        // Dialog units from the font: a quarter of its average character width across,
        // an eighth of its character height down.
        HDC screen = GetDC(nullptr);
        HGDIOBJ before = SelectObject(screen, font);
        TEXTMETRIC tm;
        GetTextMetrics(screen, &tm);
        SelectObject(screen, before);
        ReleaseDC(nullptr, screen);
        dlg->baseY = std::max(1, tm.tmHeight);
        dlg->baseX = std::max(1, tm.tmAveCharWidth);
        SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (!Alive(dlg))
            return {};
    }
    dlg->rect = {0, 0, ToPixelsX(dlg, tmpl.cx), ToPixelsY(dlg, tmpl.cy)};
    for (const auto& ct : tmpl.controls) {
        HWND c = CreateControl(dlg, ct);
        if (!c) {
            Destroy(dlg);
            return {};
        }
        // A fixed-height owner-drawn list asks its owner for the height of its rows.
        if (c->kind == Kind::ListBox && (c->style & LBS_OWNERDRAWFIXED)) {
            MEASUREITEMSTRUCT mis{ODT_LISTBOX,
                                  UINT(uint16_t(c->id)),
                                  0,
                                  UINT(c->rect.right - c->rect.left),
                                  UINT(FontHeight(dlg->font)),
                                  0};
            SendMessage(dlg, WM_MEASUREITEM, WPARAM(uint16_t(c->id)),
                        reinterpret_cast<LPARAM>(&mis));
            if (!Alive(dlg))
                return {};
            c->itemHeight = std::max<int32_t>(1, int32_t(mis.itemHeight));
        }
    }
    HWND first = FirstTabStop(dlg);
    LRESULT answer = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
    if (!Alive(dlg))
        return {};
    return {dlg, answer};
}

HWND CreateFrame(const std::string& title, HWND owner, FrameProc proc, void* data) {
    HWND f = NewWindow(Kind::Frame, owner);
    f->text = title;
    f->frameProc = proc;
    f->frameData = data;
    f->focusBefore = GetFocus();
    return f;
}

HWND AddButton(HWND parent, int32_t id, const std::string& text, uint32_t style) {
    HWND b = NewWindow(Kind::Button, parent);
    b->id = id;
    b->text = text;
    b->style = style | WS_TABSTOP;
    parent->children.push_back(b);
    return b;
}

} // namespace linvhost::win
