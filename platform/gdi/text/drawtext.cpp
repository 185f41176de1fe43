// DrawText, DrawTextEx, TabbedTextOut and GetTabbedTextExtent: text laid out
// in lines within a rectangle, or along tab stops.
#include "platform/gdi/paint.h"
#include "platform/gdi/text/codepage.h"
#include "platform/gdi/text/run.h"

#include <win32/gdi_text.h>
#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace kestrel::gdi;

namespace {

constexpr char16_t kEllipsis[] = u"...";

// The DT_* flags plus the extras DrawTextEx can pass. The 8 holds unless DT_TABSTOP or the
// caller's parameters give another tab length.
struct Options {
    UINT format = 0;
    int tab_chars = 8;
    int left_margin = 0; // in average character widths
    int right_margin = 0;
};

// One line as it is drawn: the characters shown, where each starts, and
// the stretches the "&" prefix underlines.
struct Line {
    std::u16string text;
    // Whoever cuts or replaces the text must keep these in step, since drawing looks each one up
    // in `offsets`.
    std::vector<int> underlined; // indices into text
    // Empty until measure() runs; then one entry longer than the text, the last being the line's
    // full width.
    std::vector<int> offsets;
    bool shortened = false; // an ellipsis replaced part of it
    int width() const { return offsets.empty() ? 0 : offsets.back(); }
};

// Turns a string into measured lines: split at line breaks, strip the prefixes, wrap if asked,
// then measure each line and shorten those too wide. Widths are in device units. The font is held
// by reference and must outlive the object.
class Layout {
public:
    Layout(RealizedFont& font, const Options& opt, int avail)
        : font_(font), opt_(opt), avail_(avail) {
        // At least one character is assumed, and the product is formed in 64 bits before clamping.
        // Eight characters at an average width of 7 give a tab every 56 pixels.
        if (opt.format & DT_EXPANDTABS)
            tabs_.interval = clamp_coord(static_cast<long long>(std::max(1, opt.tab_chars)) *
                                         font.metrics().ave_char_width);
    }

