/*
 * Keeps logical fonts in a handle table and answers the create, delete, query and stock-font calls
 * on them. A Font stores just the LOGFONT and a stock flag; no face is matched here. Created and
 * stock fonts enter the same table, so lookups treat them alike and only delete_font looks at the
 * flag. The table holds fonts by shared_ptr, which lets share_font keep one alive after its handle
 * is removed.
 */
#include "platform/gdi/text/font.h"

#include "platform/gdi/text/codepage.h"
#include "platform/kernel/handle_table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestrel::gdi {

namespace {

using kernel::HandleKind;
using kernel::HandleTable;
using kernel::to_handle;
using kernel::to_value;

// A local static, so the table exists by the time of the first call, whichever function makes it.
HandleTable<Font>& fonts() {
    static HandleTable<Font> table(HandleKind::Font);
    return table;
}

void set_face(LOGFONTW& lf, std::u16string_view face) {
    // Cuts the name to leave room for the terminating null.
    std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.data(), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
}

struct StockFont {
    int index;
    // Has the sign of lfHeight: 16 is a cell height, -11 an em height.
    LONG height;
    LONG weight;
    BYTE charset;
    BYTE pitch_family;
    const char16_t* face;
};

// The stock fonts keep the names and sizes programs expect of them; the
// face matcher decides what they are drawn with.
constexpr StockFont kStockFonts[] = {
    {OEM_FIXED_FONT, 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, u"Terminal"},
    {ANSI_FIXED_FONT, 12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, u"Courier"},
    {ANSI_VAR_FONT, 12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif"},
    {SYSTEM_FONT, 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"System"},
    {DEVICE_DEFAULT_FONT, 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"System"},
    {SYSTEM_FIXED_FONT, 15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, u"Fixedsys"},
    {DEFAULT_GUI_FONT, -11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg"},
};

HFONT make_stock(const StockFont& s) {
    auto font = std::make_shared<Font>();
    font->stock = true;
    LOGFONTW& lf = font->logfont;
    lf.lfHeight = s.height;
    lf.lfWeight = s.weight;
    lf.lfCharSet = s.charset;
    lf.lfPitchAndFamily = s.pitch_family;
    set_face(lf, s.face);
    return to_handle<HFONT>(fonts().add(std::move(font)));
}

LOGFONTA to_ansi(const LOGFONTW& w) {
    LOGFONTA a{};
    // Relies on both structures having the same layout up to lfFaceName; only the name needs
    // converting.
    std::memcpy(&a, &w, offsetof(LOGFONTW, lfFaceName));
    std::u16string_view face(w.lfFaceName);
    std::string narrow = wide_to_ansi(face.substr(0, std::min<std::size_t>(face.size(), 31)));
    std::memcpy(a.lfFaceName, narrow.data(), narrow.size());
    return a;
}

} // namespace

Font* font_from_handle(HFONT h) {
    return fonts().get(to_value(h));
}

std::shared_ptr<Font> share_font(HFONT h) {
    return fonts().share(to_value(h));
}

HFONT create_font(const LOGFONTW& lf) {
    auto font = std::make_shared<Font>();
    font->logfont = lf;
    // The face name need not be terminated in the caller's copy.
    font->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    return to_handle<HFONT>(fonts().add(std::move(font)));
}

bool delete_font(HFONT h) {
    Font* f = font_from_handle(h);
    if (!f)
        return false;
    if (!f->stock)
        fonts().remove(to_value(h));
    return true;
}

int get_font_object(HFONT h, int cb, void* out, bool wide) {
    Font* f = font_from_handle(h);
    if (!f)
        return 0;
    int size = wide ? static_cast<int>(sizeof(LOGFONTW)) : static_cast<int>(sizeof(LOGFONTA));
    // Tested before cb, so a size query works even with a count of 0.
    if (!out)
        return size;
    if (cb <= 0)
        return 0;
    // A short buffer gets the leading part of the structure: 28 bytes hold the fields before the
    // face name.
    int n = std::min(cb, size);
    if (wide) {
        std::memcpy(out, &f->logfont, static_cast<std::size_t>(n));
        return n;
    }
    LOGFONTA a = to_ansi(f->logfont);
    std::memcpy(out, &a, static_cast<std::size_t>(n));
    return n;
}

HFONT stock_font(int index) {
    // The stock fonts are all made together on the first call, and later calls answer the same
    // handles.
    static std::array<HFONT, std::size(kStockFonts)> handles = [] {
        std::array<HFONT, std::size(kStockFonts)> hs{};
        for (std::size_t i = 0; i < hs.size(); ++i)
            hs[i] = make_stock(kStockFonts[i]);
        return hs;
    }();
    // handles runs parallel to kStockFonts; index is matched against the row's index field, not
    // its position.
    for (std::size_t i = 0; i < handles.size(); ++i)
        if (kStockFonts[i].index == index)
            return handles[i];
    return nullptr;
}

} // namespace kestrel::gdi
