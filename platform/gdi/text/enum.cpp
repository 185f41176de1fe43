// EnumFontFamilies and EnumFontFamiliesEx: the faces a program can pick,
// for font lists and the font dialog.
#include "platform/gdi/text/codepage.h"
#include "platform/gdi/text/face.h"
#include "platform/gdi/text/run.h"

#include <win32/gdi_text.h>
#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace kestrel::gdi;

namespace {

// Lists the faces a program may pick and reports each one to its callback. The four exported
// functions check the device context and callback through enum_dc, turn the requested name into
// UTF-16 and hand it to entries, which filters the installed faces and has describe realize a font
// for each one kept. Entries are built once in wide form; run_wide passes them on as they are,
// while run_ansi converts each one just before its call. The whole list exists before the first
// callback runs, so nothing a callback does to the DC changes later entries.
struct Entry {
    ENUMLOGFONTEXW elf{};
    NEWTEXTMETRICEXW ntm{};
};

struct Style {
    const char16_t* name;
    LONG weight;
    bool italic;
};
// Regular must stay first: entries uses kStyles[0] when no face is named.
constexpr Style kStyles[] = {
    {u"Regular", FW_NORMAL, false},
    {u"Bold", FW_BOLD, false},
    {u"Italic", FW_NORMAL, true},
    {u"Bold Italic", FW_BOLD, true},
};

// Cuts the text to N - 1 units so that the terminator always fits; a 32-unit face name field takes
// at most 31.
template <std::size_t N>
void put(WCHAR (&dst)[N], std::u16string_view s) {
    std::size_t n = std::min(s.size(), N - 1);
    std::copy_n(s.data(), n, dst);
    dst[n] = 0;
}

// Converts before cutting, so the limit counts ANSI bytes, not UTF-16 units.
template <std::size_t N>
void put(BYTE (&dst)[N], std::u16string_view s) {
    std::string a = wide_to_ansi(s);
    std::size_t n = std::min(a.size(), N - 1);
    std::memcpy(dst, a.data(), n);
    dst[n] = 0;
}

// The ANSI structures mix CHAR and BYTE arrays; this overload sends the former through the same
// conversion.
template <std::size_t N>
void put(CHAR (&dst)[N], std::u16string_view s) {
    put(reinterpret_cast<BYTE(&)[N]>(dst), s);
}

// Folds ASCII letters only, so "ARIAL" finds "Arial" but accented letters must match exactly. The
// size test comes first because std::equal reads b for the length of a.
bool same_name(std::u16string_view a, std::u16string_view b) {
    auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](auto x, auto y) { return low(x) == low(y); });
}

