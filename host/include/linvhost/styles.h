// Window and control style bits of dialog templates and controls, with the platform's
// well-known values. Templates store them in ControlTemplate::style / DialogTemplate::style.
#pragma once

#include <cstdint>

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000u;
inline constexpr uint32_t WS_TABSTOP = 0x00010000u;
inline constexpr uint32_t WS_GROUP = 0x00020000u;
inline constexpr uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr uint32_t WS_HSCROLL = 0x00100000u;
inline constexpr uint32_t WS_VSCROLL = 0x00200000u;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000u;
inline constexpr uint32_t WS_BORDER = 0x00800000u;
inline constexpr uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr uint32_t WS_DISABLED = 0x08000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr uint32_t WS_CHILD = 0x40000000u;
inline constexpr uint32_t WS_POPUP = 0x80000000u;

// Dialog styles.
inline constexpr uint32_t DS_SETFONT = 0x40u;
inline constexpr uint32_t DS_MODALFRAME = 0x80u;
inline constexpr uint32_t DS_3DLOOK = 0x04u;

// Button styles (the low 4 bits are the button's type).
inline constexpr uint32_t BS_PUSHBUTTON = 0x0u;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1u;
inline constexpr uint32_t BS_CHECKBOX = 0x2u;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3u;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4u;
inline constexpr uint32_t BS_3STATE = 0x5u;
inline constexpr uint32_t BS_AUTO3STATE = 0x6u;
inline constexpr uint32_t BS_GROUPBOX = 0x7u;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9u;
inline constexpr uint32_t BS_OWNERDRAW = 0xBu;
inline constexpr uint32_t BS_TYPEMASK = 0xFu;

// Edit styles.
inline constexpr uint32_t ES_LEFT = 0x0000u;
inline constexpr uint32_t ES_CENTER = 0x0001u;
inline constexpr uint32_t ES_RIGHT = 0x0002u;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080u;
inline constexpr uint32_t ES_NUMBER = 0x2000u;

// Static styles (the low 5 bits are the static's type).
inline constexpr uint32_t SS_LEFT = 0x00u;
inline constexpr uint32_t SS_CENTER = 0x01u;
inline constexpr uint32_t SS_RIGHT = 0x02u;
inline constexpr uint32_t SS_ICON = 0x03u;
inline constexpr uint32_t SS_BITMAP = 0x0Eu;
inline constexpr uint32_t SS_TYPEMASK = 0x1Fu;

// Combo box styles (the low 2 bits are the box's type).
inline constexpr uint32_t CBS_SIMPLE = 0x0001u;
inline constexpr uint32_t CBS_DROPDOWN = 0x0002u;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0003u;
inline constexpr uint32_t CBS_OWNERDRAWFIXED = 0x0010u;
inline constexpr uint32_t CBS_AUTOHSCROLL = 0x0040u;
inline constexpr uint32_t CBS_SORT = 0x0100u;
inline constexpr uint32_t CBS_HASSTRINGS = 0x0200u;

// List box styles.
inline constexpr uint32_t LBS_NOTIFY = 0x0001u;
inline constexpr uint32_t LBS_SORT = 0x0002u;
inline constexpr uint32_t LBS_MULTIPLESEL = 0x0008u;
inline constexpr uint32_t LBS_OWNERDRAWFIXED = 0x0010u;
inline constexpr uint32_t LBS_OWNERDRAWVARIABLE = 0x0020u;
inline constexpr uint32_t LBS_HASSTRINGS = 0x0040u;
inline constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x0100u;
inline constexpr uint32_t LBS_EXTENDEDSEL = 0x0800u;
inline constexpr uint32_t LBS_WANTKEYBOARDINPUT = 0x0400u;
inline constexpr uint32_t LBS_NODATA = 0x2000u;
