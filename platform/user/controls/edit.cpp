// The EDIT class: single- and multi-line text with a caret, selection by
// mouse and keyboard, the clipboard, one level of undo, a context menu,
// word wrap and scrolling. The text lives in a gap buffer with its line
// starts kept up edit by edit; only the rows an edit touches are wrapped
// again, and only the rows that show are measured and painted.
#include "platform/user/controls/edit_text.h"
#include "platform/user/controls/kit.h"

#include <win32/winbase.h>
#include <win32/winnls.h>
#include <win32/winuser_dlg.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>

namespace kestrel::user::controls {
namespace {

constexpr char16_t kClass[] = u"Edit";
// WM_TIMER acts on this id alone while a drag is on; other timers go to DefWindowProcW.
constexpr UINT_PTR kDragTimer = 0xED17;
// Milliseconds between ticks while a drag is outside the formatting rectangle. A tick selects
// again at the cursor, so scrolling goes on while the mouse is held still.
constexpr UINT kDragEvery = 50;
// Counted in UTF-16 units. replace_selection enforces it; set_text and undo do not.
constexpr std::size_t kDefaultLimit = 30000;
// Horizontal dialog units are quarters of the average character width, so with an average of 7
// pixels this gives a stop at 32 * 7 / 4 = 56 pixels.
constexpr int kDefaultTabDlus = 32;
constexpr int kWheelRows = 3;
// As the `to` of invalidate_rows it means down to the bottom of the client area.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// One level of undo: the text that stood at `pos` before `inserted` units
// replaced it. Typing and deleting in one run extend the record.
struct Undo {
    // None means there is nothing to undo. record_undo can extend a Typing or a Deleting record,
    // while an Other record stays as it is until a new one replaces it.
    enum Kind { None, Typing, Deleting, Other };
    Kind kind = None;
    std::size_t pos = 0;
    std::u16string removed;
    // The inserted text itself is not stored: undo reads this many units from the live text at
    // `pos`. A change that bypasses record_undo must therefore reset the record, as set_text does.
    std::size_t inserted = 0;
};

// The state of one control. Text positions are offsets in UTF-16 units, a line is what hard breaks
// separate, and a row is what shows on screen, so one wrapped line covers several rows. A
// single-line control is treated as one row, with `top` staying 0.
struct Edit {
    HWND hwnd = nullptr;
    bool multi = false;
    // A placeholder until WM_NCCREATE builds the text again for the real single- or multi-line
    // mode.
    EditText text{true};
    HFONT font = nullptr;
    // Kept at 1 or more by load_font, because visible_rows and row_at divide by it.
    int line_h = 16;
    int ave_w = 7;
    // Cached widths of the units below 256, where -1 marks one not yet measured. The zeros it
    // starts with would read as real widths, so load_font has to run before anything is measured.
    std::array<int, 256> narrow{};
    std::unordered_map<char16_t, int> wide;
    std::vector<int> tabs; // tab stops in pixels (none: the default)
    // In pixels. They take effect when reset_format_rect next runs, so a change needs a relayout,
    // and a rectangle fixed by the program ignores them.
    int margin_l = 1, margin_r = 1;
    // The formatting rectangle in client coordinates: rows wrap to its width, scroll within its
    // height and are clipped to it.
    RECT fmt{};
    bool fmt_fixed = false; // set by EM_SETRECT
    // The anchor is the end of the selection that stays put and the caret the end that moves, so
    // either may be the smaller. Equal values mean no selection; selection() puts them in order.
    std::size_t anchor = 0, caret = 0;
    int goal_x = -1;     // the x Up and Down keep to
    std::size_t top = 0; // first visible row
    int xoff = 0;        // pixels scrolled to the left
    std::size_t limit = kDefaultLimit;
    bool modified = false;
    bool focused = false;
    bool dragging = false;
    bool fmtlines = false;
    // Zero shows the text itself. Any other value is drawn and measured in place of the
    // characters, and makes copy refuse.
    char16_t password = 0;
    Undo undo;
    std::u16string cue;
    bool cue_focused = false;
    EDITWORDBREAKPROCW word_break = nullptr;
    // Word wrap: each hard line's row starts after its first, relative to
    // the line; rows_before[i] counts the rows of the lines before line i,
    // valid up to `rows_valid`.
    bool wrap = false;
    // A line with breaks {10, 20} shows as three rows, starting at its units 0, 10 and 20. There
    // is one entry for each hard line while wrapping and none otherwise.
    std::vector<std::vector<std::uint32_t>> wraps;
    // One element longer than `wraps`, starting at 0. If three lines hold 2, 0 and 1 breaks, the
    // sums are 0, 3, 4, 6, and the last is the total number of rows.
    std::vector<std::size_t> rows_before{0};
    std::size_t rows_valid = 0;
    // Grows as paint_row and scroll_to_caret meet wider rows, and falls back to 0 in layout_all.
    int widest = 0; // the widest row measured, for the horizontal bar
    // The values last given to each bar. A cbSize of 0 means the bar has not been set yet.
    SCROLLINFO shown_v{}, shown_h{};
    // The block handed out by EM_GETHANDLE or taken over by EM_SETHANDLE. It holds a copy of the
    // text, belongs to the control and is freed with the window.
    HLOCAL handle = nullptr;
};

Records<Edit>& edits() {
    static Records<Edit>* r = new Records<Edit>; // outlives every window
    return *r;
}

// Asked of the window at each call, so a changed style bit counts at once. Wrapping is the
// exception: it is fixed by layout_all until the next full layout.
DWORD style(const Edit& e) {
    return style_of(e.hwnd);
}

// Whether rows wrap, as the last full layout found the style.
bool wrapping(const Edit& e) {
    return e.wrap;
}

// At least 1, so that a window squeezed to nothing still leaves wrapping and the bars a positive
// width.
int fmt_width(const Edit& e) {
    return std::max<int>(1, e.fmt.right - e.fmt.left);
}

// Counts whole rows: a rectangle 100 pixels high with rows of 16 shows 6, and the strip left over
// does not count. The floor of 1 keeps paging moving in a very low window.
std::size_t visible_rows(const Edit& e) {
    return static_cast<std::size_t>(std::max(1, (e.fmt.bottom - e.fmt.top) / e.line_h));
}

// --- Measuring -------------------------------------------------------------------

// The control's DC with its font selected; the font goes back out before
// the DC is released.
class FontDc {
public:
    explicit FontDc(const Edit& e) : dc_{e.hwnd, GetDC(e.hwnd)}, font_(dc_.dc, e.font) {}
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    HDC dc() const { return dc_.dc; }

private:
    struct Released {
        HWND h;
        HDC dc;
        ~Released() { ReleaseDC(h, dc); }
    };
    // Must be declared before `font_`: members are destroyed in reverse order, so the old font is
    // selected back while the DC is still held.
    Released dc_;
    UseFont font_;
};

// Has to run whenever `font` changes and before the text is laid out again, since the cached
// widths belong to the previous font.
void load_font(Edit& e) {
    FontDc fd(e);
    TEXTMETRICW tm{};
    GetTextMetricsW(fd.dc(), &tm);
    e.line_h = std::max<int>(1, tm.tmHeight);
    e.ave_w = std::max<int>(1, tm.tmAveCharWidth);
    e.narrow.fill(-1);
    e.wide.clear();
}

char16_t shown_char(const Edit& e, char16_t c) {
    return e.password ? e.password : c;
}

// Measures a unit once per font and then answers from the cache, so a DC is fetched on a miss
// only. If the system cannot tell the width, the average width is cached in its place.
int glyph_width(Edit& e, char16_t c) {
    int* slot = nullptr;
    if (c < 256) {
        slot = &e.narrow[c];
    } else if (auto it = e.wide.find(c); it != e.wide.end()) {
        return it->second;
    }
    if (slot && *slot >= 0)
        return *slot;
    int w = 0;
    {
        FontDc fd(e);
        if (!GetCharWidth32W(fd.dc(), c, c, &w))
            w = e.ave_w;
    }
    if (slot)
        *slot = w;
    else
        e.wide[c] = w;
    return w;
}

// The next tab stop right of `x`. One stop repeats; past the last of a
// list the stops go on at the distance between its last two.
int next_tab(const Edit& e, int x) {
    // Takes the first stop beyond `x`, so the list is expected in rising order.
    for (int stop : e.tabs)
        if (stop > x)
            return stop;
    const std::size_t n = e.tabs.size();
    const int last = n ? e.tabs[n - 1] : 0;
    // With no stops and an average width of 7 the step is 56, so x = 60 goes on to 112. With stops
    // {30, 50} the step is 20, so x = 55 goes to 50 + (5 / 20 + 1) * 20 = 70.
    const int step = n == 0 ? e.ave_w * kDefaultTabDlus / 4 : n == 1 ? last : last - e.tabs[n - 2];
    // A list that does not rise at its end gives no usable step. Moving on by one pixel avoids
    // dividing by zero and still gives the tab a width.
    if (step <= 0)
        return x + 1;
    return last + ((x - last) / step + 1) * step;
}

// `x` is measured from the start of the row, because a tab's width depends on where it begins. In
// a single-line or password control a tab is measured as an ordinary glyph.
int advance(Edit& e, char16_t c, int x) {
    if (c == u'\t' && e.multi && !e.password)
        return next_tab(e, x) - x;
    return glyph_width(e, shown_char(e, c));
}

// --- Rows --------------------------------------------------------------------------

bool is_space(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Asks the program's word-break procedure about a copy of one line.
int ask_word_break(const Edit& e, const std::u16string& line, std::size_t i, int code) {
    // The procedure receives a writable pointer, so it works on a copy and cannot alter the
    // caller's line. Callers check that `word_break` is set first.
    std::u16string copy = line;
    return e.word_break(reinterpret_cast<LPWSTR>(copy.data()), static_cast<int>(i),
                        static_cast<int>(copy.size()), code);
}

bool is_delimiter(const Edit& e, const std::u16string& line, std::size_t i) {
    return e.word_break ? ask_word_break(e, line, i, WB_ISDELIMITER) != 0 : is_space(line[i]);
}

// Row starts after the first for the text of one hard line: a row breaks
// after the last delimiter that fits, or inside a word too long for a row;
// spaces may hang past the edge.
std::vector<std::uint32_t> wrap_line(Edit& e, const std::u16string& line) {
    // With glyphs of 10 pixels and a width of 50, "aaa bbb" overflows at unit 5. The last
    // delimiter ended at 4, so 4 is pushed, unit 4 is measured again from x = 0, and the rows are
    // "aaa " and "bbb".
    std::vector<std::uint32_t> out;
    const int width = fmt_width(e);
    std::size_t row = 0, brk = 0;
    int x = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int w = advance(e, line[i], x);
        // `i > row` puts at least one unit in a row, so a glyph wider than the room cannot stall
        // the loop. Blanks do not start a new row, which is how they come to hang past the edge.
        if (x + w > width && i > row && !is_space(line[i])) {
            // `brk` is the unit after the last delimiter. If it is not past the row's start, the
            // word alone fills the row and is split at `i`.
            const std::size_t at = brk > row ? brk : i;
            out.push_back(static_cast<std::uint32_t>(at));
            row = at;
            x = 0;
            // The units carried over are measured afresh, since tabs among them have other widths
            // when counted from the new row's start.
            for (std::size_t j = row; j < i; ++j)
                x += advance(e, line[j], x);
        }
        // Not `w` again: a break just made changes `x`, and with it the width of a tab.
        x += advance(e, line[i], x);
        if (is_delimiter(e, line, i))
            brk = i + 1;
    }
    return out;
}

// Extends the running sums just far enough for `line`, which may be at most the number of lines.
// After an edit only the sums behind the change are worked out again, and only when something asks
// for them.
void ensure_rows(Edit& e, std::size_t line) {
    if (e.rows_before.size() != e.wraps.size() + 1)
        e.rows_before.resize(e.wraps.size() + 1);
    for (; e.rows_valid < line && e.rows_valid < e.wraps.size(); ++e.rows_valid)
        e.rows_before[e.rows_valid + 1] =
            e.rows_before[e.rows_valid] + 1 + e.wraps[e.rows_valid].size();
}

// A `line` equal to the number of lines is allowed when wrapping and gives the total of rows,
// which is what row_count uses.
std::size_t first_row(Edit& e, std::size_t line) {
    if (!wrapping(e))
        return line;
    ensure_rows(e, line);
    return e.rows_before[line];
}

std::size_t row_count(Edit& e) {
    if (!e.multi)
        return 1;
    if (!wrapping(e))
        return e.text.line_count();
    return first_row(e, e.wraps.size());
}

std::size_t line_of_row(Edit& e, std::size_t row) {
    if (!wrapping(e))
        return std::min(row, e.text.line_count() - 1);
    // The search needs every sum, because entries beyond `rows_valid` are stale and may be out of
    // order.
    ensure_rows(e, e.wraps.size());
    auto it = std::upper_bound(e.rows_before.begin(), e.rows_before.end(), row);
    const auto line = static_cast<std::size_t>(it - e.rows_before.begin()) - 1;
    return std::min(line, e.wraps.size() - 1);
}

// When wrapping, `row` must be below row_count: the line is clamped but `k` is not, and it would
// index past the line's breaks. Callers clamp or check the row first.
std::size_t row_start(Edit& e, std::size_t row) {
    const std::size_t line = line_of_row(e, row);
    const std::size_t start = e.text.line_start(line);
    if (!wrapping(e))
        return start;
    const std::size_t k = row - first_row(e, line);
    return k == 0 ? start : start + e.wraps[line][k - 1];
}

std::size_t row_end(Edit& e, std::size_t row) {
    const std::size_t line = line_of_row(e, row);
    if (wrapping(e)) {
        const std::size_t k = row - first_row(e, line);
        // A row cut by wrapping ends exactly where the next begins, so the blanks that hang past
        // the edge belong to it. The last row of a line stops at the line's end instead.
        if (k < e.wraps[line].size())
            return e.text.line_start(line) + e.wraps[line][k];
    }
    return e.multi ? e.text.line_end(line) : e.text.size();
}

std::size_t row_of(Edit& e, std::size_t pos) {
    if (!e.multi)
        return 0;
    const std::size_t line = e.text.line_of(pos);
    if (!wrapping(e))
        return line;
    const auto& w = e.wraps[line];
    const auto rel = static_cast<std::uint32_t>(pos - e.text.line_start(line));
    // A position right at a wrap point counts to the row it starts: with breaks {10, 20}, offset 9
    // is in the line's row 0 and offset 10 in row 1.
    return first_row(e, line) +
           static_cast<std::size_t>(std::upper_bound(w.begin(), w.end(), rel) - w.begin());
}

// In a single-line control the whole text is the line, whatever break characters it holds.
std::u16string line_text(const Edit& e, std::size_t line) {
    const std::size_t s = e.text.line_start(line);
    return e.text.substr(s, (e.multi ? e.text.line_end(line) : e.text.size()) - s);
}

// The entries must exist already; this fills them and leaves `rows_valid` to the caller.
void wrap_lines(Edit& e, std::size_t first, std::size_t count) {
    for (std::size_t l = first; l < first + count; ++l)
        e.wraps[l] = wrap_line(e, line_text(e, l));
}

// Builds the whole layout again, for a new text or after a change of width, font, tab stops or
// break rule. Without wrapping the rows are the lines themselves and no tables are kept.
void layout_all(Edit& e) {
    e.wraps.clear();
    e.rows_before.assign(1, 0);
    e.rows_valid = 0;
    e.widest = 0;
    // The one place the wrapping mode is decided. A multi-line control wraps unless it scrolls
    // sideways, by style or by a horizontal bar.
    e.wrap = e.multi && !(style(e) & (ES_AUTOHSCROLL | WS_HSCROLL));
    if (!e.wrap)
        return;
    e.wraps.resize(e.text.line_count());
    wrap_lines(e, 0, e.wraps.size());
}

// After an edit: wraps the lines it put in place; answers whether rows
// below it moved.
bool layout_change(Edit& e) {
    // Describes the latest replace in lines: the first one touched, how many it took away and how
    // many it put there. This function must therefore follow each replace directly, before another
    // one overwrites the record.
    const EditText::Change& c = e.text.last_change();
    if (!e.multi)
        return false;
    // Unwrapped rows are lines, so the rows below move exactly when the number of lines changes.
    if (!wrapping(e))
        return c.added != c.removed;
    const auto first = static_cast<std::ptrdiff_t>(c.first);
    std::size_t rows_before = 0;
    // Sums breaks rather than rows. That is enough, because the sums decide only when the number
    // of lines is unchanged.
    for (std::size_t l = c.first; l < c.first + c.removed && l < e.wraps.size(); ++l)
        rows_before += e.wraps[l].size();
    // Keeps `wraps` indexed by line number: the entries of the lines below shift with their lines
    // and need no new wrapping.
    if (c.added != c.removed) {
        e.wraps.erase(e.wraps.begin() + first,
                      e.wraps.begin() + first + static_cast<std::ptrdiff_t>(c.removed));
        e.wraps.insert(e.wraps.begin() + first, c.added, {});
    }
    wrap_lines(e, c.first, c.added);
    std::size_t rows_after = 0;
    for (std::size_t l = c.first; l < c.first + c.added; ++l)
        rows_after += e.wraps[l].size();
    const bool moved = c.added != c.removed || rows_after != rows_before;
    // The sum for line `c.first` depends on earlier lines only, so it stays good and the ones
    // after it are dropped.
    if (moved)
        e.rows_valid = std::min(e.rows_valid, c.first);
    return moved;
}

// --- Geometry --------------------------------------------------------------------

int text_width(Edit& e, std::size_t from, std::size_t to) {
    int x = 0;
    for (std::size_t i = from; i < to; ++i)
        x += advance(e, e.text.at(i), x);
    return x;
}

// In a rectangle from 0 to 200, a row 50 wide starts at 150 when right-aligned and at 75 when
// centred. A row as wide as the room or wider falls through to the left edge and obeys `xoff`.
int row_left(Edit& e, std::size_t row) {
    const DWORD s = style(e);
    const int align = s & (ES_CENTER | ES_RIGHT);
    if (align != ES_LEFT) {
        const int w = text_width(e, row_start(e, row), row_end(e, row));
        if (w < fmt_width(e))
            return align == ES_RIGHT ? e.fmt.right - w : e.fmt.left + (fmt_width(e) - w) / 2;
    }
    return e.fmt.left - e.xoff;
}

// Signed, so that rows above the view get coordinates above the rectangle: with `top` 10 and rows
// of 16, row 8 lies 32 pixels above it.
int row_top(const Edit& e, std::size_t row) {
    const auto rel = static_cast<long long>(row) - static_cast<long long>(e.top);
    return e.fmt.top + static_cast<int>(rel * e.line_h);
}

// The result is in client coordinates and may lie outside the window when the position is scrolled
// away.
POINT point_of(Edit& e, std::size_t pos) {
    const std::size_t row = row_of(e, pos);
    return POINT{row_left(e, row) + text_width(e, row_start(e, row), pos), row_top(e, row)};
}

std::size_t pos_in_row(Edit& e, std::size_t row, int x) {
    const std::size_t s = row_start(e, row), end = row_end(e, row);
    int cur = row_left(e, row);
    const int origin = cur;
    for (std::size_t i = s; i < end; ++i) {
        const int w = advance(e, e.text.at(i), cur - origin);
        // The nearer edge of the glyph wins: for one 10 wide starting at 20, x = 24 gives the
        // position before it and x = 25 the one after.
        if (x < cur + (w + 1) / 2)
            return i;
        cur += w;
    }
    return end;
}

std::size_t row_at(Edit& e, int y) {
    const int rel = y - e.fmt.top;
    // Above the rectangle the division rounds away from zero: with rows of 16, y one pixel above
    // gives the row before `top`, and 17 pixels above gives two rows before. A drag past the top
    // edge thus reaches hidden rows and scrolls.
    const long long r = static_cast<long long>(e.top) +
                        (rel >= 0 ? rel / e.line_h : -((-rel + e.line_h - 1) / e.line_h));
    const auto rows = static_cast<long long>(row_count(e));
    return static_cast<std::size_t>(std::clamp<long long>(r, 0, rows - 1));
}

std::size_t pos_at(Edit& e, POINT p) {
    return pos_in_row(e, row_at(e, p.y), p.x);
}

// A position never falls between the CR and the LF of a line break.
std::size_t settle(const Edit& e, std::size_t pos) {
    pos = std::min(pos, e.text.size());
    if (e.multi && pos > 0 && pos < e.text.size() && e.text.at(pos - 1) == u'\r' &&
        e.text.at(pos) == u'\n')
        --pos;
    return pos;
}

// Derives the rectangle from the client area and the margins. Margins wider than the window
// collapse it to no width instead of turning it inside out.
void reset_format_rect(Edit& e) {
    RECT c;
    GetClientRect(e.hwnd, &c);
    e.fmt = RECT{c.left + e.margin_l, c.top, c.right - e.margin_r, c.bottom};
    if (e.fmt.right < e.fmt.left)
        e.fmt.right = e.fmt.left;
}

// --- Painting and scrolling ---------------------------------------------------

void invalidate_rows(Edit& e, std::size_t from, std::size_t to) {
    // `to` is included. When `from` is at or above the first visible row the area begins at the
    // client's top edge; a range wholly out of view leaves an empty rectangle, and nothing is
    // invalidated.
    RECT c;
    GetClientRect(e.hwnd, &c);
    RECT r = c;
    if (from > e.top)
        r.top = std::max<long long>(c.top, row_top(e, from));
    if (to != npos) {
        const long long bottom = static_cast<long long>(row_top(e, to)) + e.line_h;
        r.bottom = static_cast<LONG>(std::min<long long>(c.bottom, bottom));
    }
    if (r.bottom > r.top)
        InvalidateRect(e.hwnd, &r, FALSE);
}

// The rest of the row from `pos` on.
void invalidate_after(Edit& e, std::size_t pos) {
    // Good only when nothing left of `pos` moved, which is why replace_selection excludes centred
    // and right-aligned text.
    RECT c;
    GetClientRect(e.hwnd, &c);
    const POINT p = point_of(e, pos);
    RECT r{std::max<LONG>(c.left, p.x - 1), std::max<LONG>(c.top, p.y), c.right,
           std::min<LONG>(c.bottom, p.y + e.line_h)};
    if (r.bottom > r.top && r.right > r.left)
        InvalidateRect(e.hwnd, &r, FALSE);
}

void invalidate_all(const Edit& e) {
    InvalidateRect(e.hwnd, nullptr, FALSE);
}

bool same_bar(const SCROLLINFO& a, const SCROLLINFO& b) {
    return a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos;
}

void show_bar(Edit& e, int bar, SCROLLINFO& shown, int max, UINT page, int pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // SIF_DISABLENOSCROLL greys a bar that has nothing to scroll. Hiding it would change the
    // client width, and with it the wrapping.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMax = std::max(0, max);
    si.nPage = page;
    si.nPos = pos;
    // Saves setting and redrawing the bar on each keystroke when its numbers stay the same.
    if (shown.cbSize && same_bar(si, shown))
        return;
    shown = si;
    SetScrollInfo(e.hwnd, bar, &si, TRUE);
}

// The vertical bar counts rows: with 100 rows and 10 visible the range ends at 99 and the page is
// 10, so the thumb stops at 90, which is also max_top. The horizontal bar counts pixels.
void update_bars(Edit& e) {
    const DWORD s = style(e);
    if (e.multi && (s & WS_VSCROLL))
        show_bar(e, SB_VERT, e.shown_v, static_cast<int>(row_count(e)) - 1,
                 static_cast<UINT>(visible_rows(e)), static_cast<int>(e.top));
    if (e.multi && (s & WS_HSCROLL))
        show_bar(e, SB_HORZ, e.shown_h, e.widest, static_cast<UINT>(fmt_width(e)), e.xoff);
}

std::size_t max_top(Edit& e) {
    const std::size_t rows = row_count(e), vis = visible_rows(e);
    return rows > vis ? rows - vis : 0;
}

// Takes a signed row and clamps it, so callers may pass a sum that runs past either end. The bars
// and the caret are left as they were; callers follow up with update_bars and place_caret, or with
// scroll_to_caret.
void set_top(Edit& e, long long row) {
    const auto t =
        static_cast<std::size_t>(std::clamp<long long>(row, 0, static_cast<long long>(max_top(e))));
    if (t == e.top)
        return;
    e.top = t;
    invalidate_all(e);
}

// Holds the offset at 0 or above but sets no upper bound, which is left to the callers.
void set_xoff(Edit& e, int x) {
    x = std::max(0, x);
    if (x == e.xoff)
        return;
    e.xoff = x;
    invalidate_all(e);
}

void place_caret(Edit& e) {
    // The system caret belongs to the thread's focused window, so without the focus it must not be
    // moved from here.
    if (!e.focused)
        return;
    const POINT p = point_of(e, e.caret);
    SetCaretPos(p.x, p.y);
}

// The closing step after a change of text or caret: it scrolls just enough to show the caret, then
// updates the bars, then places the caret, whose coordinates depend on the scrolling.
void scroll_to_caret(Edit& e) {
    const std::size_t row = row_of(e, e.caret);
    if (e.multi) {
        // A caret above the view becomes the first row, one below it the last whole row: with 10
        // rows visible and the caret in row 25, `top` becomes 16.
        if (row < e.top)
            set_top(e, static_cast<long long>(row));
        else if (row >= e.top + visible_rows(e))
            set_top(e, static_cast<long long>(row - visible_rows(e) + 1));
    }
    const DWORD s = style(e);
    const bool can_scroll = e.multi ? !wrapping(e) : (s & ES_AUTOHSCROLL) != 0;
    const int width = fmt_width(e);
    // A centred or right-aligned row scrolls once it is wider than the room.
    const bool aligned = (s & (ES_CENTER | ES_RIGHT)) != ES_LEFT &&
                         text_width(e, row_start(e, row), row_end(e, row)) < width;
    if (can_scroll && !aligned) {
        const int x = text_width(e, row_start(e, row), e.caret);
        // Scrolls a third of the width further than needed, so that typing at the edge does not
        // scroll at each character. With width 300, offset 0 and the caret at 350, the offset
        // becomes 150 and the caret stands 200 from the left.
        const int third = std::max(1, width / 3);
        if (x < e.xoff)
            set_xoff(e, x - third);
        else if (x >= e.xoff + width)
            set_xoff(e, x - width + third);
    }
    e.widest = std::max(e.widest, text_width(e, row_start(e, row), row_end(e, row)));
    update_bars(e);
    place_caret(e);
}

std::pair<std::size_t, std::size_t> selection(const Edit& e) {
    // minmax yields references to the two members, but the return type copies them, so a caller's
    // pair keeps its values when the selection changes.
    return std::minmax(e.anchor, e.caret);
}

// `s` and `dx` cover the whole row, with `from` and `to` indexing both. Unselected text is drawn
// without a box over the background already filled; selected text fills its own box, and the
// colours are then put back for the next run.
void draw_run(HDC dc, const std::u16string& s, const std::vector<INT>& dx, std::size_t from,
              std::size_t to, int x, int y, int h, bool selected) {
    int w = 0;
    for (std::size_t i = from; i < to; ++i)
        w += dx[i];
    const auto* str = reinterpret_cast<LPCWSTR>(s.data() + from);
    const auto n = static_cast<UINT>(to - from);
    if (!selected) {
        ExtTextOutW(dc, x, y, 0, nullptr, str, n, dx.data() + from);
        return;
    }
    const COLORREF fg = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    const COLORREF bg = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    const RECT box{x, y, x + w, y + h};
    ExtTextOutW(dc, x, y, ETO_OPAQUE, &box, str, n, dx.data() + from);
    SetTextColor(dc, fg);
    SetBkColor(dc, bg);
}

// Paints the part of one row that `box` holds: characters wholly outside
// it are left out (one more on either side, for overhanging glyphs).
void paint_row(Edit& e, HDC dc, std::size_t row, std::size_t lo, std::size_t hi, const RECT& box) {
    const std::size_t s = row_start(e, row), end = row_end(e, row);
    std::u16string shown = e.text.substr(s, end - s);
    const std::size_t n = shown.size();
    std::vector<INT> dx(n);
    // pre[i] is the x at which unit i begins, relative to the row: widths 7, 7, 8 give 0, 7, 14,
    // 22.
    std::vector<int> pre(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Measured before the unit is replaced below, since a tab needs its real width. It is then
        // drawn as a space with that width in `dx`.
        dx[i] = advance(e, shown[i], pre[i]);
        pre[i + 1] = pre[i] + dx[i];
        shown[i] = shown[i] == u'\t' && e.multi ? u' ' : shown_char(e, shown[i]);
    }
    // Rows are measured in full only here and at the caret, so the horizontal range learns of long
    // rows as they come into view.
    e.widest = std::max(e.widest, pre[n]);
    const int left = row_left(e, row);
    const int y = row_top(e, row);
    std::size_t first = 0;
    while (first < n && left + pre[first + 1] < box.left)
        ++first;
    first = first ? first - 1 : 0;
    std::size_t last = first;
    while (last < n && left + pre[last] < box.right)
        ++last;
    last = std::min(n, last + 1);
    auto run = [&](std::size_t from, std::size_t to, bool selected) {
        from = std::max(from, first);
        to = std::min(to, last);
        if (from < to)
            draw_run(dc, shown, dx, from, to, left + pre[from], y, e.line_h, selected);
    };
    // The selection cut to this row, relative to its start: for a row from 10 to 20 and a
    // selection from 5 to 14, a = 0 and b = 4. A row outside the selection gets a == b, and the
    // selected run is empty.
    const std::size_t a = std::clamp(lo, s, end) - s, b = std::clamp(hi, s, end) - s;
    run(0, a, false);
    run(a, b, true);
    run(b, n, false);
}

void paint(Edit& e, HDC dc) {
    const DWORD s = style(e);
    const bool disabled = s & WS_DISABLED;
    UseFont font(dc, e.font);
    // The parent may set colours on the DC as it answers, so the grey for a disabled control is
    // applied after this. Read-only and disabled controls ask for the brush of a static control.
    HBRUSH brush = parent_brush(
        e.hwnd, (s & ES_READONLY) || disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
    // The parent's handler has run and may have destroyed the window. `e` itself lives on, held by
    // edit_proc.
    if (!IsWindow(e.hwnd))
        return;
    RECT box;
    if (GetClipBox(dc, &box) == ERROR)
        GetClientRect(e.hwnd, &box);
    if (brush && !is_hollow(brush))
        FillRect(dc, &box, brush);
    if (disabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Unselected text has to leave the filled background showing around its glyphs.
    const int mode = SetBkMode(dc, TRANSPARENT);
    // Taken after the background is filled, since the fill covers the margins while the text is
    // clipped to the formatting rectangle. Restoring also undoes the colour set for the cue.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, e.fmt.left, e.fmt.top, e.fmt.right, e.fmt.bottom);
    if (e.text.size() == 0 && !e.cue.empty() && (!e.focused || e.cue_focused)) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        TextOutW(dc, e.fmt.left, e.fmt.top, reinterpret_cast<LPCWSTR>(e.cue.data()),
                 static_cast<int>(e.cue.size()));
    } else {
        auto [lo, hi] = selection(e);
        // Hides the selection without changing it, so it shows again when the focus returns.
        if (!e.focused && !(s & ES_NOHIDESEL))
            lo = hi = 0;
        const std::size_t rows = row_count(e);
        const std::size_t first = std::max(e.top, row_at(e, box.top));
        // The bottom of the box is exclusive, hence the - 1; otherwise a box ending on a row's
        // edge would paint one row too many.
        const std::size_t last = std::min(rows - 1, row_at(e, box.bottom - 1));
        for (std::size_t r = first; r <= last && r < rows; ++r)
            paint_row(e, dc, r, lo, hi, box);
    }
    RestoreDC(dc, saved);
    SetBkMode(dc, mode);
}

// --- Changing the text ------------------------------------------------------------

bool notify(Edit& e, WORD code) {
    return notify_parent(e.hwnd, code);
}

// EN_UPDATE once the text is laid out, the screen brought up to date, then
// EN_CHANGE; false when the window did not outlive the notifications.
bool announce_change(Edit& e) {
    if (!notify(e, EN_UPDATE))
        return false;
    UpdateWindow(e.hwnd);
    return notify(e, EN_CHANGE);
}

// Converts a to z and the Latin-1 letters, so 0xE9 becomes 0xC9. 0xF7 is the division sign and
// stays, 0xFF has its capital at 0x178, and other units pass unchanged.
char16_t upper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c == 0xFF ? char16_t{0x178} : c;
}

// The reverse of upper, with the multiplication sign 0xD7 left alone.
char16_t lower(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c == 0x178 ? char16_t{0xFF} : c;
}

// ES_OEMCONVERT: the text as it comes back from the OEM code page.
void oem_round_trip(std::u16string& s) {
    if (s.empty())
        return;
    const auto* w = reinterpret_cast<LPCWSTR>(s.data());
    const int n = static_cast<int>(s.size());
    // The first call only asks for the size. The round trip can change the characters and the
    // length, which is why replace_selection does it before applying the limit.
    const int bytes = WideCharToMultiByte(CP_OEMCP, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string oem(static_cast<std::size_t>(std::max(0, bytes)), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, w, n, oem.data(), bytes, nullptr, nullptr);
    std::u16string back(oem.size(), u'\0');
    const int got =
        MultiByteToWideChar(CP_OEMCP, 0, oem.data(), bytes, reinterpret_cast<LPWSTR>(back.data()),
                            static_cast<int>(back.size()));
    back.resize(static_cast<std::size_t>(std::max(0, got)));
    s = back;
}

// Upper case wins when both case styles are set, and the OEM conversion sees the text after the
// case change.
void apply_case(const Edit& e, std::u16string& s) {
    const DWORD st = style(e);
    if (st & ES_UPPERCASE)
        std::transform(s.begin(), s.end(), s.begin(), upper);
    else if (st & ES_LOWERCASE)
        std::transform(s.begin(), s.end(), s.begin(), lower);
    if (st & ES_OEMCONVERT)
        oem_round_trip(s);
}

// Who asks for a change decides its rules: the first three obey the read-only style, Undoing skips
// case conversion, the limit and the undo record, and ProgramNoUndo wipes the record.
enum class Source { Typed, Deleted, Pasted, Program, ProgramNoUndo, Undoing };

void record_undo(Edit& e, Source src, std::size_t lo, const std::u16string& removed,
                 std::size_t inserted) {
    Undo& u = e.undo;
    if (src == Source::ProgramNoUndo) {
        // The old record's position no longer fits the text, so it is dropped rather than kept.
        u = Undo{};
        return;
    }
    // Typing at 5 starts a record with one unit inserted. The next character lands at 6 = 5 + 1
    // and makes it two. Typing over a selection or elsewhere starts a new record.
    if (src == Source::Typed && u.kind == Undo::Typing && removed.empty() &&
        lo == u.pos + u.inserted) {
        u.inserted += inserted;
        return;
    }
    if (src == Source::Deleted && inserted == 0) {
        // Backspacing over text just typed shortens the typing record: with position 5 and 3 units
        // inserted, deleting the unit at 7 leaves 2. Undo then still restores what stood there
        // before the typing.
        if (u.kind == Undo::Typing && lo >= u.pos && lo + removed.size() == u.pos + u.inserted) {
            u.inserted -= removed.size();
            return;
        }
        // Backspace runs leftwards, so the new piece goes in front: deleting "c" and then "b" from
        // "abc" leaves "bc" at position 1.
        if (u.kind == Undo::Deleting && lo + removed.size() == u.pos) {
            u.removed = removed + u.removed;
            u.pos = lo;
            return;
        }
        // The Delete key stays at one position while the text moves up to it, so the new piece
        // goes at the end.
        if (u.kind == Undo::Deleting && lo == u.pos) {
            u.removed += removed;
            return;
        }
    }
    const Undo::Kind kind = src == Source::Typed     ? Undo::Typing
                            : src == Source::Deleted ? Undo::Deleting
                                                     : Undo::Other;
    u = Undo{kind, lo, removed, inserted};
}

// Whether `s` still fits a single-line control that does not scroll.
bool fits(Edit& e, std::size_t lo, std::size_t hi, const std::u16string& s) {
    // Adds up what stays on both sides of the replaced range and the new text. In a single-line
    // control tabs are plain glyphs, so the widths do not depend on where they stand.
    int w = text_width(e, 0, lo) + text_width(e, hi, e.text.size());
    for (char16_t c : s)
        w += advance(e, c, w);
    return w <= fmt_width(e);
}

// Puts `s` in place of the selection. Typing, deleting and pasting obey the
// limit (the text is cut to fit and EN_MAXTEXT sent) and the read-only
// style; the program's own replacements obey the limit only.
bool replace_selection(Edit& e, std::u16string s, Source src) {
    // Checks and trims the new text first, then changes the text, lays it out, records the undo
    // and repaints, and notifies the parent last. The result tells whether the text changed.
    const DWORD st = style(e);
    const bool user = src == Source::Typed || src == Source::Deleted || src == Source::Pasted;
    if (user && (st & ES_READONLY)) {
        MessageBeep(0);
        return false;
    }
    auto [lo, hi] = selection(e);
    // Undo must bring back the exact old text, so it is not converted again.
    if (src != Source::Undoing)
        apply_case(e, s);
    bool cut = false;
    if (src != Source::Undoing) {
        const std::size_t keep = e.text.size() - (hi - lo);
        // With a limit of 10, a text of 8 and 3 units selected, 5 stay and there is room for 5.
        // The test guards the unsigned subtraction when the limit has been set below the present
        // length.
        const std::size_t room = e.limit > keep ? e.limit - keep : 0;
        if (s.size() > room) {
            s.resize(room);
            // A cut between CR and LF would leave a lone CR, so that goes as well.
            if (!s.empty() && s.back() == u'\r')
                s.pop_back();
            cut = true;
        }
        if (!e.multi && !(st & ES_AUTOHSCROLL))
            while (!s.empty() && !fits(e, lo, hi, s)) {
                s.pop_back();
                cut = true;
            }
    }
    // Nothing is left to insert, so the selection is kept instead of being replaced by nothing.
    if (cut && s.empty() && (lo == hi || src != Source::Deleted)) {
        if (user)
            MessageBeep(0);
        notify(e, EN_MAXTEXT);
        return false;
    }
    if (s.empty() && lo == hi)
        return false;
    // Copied before the change, both for the undo record and for the way back below.
    const std::u16string removed = e.text.substr(lo, hi - lo);
    // Starts from the unit before the change, because with wrapping a shorter word may move up
    // into the previous row, which then needs painting too. It has to be asked before the layout
    // changes.
    const std::size_t first_row_touched = row_of(e, lo ? lo - 1 : 0);
    const std::size_t rows_before = row_count(e);
    try {
        e.text.replace(lo, hi - lo, s);
    } catch (const std::bad_alloc&) {
        notify(e, EN_ERRSPACE);
        return false;
    }
    const bool moved = layout_change(e);
    // Without ES_AUTOVSCROLL or a bar, a multi-line control holds only the
    // rows it shows.
    if (e.multi && src != Source::Undoing && !(st & (ES_AUTOVSCROLL | WS_VSCROLL)) &&
        row_count(e) > std::max(rows_before, visible_rows(e))) {
        // Puts the old text back over the new. The anchor and caret have not moved yet, so the
        // selection still fits. A text already taller than the view may still be edited as long as
        // it gains no rows.
        e.text.replace(lo, s.size(), removed);
        layout_change(e);
        if (user)
            MessageBeep(0);
        notify(e, EN_MAXTEXT);
        return false;
    }
    if (src != Source::Undoing)
        record_undo(e, src, lo, removed, s.size());
    e.anchor = e.caret = lo + s.size();
    e.goal_x = -1;
    e.modified = true;
    // When no rows moved, the effect ends with the hard line that holds the caret. Otherwise
    // everything below has to be painted again.
    const std::size_t last_row =
        moved || !e.multi ? npos : row_of(e, e.text.line_end(e.text.line_of(e.caret)));
    const std::size_t row = row_of(e, lo);
    if (last_row == row && first_row_touched == row && !(st & (ES_CENTER | ES_RIGHT)))
        invalidate_after(e, lo); // the row changed from `lo` on only
    else
        invalidate_rows(e, first_row_touched, last_row);
    if (!e.multi && (st & (ES_CENTER | ES_RIGHT)))
        invalidate_all(e);
    if (e.top > max_top(e))
        set_top(e, static_cast<long long>(max_top(e)));
    scroll_to_caret(e);
    // The text did change, hence true, but the window may be gone, so nothing more is done with
    // it.
    if (!announce_change(e))
        return true;
    if (cut)
        notify(e, EN_MAXTEXT);
    return true;
}

// Replaces the whole text outside the limit and the undo record. The caret, scroll offsets and
// undo are reset because their old positions may lie past the end of the new text.
void set_text(Edit& e, std::u16string s) {
    apply_case(e, s);
    try {
        e.text.assign(s);
    } catch (const std::bad_alloc&) {
        notify(e, EN_ERRSPACE);
        return;
    }
    e.anchor = e.caret = 0;
    e.top = 0;
    e.xoff = 0;
    e.goal_x = -1;
    e.undo = Undo{};
    e.modified = false;
    layout_all(e);
    invalidate_all(e);
    scroll_to_caret(e);
    // Multi-line controls stay quiet about a text the program sets.
    if (!e.multi)
        announce_change(e);
}

// --- Selection ---------------------------------------------------------------------

void invalidate_selection(Edit& e, std::size_t a, std::size_t b) {
    if (a == b)
        return;
    auto [lo, hi] = std::minmax(a, b);
    // Covers whole rows from one end to the other, both included.
    invalidate_rows(e, row_of(e, lo), row_of(e, hi));
}

// The common way to move the caret or the selection. Both ends are settled first, and the rows of
// the old and the new range are repainted if the range differs. With `scroll` false the caret may
// end up out of view.
void select(Edit& e, std::size_t anchor, std::size_t caret, bool scroll = true) {
    anchor = settle(e, anchor);
    caret = settle(e, caret);
    const auto [old_lo, old_hi] = selection(e);
    e.anchor = anchor;
    e.caret = caret;
    const auto [lo, hi] = selection(e);
    if (old_lo != lo || old_hi != hi) {
        invalidate_selection(e, old_lo, old_hi);
        invalidate_selection(e, lo, hi);
    }
    if (scroll)
        scroll_to_caret(e);
    else
        place_caret(e);
}

// --- Words -------------------------------------------------------------------------

std::size_t word_left(Edit& e, std::size_t pos) {
    if (pos == 0)
        return 0;
    const std::size_t line = e.multi ? e.text.line_of(pos) : 0;
    const std::size_t start = e.text.line_start(line);
    // From the start of a line the step goes to the end of the previous one, so a line break
    // counts as a stop of its own.
    if (pos == start)
        return line > 0 ? e.text.line_end(line - 1) : 0;
    const std::u16string t = line_text(e, line);
    std::size_t i = pos - start;
    // The procedure is asked from the character left of the caret, so a
    // caret at the start of a word goes on to the one before.
    if (e.word_break)
        return start + static_cast<std::size_t>(std::max(0, ask_word_break(e, t, i - 1, WB_LEFT)));
    // Blanks first, then the word before them: from the end of "foo bar " this goes from 8 to 7
    // and then to 4.
    while (i > 0 && is_space(t[i - 1]))
        --i;
    while (i > 0 && !is_space(t[i - 1]))
        --i;
    return start + i;
}

std::size_t word_right(Edit& e, std::size_t pos) {
    const std::size_t line = e.multi ? e.text.line_of(pos) : 0;
    const std::size_t start = e.text.line_start(line);
    const std::size_t end = e.multi ? e.text.line_end(line) : e.text.size();
    // At the end of a line the step goes to the start of the next, or to the end of the text on
    // the last line.
    if (pos >= end)
        return line + 1 < e.text.line_count() ? e.text.line_start(line + 1) : e.text.size();
    const std::u16string t = line_text(e, line);
    std::size_t i = pos - start;
    if (e.word_break)
        return start + static_cast<std::size_t>(std::clamp(ask_word_break(e, t, i, WB_RIGHT), 0,
                                                           static_cast<int>(t.size())));
    // The mirror of word_left, but it ends after the blanks: from 1 in "foo bar" it goes to 3 and
    // then to 4.
    while (i < t.size() && !is_space(t[i]))
        ++i;
    while (i < t.size() && is_space(t[i]))
        ++i;
    return start + i;
}

// The word under `pos`, or the run of blanks there.
std::pair<std::size_t, std::size_t> word_at(Edit& e, std::size_t pos) {
    const std::size_t line = e.multi ? e.text.line_of(pos) : 0;
    const std::size_t start = e.text.line_start(line);
    const std::u16string t = line_text(e, line);
    std::size_t i = std::min(pos - start, t.size());
    // A click past the last unit of a line takes the word that ends there.
    if (i == t.size() && i > 0)
        --i;
    if (t.empty())
        return {pos, pos};
    const bool blank = is_space(t[i]);
    // Grows both ways over units of the same kind: unit 5 of "foo bar" gives 4 to 7, with the end
    // excluded.
    std::size_t a = i, b = i;
    while (a > 0 && is_space(t[a - 1]) == blank)
        --a;
    while (b < t.size() && is_space(t[b]) == blank)
        ++b;
    return {start + a, start + b};
}

// --- Clipboard and undo -------------------------------------------------------------

bool copy(Edit& e) {
    const auto [lo, hi] = selection(e);
    // A password control gives nothing away, and because cut deletes only after a successful copy,
    // it does not lose its text that way either.
    if (e.password || lo == hi)
        return false;
    const std::u16string s = e.text.substr(lo, hi - lo);
    // The clipboard asks for movable memory. The extra unit is for the terminating null, which
    // c_str supplies.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(char16_t));
    if (!mem)
        return false;
    auto* p = static_cast<char16_t*>(GlobalLock(mem));
    std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(char16_t));
    GlobalUnlock(mem);
    if (!OpenClipboard(e.hwnd)) {
        GlobalFree(mem);
        return false;
    }
    EmptyClipboard();
    // Once this succeeds the system owns the block; until then it is freed here.
    if (!SetClipboardData(CF_UNICODETEXT, mem))
        GlobalFree(mem);
    CloseClipboard();
    return true;
}

void paste(Edit& e) {
    if (!OpenClipboard(e.hwnd))
        return;
    std::u16string s;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        // The size of the block bounds the search, so text without a terminating null ends with
        // the block.
        const std::size_t cap = GlobalSize(mem) / sizeof(char16_t);
        if (const auto* p = static_cast<const char16_t*>(GlobalLock(mem))) {
            s.assign(p, std::find(p, p + cap, u'\0'));
            GlobalUnlock(mem);
        }
    }
    // Closed before the text is replaced, since the parent's handlers run during that and may want
    // the clipboard themselves.
    CloseClipboard();
    // A single line takes the text up to its first line break.
    if (!e.multi)
        s.resize(std::min(s.size(), s.find_first_of(u"\r\n")));
    if (!s.empty())
        replace_selection(e, s, Source::Pasted);
}

// Passed as Pasted rather than Deleted, so it makes an undo record of its own and does not join a
// run of the Delete key.
void clear(Edit& e) {
    const auto [lo, hi] = selection(e);
    if (lo != hi)
        replace_selection(e, {}, Source::Pasted);
}

void cut(Edit& e) {
    if (style(e) & ES_READONLY)
        return;
    if (copy(e))
        clear(e);
}

bool undo(Edit& e) {
    if (e.undo.kind == Undo::None)
        return false;
    // A copy, because the parent is notified during the replacement and can reach the record by
    // message. If "abc" was typed over "xy" at 5, the range 5 to 8 becomes "xy" again, and the new
    // record holds "abc" with 2 units inserted, ready to swap them back.
    const Undo u = e.undo;
    const std::u16string now = e.text.substr(u.pos, u.inserted);
    e.anchor = u.pos;
    e.caret = u.pos + u.inserted;
    if (!replace_selection(e, u.removed, Source::Undoing) && !(u.removed.empty() && u.inserted))
        return false;
    // A second undo puts back what this one took away.
    e.undo = Undo{Undo::Other, u.pos, now, u.removed.size()};
    select(e, u.pos, u.pos + u.removed.size());
    return true;
}

// --- Keyboard ------------------------------------------------------------------------

bool key_down(int vk) {
    // GetKeyState sets the high bit of its signed 16-bit result for a key that is down, which
    // makes it negative.
    return GetKeyState(vk) < 0;
}

void move_to(Edit& e, std::size_t pos, bool extend) {
    select(e, extend ? e.anchor : pos, pos);
}

// Works out where a move by rows leads without moving. The x is taken from the caret once and kept
// through a run of such moves, so passing a short row does not lose the column.
std::size_t vertical(Edit& e, long long rows) {
    const std::size_t row = row_of(e, e.caret);
    if (e.goal_x < 0)
        e.goal_x = point_of(e, e.caret).x;
    const auto target = static_cast<std::size_t>(std::clamp<long long>(
        static_cast<long long>(row) + rows, 0, static_cast<long long>(row_count(e)) - 1));
    return pos_in_row(e, target, e.goal_x);
}

// Turns the unit or word beside the caret into a selection and deletes that, so an existing
// selection goes the same way. In a multi-line control CR LF is removed as a pair.
void delete_char(Edit& e, bool back, bool word) {
    auto [lo, hi] = selection(e);
    if (lo == hi) {
        if (back) {
            if (lo == 0)
                return;
            lo = word ? word_left(e, lo) : lo - 1;
            if (!word && e.multi && lo > 0 && e.text.at(lo) == u'\n' && e.text.at(lo - 1) == u'\r')
                --lo;
        } else {
            if (hi >= e.text.size())
                return;
            hi = (e.multi && e.text.at(hi) == u'\r' && hi + 1 < e.text.size() &&
                  e.text.at(hi + 1) == u'\n')
                     ? hi + 2
                     : hi + 1;
        }
        e.anchor = lo;
        e.caret = hi;
    }
    replace_selection(e, {}, Source::Deleted);
}

void type(Edit& e, std::u16string s) {
    replace_selection(e, std::move(s), Source::Typed);
}

void on_key(Edit& e, WPARAM vk) {
    const bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL);
    // A run of these keys shares one goal x. The other handled keys drop it at the end, while an
    // unhandled one, such as Shift alone, returns early and keeps it.
    const bool keep_goal = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
    const auto [lo, hi] = selection(e);
    switch (vk) {
    case VK_LEFT:
        // Without Shift or Ctrl an existing selection collapses to its left end instead of moving
        // a unit. With CR at 5 and LF at 6, Left from 7 tries 6, which settle turns into 5.
        if (ctrl)
            move_to(e, word_left(e, e.caret), shift);
        else if (!shift && lo != hi)
            move_to(e, lo, false);
        else
            move_to(e, e.caret ? settle(e, e.caret - 1) : 0, shift);
        break;
    case VK_RIGHT: {
        if (ctrl) {
            move_to(e, word_right(e, e.caret), shift);
        } else if (!shift && lo != hi) {
            move_to(e, hi, false);
        } else {
            std::size_t p = std::min(e.caret + 1, e.text.size());
            // Steps over the LF as well, so the caret does not stop inside a line break.
            if (e.multi && p < e.text.size() && e.text.at(p) == u'\n' && e.text.at(p - 1) == u'\r')
                ++p;
            move_to(e, p, shift);
        }
        break;
    }
    case VK_UP:
    case VK_DOWN:
        if (!e.multi) {
            on_key(e, vk == VK_UP ? VK_LEFT : VK_RIGHT);
            return;
        }
        move_to(e, vertical(e, vk == VK_UP ? -1 : 1), shift);
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        if (!e.multi)
            return;
        const auto page = static_cast<long long>(visible_rows(e));
        const long long d = vk == VK_PRIOR ? -page : page;
        const std::size_t target = vertical(e, d);
        // The view moves by the same number of rows as the caret, which keeps its place on screen
        // except near the ends of the text.
        set_top(e, static_cast<long long>(e.top) + d);
        move_to(e, target, shift);
        break;
    }
    case VK_HOME:
        move_to(e, ctrl ? 0 : row_start(e, row_of(e, e.caret)), shift);
        break;
    case VK_END:
        move_to(e, ctrl ? e.text.size() : row_end(e, row_of(e, e.caret)), shift);
        break;
    case VK_DELETE:
        if (shift)
            cut(e);
        else
            delete_char(e, false, false);
        break;
    case VK_INSERT:
        if (shift)
            paste(e);
        else if (ctrl)
            copy(e);
        break;
    case VK_TAB:
        // In a dialog Tab moves on; Ctrl+Tab makes the tab character.
        if (ctrl && e.multi)
            type(e, u"\t");
        break;
    default:
        return;
    }
    if (!keep_goal)
        e.goal_x = -1;
}