Entry describe(const DC& dc, const std::u16string& name, const Style& style, BYTE charset) {
    // Height and width stay 0, so no particular size is asked for.
    LOGFONTW lf{};
    put(lf.lfFaceName, name);
    lf.lfWeight = style.weight;
    lf.lfItalic = style.italic;
    lf.lfCharSet = charset;
    RealizedFont& font = *realize_for(dc, lf);
    const FontMetrics& m = font.metrics();

    Entry e;
    NEWTEXTMETRICW& tm = e.ntm.ntmTm;
    // Metrics come in device pixels; the callback expects the logical units of the DC.
    tm.tmHeight = dy_to_ly(dc, m.height);
    tm.tmAscent = dy_to_ly(dc, m.ascent);
    tm.tmDescent = dy_to_ly(dc, m.descent);
    tm.tmInternalLeading = dy_to_ly(dc, m.internal_leading);
    tm.tmExternalLeading = dy_to_ly(dc, m.external_leading);
    tm.tmAveCharWidth = dx_to_lx(dc, m.ave_char_width);
    tm.tmMaxCharWidth = dx_to_lx(dc, m.max_char_width);
    // This is the weight of the font file that was matched, which can differ from the weight the
    // style asked for.
    tm.tmWeight = m.weight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    // Raised to the space at least: a font whose first character is 0x0D reports 0x20.
    tm.tmFirstChar = static_cast<WCHAR>(std::max<unsigned>(font.face().first_char, 0x20));
    tm.tmLastChar = static_cast<WCHAR>(std::min<unsigned>(font.face().last_char, 0xFFFF));
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = m.italic ? 255 : 0;
    tm.tmPitchAndFamily = m.pitch_and_family;
    tm.tmCharSet = charset;
    // The flags follow the requested style: Bold Italic gives NTM_BOLD and NTM_ITALIC, and
    // NTM_REGULAR is set only when neither applies.
    tm.ntmFlags = (style.weight >= FW_BOLD ? NTM_BOLD : 0) | (style.italic ? NTM_ITALIC : 0) |
                  (style.weight < FW_BOLD && !style.italic ? NTM_REGULAR : 0) | NTM_TT_OPENTYPE;
    tm.ntmSizeEM = static_cast<UINT>(font.ppem_y());
    tm.ntmCellHeight = static_cast<UINT>(m.height);
    tm.ntmAvgWidth = static_cast<UINT>(m.ave_char_width);
    // Latin 1, and the OEM code page for the OEM face.
    e.ntm.ntmFontSig.fsCsb[0] = 1;
    if (charset == OEM_CHARSET)
        e.ntm.ntmFontSig.fsCsb[1] = 0x80000000u;

    LOGFONTW& out = e.elf.elfLogFont;
    out.lfHeight = tm.tmHeight;
    out.lfWidth = tm.tmAveCharWidth;
    out.lfWeight = tm.tmWeight;
    out.lfItalic = style.italic;
    out.lfCharSet = charset;
    out.lfOutPrecision = OUT_STROKE_PRECIS;
    out.lfClipPrecision = CLIP_STROKE_PRECIS;
    out.lfQuality = DRAFT_QUALITY;
    // TMPF_FIXED_PITCH is inverted in Win32: a set bit means variable pitch. For a Courier New
    // entry the bit is clear, so FIXED_PITCH is reported, and the mask 0xF0 keeps the family.
    bool fixed = (m.pitch_and_family & TMPF_FIXED_PITCH) == 0;
    out.lfPitchAndFamily =
        static_cast<BYTE>((fixed ? FIXED_PITCH : VARIABLE_PITCH) | (m.pitch_and_family & 0xF0));
    put(out.lfFaceName, name);
    // Regular adds nothing: "Arial" stays "Arial", while the bold style becomes "Arial Bold".
    std::u16string full = name;
    if (style.weight != FW_NORMAL || style.italic)
        full.append(u" ").append(style.name);
    put(e.elf.elfFullName, full);
    put(e.elf.elfStyle, style.name);
    put(e.elf.elfScript, charset == OEM_CHARSET ? u"OEM/DOS" : u"Western");
    return e;
}

// One entry per face when no face is named, else one per style of that
// face; limited to a character set unless DEFAULT_CHARSET is asked for.
std::vector<Entry> entries(const DC& dc, std::u16string_view face, BYTE charset) {
    std::vector<Entry> out;
    for (const std::u16string& name : installed_faces()) {
        if (!face.empty() && !same_name(face, name))
            continue;
        // An exact comparison is enough, since this name comes from the installed list and not
        // from the caller.
        BYTE own = name == u"Terminal" ? OEM_CHARSET : ANSI_CHARSET;
        if (charset != DEFAULT_CHARSET && charset != own)
            continue;
        if (face.empty()) {
            out.push_back(describe(dc, name, kStyles[0], own));
            continue;
        }
        for (const Style& s : kStyles)
            out.push_back(describe(dc, name, s, own));
    }
    return out;
}

// Returns the last callback's value, or 1 if the list is empty, so an unknown face does not look
// like a callback that stopped with 0.
int run_wide(const std::vector<Entry>& list, FONTENUMPROCW proc, LPARAM lp) {
    int ret = 1;
    for (const Entry& e : list) {
        // Both pointers lead to the start of larger structures, so a callback may cast them back
        // to the extended types.
        ret = proc(&e.elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&e.ntm),
                   TRUETYPE_FONTTYPE, lp);
        if (ret == 0)
            break;
    }
    return ret;
}

