// Writes dialog templates in memory for the system's own dialogs (message
// boxes, the About box, the common dialogs), runs them from a GlobalAlloc
// block so the dialog manager reads no further than the bytes, and places
// them over their owner.
#pragma once

#include <win32/winbase.h>
#include <win32/winuser.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kestrel::user::dialog {

// Predefined control classes by their template ordinals.
enum class ItemClass : WORD {
    Button = 0x80,
    Edit = 0x81,
    Static = 0x82,
    ListBox = 0x83,
    ScrollBar = 0x84,
    ComboBox = 0x85,
};

// The frame of the system's own dialogs: a modal frame with a caption and a
// system menu.
inline constexpr DWORD kSystemDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;

struct TemplateItem {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    ItemClass cls = ItemClass::Static;
    std::u16string text;
    DWORD exstyle = 0;
    const char16_t* class_name = nullptr; // a registered class instead of `cls`
};

class TemplateWriter {
public:
    // A template in "MS Sans Serif" 8 (DS_SETFONT is added to the style).
    TemplateWriter(DWORD style, DWORD exstyle, short cx, short cy, const std::u16string& title) {
        put32(style | DS_SETFONT);
        put32(exstyle);
        count_at_ = bytes_.size();
        put16(0);
        for (short v : {short(0), short(0), cx, cy})
            put16(static_cast<WORD>(v));
        put16(0); // no menu
        put16(0); // the dialog class
        put_string(title);
        put16(8);
        put_string(u"MS Sans Serif");
    }

    void add(const TemplateItem& it) {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        put32(it.style | WS_CHILD);
        put32(it.exstyle);
        for (short v : {it.x, it.y, it.cx, it.cy})
            put16(static_cast<WORD>(v));
        put16(it.id);
        if (it.class_name) {
            put_string(it.class_name);
        } else {
            put16(0xFFFF);
            put16(static_cast<WORD>(it.cls));
        }
        put_string(it.text);
        put16(0); // no creation data
        ++items_;
        bytes_[count_at_] = static_cast<BYTE>(items_);
        bytes_[count_at_ + 1] = static_cast<BYTE>(items_ >> 8);
    }

    // One control of a predefined class, placed in dialog units.
    void control(ItemClass cls, DWORD style, short x, short y, short cx, short cy, WORD id,
                 std::u16string text = {}) {
        add({.style = style,
             .x = x,
             .y = y,
             .cx = cx,
             .cy = cy,
             .id = id,
             .cls = cls,
             .text = std::move(text)});
    }

    const std::vector<BYTE>& bytes() const { return bytes_; }

    // DialogBoxIndirectParamW over a copy in a GlobalAlloc block; -1 when
    // the block cannot be had.
    INT_PTR run_modal(HWND owner, DLGPROC proc, LPARAM param) const {
        return with_block([&](LPCDLGTEMPLATEW t) {
            return DialogBoxIndirectParamW(nullptr, t, owner, proc, param);
        });
    }
    // CreateDialogIndirectParamW the same way; the block goes once the
    // dialog is made.
    HWND create_modeless(HWND owner, DLGPROC proc, LPARAM param) const {
        HWND made = nullptr;
        with_block([&](LPCDLGTEMPLATEW t) {
            made = CreateDialogIndirectParamW(nullptr, t, owner, proc, param);
            return INT_PTR(0);
        });
        return made;
    }

private:
    template <typename F>
    INT_PTR with_block(F&& f) const {
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes_.size());
        if (!block)
            return -1;
        std::memcpy(block, bytes_.data(), bytes_.size());
        INT_PTR r = f(static_cast<LPCDLGTEMPLATEW>(block));
        GlobalFree(block);
        return r;
    }
    void put16(WORD v) {
        bytes_.push_back(static_cast<BYTE>(v));
        bytes_.push_back(static_cast<BYTE>(v >> 8));
    }
    void put32(DWORD v) {
        put16(static_cast<WORD>(v));
        put16(static_cast<WORD>(v >> 16));
    }
    void put_string(const std::u16string& s) {
        for (char16_t c : s)
            put16(c);
        put16(0);
    }

    std::vector<BYTE> bytes_;
    std::size_t count_at_ = 0;
    unsigned items_ = 0;
};

// Centres a system dialog on `around` (its owner), or on the work area
// when there is none or it is minimised, keeping it on the work area.
inline void centre_dialog(HWND dlg, HWND around) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT on = area;
    if (around && IsWindow(around) && !IsIconic(around))
        GetWindowRect(around, &on);
    RECT r;
    GetWindowRect(dlg, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    int left = on.left + ((on.right - on.left) - w) / 2;
    int top = on.top + ((on.bottom - on.top) - h) / 2;
    left = std::max<int>(area.left, std::min<int>(left, area.right - w));
    top = std::max<int>(area.top, std::min<int>(top, area.bottom - h));
    SetWindowPos(dlg, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace kestrel::user::dialog