    std::vector<Line> lines(std::u16string_view text) {
        std::vector<Line> out;
        if (text.empty())
            return out;
        for (std::u16string_view hard : hard_lines(text)) {
            Line whole = strip_prefixes(hard);
            // DT_SINGLELINE wins over DT_WORDBREAK.
            if ((opt_.format & DT_WORDBREAK) && !(opt_.format & DT_SINGLELINE))
                wrap(whole, out);
            else
                out.push_back(std::move(whole));
        }
        // Wrapping only slices text, so offsets are computed here, once the lines are final.
        // Without an ellipsis flag, shorten leaves an overlong line as it is.
        for (Line& l : out) {
            measure(l);
            if (l.width() > avail_)
                shorten(l);
        }
        return out;
    }

private:
    std::vector<std::u16string_view> hard_lines(std::u16string_view text) const {
        std::vector<std::u16string_view> out;
        // The text goes on uncut; strip_prefixes then drops the line breaks inside it.
        if (opt_.format & DT_SINGLELINE) {
            out.push_back(text);
            return out;
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // CR, LF and the pair CR LF each count as one break, so "a\r\nb" gives two lines and
            // "a\n\nb" three, the middle one empty.
            if (text[i] != u'\r' && text[i] != u'\n')
                continue;
            out.push_back(text.substr(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        // A break at the very end adds no empty line: "a\n" is one line.
        if (start < text.size())
            out.push_back(text.substr(start));
        return out;
    }

    // "&x" shows x underlined, "&&" shows one "&"; a line break never
    // survives into a single line.
    Line strip_prefixes(std::u16string_view s) const {
        Line l;
        bool prefixes = !(opt_.format & DT_NOPREFIX);
        for (std::size_t i = 0; i < s.size(); ++i) {
            char16_t c = s[i];
            if ((opt_.format & DT_SINGLELINE) && (c == u'\r' || c == u'\n'))
                continue;
            // "A&b&&c" becomes "Ab&c" with index 1 underlined. An "&" with nothing after it is
            // dropped.
            if (prefixes && c == u'&') {
                if (i + 1 >= s.size())
                    break;
                c = s[++i];
                if (c != u'&')
                    l.underlined.push_back(static_cast<int>(l.text.size()));
            }
            l.text.push_back(c);
        }
        return l;
    }

    void measure(Line& l) const {
        l.offsets =
            layout_run(font_, l.text, 0, {}, (opt_.format & DT_EXPANDTABS) ? &tabs_ : nullptr);
    }

    // Measures a trial text as if it began a line, without touching any Line; shorten calls it for
    // each length it tries.
    int width_of(std::u16string_view s) const {
        return layout_run(font_, s, 0, {}, (opt_.format & DT_EXPANDTABS) ? &tabs_ : nullptr).back();
    }

    // Spaces at a line's end do not count towards its width: for "ab  " and end 4 the answer is 2.
    static std::size_t trim_end(std::u16string_view s, std::size_t end) {
        while (end > 0 && s[end - 1] == u' ')
            --end;
        return end;
    }

    Line slice(const Line& l, std::size_t from, std::size_t to) const {
        Line out;
        // Marks are renumbered to the new start, so a mark at 6 in a slice from 4 becomes 2. The
        // offsets stay empty until lines() measures the slice.
        out.text = l.text.substr(from, to - from);
        for (int u : l.underlined)
            if (u >= static_cast<int>(from) && u < static_cast<int>(to))
                out.underlined.push_back(u - static_cast<int>(from));
        return out;
    }

    // Breaks between words; a word wider than the line stays whole (and is
    // clipped) unless DT_EDITCONTROL asks for it to be broken too.
    void wrap(const Line& l, std::vector<Line>& out) const {
        std::u16string_view s = l.text;
        std::size_t start = 0;
        // The loop below would add nothing for an empty line, and the blank line would vanish.
        if (s.empty()) {
            out.push_back(l);
            return;
        }
        while (start < s.size()) {
            std::u16string_view rest = s.substr(start);
            // Tab stops count from the line's start, so one layout of the
            // rest measures every candidate line.
            std::vector<int> off =
                layout_run(font_, rest, 0, {}, (opt_.format & DT_EXPANDTABS) ? &tabs_ : nullptr);
            auto width = [&](std::size_t end) { return off[trim_end(rest, end)]; };
            // The rest fits once its trailing spaces are ignored, so it becomes the last line.
            if (width(rest.size()) <= avail_) {
                out.push_back(slice(l, start, s.size()));
                return;
            }
            // Keeps the last word end that fits. With room for 8 equal characters, "one two three"
            // can be cut at 3 or 7; 7 wins, the line is "one two", and the next starts at "three".
            std::size_t cut = 0;
            for (std::size_t k = 1; k < rest.size(); ++k)
                if (rest[k] == u' ' && rest[k - 1] != u' ' && width(k) <= avail_)
                    cut = k;
            if (cut == 0 && (opt_.format & DT_EDITCONTROL)) {
                // At least one character is taken even when none fits, or the loop would never
                // advance. With characters 10 wide and 35 available, the cut grows from 1 to 3.
                cut = 1;
                while (cut < rest.size() && off[cut + 1] <= avail_)
                    ++cut;
            }
            if (cut == 0) {
                // The first word does not fit: it takes a line of its own.
                std::size_t word = rest.find_first_not_of(u' ');
                // The search for the closing space starts at the word, not at any spaces before
                // it, so the cut cannot be 0.
                cut = word == std::u16string_view::npos ? rest.size() : rest.find(u' ', word);
                if (cut == std::u16string_view::npos) {
                    out.push_back(slice(l, start, s.size()));
                    return;
                }
            }
            out.push_back(slice(l, start, start + trim_end(rest, cut)));
            // The spaces at the break belong to neither line, so the next one starts on a word.
            start += cut;
            while (start < s.size() && s[start] == u' ')
                ++start;
        }
    }

    // The ellipsis forms, for a line that does not fit.
    void shorten(Line& l) const {
        UINT f = opt_.format;
        // Keeps everything from the last slash on and cuts what stands before it:
        // "C:\docs\file.txt" may become "C:\d...\file.txt". It needs at least one character before
        // the slash.
        if (f & DT_PATH_ELLIPSIS) {
            std::size_t slash = l.text.find_last_of(u"\\/");
            if (slash != std::u16string::npos && slash > 0) {
                std::u16string tail = l.text.substr(slash);
                std::u16string head = l.text.substr(0, slash);
                while (!head.empty() && width_of(head + kEllipsis + tail) > avail_)
                    head.pop_back();
                l.text = head + kEllipsis + tail;
                l.shortened = true;
                // Past the cut the old indices would name other characters, so all marks go.
                l.underlined.clear();
                measure(l);
                // When even the dots and the tail are too wide, the code goes on and cuts the end
                // of this new text.
                if (l.width() <= avail_)
                    return;
            }
        }
        if (!(f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)))
            return;
        std::u16string text = l.text;
        // The text may shrink to nothing; the line is then a bare "...", even if that is still too
        // wide.
        while (!text.empty() && width_of(text + kEllipsis) > avail_)
            text.pop_back();
        // Marks on removed characters must go, or they would underline the dots or index past the
        // offsets.
        std::erase_if(l.underlined, [&](int u) { return u >= static_cast<int>(text.size()); });
        l.text = text + kEllipsis;
        l.shortened = true;
        measure(l);
    }

    RealizedFont& font_;
    Options opt_;
    int avail_;
    TabStops tabs_;
};

// `shown`, when given, receives the text of a single line that an ellipsis
// shortened (DT_MODIFYSTRING); it stays untouched otherwise.
int draw_text(HDC hdc, std::u16string_view text, LPRECT rect, const Options& in,
              std::optional<std::u16string>* shown = nullptr) {
    DC* dc = dc_from_handle(hdc);
    if (!dc)
        return 0;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Options opt = in;
    if (opt.format & DT_TABSTOP) {
        // The tab length travels in bits 8-15, where other flags would be.
        opt.tab_chars = static_cast<int>((opt.format >> 8) & 0xFF);
        // Must happen before `f` is read. In 0x0480 the 4 is the tab length, but the same bit is
        // DT_CALCRECT, and left in place it would turn drawing into measuring.
        opt.format &= ~0xFF00u;
    }
    UINT f = opt.format;
    DcFont df = dc_font(*dc);
    RealizedFont& font = *df.font;
    const FontMetrics& m = font.metrics();

    RECT r = dc->lp_to_dp(*rect);
    // Margins come from the caller; kept within the coordinate range.
    int lm = clamp_coord(static_cast<long long>(std::max(0, opt.left_margin)) * m.ave_char_width);
    int rm = clamp_coord(static_cast<long long>(std::max(0, opt.right_margin)) * m.ave_char_width);
    // Worked out in 64 bits and never below 0, so margins wider than the rectangle simply leave no
    // room.
    int avail = static_cast<int>(
        std::max<long long>(0, static_cast<long long>(r.right) - r.left - lm - rm));
    Layout layout(font, opt, avail);
    std::vector<Line> lines = layout.lines(text);
    // An empty string is one empty line: it has a line's height.
    if (lines.empty())
        lines.emplace_back();
    if (shown && (f & DT_MODIFYSTRING) && lines.size() == 1 && lines[0].shortened)
        *shown = lines[0].text;

    int line_height = m.height + ((f & DT_EXTERNALLEADING) ? m.external_leading : 0);
    int total = line_height * static_cast<int>(lines.size());
    int y = r.top;
    // Vertical placement applies to single lines only. A line taller than the rectangle starts
    // above it: height 10 and line height 16 give an offset of -3.
    if ((f & DT_SINGLELINE) && (f & DT_VCENTER))
        y = r.top + (static_cast<int>(r.bottom - r.top) - line_height) / 2;
    else if ((f & DT_SINGLELINE) && (f & DT_BOTTOM))
        y = r.bottom - line_height;

    // Only measures: the right and bottom edges move to enclose the text and both margins, the
    // left and top stay, and the sink is not asked.
    if (f & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width());
        POINT corner = dc->dp_to_lp(POINT{r.left + lm + widest + rm, r.top + total});
        rect->right = corner.x;
        rect->bottom = corner.y;
        return dy_to_ly(*dc, total);
    }
    // When the sink declines, only the painting is skipped; the height is still returned as if the
    // text had been drawn.
    if (!(dc->sink && !dc->sink->before_draw("DrawText"))) {
        RunPaint paint;
        paint.text = dc->st.text_color;
        paint.back = dc->st.bk_color;
        // DT_PREFIXONLY paints underlines alone, so it must not fill the background behind the
        // hidden text.
        paint.opaque = dc->st.bk_mode == OPAQUE && !(f & DT_PREFIXONLY);
        paint.clip = (f & DT_NOCLIP) ? nullptr : &r;
        paint.skip_tabs = (f & DT_EXPANDTABS) != 0;
        int line_y = y;
        for (const Line& l : lines) {
            // A centred line wider than the room gets a negative shift and sticks out on both
            // sides; a right-aligned one sticks out on the left.
            int x = r.left + lm;
            if (f & DT_CENTER)
                x += (avail - l.width()) / 2;
            else if (f & DT_RIGHT)
                x = r.right - rm - l.width();
            // Each mark runs from its character's start to the next one's. Index u + 1 is valid
            // even for the last character because `offsets` has the extra entry.
            std::vector<std::pair<int, int>> marks;
            if (!(f & DT_HIDEPREFIX))
                for (int u : l.underlined)
                    marks.emplace_back(l.offsets[u], l.offsets[u + 1]);
            paint.marks = marks;
            if (f & DT_PREFIXONLY) {
                // An empty run still has one offset, its end at 0; the marks alone say where the
                // underlines go.
                static const int kNoOffsets[1] = {0};
                paint_run(*dc, font, x, line_y + m.ascent, {}, kNoOffsets, paint);
            } else {
                paint_run(*dc, font, x, line_y + m.ascent, l.text, l.offsets, paint);
            }
            line_y += line_height;
        }
    }
    // For a line moved down, the result runs from the rectangle's top to the text's bottom: a
    // 16-pixel line centred in 40 pixels starts at 12 and gives 28, before conversion to logical
    // units.
    if ((f & DT_SINGLELINE) && (f & (DT_VCENTER | DT_BOTTOM)))
        return dy_to_ly(*dc, y - r.top + total);
    return dy_to_ly(*dc, total);
}

std::u16string_view counted(LPCWSTR s, int c) {
    if (!s)
        return {};
    // A negative count means the string ends at its NUL.
    if (c < 0)
        return std::u16string_view(s);
    return std::u16string_view(s, static_cast<std::size_t>(c));
}

std::u16string counted_ansi(HDC hdc, LPCSTR s, int c) {
    // The code page is taken from the DC, so the same bytes may decode differently under another
    // font.
    return ansi_to_wide(s, c < 0 ? -1 : c, dc_code_page(hdc));
}

// Tab stops given in logical units, as device offsets from the run's start.
TabStops tab_stops(const DC& dc, RealizedFont& font, int x, int n, const INT* positions,
                   int origin) {
    TabStops t;
    // Maps the magnitude and puts the sign back, so a distance and its negative get opposite
    // results.
    auto dev = [&](int v) { return v < 0 ? -dc.lx_to_dx(-v) : dc.lx_to_dx(v); };
    // The tab origin seen from the run's start: at one pixel per unit, text at x = 30 with origin
    // 10 gives -20.
    t.origin = dev(origin) - dev(x);
    if (n <= 0 || !positions) {
        t.interval = 8 * font.metrics().ave_char_width;
        return t;
    }
    if (n == 1) {
        // A single position is a repeating distance, not one stop; it is kept at 1 or more so that
        // the interval cannot be zero.
        t.interval = std::max(1, dev(std::abs(positions[0])));
        return t;
    }
    // A negative stop right-aligns the text that follows the tab on it.
    std::vector<std::pair<int, bool>> stops;
    // The sign is saved as a flag before the magnitude is mapped, and the pair keeps both together
    // through the sort.
    for (int i = 0; i < n; ++i)
        stops.emplace_back(dev(std::abs(positions[i])), positions[i] < 0);
    std::sort(stops.begin(), stops.end());
    for (const auto& [at, right] : stops) {
        t.stops.push_back(at);
        t.right_aligned.push_back(right);
    }
    t.interval = font.metrics().ave_char_width;
    return t;
}

// Shared by the drawing and the measuring calls. Width and height are packed into the low and high
// words, so 300 by 16 gives 0x0010012C; only 16 bits of each are kept.
LONG tabbed_out(HDC hdc, int x, int y, std::u16string_view s, int n, const INT* positions,
                int origin, bool draw) {
    DC* dc = dc_from_handle(hdc);
    if (!dc)
        return 0;
    DcFont df = dc_font(*dc);
    TabStops tabs = tab_stops(*dc, *df.font, x, n, positions, origin);
    int extra =
        dc->st.char_extra < 0 ? -dc->lx_to_dx(-dc->st.char_extra) : dc->lx_to_dx(dc->st.char_extra);
    // Laid out here for the returned width, whether or not anything is drawn.
    std::vector<int> offsets = layout_run(*df.font, s, extra, {}, &tabs);
    if (draw && !tabbed_text_out(*dc, x, y, s, tabs))
        return 0;
    int w = dx_to_lx(*dc, offsets.back());
    int h = dy_to_ly(*dc, df.font->metrics().height);
    return MAKELONG(w, h);
}

} // namespace

WINGDIAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    // Nothing to draw: nothing is measured either, and the rectangle stays.
    if (cchText == 0)
        return 0;
    if (!lpchText) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Options opt;
    opt.format = format;
    // No `shown` is passed, so DT_MODIFYSTRING changes nothing for this read-only string.
    return draw_text(hdc, counted(lpchText, cchText), lprc, opt);
}