int run_ansi(const std::vector<Entry>& list, FONTENUMPROCA proc, LPARAM lp) {
    int ret = 1;
    for (const Entry& w : list) {
        ENUMLOGFONTEXA elf{};
        // The wide and ANSI layouts agree up to the face name, so the numeric fields are copied as
        // one block and the strings converted one by one.
        std::memcpy(&elf.elfLogFont, &w.elf.elfLogFont, offsetof(LOGFONTW, lfFaceName));
        put(elf.elfLogFont.lfFaceName, w.elf.elfLogFont.lfFaceName);
        put(elf.elfFullName, w.elf.elfFullName);
        put(elf.elfStyle, w.elf.elfStyle);
        put(elf.elfScript, w.elf.elfScript);
        NEWTEXTMETRICEXA ntm{};
        const NEWTEXTMETRICW& t = w.ntm.ntmTm;
        // The same holds up to tmFirstChar; from there the character fields are two bytes wide in
        // one and one byte in the other, so the rest is copied by field.
        std::memcpy(&ntm.ntmTm, &t, offsetof(NEWTEXTMETRICW, tmFirstChar));
        ntm.ntmTm.tmFirstChar = 0x1E;
        ntm.ntmTm.tmLastChar = 0xFF;
        ntm.ntmTm.tmDefaultChar = 0x1F;
        ntm.ntmTm.tmBreakChar = 0x20;
        ntm.ntmTm.tmItalic = t.tmItalic;
        ntm.ntmTm.tmUnderlined = t.tmUnderlined;
        ntm.ntmTm.tmStruckOut = t.tmStruckOut;
        ntm.ntmTm.tmPitchAndFamily = t.tmPitchAndFamily;
        ntm.ntmTm.tmCharSet = t.tmCharSet;
        ntm.ntmTm.ntmFlags = t.ntmFlags;
        ntm.ntmTm.ntmSizeEM = t.ntmSizeEM;
        ntm.ntmTm.ntmCellHeight = t.ntmCellHeight;
        ntm.ntmTm.ntmAvgWidth = t.ntmAvgWidth;
        ntm.ntmFontSig = w.ntm.ntmFontSig;
        ret = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&ntm), TRUETYPE_FONTTYPE,
                   lp);
        if (ret == 0)
            break;
    }
    return ret;
}

// Takes the callback as a plain pointer to serve both the ANSI and wide forms. The handle is
// looked up first, so ERROR_INVALID_PARAMETER is set here only for a valid DC without a callback.
const DC* enum_dc(HDC hdc, const void* proc) {
    const DC* dc = dc_from_handle(hdc);
    if (dc && !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dc;
}

} // namespace

WINGDIAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc,
                                         LPARAM lParam, DWORD) {
    const DC* dc = enum_dc(hdc, reinterpret_cast<const void*>(lpProc));
    if (!dc)
        return 0;
    // Unlike EnumFontFamilies, the Ex form needs a LOGFONT, because the character set filter comes
    // from it.
    if (!lpLogfont) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The search ends at LF_FACESIZE, so a name that fills the field without a terminator is not
    // read past its end.
    std::u16string face(lpLogfont->lfFaceName,
                        std::find(lpLogfont->lfFaceName, lpLogfont->lfFaceName + LF_FACESIZE, 0));
    return run_wide(entries(*dc, face, lpLogfont->lfCharSet), lpProc, lParam);
}

WINGDIAPI int WINAPI EnumFontFamiliesExA(HDC hdc, LPLOGFONTA lpLogfont, FONTENUMPROCA lpProc,
                                         LPARAM lParam, DWORD) {
    const DC* dc = enum_dc(hdc, reinterpret_cast<const void*>(lpProc));
    if (!dc)
        return 0;
    if (!lpLogfont) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string face = ansi_to_wide(
        lpLogfont->lfFaceName, static_cast<int>(strnlen(lpLogfont->lfFaceName, LF_FACESIZE)));
    return run_ansi(entries(*dc, face, lpLogfont->lfCharSet), lpProc, lParam);
}

WINGDIAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc,
                                       LPARAM lParam) {
    const DC* dc = enum_dc(hdc, reinterpret_cast<const void*>(lpProc));
    if (!dc)
        return 0;
    // A null name and an empty one both list each face once.
    std::u16string face = lpLogfont ? std::u16string(lpLogfont) : std::u16string();
    return run_wide(entries(*dc, face, DEFAULT_CHARSET), lpProc, lParam);
}

WINGDIAPI int WINAPI EnumFontFamiliesA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc,
                                       LPARAM lParam) {
    const DC* dc = enum_dc(hdc, reinterpret_cast<const void*>(lpProc));
    if (!dc)
        return 0;
    std::u16string face = lpLogfont ? ansi_to_wide(lpLogfont, -1) : std::u16string();
    // DEFAULT_CHARSET turns the filter off, so Terminal is listed along with the ANSI faces.
    return run_ansi(entries(*dc, face, DEFAULT_CHARSET), lpProc, lParam);
}
