// What the system controls share: a record per control window, the colours
// a parent answers with WM_CTLCOLOR*, text and images drawn in the classic
// look, and the parent's WM_COMMAND. Written on the public API only.
#pragma once

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <map>
#include <memory>
#include <string>

namespace kestrel::user::controls {

// Makes the BUTTON, STATIC, SCROLLBAR, EDIT, LISTBOX and COMBOBOX classes
// (they go with every reset of the window system).
void register_controls();
void register_button();
void register_static();
void register_scrollbar();
void register_edit();
void register_listbox();
void register_combobox();
// Registers one system class (global, with the arrow cursor) unless it is
// there already.
void register_class(const char16_t* name, WNDPROC proc, UINT style);

// One record per window of a control class, made at WM_NCCREATE and let go
// at WM_NCDESTROY. Shared, so a message in progress keeps its record while
// an answer from the parent destroys the window.
template <class T>
class Records {
public:
    std::shared_ptr<T> find(HWND h) const {
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second;
    }
    std::shared_ptr<T> make(HWND h) { return map_[h] = std::make_shared<T>(); }
    void drop(HWND h) { map_.erase(h); }

private:
    std::map<HWND, std::shared_ptr<T>> map_;
};

inline DWORD style_of(HWND h) {
    return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
}

inline RECT client_of(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return r;
}

// The brush (and, set on `dc`, the colours) the parent answers for `msg`;
// a parent that answers nothing leaves it to DefWindowProc.
HBRUSH parent_brush(HWND self, UINT msg, HDC dc);
// A brush that paints nothing: what transparent controls are given.
bool is_hollow(HBRUSH brush);

std::u16string window_text(HWND h);
// WM_COMMAND to the parent; false when the control did not outlive it.
bool notify_parent(HWND self, WORD code);

// The keyboard cues the window shows (UISF_HIDEFOCUS, UISF_HIDEACCEL).
UINT ui_state(HWND self);
// The control's own record of them, kept up by WM_UPDATEUISTATE.
void update_ui_state(UINT& state, WPARAM wp);

// DrawText in the DC's colours, or embossed for a disabled control.
void draw_label(HDC dc, const std::u16string& text, RECT r, UINT format, bool disabled);
// The height text takes in `width` with `format` (DT_CALCRECT).
SIZE measure_label(HDC dc, const std::u16string& text, int width, UINT format);

// The height of a line of text in `font` (the system font when null) on
// the window's DC: what a list item or a combo box's field takes.
int font_height(HWND h, HFONT font);

// Bitmaps and icons (IMAGE_BITMAP, IMAGE_ICON, IMAGE_CURSOR).
SIZE image_size(UINT type, HANDLE image);
void draw_image(HDC dc, UINT type, HANDLE image, int x, int y, SIZE size);

// The DC a paint goes to: BeginPaint's, or the one WM_PRINTCLIENT or
// WM_PAINT carries in wParam.
class PaintDc {
public:
    PaintDc(HWND h, UINT msg, WPARAM wp);
    ~PaintDc();
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND h_;
    HDC dc_ = nullptr;
    bool begun_ = false;
    PAINTSTRUCT ps_{};
};

// WM_PAINT and WM_PRINTCLIENT: `paint` draws on whichever DC it is.
template <class Paint>
LRESULT paint_message(HWND h, UINT msg, WPARAM wp, Paint&& paint) {
    PaintDc pd(h, msg, wp);
    if (pd.dc())
        paint(pd.dc());
    return 0;
}

// Selects a font for the life of the guard (none: the system font stays).
class UseFont {
public:
    UseFont(HDC dc, HFONT font) : dc_(dc), old_(font ? SelectObject(dc, font) : nullptr) {}
    ~UseFont() {
        if (old_)
            SelectObject(dc_, old_);
    }
    UseFont(const UseFont&) = delete;
    UseFont& operator=(const UseFont&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

} // namespace kestrel::user::controls