// Ctrl with a letter arrives as a control character, so the shortcuts are handled here and not in
// on_key.
void on_char(Edit& e, WPARAM wp) {
    const auto c = static_cast<char16_t>(wp);
    switch (c) {
    case 1: // Ctrl+A
        select(e, 0, e.text.size());
        return;
    case 3: // Ctrl+C
        copy(e);
        return;
    case 22: // Ctrl+V
        paste(e);
        return;
    case 24: // Ctrl+X
        cut(e);
        return;
    case 26: // Ctrl+Z
        // Checked here because replace_selection does not count Undoing among the user's changes
        // and would let it through.
        if (style(e) & ES_READONLY)
            MessageBeep(0);
        else
            undo(e);
        return;
    case 8:
        delete_char(e, true, false);
        return;
    case 127: // Ctrl+Backspace
        delete_char(e, true, true);
        return;
    case u'\r':
    case u'\n':
        // One key puts in two units, so that hard lines end in CR LF. A single-line control
        // ignores the key.
        if (e.multi)
            type(e, u"\r\n");
        return;
    case u'\t':
        if (e.multi)
            type(e, u"\t");
        return;
    default:
        break;
    }
    if (c < 0x20)
        return;
    // Applies to typed characters; pasted text does not pass here.
    if ((style(e) & ES_NUMBER) && !(c >= u'0' && c <= u'9')) {
        MessageBeep(0);
        return;
    }
    type(e, std::u16string(1, c));
}

