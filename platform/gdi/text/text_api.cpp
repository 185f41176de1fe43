// The GDI entry points for fonts, metrics and text output.
#include "platform/gdi/paint.h"
#include "platform/gdi/text/codepage.h"
#include "platform/gdi/text/font.h"
#include "platform/gdi/text/run.h"

#include <win32/gdi_text.h>
#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace kestrel::gdi;

namespace {

// The DC of a text call, validated.
DC* text_dc(HDC hdc, const char*) {
    // The second argument, the API name, has no effect on the lookup. Callers test the result for
    // null and return their own failure value.
    return dc_from_handle(hdc);
}

// The view does not own its characters, so s must stay alive while it is used. Null gives an empty
// view whatever c is, and a negative c means the string ends at its terminator.
std::u16string_view wide_view(LPCWSTR s, int c) {
    if (!s)
        return {};
    if (c < 0)
        return std::u16string_view(s);
    return std::u16string_view(s, static_cast<std::size_t>(c));
}

// The members ahead of lfFaceName are laid out alike in LOGFONTA and LOGFONTW, so one memcpy up to
// its offset carries them over. Only the name needs converting.
LOGFONTW widen(const LOGFONTA& a) {
    LOGFONTW w{};
    std::memcpy(&w, &a, offsetof(LOGFONTA, lfFaceName));
    // The face array may be filled to its last byte with no terminator, so the search for one is
    // bounded by the array size.
    std::size_t n = strnlen(a.lfFaceName, LF_FACESIZE);
    std::u16string face = ansi_to_wide(a.lfFaceName, static_cast<int>(n));
    // At most LF_FACESIZE - 1 characters are kept. The array was zeroed above, so its last element
    // stays as the terminator.
    face.resize(std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    std::copy(face.begin(), face.end(), w.lfFaceName);
    return w;
}

LOGFONTW make_logfont(int height, int width, int esc, int orient, int weight, DWORD italic,
                      DWORD underline, DWORD strike, DWORD charset, DWORD out_prec, DWORD clip_prec,
                      DWORD quality, DWORD pitch_family) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = esc;
    lf.lfOrientation = orient;
    lf.lfWeight = weight;
    // The three style flags are compared with zero rather than just cast: a true value such as
    // 0x100 would turn into 0 when cut to a BYTE. The fields below are plain values and keep only
    // their low byte.
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strike != 0);
    lf.lfCharSet = static_cast<BYTE>(charset);
    lf.lfOutPrecision = static_cast<BYTE>(out_prec);
    lf.lfClipPrecision = static_cast<BYTE>(clip_prec);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitch_family);
    return lf;
}

