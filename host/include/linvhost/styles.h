// Window, dialog and control style bits, with the platform's values. Dialog templates
// carry them (written by name in resource scripts); the windowing host reads them.
#pragma once

#include <cstdint>

// Window styles: the high word, shared by every window.
inline constexpr uint32_t WS_POPUP = 0x80000000u;
inline constexpr uint32_t WS_CHILD = 0x40000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr uint32_t WS_DISABLED = 0x08000000u;
inline constexpr uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr uint32_t WS_BORDER = 0x00800000u;
inline constexpr uint32_t WS_VSCROLL = 0x00200000u;
inline constexpr uint32_t WS_HSCROLL = 0x00100000u;
inline constexpr uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr uint32_t WS_GROUP = 0x00020000u;
inline constexpr uint32_t WS_TABSTOP = 0x00010000u;

// Dialog styles (of the dialog window itself).
inline constexpr uint32_t DS_MODALFRAME = 0x80u;
inline constexpr uint32_t DS_SETFONT = 0x40u; // the template names a font

// Button styles: the low four bits are the kind of button.
inline constexpr uint32_t BS_PUSHBUTTON = 0x0u;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1u;
inline constexpr uint32_t BS_CHECKBOX = 0x2u;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3u;
inline constexpr uint32_t BS_GROUPBOX = 0x7u;
inline constexpr uint32_t BS_TYPEMASK = 0xFu;

// Edit styles.
inline constexpr uint32_t ES_LEFT = 0x0u;
inline constexpr uint32_t ES_CENTER = 0x1u;
inline constexpr uint32_t ES_RIGHT = 0x2u;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x80u;
inline constexpr uint32_t ES_NUMBER = 0x2000u;

// Static styles: the low five bits are the kind of static control.
inline constexpr uint32_t SS_LEFT = 0x0u;
inline constexpr uint32_t SS_CENTER = 0x1u;
inline constexpr uint32_t SS_RIGHT = 0x2u;
inline constexpr uint32_t SS_BITMAP = 0xEu;
inline constexpr uint32_t SS_TYPEMASK = 0x1Fu;

// Combo box styles: the low two bits are the kind of combo box.
inline constexpr uint32_t CBS_DROPDOWN = 0x2u;     // edit field and drop-down list
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x3u; // drop-down list only, no typing
inline constexpr uint32_t CBS_TYPEMASK = 0x3u;
inline constexpr uint32_t CBS_SORT = 0x100u;
inline constexpr uint32_t CBS_HASSTRINGS = 0x200u;

// List box styles.
inline constexpr uint32_t LBS_NOTIFY = 0x1u;
inline constexpr uint32_t LBS_SORT = 0x2u;
inline constexpr uint32_t LBS_MULTIPLESEL = 0x8u;
inline constexpr uint32_t LBS_OWNERDRAWFIXED = 0x10u;
inline constexpr uint32_t LBS_HASSTRINGS = 0x40u;
inline constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x100u;
inline constexpr uint32_t LBS_WANTKEYBOARDINPUT = 0x400u;
inline constexpr uint32_t LBS_EXTENDEDSEL = 0x800u;

// Kinds of buttons, statics, combo boxes and lists the host also understands.
inline constexpr uint32_t BS_RADIOBUTTON = 0x4u;
inline constexpr uint32_t BS_3STATE = 0x5u;
inline constexpr uint32_t BS_AUTO3STATE = 0x6u;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9u;
inline constexpr uint32_t SS_ICON = 0x3u;
inline constexpr uint32_t CBS_SIMPLE = 0x1u;
inline constexpr uint32_t LBS_OWNERDRAWVARIABLE = 0x20u;
