// The font and pen natives: logical fonts from a description array, what a
// font really is once selected, text measures, and pens. Each is also
// registered under its upper-case name.
//
// A font description is an array of 14 elements: height, width, escapement,
// orientation, weight, italic, underline, strike-out, character set, output
// precision, clip precision, quality, pitch and family, face name.
//
// Natives: CREATEFONT (recorded "FONT"), GETFONTINFO, GETTEXTWIDTH,
// GETTEXTHEIGHT, CREATEPEN (not recorded), GETSYSFONT. The typed C++ forms
// push the native's frame, as the brush natives do.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>

#include <string>
#include <string_view>

namespace kestrel {

constexpr std::size_t kFontDescriptionSize = 14;

// The weights a font reports as bold: semibold (600) and heavier.
constexpr bool is_bold_weight(long weight) noexcept {
    return weight >= 600;
}

// CreateFontA with the description's elements, the font recorded as
// "FONT"; null when the description is no array or GDI refuses.
HFONT create_font(const rt::Value& description);

// What a font is once selected into the active window's DC.
struct FontInfo {
    long height = 0;        // cell height
    long average_width = 0; // average character width
    bool bold = false;
    std::string face;
};
FontInfo get_font_info(HFONT font);

// The width of the text in `font` (the DC's own when null) on `dc`, or on
// the active window's DC when `dc` is null.
int get_text_width(HDC dc, std::string_view text, HFONT font);
// The size of a one-line label as DrawText shows it (a '&' marks the hot
// key and takes no room), measured as get_text_width measures.
SIZE get_label_extent(HDC dc, std::string_view text, HFONT font);
// The character height of the DC's current font; a null window is the
// active one and a null DC that window's.
int get_text_height(HWND wnd, HDC dc);

// CreatePen; pens are not entered in the resource list.
HPEN create_pen(int style, int width, COLORREF color);

// The face the framework's default fonts use.
std::string_view get_sys_font();

} // namespace kestrel