HFONT create_checked(const LOGFONTW& lf) {
    HFONT h = create_font(lf);
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// Serves both TEXTMETRICA and TEXTMETRICW. The structure is cleared first, and tmFirstChar and
// tmLastChar are left at zero for the caller to set, because the two entry points report different
// ranges. Heights go through the vertical scale and widths through the horizontal one.
template <class TM>
void fill_metrics(const DC& dc, RealizedFont& font, TM& tm) {
    const FontMetrics& m = font.metrics();
    tm = TM{};
    tm.tmHeight = dy_to_ly(dc, m.height);
    tm.tmAscent = dy_to_ly(dc, m.ascent);
    tm.tmDescent = dy_to_ly(dc, m.descent);
    tm.tmInternalLeading = dy_to_ly(dc, m.internal_leading);
    tm.tmExternalLeading = dy_to_ly(dc, m.external_leading);
    tm.tmAveCharWidth = dx_to_lx(dc, m.ave_char_width);
    tm.tmMaxCharWidth = dx_to_lx(dc, m.max_char_width);
    tm.tmWeight = m.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmItalic = m.italic ? 255 : 0;
    tm.tmUnderlined = m.underline ? 255 : 0;
    tm.tmStruckOut = m.strikeout ? 255 : 0;
    tm.tmPitchAndFamily = m.pitch_and_family;
    tm.tmCharSet = m.charset;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
}

// Character extra, in device pixels.
int device_extra(const DC& dc) {
    int e = dc.st.char_extra;
    // A negative value is converted by its magnitude, so -3 gives exactly the opposite of what 3
    // gives, however lx_to_dx rounds.
    return e < 0 ? -dc.lx_to_dx(-e) : dc.lx_to_dx(e);
}

// The width is the last pen offset, so it includes the character extra added after the final
// character. The sum is made in device pixels and converted once, which keeps rounding from
// building up per character. The height is the font's and does not depend on the text.
SIZE run_extent(const DC& dc, RealizedFont& font, std::u16string_view s) {
    std::vector<int> offsets = layout_run(font, s, device_extra(dc));
    return SIZE{dx_to_lx(dc, offsets.back()), dy_to_ly(dc, font.metrics().height)};
}

// fit, dx and size are each optional. dx needs room for one entry per character of s, since it is
// filled for the whole run, also past max_extent.
BOOL extent_ex(HDC hdc, std::u16string_view s, int max_extent, LPINT fit, LPINT dx, LPSIZE size) {
    DC* dc = text_dc(hdc, "GetTextExtentExPoint");
    if (!dc)
        return FALSE;
    DcFont f = dc_font(*dc);
    std::vector<int> offsets = layout_run(*f.font, s, device_extra(*dc));
    int fitted = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // offsets[i + 1] is where character i ends, so dx receives running extents, not single
        // widths. At a 1:1 scale, offsets of 0, 7, 15, 20 store 7, 15, 20.
        int end = dx_to_lx(*dc, offsets[i + 1]);
        if (dx)
            dx[i] = end;
        // The comparison with i makes the count a prefix: once a character does not fit, no later
        // one is counted, even if negative spacing brings its end back under the limit. With ends
        // at 7, 15, 20 and a maximum of 16 the result is 2.
        if (fit && end <= max_extent && fitted == static_cast<int>(i))
            fitted = static_cast<int>(i) + 1;
    }
    if (fit)
        *fit = fitted;
    if (size)
        *size = SIZE{dx_to_lx(*dc, offsets.back()), dy_to_ly(*dc, f.font->metrics().height)};
    return TRUE;
}

// Where the pen starts on the baseline for a run of `total` device pixels
// whose reference point is `ref`, by the alignment flags.
POINT aligned_start(const RealizedFont& font, POINT ref, UINT align, int total) {
    const FontMetrics& m = font.metrics();
    // u is the shift along the baseline and v the shift across it, positive towards the bottom of
    // the text. Both are worked out as if the text were upright and are turned by the escapement
    // only at the end.
    double u = 0;
    // TA_CENTER contains the bit of TA_RIGHT, so the field has to be masked and compared as a
    // whole; testing for the TA_RIGHT bit alone would also match centred text.
    switch (align & TA_CENTER) {
    case TA_RIGHT:
        u = -total;
        break;
    case TA_CENTER:
        // This is an integer division that drops the half pixel: a total of 41 gives -20.
        u = -total / 2;
        break;
    default:
        break;
    }
    double v = 0;
    // TA_BASELINE likewise contains the bit of TA_BOTTOM, hence the masked switch. With the
    // reference at y = 100, an ascent of 13 and a descent of 4, the baseline lands at 100 for
    // TA_BASELINE, 96 for TA_BOTTOM and 113 for the default, top.
    switch (align & TA_BASELINE) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        v = -m.descent;
        break;
    default:
        v = m.ascent;
        break;
    }
    // Without rotation u and v hold whole numbers, so the casts lose nothing and no trigonometry
    // is needed.
    if (!font.rotated())
        return POINT{ref.x + static_cast<LONG>(u), ref.y + static_cast<LONG>(v)};
    // The escapement is in tenths of a degree, counter-clockwise, while device y grows downwards;
    // that is why the sine term is subtracted from y. At 900 the text runs upwards, and a
    // top-aligned run with an ascent of 13 starts 13 pixels to the right of the reference point.
    double a = font.escapement() * std::numbers::pi / 1800.0;
    double x = ref.x + u * std::cos(a) + v * std::sin(a);
    double y = ref.y - u * std::sin(a) + v * std::cos(a);
    return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

