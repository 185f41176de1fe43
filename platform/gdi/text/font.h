// Font objects: what an HFONT stands for.
//
// How the DC side reaches fonts (for the DC and object code in platform/gdi):
//   - SelectObject(hdc, h): `font_from_handle(h)` answers nullptr for anything
//     that is not a live font. Keep the HFONT in the DC and also hold
//     `share_font(h)` there, so a font deleted while selected stays valid for
//     the text code until it is deselected. Answer the previous HFONT.
//   - DeleteObject(h): `delete_font(h)`. It answers TRUE and does nothing for a
//     stock font, FALSE for a handle that is not a live font.
//   - GetObjectA / GetObjectW(h, cb, out): `get_font_object(h, cb, out, wide)`,
//     LOGFONTA when `wide` is false, LOGFONTW when true. It follows GetObject:
//     out == nullptr answers the structure size, otherwise it copies at most
//     cb bytes and answers how many it copied (0 on failure).
//   - GetStockObject(i): `stock_font(i)` answers the stock HFONT for
//     OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
//     DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT and DEFAULT_GUI_FONT, nullptr
//     for any other index.
//   - GetObjectType: OBJ_FONT when `font_from_handle(h)` is not null.
//   - A new DC starts with `stock_font(SYSTEM_FONT)` selected.
//   - The text code reads these DC fields: the selected font, text colour,
//     background colour and mode, text alignment, the character extra
//     (SetTextCharacterExtra), the current position and the mapping mode;
//     SaveDC/RestoreDC should carry the text alignment and character extra
//     with the rest.
#pragma once

#include <win32/gdi_text.h>

#include <memory>

namespace kestrel::gdi {

// A logical font is only its LOGFONT: the face it is drawn with is chosen
// when it is used on a DC, because the pixel size depends on the DC's mapping
// mode.
struct Font {
    LOGFONTW logfont{};
    bool stock = false;
};

// The font behind a handle, or nullptr for a stale, foreign or garbage one.
Font* font_from_handle(HFONT h);
std::shared_ptr<Font> share_font(HFONT h);

// Enters a new logical font; answers nullptr when the handle table is full.
HFONT create_font(const LOGFONTW& lf);

// See the notes at the top of this file.
bool delete_font(HFONT h);
int get_font_object(HFONT h, int cb, void* out, bool wide);
HFONT stock_font(int index);

} // namespace kestrel::gdi