WINGDIAPI int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    // Nothing to draw: nothing is measured either, and the rectangle stays.
    if (cchText == 0)
        return 0;
    if (!lpchText) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Keeps the decoded text alive while draw_text and its layout hold views of it.
    std::u16string s = counted_ansi(hdc, lpchText, cchText);
    Options opt;
    opt.format = format;
    return draw_text(hdc, s, lprc, opt);
}

namespace {

// DT_MODIFYSTRING writes the shortened text back into the caller's buffer.
// The documented form assumes room for up to four characters past the
// caller's count; that is not ours to assume, so the text is cut to the
// caller's own length (a NUL-terminated string keeps its terminator).
template <class Char, class Text>
void write_back(Char* buffer, std::size_t length, bool terminated, const Text& text) {
    // With length 10, a 7-character text is followed by a NUL at index 7. A 12-character text is
    // cut to 10 and gets a NUL only if the caller's string had one there.
    std::size_t n = std::min(length, text.size());
    std::copy_n(text.data(), n, buffer);
    if (terminated || n < length)
        buffer[n] = 0;
}

int draw_text_ex(HDC hdc, std::u16string_view s, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS p,
                 std::optional<std::u16string>* shown) {
    Options opt;
    opt.format = format;
    if (p) {
        // A structure of another size is refused before anything is measured or drawn.
        if (p->cbSize != sizeof(DRAWTEXTPARAMS)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Zero or less keeps the default of 8. A length carried in the format by DT_TABSTOP is
        // read later, in draw_text, and replaces this one.
        if (p->iTabLength > 0)
            opt.tab_chars = p->iTabLength;
        opt.left_margin = p->iLeftMargin;
        opt.right_margin = p->iRightMargin;
    }
    int h = draw_text(hdc, s, lprc, opt, shown);
    // Set only when a height came back, and to the length of the whole text passed in, prefixes
    // and line breaks included.
    if (p && h != 0)
        p->uiLengthDrawn = static_cast<UINT>(s.size());
    return h;
}

} // namespace

WINGDIAPI int WINAPI DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format,
                                 LPDRAWTEXTPARAMS lpdtp) {
    // Nothing to draw: nothing is measured either, and the rectangle stays.
    if (cchText == 0)
        return 0;
    if (!lpchText) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view text = counted(lpchText, cchText);
    std::optional<std::u16string> shown;
    int h = draw_text_ex(hdc, text, lprc, format, lpdtp, &shown);
    // `shown` is a string of its own, so writing over the buffer that `text` views is harmless at
    // this point; nothing reads the view afterwards except for its size.
    if (shown)
        write_back(lpchText, text.size(), cchText < 0, *shown);
    return h;
}