// The one text output path: TextOut, ExtTextOut and TabbedTextOut end here.
// `dx` holds logical advances (ExtTextOut's spacing array) or is empty.
BOOL text_out(DC& dc, const char* api, int x, int y, UINT options, const RECT* rect,
              std::u16string_view s, std::span<const INT> dx, const TabStops* tabs) {
    // When the sink answers false the call ends here as a success: nothing is painted and the
    // current position stays where it was.
    if (dc.sink && !dc.sink->before_draw(api))
        return TRUE;
    // The painters convert the rows they touch of a DIB section themselves.
    DcFont f = dc_font(dc);
    // f keeps shared ownership of the font until the function returns, so this reference stays
    // valid throughout.
    RealizedFont& font = *f.font;

    // Declared outside the condition because paint.clip may point to it until paint_run has
    // returned.
    RECT device_rect{0, 0, 0, 0};
    if (rect)
        device_rect = dc.lp_to_dp(*rect);
    // The fill has to come before the glyphs or it would cover them. It does not depend on the
    // string, so a call with no text can still paint the rectangle.
    if (rect && (options & ETO_OPAQUE))
        fill_solid(dc, device_rect, dc.st.bk_color, nullptr);

    // Left empty when no spacing array was given, which tells layout_run to use the font's own
    // advances. Negative advances are converted by magnitude, as in device_extra.
    std::vector<int> device_dx;
    if (!dx.empty()) {
        device_dx.reserve(dx.size());
        for (INT d : dx)
            device_dx.push_back(d < 0 ? -dc.lx_to_dx(-d) : dc.lx_to_dx(d));
    }
    bool indices = (options & ETO_GLYPH_INDEX) != 0;
    std::vector<int> offsets = layout_run(font, s, device_extra(dc), device_dx, tabs, indices);
    int total = offsets.back();

    UINT align = dc.st.text_align;
    bool update_cp = (align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the x and y arguments are ignored and the run is placed from the DC's
    // current position.
    POINT ref = dc.lp_to_dp(update_cp ? dc.st.cur_pos : POINT{x, y});
    POINT start = aligned_start(font, ref, align, total);

    RunPaint paint;
    paint.text = dc.st.text_color;
    paint.back = dc.st.bk_color;
    // The text cell is not filled a second time when ETO_OPAQUE has already painted the rectangle
    // in the same background colour.
    paint.opaque = dc.st.bk_mode == OPAQUE && !(rect && (options & ETO_OPAQUE));
    paint.clip = rect && (options & ETO_CLIPPED) ? &device_rect : nullptr;
    paint.skip_tabs = tabs != nullptr;
    paint.glyph_indices = indices;
    if (!s.empty())
        paint_run(dc, font, start.x, start.y, s, offsets, paint);

    // Centred text leaves the current position alone. Otherwise it moves along the baseline by the
    // run's advance, forwards for left alignment and backwards for right: from x = 100 a total of
    // 50 gives 150 or 50. The move starts from ref, not from start, so the vertical alignment
    // shift is not carried into the next run.
    if (update_cp && (align & TA_CENTER) != TA_CENTER) {
        int u = (align & TA_CENTER) == TA_RIGHT ? -total : total;
        double a = font.escapement() * std::numbers::pi / 1800.0;
        POINT end{ref.x + static_cast<LONG>(std::lround(u * std::cos(a))),
                  ref.y - static_cast<LONG>(std::lround(u * std::sin(a)))};
        // cur_pos is kept in logical units, because the next call passes it through lp_to_dp
        // again.
        dc.st.cur_pos = dc.dp_to_lp(end);
    }
    return TRUE;
}

// Only the first UTF-16 unit of the conversion is used, and a byte that converts to nothing is
// treated as a question mark.
char16_t decode_byte(char byte, HDC hdc) {
    std::u16string w = ansi_to_wide(&byte, 1, dc_code_page(hdc));
    return w.empty() ? u'?' : w[0];
}

// out must have room for last - first + 1 entries, both ends being included. With ansi set, the
// range counts bytes in the DC's code page, not characters.
BOOL char_widths(HDC hdc, UINT first, UINT last, LPINT out, bool ansi) {
    DC* dc = text_dc(hdc, "GetCharWidth32");
    if (!dc)
        return FALSE;
    // The upper bound also guarantees that the loop below ends: c can always step past last
    // without wrapping round to zero.
    if (!out || last < first || last > (ansi ? 0xFFu : 0xFFFFu)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcFont f = dc_font(*dc);
    // Each entry is the bare advance of one character; the DC's character extra is not added,
    // unlike in run_extent.
    for (UINT c = first; c <= last; ++c) {
        char byte = static_cast<char>(c);
        char16_t ch = ansi ? decode_byte(byte, hdc) : static_cast<char16_t>(c);
        *out++ = dx_to_lx(*dc, f.font->advance(ch));
    }
    return TRUE;
}

// Range rules and byte decoding are those of char_widths; out receives one ABC for each character
// in the range.
BOOL abc_widths(HDC hdc, UINT first, UINT last, LPABC out, bool ansi) {
    DC* dc = text_dc(hdc, "GetCharABCWidths");
    if (!dc)
        return FALSE;
    if (!out || last < first || last > (ansi ? 0xFFu : 0xFFFFu)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcFont f = dc_font(*dc);
    for (UINT c = first; c <= last; ++c) {
        char byte = static_cast<char>(c);
        char16_t ch = ansi ? decode_byte(byte, hdc) : static_cast<char16_t>(c);
        const Glyph& g = f.font->upright(ch);
        ABC abc;
        abc.abcA = g.abc_a;
        abc.abcB = static_cast<UINT>(g.abc_b);
        // C is whatever the advance leaves after A and B, so in device pixels the three add up to
        // the advance. An advance of 10 with A = 1 and B = 8 gives C = 1; with A = -1 and B = 12
        // it gives C = -1, ink reaching past the advance.
        abc.abcC = g.advance - g.abc_a - g.abc_b;
        // A and C may be negative and are converted by magnitude. Each part is rounded on its own,
        // so in logical units their sum can differ slightly from the converted advance.
        abc.abcA = abc.abcA < 0 ? -dx_to_lx(*dc, -abc.abcA) : dx_to_lx(*dc, abc.abcA);
        abc.abcB = static_cast<UINT>(dx_to_lx(*dc, g.abc_b));
        abc.abcC = abc.abcC < 0 ? -dx_to_lx(*dc, -abc.abcC) : dx_to_lx(*dc, abc.abcC);
        *out++ = abc;
    }
    return TRUE;
}

} // namespace

WINGDIAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return create_checked(*lplf);
}

WINGDIAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return create_checked(widen(*lplf));
}

WINGDIAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation,
                                   int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                                   DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                                   DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    LOGFONTW lf = make_logfont(cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic,
                               bUnderline, bStrikeOut, iCharSet, iOutPrecision, iClipPrecision,
                               iQuality, iPitchAndFamily);
    // Without a name the face stays empty, as make_logfont zeroed it. A longer name is cut so that
    // the last element remains the terminator.
    if (pszFaceName) {
        std::u16string_view face(pszFaceName);
        face = face.substr(0, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
        std::copy(face.begin(), face.end(), lf.lfFaceName);
    }
    return create_checked(lf);
}

WINGDIAPI HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation,
                                   int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                                   DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                                   DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    // The converted name lives in this local for the whole CreateFontW call, which copies the
    // characters into its own LOGFONTW and keeps no pointer to them.
    std::u16string face = pszFaceName ? ansi_to_wide(pszFaceName, -1) : std::u16string();
    return CreateFontW(cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline,
                       bStrikeOut, iCharSet, iOutPrecision, iClipPrecision, iQuality,
                       iPitchAndFamily, pszFaceName ? face.c_str() : nullptr);
}

WINGDIAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
    DC* dc = text_dc(hdc, "GetTextMetricsW");
    if (!dc)
        return FALSE;
    if (!lptm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcFont f = dc_font(*dc);
    fill_metrics(*dc, *f.font, *lptm);
    const FaceFile& face = f.font->face();
    // The face's range is narrowed to what the fields can report: nothing below the space, and
    // nothing above 0xFFFF. Without that limit a last character of 0x1F600 would be cut to 0xF600.
    lptm->tmFirstChar = static_cast<WCHAR>(std::max<unsigned>(face.first_char, 0x20));
    lptm->tmLastChar = static_cast<WCHAR>(std::min<unsigned>(face.last_char, 0xFFFF));
    return TRUE;
}

