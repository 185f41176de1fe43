// The font and pen natives.
#include "source/winapi/fonts.h"

#include "runtime/frame.h"
#include "runtime/function.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"

#include <win32/winuser.h>

#include <cstring>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// The cast wraps modulo 2^32 and refuses nothing: -1 becomes 0xFFFFFFFF.
DWORD to_dword(const Value& v) {
    return static_cast<DWORD>(v.as_int());
}

HFONT font_from(const Value& description) {
    const rt::Array* d = description.array_ptr();
    if (!d)
        return nullptr;
    // Missing elements read as NIL: 0, false and no face.
    auto at = [d](std::size_t i) -> const Value& {
        // The lambda returns a reference, so the NIL has to outlive the call; a plain local would
        // leave it dangling.
        static const Value nil;
        return i < d->size() ? (*d)[i] : nil;
    };
    const std::string face = at(13).to_std_string();
    HFONT f = CreateFontA(int_arg(at(0)), int_arg(at(1)), int_arg(at(2)), int_arg(at(3)),
                          int_arg(at(4)), at(5).logical(), at(6).logical(), at(7).logical(),
                          to_dword(at(8)), to_dword(at(9)), to_dword(at(10)), to_dword(at(11)),
                          to_dword(at(12)), face.c_str());
    // Recorded here because CREATEFONT and create_font both come through this function, so neither
    // has to enter the font itself.
    ks_add_resource(f, "FONT");
    return f;
}

// A font selected into a DC for the scope; nothing for a null font.
class Selected {
public:
    // old_ stays null when the DC or object is null or the selection fails, and the destructor
    // then has nothing to put back.
    Selected(HDC dc, HGDIOBJ obj) : dc_(dc), old_(dc && obj ? SelectObject(dc, obj) : nullptr) {}
    // Needs the DC still alive. The users below declare the WindowDC first, so this guard is
    // destroyed before the DC is released.
    ~Selected() {
        if (old_)
            SelectObject(dc_, old_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

Value GETFONTINFO(Args a) {
    const FontInfo info = get_font_info(value_handle<HFONT>(a[0]));
    return Value::array(
        {Value(info.height), Value(info.average_width), Value(info.bold), Value(info.face)});
}
Value CREATEFONT(Args a) {
    return handle_value(font_from(a[0]));
}
Value GETTEXTWIDTH(Args a) {
    return get_text_width(value_handle<HDC>(a[0]), a[1].str(), value_handle<HFONT>(a[2]));
}
Value GETTEXTHEIGHT(Args a) {
    return get_text_height(value_handle<HWND>(a[0]), value_handle<HDC>(a[1]));
}
Value CREATEPEN(Args a) {
    return handle_value(
        create_pen(int_arg(a[0]), int_arg(a[1]), static_cast<COLORREF>(a[2].as_int())));
}
Value GETSYSFONT(Args) {
    return Value(get_sys_font());
}

const rt::FunctionRegistrar r1("CREATEFONT", &CREATEFONT);
const rt::FunctionRegistrar r2("GETFONTINFO", &GETFONTINFO);
const rt::FunctionRegistrar r3("GETTEXTWIDTH", &GETTEXTWIDTH);
const rt::FunctionRegistrar r4("GETTEXTHEIGHT", &GETTEXTHEIGHT);
const rt::FunctionRegistrar r5("CREATEPEN", &CREATEPEN);
const rt::FunctionRegistrar r6("GETSYSFONT", &GETSYSFONT);

} // namespace

// The native calls font_from directly, so this frame is pushed only for C++ callers.
HFONT create_font(const rt::Value& description) {
    KESTREL_FRAME("CREATEFONT");
    return font_from(description);
}

// Selecting the font makes GDI map it, so the metrics and face read back are those of the real
// font, not of the request. With no active window the screen's DC serves; with no DC at all the
// result keeps its zeros and empty face. A null font selects nothing, and the DC's current font is
// described.
FontInfo get_font_info(HFONT font) {
    FontInfo info;
    WindowDC dc(GetActiveWindow(), nullptr);
    if (!dc.get())
        return info;
    Selected use(dc.get(), font);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc.get(), &tm)) {
        info.height = tm.tmHeight;
        info.average_width = tm.tmAveCharWidth;
        info.bold = is_bold_weight(tm.tmWeight);
    }
    // GDI is told 80 while the zeroed buffer holds 81, so the last byte stays 0. The length comes
    // from strnlen, since the returned count may include the terminator.
    char face[81] = {};
    if (GetTextFaceA(dc.get(), 80, face) > 0)
        info.face.assign(face, strnlen(face, 80));
    return info;
}

// The extent counts every character, "&" included. The length is passed along, so the text needs
// no terminator.
int get_text_width(HDC dc, std::string_view text, HFONT font) {
    WindowDC use(GetActiveWindow(), dc);
    if (!use.get())
        return 0;
    Selected selected(use.get(), font);
    SIZE size{};
    if (!GetTextExtentPoint32A(use.get(), text.data(), static_cast<int>(text.size()), &size))
        return 0;
    return size.cx;
}

// DT_CALCRECT makes DrawText size the rectangle and paint nothing. Empty text gives 0 by 0, not
// the height of a line.
SIZE get_label_extent(HDC dc, std::string_view text, HFONT font) {
    WindowDC use(GetActiveWindow(), dc);
    if (!use.get() || text.empty())
        return SIZE{0, 0};
    Selected selected(use.get(), font);
    RECT r{0, 0, 0, 0};
    DrawTextA(use.get(), text.data(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The active window is put in before the WindowDC is made, as GetDC on a null window would give
// the screen's DC.
int get_text_height(HWND wnd, HDC dc) {
    if (!wnd)
        wnd = GetActiveWindow();
    WindowDC use(wnd, dc);
    TEXTMETRICA tm{};
    if (!use.get() || !GetTextMetricsA(use.get(), &tm))
        return 0;
    return tm.tmHeight;
}

// Nothing here keeps the pen, so deleting it falls to the caller.
HPEN create_pen(int style, int width, COLORREF color) {
    return CreatePen(style, width, color);
}

std::string_view get_sys_font() {
    // Our system stands where the NT family does.
    return "Ms Sans Serif";
}

} // namespace kestrel