// --- Mouse -------------------------------------------------------------------------

POINT client_point(LPARAM lp) {
    // The halves are signed: with the mouse captured, x = -5 arrives as 65531 and must become -5
    // again.
    return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
}

// Selecting scrolls the caret into view, so the timer's repeated calls keep the text moving.
// Setting the same timer again restarts it and does not add a second one.
void drag_to(Edit& e, POINT p) {
    select(e, e.anchor, pos_at(e, p));
    const bool outside =
        p.x < e.fmt.left || p.x >= e.fmt.right || p.y < e.fmt.top || p.y >= e.fmt.bottom;
    if (outside)
        SetTimer(e.hwnd, kDragTimer, kDragEvery, nullptr);
    else
        KillTimer(e.hwnd, kDragTimer);
}

void end_drag(Edit& e) {
    if (!e.dragging)
        return;
    // Cleared first and tested above, so the WM_CAPTURECHANGED that follows ReleaseCapture finds
    // nothing left to do.
    e.dragging = false;
    KillTimer(e.hwnd, kDragTimer);
}

// --- The context menu ----------------------------------------------------------------

// Undo, Cut, Copy, Paste, Delete and Select All, each enabled by the state;
// a chosen item is sent to the control as its message.
void context_menu(Edit& e, LPARAM lp) {
    HWND h = e.hwnd;
    if (GetFocus() != h) {
        SetFocus(h);
        // Moving the focus notifies the parent, which may destroy the window.
        if (!IsWindow(h))
            return;
    }
    POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    if (lp == -1) {
        // From the keyboard: at the caret.
        at = point_of(e, e.caret);
        ClientToScreen(h, &at);
    }
    const auto [lo, hi] = selection(e);
    const DWORD st = style(e);
    const bool writable = !(st & ES_READONLY), chosen = lo != hi, hidden = e.password != 0;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    auto item = [&](UINT id, const char16_t* label, bool on) {
        // The item ids are message numbers, so the id TrackPopupMenu returns can be sent as it is.
        // Select All is the exception, since EM_SETSEL needs its range of 0 to -1.
        AppendMenuW(menu, MF_STRING | (on ? MF_ENABLED : MF_GRAYED), id, label);
    };
    item(WM_UNDO, u"&Undo", writable && e.undo.kind != Undo::None);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    item(WM_CUT, u"Cu&t", writable && chosen && !hidden);
    item(WM_COPY, u"&Copy", chosen && !hidden);
    item(WM_PASTE, u"&Paste", writable && IsClipboardFormatAvailable(CF_UNICODETEXT));
    item(WM_CLEAR, u"&Delete", writable && chosen);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    item(EM_SETSEL, u"Select &All", lo != 0 || hi != e.text.size());
    const auto cmd = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
                       at.y, 0, h, nullptr));
    DestroyMenu(menu);
    // Zero means the menu was dismissed. The window may also have gone while the menu was open.
    if (!cmd || !IsWindow(h))
        return;
    if (cmd == EM_SETSEL)
        SendMessageW(h, EM_SETSEL, 0, -1);
    else
        SendMessageW(h, cmd, 0, 0);
}