WINGDIAPI BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
    DC* dc = text_dc(hdc, "GetTextMetricsA");
    if (!dc)
        return FALSE;
    if (!lptm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcFont f = dc_font(*dc);
    fill_metrics(*dc, *f.font, *lptm);
    // The ANSI range is fixed and does not depend on the face.
    lptm->tmFirstChar = 0x1E;
    lptm->tmLastChar = 0xFF;
    return TRUE;
}

WINGDIAPI int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
    DC* dc = text_dc(hdc, "GetTextFaceW");
    if (!dc)
        return 0;
    const std::u16string& name = dc_font(*dc).font->face_name();
    // A null buffer asks for the size and is answered before c is looked at: "Arial" returns 6,
    // terminator included.
    int len = static_cast<int>(name.size());
    if (!lpName)
        return len + 1;
    if (c <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One place is kept for the terminator, and the result counts it: "Arial" with c = 4 stores
    // "Ari" and returns 4.
    int n = std::min(len, c - 1);
    std::copy_n(name.data(), n, lpName);
    lpName[n] = 0;
    return n + 1;
}

WINGDIAPI int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    DC* dc = text_dc(hdc, "GetTextFaceA");
    if (!dc)
        return 0;
    // The name is converted first so that the lengths below count bytes in the ANSI encoding, not
    // UTF-16 units.
    std::string name = wide_to_ansi(dc_font(*dc).font->face_name());
    int len = static_cast<int>(name.size());
    if (!lpName)
        return len + 1;
    if (c <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int n = std::min(len, c - 1);
    std::memcpy(lpName, name.data(), static_cast<std::size_t>(n));
    lpName[n] = 0;
    return n + 1;
}

WINGDIAPI int WINAPI GetTextCharset(HDC hdc) {
    DC* dc = text_dc(hdc, "GetTextCharset");
    if (!dc)
        return DEFAULT_CHARSET;
    return dc_font(*dc).font->metrics().charset;
}

WINGDIAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
    DC* dc = text_dc(hdc, "GetTextExtentPoint32W");
    if (!dc)
        return FALSE;
    // A null string is accepted when the count is zero; the result then still carries the font's
    // height.
    if (!psizl || c < 0 || (!lpString && c > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcFont f = dc_font(*dc);
    *psizl = run_extent(*dc, *f.font, wide_view(lpString, c));
    return TRUE;
}

WINGDIAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    // The count is checked before the conversion, because a negative length would not reach the
    // wide function as an error. The DC and psizl are left for that function to check.
    if (c < 0 || (!lpString && c > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string s = ansi_to_wide(lpString, c, dc_code_page(hdc));
    // The converted length is passed on rather than c: in a double-byte code page two bytes can
    // become one character.
    return GetTextExtentPoint32W(hdc, s.c_str(), static_cast<int>(s.size()), psizl);
}

WINGDIAPI BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpsz) {
    return GetTextExtentPoint32W(hdc, lpString, c, lpsz);
}

WINGDIAPI BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz) {
    return GetTextExtentPoint32A(hdc, lpString, c, lpsz);
}