WINGDIAPI int WINAPI DrawTextExA(HDC hdc, LPSTR lpchText, int cchText, LPRECT lprc, UINT format,
                                 LPDRAWTEXTPARAMS lpdtp) {
    // Nothing to draw: nothing is measured either, and the rectangle stays.
    if (cchText == 0)
        return 0;
    if (!lpchText) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The buffer's size is needed in bytes, because the decoded text may have a different number
    // of characters and write_back must stay within the caller's own length.
    std::size_t bytes = cchText < 0 ? std::strlen(lpchText) : static_cast<std::size_t>(cchText);
    std::u16string s = counted_ansi(hdc, lpchText, cchText);
    std::optional<std::u16string> shown;
    int h = draw_text_ex(hdc, s, lprc, format, lpdtp, &shown);
    if (shown) {
        std::string narrow = wide_to_ansi(*shown);
        write_back(lpchText, bytes, cchText < 0, narrow);
    }
    return h;
}

WINGDIAPI LONG WINAPI TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount,
                                     int nTabPositions, const INT* lpnTabStopPositions,
                                     int nTabOrigin) {
    // Unlike DrawText, a negative count is an error here; a null string is accepted when the count
    // is 0.
    if (chCount < 0 || (!lpString && chCount > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return tabbed_out(hdc, x, y, counted(lpString, chCount), nTabPositions, lpnTabStopPositions,
                      nTabOrigin, true);
}

WINGDIAPI LONG WINAPI TabbedTextOutA(HDC hdc, int x, int y, LPCSTR lpString, int chCount,
                                     int nTabPositions, const INT* lpnTabStopPositions,
                                     int nTabOrigin) {
    if (chCount < 0 || (!lpString && chCount > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string s = counted_ansi(hdc, lpString, chCount);
    return tabbed_out(hdc, x, y, s, nTabPositions, lpnTabStopPositions, nTabOrigin, true);
}

WINGDIAPI DWORD WINAPI GetTabbedTextExtentW(HDC hdc, LPCWSTR lpString, int chCount,
                                            int nTabPositions, const INT* lpnTabStopPositions) {
    if (chCount < 0 || (!lpString && chCount > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Measures as if the run began at 0 with its tab origin there, so the result does not depend
    // on where the text will be drawn.
    return static_cast<DWORD>(tabbed_out(hdc, 0, 0, counted(lpString, chCount), nTabPositions,
                                         lpnTabStopPositions, 0, false));
}

WINGDIAPI DWORD WINAPI GetTabbedTextExtentA(HDC hdc, LPCSTR lpString, int chCount,
                                            int nTabPositions, const INT* lpnTabStopPositions) {
    if (chCount < 0 || (!lpString && chCount > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string s = counted_ansi(hdc, lpString, chCount);
    // Same layout path as TabbedTextOutA with drawing switched off, so both report the same size
    // when x equals the tab origin.
    return static_cast<DWORD>(
        tabbed_out(hdc, 0, 0, s, nTabPositions, lpnTabStopPositions, 0, false));
}