// --- Focus -------------------------------------------------------------------------

// The caret comes and goes with the focus, and so does a selection without
// ES_NOHIDESEL, and the cue banner unless it shows while focused.
void focus_changed(Edit& e, bool focused) {
    // Set before anything else, because place_caret does nothing without it and painting decides
    // by it whether the selection shows.
    e.focused = focused;
    if (focused) {
        CreateCaret(e.hwnd, nullptr, 1, e.line_h);
        place_caret(e);
        ShowCaret(e.hwnd);
    } else {
        end_drag(e);
        DestroyCaret();
    }
    if (!(style(e) & ES_NOHIDESEL))
        invalidate_selection(e, e.anchor, e.caret);
    if (e.text.size() == 0 && !e.cue.empty())
        invalidate_all(e);
    // Comes last, since the parent may destroy the window in its handler.
    notify(e, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

// --- Messages ------------------------------------------------------------------------

LRESULT dialog_code(const Edit& e, LPARAM lp) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!e.multi)
        return code;
    code |= DLGC_WANTALLKEYS;
    const auto* m = reinterpret_cast<const MSG*>(lp);
    // When the dialog asks about a particular key, it gets back plain Tab, Escape, and Enter
    // without ES_WANTRETURN. Ctrl+Enter and Ctrl+Tab stay with the control.
    if (m && m->message == WM_KEYDOWN) {
        const bool ctrl = key_down(VK_CONTROL);
        if ((m->wParam == VK_RETURN && !(style(e) & ES_WANTRETURN) && !ctrl) ||
            (m->wParam == VK_TAB && !ctrl) || m->wParam == VK_ESCAPE)
            code &= ~DLGC_WANTALLKEYS;
    }
    return code;
}