WINGDIAPI BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString,
                                            int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                                            LPSIZE lpSize) {
    // These checks belong here because extent_ex takes a ready view and validates only the DC.
    if (cchString < 0 || (!lpszString && cchString > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A negative maximum asks for no fit count.
    return extent_ex(hdc, wide_view(lpszString, cchString), nMaxExtent,
                     nMaxExtent < 0 ? nullptr : lpnFit, lpnDx, lpSize);
}

WINGDIAPI BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString,
                                            int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                                            LPSIZE lpSize) {
    if (cchString < 0 || (!lpszString && cchString > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string s = ansi_to_wide(lpszString, cchString, dc_code_page(hdc));
    return extent_ex(hdc, s, nMaxExtent, nMaxExtent < 0 ? nullptr : lpnFit, lpnDx, lpSize);
}

WINGDIAPI BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return char_widths(hdc, iFirst, iLast, lpBuffer, false);
}
// The range is in bytes, so iLast may be at most 0xFF.
WINGDIAPI BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return char_widths(hdc, iFirst, iLast, lpBuffer, true);
}
WINGDIAPI BOOL WINAPI GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return char_widths(hdc, iFirst, iLast, lpBuffer, false);
}
WINGDIAPI BOOL WINAPI GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return char_widths(hdc, iFirst, iLast, lpBuffer, true);
}
WINGDIAPI BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC) {
    return abc_widths(hdc, wFirst, wLast, lpABC, false);
}
WINGDIAPI BOOL WINAPI GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC) {
    return abc_widths(hdc, wFirst, wLast, lpABC, true);
}

WINGDIAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    DC* dc = text_dc(hdc, "SetTextAlign");
    if (!dc)
        return GDI_ERROR;
    UINT old = dc->st.text_align;
    // Bits outside TA_MASK are dropped, so text_out sees only alignment flags. Zero is a valid old
    // value (left, top, no position update), which is why failure is reported as GDI_ERROR.
    dc->st.text_align = align & TA_MASK;
    return old;
}

WINGDIAPI UINT WINAPI GetTextAlign(HDC hdc) {
    DC* dc = text_dc(hdc, "GetTextAlign");
    return dc ? dc->st.text_align : GDI_ERROR;
}

// The extra is stored in logical units and converted when a run is laid out, so it follows later
// changes of the DC's scale. Zero and negative extras are valid, hence the extreme value
// 0x80000000 for failure.
WINGDIAPI int WINAPI SetTextCharacterExtra(HDC hdc, int extra) {
    DC* dc = text_dc(hdc, "SetTextCharacterExtra");
    if (!dc)
        return static_cast<int>(0x80000000u);
    int old = dc->st.char_extra;
    dc->st.char_extra = extra;
    return old;
}

WINGDIAPI int WINAPI GetTextCharacterExtra(HDC hdc) {
    DC* dc = text_dc(hdc, "GetTextCharacterExtra");
    return dc ? dc->st.char_extra : static_cast<int>(0x80000000u);
}

WINGDIAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                  LPCWSTR lpString, UINT c, const INT* lpDx) {
    DC* dc = text_dc(hdc, "ExtTextOutW");
    if (!dc)
        return FALSE;
    // A larger count would turn negative in the cast to int below, and wide_view would then take
    // the string as zero-terminated.
    if ((!lpString && c > 0) || c > 0x7fffffffu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view s = wide_view(lpString, static_cast<int>(c));
    // With ETO_PDY the spacing array holds x, y pairs; the vertical shifts
    // are not applied, the horizontal ones are.
    std::vector<INT> dx;
    if (lpDx) {
        dx.resize(s.size());
        // With ETO_PDY the caller's array must hold two entries per character; from 10, 0, 12, 3
        // the advances taken are 10 and 12.
        std::size_t step = (options & ETO_PDY) ? 2 : 1;
        for (std::size_t i = 0; i < s.size(); ++i)
            dx[i] = lpDx[i * step];
    }
    return text_out(*dc, "ExtTextOutW", x, y, options, lprect, s, dx, nullptr);
}

WINGDIAPI BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                  LPCSTR lpString, UINT c, const INT* lpDx) {
    if ((!lpString && c > 0) || c > 0x7fffffffu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string s;
    if (options & ETO_GLYPH_INDEX) {
        // Glyph indices are 16-bit words whichever entry point they come
        // through.
        s.resize(c);
        // Here c counts 16-bit indices, so lpString must point at twice that many bytes. Copying
        // also avoids reading words through a char pointer that may not be aligned for them.
        std::memcpy(s.data(), lpString, c * sizeof(char16_t));
    } else {
        s = ansi_to_wide(lpString, static_cast<int>(c), dc_code_page(hdc));
    }
    return ExtTextOutW(hdc, x, y, options, lprect, s.c_str(), static_cast<UINT>(s.size()), lpDx);
}

WINGDIAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    DC* dc = text_dc(hdc, "TextOutW");
    if (!dc)
        return FALSE;
    if (c < 0 || (!lpString && c > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With no rectangle and no options, only the DC's background mode decides whether the text
    // cell is filled.
    return text_out(*dc, "TextOutW", x, y, 0, nullptr, wide_view(lpString, c), {}, nullptr);
}

WINGDIAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    if (c < 0 || (!lpString && c > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string s = ansi_to_wide(lpString, c, dc_code_page(hdc));
    return TextOutW(hdc, x, y, s.c_str(), static_cast<int>(s.size()));
}

WINGDIAPI DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl) {
    DC* dc = text_dc(hdc, "GetGlyphIndicesW");
    if (!dc)
        return GDI_ERROR;
    if (c < 0 || (c > 0 && (!lpstr || !pgi))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    DcFont f = dc_font(*dc);
    for (int i = 0; i < c; ++i) {
        // Index 0 is the font's missing-glyph entry. It is stored as it is unless the caller asked
        // for marking, in which case 0xFFFF sets such characters apart.
        unsigned gi = f.font->glyph_index(lpstr[i]);
        if (gi == 0 && (fl & GGI_MARK_NONEXISTING_GLYPHS))
            gi = 0xFFFF;
        pgi[i] = static_cast<WORD>(gi);
    }
    return static_cast<DWORD>(c);
}

WINGDIAPI DWORD WINAPI GetGlyphIndicesA(HDC hdc, LPCSTR lpstr, int c, LPWORD pgi, DWORD fl) {
    if (c < 0 || (c > 0 && !lpstr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    std::u16string s = ansi_to_wide(lpstr, c, dc_code_page(hdc));
    // pgi is checked by the wide function. It is filled with one entry per converted character,
    // and the return value counts those, which can be fewer than c bytes.
    return GetGlyphIndicesW(hdc, s.c_str(), static_cast<int>(s.size()), pgi, fl);
}

namespace kestrel::gdi {

// For TabbedTextOut in drawtext.cpp.
BOOL tabbed_text_out(DC& dc, int x, int y, std::u16string_view s, const TabStops& tabs) {
    // Passing tab stops does two things in text_out: layout_run expands the tabs, and the painter
    // draws no glyph for them. The empty spacing leaves the other characters at the font's
    // advances.
    return text_out(dc, "TabbedTextOut", x, y, 0, nullptr, s, {}, &tabs);
}

} // namespace kestrel::gdi