// The text for WM_GETTEXT: with EM_FMTLINES, soft breaks show as CR CR LF.
std::u16string full_text(Edit& e) {
    if (!e.fmtlines || !wrapping(e))
        return e.text.all();
    std::u16string out;
    const std::size_t rows = row_count(e);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t s = row_start(e, r), end = row_end(e, r);
        out += e.text.substr(s, end - s);
        if (r + 1 == rows)
            break;
        // Rows parted by wrapping touch, while a hard break leaves its own units between the end
        // of one row and the start of the next.
        out += row_start(e, r + 1) == end ? u"\r\r\n" : u"\r\n";
    }
    return out;
}

void set_margins(Edit& e, WPARAM which, LPARAM lp) {
    // EC_USEFONTINFO takes a quarter of the average width, rounded up: 2 pixels for 7. The caller
    // has to lay the text out again.
    auto margin = [&](WORD v) { return v == EC_USEFONTINFO ? (e.ave_w + 3) / 4 : int{v}; };
    if (which & EC_LEFTMARGIN)
        e.margin_l = margin(LOWORD(lp));
    if (which & EC_RIGHTMARGIN)
        e.margin_r = margin(HIWORD(lp));
}

// The order matters: the rectangle sets the width, the width sets the rows, and their number
// bounds `top`. `top` is assigned directly because everything is repainted anyway.
void relayout(Edit& e) {
    if (!e.fmt_fixed)
        reset_format_rect(e);
    layout_all(e);
    if (e.top > max_top(e))
        e.top = max_top(e);
    invalidate_all(e);
    scroll_to_caret(e);
}

// Stops come in dialog units and are stored in pixels, so 32 at an average width of 7 becomes 56.
// A count of 0, or a single stop that is not positive, brings back the default.
void set_tab_stops(Edit& e, WPARAM count, const int* dlus) {
    e.tabs.clear();
    if (count == 1 && dlus)
        e.tabs.push_back(dlus[0] * e.ave_w / 4);
    for (WPARAM i = 0; count > 1 && dlus && i < count; ++i)
        e.tabs.push_back(dlus[i] * e.ave_w / 4);
    if (e.tabs.size() == 1 && e.tabs[0] <= 0)
        e.tabs.clear();
}

LRESULT line_length(Edit& e, WPARAM wp) {
    if (!e.multi)
        return static_cast<LRESULT>(e.text.size());
    // Counts the unselected units in the rows where the selection starts and ends: for a row from
    // 10 to 20 with 13 to 16 selected, 3 + 4 = 7.
    if (static_cast<int>(wp) < 0) {
        const auto [lo, hi] = selection(e);
        return static_cast<LRESULT>((lo - row_start(e, row_of(e, lo))) +
                                    (row_end(e, row_of(e, hi)) - hi));
    }
    // The parameter is a text position and not a row number.
    const std::size_t row = row_of(e, std::min<std::size_t>(wp, e.text.size()));
    return static_cast<LRESULT>(row_end(e, row) - row_start(e, row));
}

LRESULT get_line(Edit& e, WPARAM wp, LPARAM lp) {
    auto* buf = reinterpret_cast<char16_t*>(lp);
    if (!buf)
        return 0;
    // The caller puts the buffer's capacity in its first 16-bit word, which must be read before
    // the text overwrites it. No terminating null is written.
    WORD cap;
    std::memcpy(&cap, buf, sizeof cap);
    const std::size_t row = e.multi ? wp : 0;
    if (row >= row_count(e))
        return 0;
    const std::size_t s = row_start(e, row);
    const std::size_t n = std::min<std::size_t>(cap, row_end(e, row) - s);
    const std::u16string t = e.text.substr(s, n);
    std::memcpy(buf, t.data(), n * sizeof(char16_t));
    return static_cast<LRESULT>(n);
}

LRESULT scroll(Edit& e, WPARAM code) {
    if (!e.multi)
        return FALSE;
    const auto page = static_cast<long long>(visible_rows(e));
    long long d = 0;
    switch (code) {
    case SB_LINEUP:
        d = -1;
        break;
    case SB_LINEDOWN:
        d = 1;
        break;
    case SB_PAGEUP:
        d = -page;
        break;
    case SB_PAGEDOWN:
        d = page;
        break;
    default:
        return FALSE;
    }
    const std::size_t before = e.top;
    set_top(e, static_cast<long long>(e.top) + d);
    update_bars(e);
    place_caret(e);
    // Taken after clamping, so a page of 10 with 4 rows left reports 4. The result has the rows in
    // the low word and TRUE in the high word.
    const auto moved = static_cast<long long>(e.top) - static_cast<long long>(before);
    return MAKELRESULT(static_cast<WORD>(moved), TRUE);
}

void scroll_bar(Edit& e, int bar, WPARAM wp) {
    if (!notify(e, bar == SB_VERT ? EN_VSCROLL : EN_HSCROLL))
        return;
    const int code = LOWORD(wp);
    if (bar == SB_VERT) {
        // The message carries a 16-bit thumb position; asking the bar gives the full 32 bits,
        // which long texts need.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(e.hwnd, SB_VERT, &si);
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            set_top(e, si.nTrackPos);
        else if (code == SB_TOP)
            set_top(e, 0);
        else if (code == SB_BOTTOM)
            set_top(e, static_cast<long long>(max_top(e)));
        else
            scroll(e, static_cast<WPARAM>(code));
    } else {
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(e.hwnd, SB_HORZ, &si);
        const int width = fmt_width(e);
        switch (code) {
        case SB_LINELEFT:
            set_xoff(e, e.xoff - e.ave_w);
            break;
        case SB_LINERIGHT:
            // The same end the bar has: a widest row of 500 in a width of 200 allows offsets up to
            // 301.
            set_xoff(e, std::min(e.xoff + e.ave_w, std::max(0, e.widest - width + 1)));
            break;
        case SB_PAGELEFT:
            set_xoff(e, e.xoff - width);
            break;
        case SB_PAGERIGHT:
            set_xoff(e, std::min(e.xoff + width, std::max(0, e.widest - width + 1)));
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            set_xoff(e, si.nTrackPos);
            break;
        case SB_LEFT:
            set_xoff(e, 0);
            break;
        case SB_RIGHT:
            set_xoff(e, std::max(0, e.widest - width + 1));
            break;
        default:
            break;
        }
    }
    update_bars(e);
    place_caret(e);
}

LRESULT get_sel(const Edit& e, WPARAM wp, LPARAM lp) {
    const auto [lo, hi] = selection(e);
    if (auto* p = reinterpret_cast<DWORD*>(wp))
        *p = static_cast<DWORD>(lo);
    if (auto* p = reinterpret_cast<DWORD*>(lp))
        *p = static_cast<DWORD>(hi);
    // Positions past 65535 do not fit the packed result, so -1 is returned and the caller has to
    // use the two pointers.
    if (lo > 0xFFFF || hi > 0xFFFF)
        return -1;
    return MAKELRESULT(lo, hi);
}

void set_sel(Edit& e, WPARAM wp, LPARAM lp) {
    // Narrowed to int first, so that -1 is recognised however the caller widened it. A negative
    // start drops the selection at the caret, and a negative end stands for the end of the text.
    const auto start = static_cast<long long>(static_cast<int>(wp));
    const auto end = static_cast<long long>(static_cast<int>(lp));
    const auto size = static_cast<long long>(e.text.size());
    if (start < 0) {
        select(e, e.caret, e.caret, !e.multi);
        return;
    }
    const auto to = static_cast<std::size_t>(end < 0 ? size : std::min(end, size));
    select(e, static_cast<std::size_t>(std::min(start, size)), to, !e.multi);
}

LRESULT pos_from_char(Edit& e, WPARAM wp) {
    if (wp >= e.text.size())
        return -1;
    const POINT p = point_of(e, wp);
    return MAKELRESULT(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

LRESULT char_from_pos(Edit& e, LPARAM lp) {
    const POINT p = client_point(lp);
    const std::size_t pos = pos_at(e, p);
    return MAKELRESULT(static_cast<WORD>(pos), static_cast<WORD>(row_of(e, pos)));
}

// Hands out a copy of the text. What the program writes into the block counts once it comes back
// through EM_SETHANDLE. If growing the block fails, the old one is kept.
LRESULT get_handle(Edit& e) {
    if (!e.multi)
        return 0;
    const std::u16string s = e.text.all();
    const SIZE_T bytes = (s.size() + 1) * sizeof(char16_t);
    HLOCAL h =
        e.handle ? LocalReAlloc(e.handle, bytes, LMEM_MOVEABLE) : LocalAlloc(LMEM_MOVEABLE, bytes);
    if (!h)
        return 0;
    e.handle = h;
    if (void* p = LocalLock(h)) {
        std::memcpy(p, s.c_str(), bytes);
        LocalUnlock(h);
    }
    return reinterpret_cast<LRESULT>(h);
}

void set_handle(Edit& e, HLOCAL h) {
    if (!e.multi || !h)
        return;
    std::u16string s;
    if (const auto* p = static_cast<const char16_t*>(LocalLock(h))) {
        const std::size_t cap = LocalSize(h) / sizeof(char16_t);
        s.assign(p, std::find(p, p + cap, u'\0'));
        LocalUnlock(h);
    }
    // The text has been read by now, so the previous block can go. The control owns `h` from here
    // on, and being given its own block again does not free it.
    if (e.handle && e.handle != h)
        LocalFree(e.handle);
    e.handle = h;
    set_text(e, s);
}

LRESULT CALLBACK edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The record is made here. Messages that arrive before it find none and go to DefWindowProcW.
    if (msg == WM_NCCREATE) {
        auto e = edits().make(h);
        e->hwnd = h;
        e->multi = style_of(h) & ES_MULTILINE;
        e->text = EditText(e->multi);
        if (style_of(h) & ES_PASSWORD)
            e->password = e->multi ? 0 : u'*';
        // Must come before WM_CREATE lays out the text, since it marks the width cache as empty
        // and sets the row height.
        load_font(*e);
        return DefWindowProcW(h, msg, wp, lp);
    }
    // Shared ownership keeps the state alive to the end of this call, even if a notification
    // destroys the window and WM_NCDESTROY drops the record meanwhile.
    std::shared_ptr<Edit> keep = edits().find(h);
    if (!keep)
        return DefWindowProcW(h, msg, wp, lp);
    Edit& e = *keep;
    switch (msg) {
    case WM_CREATE: {
        reset_format_rect(e);
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        std::u16string initial;
        // A window name can be a resource ordinal instead of a pointer, which must not be read as
        // text.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            initial = reinterpret_cast<const char16_t*>(cs->lpszName);
        apply_case(e, initial);
        e.text.assign(initial);
        layout_all(e);
        update_bars(e);
        return 0;
    }
    case WM_NCDESTROY:
        if (e.handle)
            LocalFree(e.handle);
        edits().drop(h);
        return DefWindowProcW(h, msg, wp, lp);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return paint_message(h, msg, wp, [&](HDC dc) { paint(e, dc); });
    case WM_ERASEBKGND:
        // Claims the background as erased, since paint fills it; erasing twice would flicker.
        return 1;
    case WM_SIZE:
        relayout(e);
        return 0;
    case WM_GETDLGCODE:
        return dialog_code(e, lp);
    case WM_SETFONT:
        e.font = reinterpret_cast<HFONT>(wp);
        load_font(e);
        // The caret's height is fixed when it is made, so a new font needs a new caret. relayout
        // then puts it in place.
        if (e.focused) {
            CreateCaret(h, nullptr, 1, e.line_h);
            ShowCaret(h);
        }
        relayout(e);
        if (lp)
            UpdateWindow(h);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e.font);
    case WM_SETTEXT:
        set_text(e, lp ? reinterpret_cast<const char16_t*>(lp) : u"");
        return TRUE;
    case WM_GETTEXT: {
        if (!wp || !lp)
            return 0;
        const std::u16string s = full_text(e);
        // `wp` counts the terminating null: a buffer of 10 takes 9 units of text.
        const std::size_t n = std::min<std::size_t>(s.size(), wp - 1);
        auto* out = reinterpret_cast<char16_t*>(lp);
        std::memcpy(out, s.data(), n * sizeof(char16_t));
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(e.fmtlines ? full_text(e).size() : e.text.size());
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focus_changed(e, msg == WM_SETFOCUS);
        return 0;
    case WM_ENABLE:
        invalidate_all(e);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32513))); // IDC_IBEAM
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
        if (wp == VK_APPS) {
            SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), -1);
            return 0;
        }
        on_key(e, wp);
        return 0;
    case WM_SYSKEYDOWN:
        if (wp == VK_F10 && key_down(VK_SHIFT)) {
            SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), -1);
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wp) != h)
            break;
        context_menu(e, lp);
        return 0;
    case WM_CHAR:
        on_char(e, wp);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h) {
            SetFocus(h);
            if (!IsWindow(h))
                return 0;
        }
        const std::size_t pos = pos_at(e, client_point(lp));
        e.goal_x = -1;
        select(e, (wp & MK_SHIFT) ? e.anchor : pos, pos);
        e.dragging = true;
        // Capture brings mouse moves from outside the window, which the scrolling drag depends on.
        SetCapture(h);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const auto [a, b] = word_at(e, pos_at(e, client_point(lp)));
        select(e, a, b);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e.dragging)
            drag_to(e, client_point(lp));
        return 0;
    case WM_TIMER:
        // No mouse messages come while the mouse rests, so the position is taken from the cursor
        // itself.
        if (wp == kDragTimer && e.dragging) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(h, &p);
            drag_to(e, p);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (e.dragging) {
            end_drag(e);
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        end_drag(e);
        return 0;
    case WM_MOUSEWHEEL:
        if (!e.multi)
            break;
        if (!notify(e, EN_VSCROLL))
            return 0;
        // One notch of 120 away from the user gives 120 * 3 / 120 = 3 rows up. Multiplying first
        // lets a finer step of 40 still count as one row.
        set_top(e, static_cast<long long>(e.top) -
                       GET_WHEEL_DELTA_WPARAM(wp) * kWheelRows / WHEEL_DELTA);
        update_bars(e);
        place_caret(e);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (!lp)
            scroll_bar(e, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wp);
        return 0;
    case WM_CUT:
        cut(e);
        return 0;
    case WM_COPY:
        copy(e);
        return 0;
    case WM_PASTE:
        paste(e);
        return 0;
    case WM_CLEAR:
        // Tested here so that a read-only control ignores the message without the beep that
        // replace_selection would give.
        if (!(style(e) & ES_READONLY))
            clear(e);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return undo(e);
    case EM_CANUNDO:
        return e.undo.kind != Undo::None;
    case EM_EMPTYUNDOBUFFER:
        e.undo = Undo{};
        return 0;
    case EM_GETSEL:
        return get_sel(e, wp, lp);
    case EM_SETSEL:
        set_sel(e, wp, lp);
        return 0;
    case EM_REPLACESEL:
        replace_selection(e, lp ? reinterpret_cast<const char16_t*>(lp) : u"",
                          wp ? Source::Program : Source::ProgramNoUndo);
        return 0;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(row_count(e));
    case EM_LINEINDEX: {
        const std::size_t row =
            static_cast<int>(wp) < 0 ? row_of(e, e.caret) : static_cast<std::size_t>(wp);
        return row < row_count(e) ? static_cast<LRESULT>(row_start(e, row)) : -1;
    }
    case EM_LINEFROMCHAR: {
        const std::size_t pos = static_cast<int>(wp) < 0 ? selection(e).first
                                                         : std::min<std::size_t>(wp, e.text.size());
        return static_cast<LRESULT>(row_of(e, pos));
    }
    case EM_LINELENGTH:
        return line_length(e, wp);
    case EM_GETLINE:
        return get_line(e, wp, lp);
    case EM_LINESCROLL:
        if (!e.multi)
            return FALSE;
        if (!wrapping(e))
            set_xoff(e, e.xoff + static_cast<int>(wp) * e.ave_w);
        set_top(e, static_cast<long long>(e.top) + static_cast<int>(lp));
        update_bars(e);
        place_caret(e);
        return TRUE;
    case EM_SCROLL:
        return scroll(e, wp);
    case EM_SCROLLCARET:
        scroll_to_caret(e);
        return TRUE;
    case EM_GETFIRSTVISIBLELINE:
        // For a single-line control the answer is the first visible character instead of a row.
        return e.multi ? static_cast<LRESULT>(e.top)
                       : static_cast<LRESULT>(pos_in_row(e, 0, e.fmt.left));
    case EM_GETTHUMB:
        return e.multi ? static_cast<LRESULT>(e.top) : 0;
    case EM_GETRECT:
        if (auto* r = reinterpret_cast<RECT*>(lp))
            *r = e.fmt;
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP: {
        const auto* r = reinterpret_cast<const RECT*>(lp);
        // A null pointer gives the rectangle back to the control, and relayout derives it from the
        // client area again.
        e.fmt_fixed = r != nullptr;
        if (r && wp == 1) {
            // Relative to the rectangle in use.
            e.fmt = RECT{e.fmt.left + r->left, e.fmt.top + r->top, e.fmt.right + r->right,
                         e.fmt.bottom + r->bottom};
        } else if (r) {
            e.fmt = *r;
        }
        relayout(e);
        // Withdraws the repaint that relayout has just asked for, which is the difference between
        // the two messages.
        if (msg == EM_SETRECTNP)
            ValidateRect(h, nullptr);
        return 0;
    }
    case EM_POSFROMCHAR:
        return pos_from_char(e, wp);
    case EM_CHARFROMPOS:
        return char_from_pos(e, lp);
    case EM_GETMODIFY:
        return e.modified;
    case EM_SETMODIFY:
        e.modified = wp != 0;
        return 0;
    case EM_LIMITTEXT:
        // Zero lifts the limit to the largest value for the kind of control.
        e.limit = wp        ? static_cast<std::size_t>(wp)
                  : e.multi ? std::size_t{0xFFFFFFFF}
                            : std::size_t{0x7FFFFFFE};
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(e.limit);
    case EM_SETMARGINS:
        set_margins(e, wp, lp);
        relayout(e);
        return 0;
    case EM_GETMARGINS:
        return MAKELRESULT(e.margin_l, e.margin_r);
    case EM_SETTABSTOPS:
        if (!e.multi)
            return FALSE;
        set_tab_stops(e, wp, reinterpret_cast<const int*>(lp));
        relayout(e);
        return TRUE;
    case EM_SETREADONLY: {
        const DWORD s = style(e);
        SetWindowLongPtrW(h, GWL_STYLE, wp ? (s | ES_READONLY) : (s & ~ES_READONLY));
        invalidate_all(e);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        if (e.multi)
            return 0;
        e.password = static_cast<char16_t>(wp);
        const DWORD s = style(e);
        SetWindowLongPtrW(h, GWL_STYLE, e.password ? (s | ES_PASSWORD) : (s & ~ES_PASSWORD));
        // The shown character changes the widths of the text, so it is laid out again. The cache
        // stays good because it is keyed by the character shown.
        relayout(e);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return e.password;
    case EM_FMTLINES:
        e.fmtlines = wp != 0;
        return e.fmtlines;
    case EM_SETWORDBREAKPROC:
        e.word_break = reinterpret_cast<EDITWORDBREAKPROCW>(lp);
        // Another break rule moves the wrap points, so all lines are wrapped again.
        relayout(e);
        return 0;
    case EM_GETWORDBREAKPROC:
        return reinterpret_cast<LRESULT>(e.word_break);
    case EM_SETCUEBANNER:
        if (e.multi)
            return FALSE;
        e.cue = lp ? reinterpret_cast<const char16_t*>(lp) : u"";
        e.cue_focused = wp != 0;
        invalidate_all(e);
        return TRUE;
    case EM_GETCUEBANNER: {
        auto* out = reinterpret_cast<char16_t*>(wp);
        const auto cap = static_cast<std::size_t>(lp);
        if (e.multi || !out || cap == 0)
            return FALSE;
        // One unit of the buffer is kept for the terminating null, and a longer cue is cut to fit.
        const std::size_t n = std::min(cap - 1, e.cue.size());
        std::memcpy(out, e.cue.data(), n * sizeof(char16_t));
        out[n] = 0;
        return TRUE;
    }
    case EM_GETHANDLE:
        return get_handle(e);
    case EM_SETHANDLE:
        set_handle(e, reinterpret_cast<HLOCAL>(wp));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

} // namespace

void register_edit() {
    // Without CS_DBLCLKS the window would not receive WM_LBUTTONDBLCLK, and selecting a word by
    // double-click would not work.
    register_class(kClass, edit_proc, CS_DBLCLKS);
}

} // namespace kestrel::user::controls
