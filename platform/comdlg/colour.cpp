// ChooseColor: the 48 basic colours, the caller's 16 custom colours and, in
// the full dialog, the spectrum, the luminance bar and the hue, saturation,
// luminance, red, green and blue fields. The swatch grids, the spectrum and
// the bar are small windows of the dialog's own class, so they take the
// focus and the arrows like any control.
#include "platform/comdlg/colour.h"

#include "platform/comdlg/errors.h"
#include "platform/comdlg/hooked.h"
#include "platform/kernel/thread.h"
#include "platform/user/dialog/template_writer.h"

#include <win32/commdlg.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace kestrel::comdlg {

namespace {

// Runs the modal colour dialog and converts between RGB and the dialog's hue, luminance and
// saturation scale. Both entry points go through choose_colour, which checks the caller's record,
// keeps one Chooser alive while the dialog runs and picks the template. Clicks, arrows and typed
// numbers end in set_colour, set_hls or field_changed, which keep the RGB and HLS forms of the
// current colour in step and then invalidate the parts. The parts are child windows that reach the
// Chooser through their parent and paint from it. OK offers the colour to the caller's hook before
// the dialog ends.
constexpr int kMax = 240; // hue, saturation and luminance run 0..240 (hue 0..239)

// Gives one channel's level, on the 0..240 scale, at a hue: it rises from n1 to n2 over hues 0 to
// 39, stays at n2 up to 119, falls back by 160 and rests at n1 for the remainder. Adding kMax /
// 12, half the divisor of 40, rounds the slope to the nearest step. With n1 = 0, n2 = 240 and hue
// 20 that is (4800 + 20) / 40 = 120.
int hue_to_rgb(int n1, int n2, int hue) {
    // hls_to_rgb asks for hues a third of the circle either side, so the input may be negative or
    // past 239. C++ keeps the sign in %, hence the second step: -80 becomes 160.
    hue = ((hue % kMax) + kMax) % kMax;
    if (hue < kMax / 6)
        return n1 + (((n2 - n1) * hue + kMax / 12) / (kMax / 6));
    if (hue < kMax / 2)
        return n2;
    if (hue < kMax * 2 / 3)
        return n1 + (((n2 - n1) * (kMax * 2 / 3 - hue) + kMax / 12) / (kMax / 6));
    return n1;
}

} // namespace

// Works in integers with half the divisor added before each division, so results round to the
// nearest step. Pure red has hi = 255 and lo = 0, which gives l = 61455 / 510 = 120, s = 240 and h
// = 0. Converting to HLS and back can shift a channel slightly, because the scale has fewer steps
// than RGB.
Hls rgb_to_hls(COLORREF c) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    Hls out;
    out.l = ((hi + lo) * kMax + 255) / (2 * 255);
    // This early return also protects the divisions below: span is zero for a grey, hi + lo is
    // zero for black and 2 * 255 - hi - lo is zero for white.
    if (hi == lo) {
        out.h = kMax * 2 / 3; // grey has no hue; the spectrum keeps blue's
        out.s = 0;
        return out;
    }
    const int span = hi - lo;
    out.s = out.l <= kMax / 2 ? (span * kMax + (hi + lo) / 2) / (hi + lo)
                              : (span * kMax + (2 * 255 - hi - lo) / 2) / (2 * 255 - hi - lo);
    // Each value is the channel's distance below the highest one, scaled to 0..40, a sixth of the
    // hue circle.
    const int rd = ((hi - r) * (kMax / 6) + span / 2) / span;
    const int gd = ((hi - g) * (kMax / 6) + span / 2) / span;
    const int bd = ((hi - b) * (kMax / 6) + span / 2) / span;
    // The highest channel picks the base hue, 0 for red, 80 for green and 160 for blue, and the
    // other two pull it to either side. RGB(255, 0, 128) gives bd = 20 and gd = 40, so h = -20,
    // which the next line wraps to 220.
    int h = r == hi ? bd - gd : g == hi ? kMax / 3 + rd - bd : kMax * 2 / 3 + gd - rd;
    out.h = ((h % kMax) + kMax) % kMax;
    out.s = std::min(out.s, kMax);
    return out;
}

// Luminance and saturation are clamped here, while the hue is left as it is because hue_to_rgb
// wraps it. Hue 0, luminance 120 and saturation 240 give m2 = 240 and m1 = 0, and the three
// channels come out as 255, 0 and 0.
COLORREF hls_to_rgb(Hls v) {
    const int h = v.h, l = std::clamp(v.l, 0, kMax), s = std::clamp(v.s, 0, kMax);
    if (s == 0) {
        const int grey = (l * 255 + kMax / 2) / kMax;
        return RGB(grey, grey, grey);
    }
    // m2 is the level of the strongest channel and m1 that of the weakest; they lie evenly around
    // l, so m1 + m2 equals 2 * l. The two forms keep m2 within 240 in the dark and the light half.
    const int m2 =
        l <= kMax / 2 ? (l * (kMax + s) + kMax / 2) / kMax : l + s - ((l * s) + kMax / 2) / kMax;
    const int m1 = 2 * l - m2;
    auto channel = [&](int hue) {
        return std::clamp((hue_to_rgb(m1, m2, hue) * 255 + kMax / 2) / kMax, 0, 255);
    };
    // Red, green and blue read the same curve a third of the circle, 80 steps, apart.
    return RGB(channel(h + kMax / 3), channel(h), channel(h - kMax / 3));
}

namespace {

using user::dialog::ItemClass;
using user::dialog::TemplateWriter;

// The class is registered once by ensure_part_class, and chooser_template names it for each of the
// five parts.
constexpr const char16_t* kPartClass = u"KestrelColourPart";
// What a part of the dialog is, in the low bits of its style.
enum Part : DWORD { kBasic = 0, kCustom = 1, kSpectrum = 2, kLuminance = 3, kSample = 4 };
// These are dialog units, not pixels; size_client maps them through the dialog's font. Controls
// placed at x = 152 or beyond lie outside the small dialog's client area.
constexpr int kSpectrumW = 118, kSmallW = 152, kFullW = 300, kHeight = 184;

// The basic colours, row by row as the grid shows them.
const std::array<COLORREF, 48> kBasic48 = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// The state of one running dialog, owned by choose_colour and used by the dialog's and the parts'
// procedures. Exactly one of w and a is set, and the accessors below choose by testing a, so the
// remaining code need not know which form the caller used. colour and hls describe the same colour
// and must be changed together.
struct Chooser {
    CHOOSECOLORW* w = nullptr; // the caller's record, whichever form it is
    CHOOSECOLORA* a = nullptr;
    COLORREF* custom = nullptr;     // the caller's 16 colours, or ours below
    std::array<COLORREF, 16> spare; // when the caller gave no array
    // Kept to the low 24 bits by set_colour, so it can be compared with the grids' entries.
    COLORREF colour = 0;
    Hls hls;
    int basic_at = 0, custom_at = 0; // the cell each grid's cursor is on
    int selected_grid = -1;          // kBasic, kCustom or -1 for none
    // Set by open_full and not cleared again: the dialog widens once and stays wide.
    bool full = false;
    bool updating = false; // fields being filled in, not typed
    // Numbers given by RegisterWindowMessageW at run time. The first is sent to the hook on OK,
    // the second is accepted from outside to set the colour.
    UINT colour_ok_msg = 0, set_rgb_msg = 0;
    // Points at a local of choose_colour, which reports a dialog failure if the flag is still
    // false when the dialog call returns.
    bool* attached = nullptr;

    DWORD flags() const { return a ? a->Flags : w->Flags; }
    HWND owner() const { return a ? a->hwndOwner : w->hwndOwner; }
    // Without CC_ENABLEHOOK the record's lpfnHook is ignored, whatever it holds.
    LPCCHOOKPROC hook() const {
        if (!(flags() & CC_ENABLEHOOK))
            return nullptr;
        return a ? a->lpfnHook : w->lpfnHook;
    }
    // The hook gets the address of the caller's own record, in the form the caller passed.
    LPARAM record() const { return a ? reinterpret_cast<LPARAM>(a) : reinterpret_cast<LPARAM>(w); }
    void set_result(COLORREF c) { (a ? a->rgbResult : w->rgbResult) = c; }
    COLORREF initial() const { return a ? a->rgbResult : w->rgbResult; }
};

Chooser* chooser_of(HWND dlg) {
    return state_of<Chooser>(dlg);
}

// The low bits of a window style belong to its class, so the part's kind travels in the dialog
// template and needs no per-window data. The mask leaves room for kinds 0 to 15.
DWORD part_of(HWND h) {
    return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & 0x0F;
}

int cells_of(DWORD part) {
    return part == kBasic ? 48 : 16;
}

// Cells have equal whole-pixel sizes, so pixels left over at the right and bottom edges belong to
// no cell. A client area 285 pixels wide has 35-pixel columns and 5 spare pixels. point_at uses
// the same rectangles, which keeps hits and drawing aligned.
RECT cell_rect(HWND h, int i) {
    RECT rc;
    GetClientRect(h, &rc);
    const int rows = part_of(h) == kBasic ? 6 : 2;
    const int cw = rc.right / 8, ch = rc.bottom / rows;
    const int col = i % 8, row = i / 8;
    return RECT{col * cw, row * ch, col * cw + cw, row * ch + ch};
}

// A caller's template may leave parts out, and InvalidateRect with a null window would redraw the
// whole desktop's windows, hence the test. The background is not erased, because the painters
// cover what they change.
void refresh_parts(HWND dlg) {
    for (int id : {COLOR_BOX1, COLOR_CUSTOM1, COLOR_RAINBOW, COLOR_LUMSCROLL, COLOR_CURRENT})
        if (HWND h = GetDlgItem(dlg, id))
            InvalidateRect(h, nullptr, FALSE);
}

// Writes the six fields from the colour, without reading them back.
void fill_fields(HWND dlg, Chooser& c) {
    // Setting an edit's text sends EN_CHANGE before SetDlgItemInt returns. The flag makes
    // field_changed ignore those messages; without it, half-filled fields would be read back as
    // typing.
    c.updating = true;
    const std::pair<int, int> fields[] = {
        {COLOR_HUE, c.hls.h},
        {COLOR_SAT, c.hls.s},
        {COLOR_LUM, c.hls.l},
        {COLOR_RED, GetRValue(c.colour)},
        {COLOR_GREEN, GetGValue(c.colour)},
        {COLOR_BLUE, GetBValue(c.colour)},
    };
    for (auto [id, v] : fields)
        if (GetDlgItem(dlg, id))
            SetDlgItemInt(dlg, id, static_cast<UINT>(v), FALSE);
    c.updating = false;
    refresh_parts(dlg);
}

// For colours that start as RGB: a grid cell, the initial colour or the hook's message. The hue,
// saturation and luminance are derived afresh.
void set_colour(HWND dlg, Chooser& c, COLORREF colour) {
    c.colour = colour & 0xFFFFFF;
    c.hls = rgb_to_hls(c.colour);
    fill_fields(dlg, c);
}

// For colours that start as HLS. The given values are kept and not recomputed from the RGB result,
// so a hue survives where RGB cannot hold it: at luminance 240 the colour is white, and rgb_to_hls
// would turn any hue into 160.
void set_hls(HWND dlg, Chooser& c, Hls v) {
    c.hls = v;
    c.colour = hls_to_rgb(v);
    fill_fields(dlg, c);
}

COLORREF cell_colour(const Chooser& c, DWORD part, int i) {
    return part == kBasic ? kBasic48[static_cast<std::size_t>(i)] : c.custom[i];
}

// Moves the grid's cursor, marks that grid as the source of the colour and adopts the cell's
// colour. The refresh at the end of set_colour redraws both grids, so the mark also leaves the
// cell it was on.
void choose_cell(HWND dlg, Chooser& c, DWORD part, int i) {
    (part == kBasic ? c.basic_at : c.custom_at) = i;
    c.selected_grid = static_cast<int>(part);
    set_colour(dlg, c, cell_colour(c, part, i));
}

void paint_cells(HWND h, HDC dc, const Chooser& c) {
    const DWORD part = part_of(h);
    const int at = part == kBasic ? c.basic_at : c.custom_at;
    const bool focused = GetFocus() == h;
    for (int i = 0; i < cells_of(part); ++i) {
        RECT r = cell_rect(h, i);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        RECT swatch{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        // The black frame marks the chosen cell of one grid, while the focus rectangle below
        // follows the keyboard, so a focused grid can show its cursor without the frame.
        if (c.selected_grid == static_cast<int>(part) && i == at) {
            RECT mark{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FrameRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        // BF_ADJUST shrinks swatch to the inside of the sunken edge, so the fill below does not
        // cover it.
        DrawEdge(dc, &swatch, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        HBRUSH b = CreateSolidBrush(cell_colour(c, part, i));
        FillRect(dc, &swatch, b);
        // A brush is made for each cell, up to 48 in one paint; without this each paint would leak
        // them.
        DeleteObject(b);
        if (focused && i == at)
            DrawFocusRect(dc, &r);
    }
}

// Draws `size` pixels of colours given by `at(x, y)` in one transfer.
template <typename F>
void paint_pixels(HDC dc, SIZE size, F&& at) {
    if (size.cx <= 0 || size.cy <= 0)
        return;
    std::vector<DWORD> bits(static_cast<std::size_t>(size.cx) * size.cy);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            COLORREF c = at(x, y);
            // A 32-bit DIB pixel is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue
            // change places: RGB(255, 128, 0) is stored as 0x00FF8000.
            bits[static_cast<std::size_t>(y) * size.cx + x] =
                (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
        }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size.cx;
    // A negative height makes the bitmap top-down, so row 0 of bits is the top line and at(x, y)
    // uses window coordinates.
    bi.bmiHeader.biHeight = -size.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(size.cx), static_cast<DWORD>(size.cy), 0, 0, 0,
                      static_cast<UINT>(size.cy), bits.data(), &bi, DIB_RGB_COLORS);
}

// Maps a pixel 0..from - 1 onto 0..to with both ends reached: pixel 117 of 118 gives 117 * 239 /
// 117 = 239. A side of one pixel or less gives 0 and avoids dividing by zero.
int scale(int v, int from, int to) {
    return from > 1 ? v * to / (from - 1) : 0;
}

// Hue runs from left to right and saturation from 240 at the top to 0 at the bottom. The luminance
// is fixed at the middle, 120, so the picture stays the same when the bar moves.
void paint_spectrum(HWND h, HDC dc, const Chooser& c) {
    RECT rc;
    GetClientRect(h, &rc);
    paint_pixels(dc, SIZE{rc.right, rc.bottom}, [&](int x, int y) {
        return hls_to_rgb(
            Hls{scale(x, rc.right, kMax - 1), kMax / 2, kMax - scale(y, rc.bottom, kMax)});
    });
    // The cross hair at the colour's hue and saturation.
    const int x = c.hls.h * (rc.right - 1) / (kMax - 1);
    // The reverse of the mapping used for the pixels: saturation 240 lands on row 0 and saturation
    // 0 on the last row.
    const int y = (kMax - c.hls.s) * (rc.bottom - 1) / kMax;
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    // Four arms leave the middle open so the colour under the cross stays visible. LineTo does not
    // draw its end point, so the left arm covers x - 9 to x - 4 and the right one x + 4 to x + 9,
    // six pixels each.
    for (auto [x0, y0, x1, y1] :
         {std::array{x - 9, y, x - 3, y}, std::array{x + 4, y, x + 10, y},
          std::array{x, y - 9, x, y - 3}, std::array{x, y + 4, x, y + 10}}) {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    }
    // The stock pen must not stay selected when the device context goes back, so the previous one
    // is restored.
    SelectObject(dc, old);
    if (GetFocus() == h)
        DrawFocusRect(dc, &rc);
}

constexpr int kBarWidth = 10;

// Draws the current hue and saturation at each luminance, lightest at the top, in a strip
// kBarWidth pixels wide, with the pointer to its right.
void paint_luminance(HWND h, HDC dc, const Chooser& c) {
    RECT rc;
    GetClientRect(h, &rc);
    // The window is invalidated without erasing, so this fill is what removes the pointer from its
    // last position.
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    paint_pixels(dc, SIZE{std::min<LONG>(kBarWidth, rc.right), rc.bottom}, [&](int, int y) {
        return hls_to_rgb(Hls{c.hls.h, kMax - scale(y, rc.bottom, kMax), c.hls.s});
    });
    // The pointer beside the bar at the colour's luminance.
    const int y = (kMax - c.hls.l) * (rc.bottom - 1) / kMax;
    // A triangle whose tip touches the bar's side at row y. Luminance 240 puts it at the top row
    // and 0 at the last one.
    const POINT tip[] = {{kBarWidth + 1, y}, {kBarWidth + 7, y - 5}, {kBarWidth + 7, y + 5}};
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, tip, 3);
    SelectObject(dc, old_brush);
    if (GetFocus() == h)
        DrawFocusRect(dc, &rc);
}

void paint_sample(HWND h, HDC dc, const Chooser& c) {
    RECT rc;
    GetClientRect(h, &rc);
    DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The screen shows every colour as it is, so the solid half is the same.
    HBRUSH b = CreateSolidBrush(c.colour);
    FillRect(dc, &rc, b);
    DeleteObject(b);
}

// Moves within a part: a grid's cursor by cells, the spectrum's cross by
// hue and saturation, the bar's pointer by luminance.
bool step(HWND dlg, Chooser& c, DWORD part, UINT vk) {
    int dx = vk == VK_LEFT ? -1 : vk == VK_RIGHT ? 1 : 0;
    int dy = vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : 0;
    if (!dx && !dy)
        return false;
    if (part == kBasic || part == kCustom) {
        const int n = cells_of(part), rows = n / 8;
        int at = part == kBasic ? c.basic_at : c.custom_at;
        // Both directions wrap within the same row or column: Right on cell 7 gives column (7 + 1
        // + 8) % 8 = 0 and stays in row 0, so the cursor returns to cell 0.
        int col = (at % 8 + dx + 8) % 8, row = (at / 8 + dy + rows) % rows;
        choose_cell(dlg, c, part, row * 8 + col);
        return true;
    }
    if (part == kSpectrum) {
        // Up means dy = -1, and subtracting it raises the saturation, in line with the spectrum's
        // full saturation at the top. Here the ends stop the cross instead of wrapping it.
        set_hls(
            dlg, c,
            Hls{std::clamp(c.hls.h + dx, 0, kMax - 1), c.hls.l, std::clamp(c.hls.s - dy, 0, kMax)});
        return true;
    }
    if (part == kLuminance) {
        set_hls(dlg, c, Hls{c.hls.h, std::clamp(c.hls.l - dy, 0, kMax), c.hls.s});
        return true;
    }
    return false;
}

// Applies a mouse position, in the part's client coordinates, to the colour. In a grid a point in
// the spare pixels beyond the cells changes nothing.
void point_at(HWND h, Chooser& c, POINT p) {
    HWND dlg = GetParent(h);
    RECT rc;
    GetClientRect(h, &rc);
    const DWORD part = part_of(h);
    if (part == kBasic || part == kCustom) {
        for (int i = 0; i < cells_of(part); ++i) {
            RECT r = cell_rect(h, i);
            if (PtInRect(&r, p))
                choose_cell(dlg, c, part, i);
        }
        return;
    }
    // While the mouse is captured the position can lie outside the window; clamping lets a drag
    // past the edge hold the extreme value.
    const int x = std::clamp<int>(p.x, 0, rc.right - 1), y = std::clamp<int>(p.y, 0, rc.bottom - 1);
    if (part == kSpectrum)
        set_hls(dlg, c,
                Hls{scale(x, rc.right, kMax - 1), c.hls.l, kMax - scale(y, rc.bottom, kMax)});
    else if (part == kLuminance)
        set_hls(dlg, c, Hls{c.hls.h, kMax - scale(y, rc.bottom, kMax), c.hls.s});
}

// The window procedure shared by the five parts. The Chooser can be absent, so c is tested before
// each use.
LRESULT CALLBACK part_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    HWND dlg = GetParent(h);
    Chooser* c = dlg ? chooser_of(dlg) : nullptr;
    const DWORD part = part_of(h);
    switch (msg) {
    case WM_GETDLGCODE:
        // Without DLGC_WANTARROWS the dialog manager would take the arrows to move the focus and
        // step would not see them. The sample has nothing to move.
        return part == kSample ? 0 : DLGC_WANTARROWS;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without a Chooser, because they validate the window;
        // otherwise WM_PAINT would keep coming.
        HDC dc = BeginPaint(h, &ps);
        if (c) {
            if (part == kBasic || part == kCustom)
                paint_cells(h, dc, *c);
            else if (part == kSpectrum)
                paint_spectrum(h, dc, *c);
            else if (part == kLuminance)
                paint_luminance(h, dc, *c);
            else
                paint_sample(h, dc, *c);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle is drawn during painting, so gaining or losing the focus needs a
        // repaint.
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        if (c && step(dlg, *c, part, static_cast<UINT>(wp)))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        if (!c || part == kSample)
            return 0;
        SetFocus(h);
        // Capture keeps the moves and the button's release coming here when the pointer leaves the
        // part.
        SetCapture(h);
        point_at(h, *c, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        return 0;
    case WM_MOUSEMOVE:
        // A drag changes the spectrum and the bar, while a grid reacts to the press alone.
        // Coordinates go through short because they can be negative during capture.
        if (c && GetCapture() == h && (part == kSpectrum || part == kLuminance))
            point_at(h, *c, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == h)
            ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK:
        // A basic or custom colour picked twice is the answer.
        if (c && (part == kBasic || part == kCustom))
            PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

// Looks the class up first, since registering the same name again would fail on a second dialog.
bool ensure_part_class() {
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, reinterpret_cast<LPCWSTR>(kPartClass), &wc))
        return true;
    // Windows sends WM_LBUTTONDBLCLK just to classes with this style.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = part_proc;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = reinterpret_cast<LPCWSTR>(kPartClass);
    return RegisterClassW(&wc) != 0;
}

// The full dialog's own controls, off to the right of the small one and
// disabled there, so Tab never goes where nothing shows.
void enable_full_controls(HWND dlg, bool on) {
    for (int id : {COLOR_RAINBOW, COLOR_LUMSCROLL, COLOR_HUE, COLOR_SAT, COLOR_LUM, COLOR_RED,
                   COLOR_GREEN, COLOR_BLUE, COLOR_ADD})
        EnableWindow(GetDlgItem(dlg, id), on);
}

// Makes the dialog's client area `cx` dialog units wide and kHeight high.
void size_client(HWND dlg, int cx) {
    // MapDialogRect converts in place, so r starts in dialog units and is in pixels from the next
    // line on.
    RECT r{0, 0, cx, kHeight};
    MapDialogRect(dlg, &r);
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_EXSTYLE)));
    SetWindowPos(dlg, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Widens the dialog, once. The controls are enabled before the focus moves to the spectrum, as a
// disabled window cannot take it, and the button that opened this half is disabled because it has
// nothing more to do.
void open_full(HWND dlg, Chooser& c) {
    if (c.full)
        return;
    c.full = true;
    enable_full_controls(dlg, true);
    size_client(dlg, kFullW);
    EnableWindow(GetDlgItem(dlg, COLOR_MIX), FALSE);
    // WM_NEXTDLGCTL moves the focus and keeps the default button's look right, which SetFocus
    // alone would not do.
    SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, COLOR_RAINBOW)),
                 TRUE);
}

// Takes a number the user typed and updates the other colour model's three fields. The field being
// edited is not rewritten, so its caret stays put; a typed 300 in red counts as 255 while the text
// remains as typed.
void field_changed(HWND dlg, Chooser& c, int id) {
    if (c.updating)
        return;
    BOOL ok = FALSE;
    int v = static_cast<int>(GetDlgItemInt(dlg, id, &ok, FALSE));
    // An empty field does not parse. The colour stays, so the user can clear a field and type a
    // new number.
    if (!ok)
        return;
    c.updating = true;
    // Relies on the identifiers running hue, saturation, luminance, red, green, blue, as does the
    // range test in command.
    if (id >= COLOR_RED) {
        v = std::min(v, 255);
        int r = GetRValue(c.colour), g = GetGValue(c.colour), b = GetBValue(c.colour);
        (id == COLOR_RED ? r : id == COLOR_GREEN ? g : b) = v;
        c.colour = RGB(r, g, b);
        c.hls = rgb_to_hls(c.colour);
        for (auto [fid, fv] :
             {std::pair{COLOR_HUE, c.hls.h}, {COLOR_SAT, c.hls.s}, {COLOR_LUM, c.hls.l}})
            SetDlgItemInt(dlg, fid, static_cast<UINT>(fv), FALSE);
    } else {
        Hls h = c.hls;
        (id == COLOR_HUE   ? h.h
         : id == COLOR_SAT ? h.s
                           : h.l) = std::min(v, id == COLOR_HUE ? kMax - 1 : kMax);
        // The typed HLS values are kept as they are and not derived from the rounded RGB, for the
        // same reason as in set_hls.
        c.hls = h;
        c.colour = hls_to_rgb(h);
        for (auto [fid, fv] : {std::pair{COLOR_RED, int(GetRValue(c.colour))},
                               {COLOR_GREEN, int(GetGValue(c.colour))},
                               {COLOR_BLUE, int(GetBValue(c.colour))}})
            SetDlgItemInt(dlg, fid, static_cast<UINT>(fv), FALSE);
    }
    c.updating = false;
    refresh_parts(dlg);
}

// Prepares the controls before the dialog appears: start colour, marked cell, size, position and
// focus, in that order.
void init(HWND dlg, Chooser& c) {
    const DWORD fl = c.flags();
    if (!(fl & CC_SHOWHELP))
        ShowWindow(GetDlgItem(dlg, pshHelp), SW_HIDE);
    if (fl & CC_PREVENTFULLOPEN)
        EnableWindow(GetDlgItem(dlg, COLOR_MIX), FALSE);
    enable_full_controls(dlg, false);
    // Without CC_RGBINIT the record's colour is ignored and black is used, which is cell 40 of the
    // basic grid.
    const COLORREF start = (fl & CC_RGBINIT) ? (c.initial() & 0xFFFFFF) : RGB(0, 0, 0);
    auto in_basic = std::find(kBasic48.begin(), kBasic48.end(), start);
    auto in_custom = std::find(c.custom, c.custom + 16, start);
    // A colour found in both grids is marked in the basic one. If neither has it, selected_grid
    // stays -1 and no cell is framed.
    if (in_basic != kBasic48.end()) {
        c.basic_at = static_cast<int>(in_basic - kBasic48.begin());
        c.selected_grid = kBasic;
    } else if (in_custom != c.custom + 16) {
        c.custom_at = static_cast<int>(in_custom - c.custom);
        c.selected_grid = kCustom;
    }
    set_colour(dlg, c, start);
    // The template already has this size, but a caller's own template may not. Centring comes
    // after the last change of size, since it depends on it.
    size_client(dlg, kSmallW);
    if ((fl & CC_FULLOPEN) && !(fl & CC_PREVENTFULLOPEN))
        open_full(dlg, c);
    user::dialog::centre_dialog(dlg, c.owner());
    // open_full may have put the focus on the spectrum; this moves it to a grid, the custom one if
    // the start colour was found there.
    HWND first = GetDlgItem(dlg, c.selected_grid == kCustom ? COLOR_CUSTOM1 : COLOR_BOX1);
    SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

void command(HWND dlg, Chooser& c, WORD id, WORD code) {
    switch (id) {
    case IDOK: {
        if (LPCCHOOKPROC hook = c.hook()) {
            // The hook receives the record, so the colour must be in it before the call.
            c.set_result(c.colour);
            // The hook may refuse the colour and keep the dialog open.
            if (hook(dlg, c.colour_ok_msg, 0, c.record()) || !IsWindow(dlg))
                return;
        }
        // Written again because the hook may have sent the set-colour message meanwhile; the
        // dialog's current colour is what the caller gets.
        c.set_result(c.colour);
        EndDialog(dlg, TRUE);
        return;
    }
    case COLOR_MIX:
        open_full(dlg, c);
        return;
    case COLOR_ADD:
        // Goes straight into the caller's array, if there is one, so an added colour remains even
        // when the dialog is then cancelled. The cursor moves on afterwards, from cell 15 back to
        // 0, so repeated additions fill the cells in turn.
        c.custom[c.custom_at] = c.colour;
        c.selected_grid = kCustom;
        c.custom_at = (c.custom_at + 1) % 16;
        refresh_parts(dlg);
        return;
    default:
        if (code == EN_CHANGE && id >= COLOR_HUE && id <= COLOR_BLUE)
            field_changed(dlg, c, id);
        return;
    }
}

// Joins the shared dialog frame to this dialog: the first function runs at start-up, the second
// sees the messages and answers whether it handled them.
INT_PTR CALLBACK chooser_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    return hooked_proc<Chooser>(
        dlg, msg, wp, lp, Mode::modal,
        [](HWND d, Chooser& c) {
            init(d, c);
            return INT_PTR(FALSE); // init gave the focus
        },
        [](HWND d, Chooser& c, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
            // The message number is known at run time, so this cannot be a case label.
            if (m == c.set_rgb_msg)
                set_colour(d, c, static_cast<COLORREF>(l));
            else if (m == WM_COMMAND)
                command(d, c, LOWORD(w), HIWORD(w));
            else
                return FALSE;
            return TRUE;
        });
}

// Builds the standard template. The order of the calls is the Tab order, and a label must come
// just before its control, because its underlined letter moves the focus to the next control that
// can take it.
TemplateWriter chooser_template() {
    TemplateWriter t(user::dialog::kSystemDialogStyle, 0, kSmallW, kHeight, u"Color");
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
    // Each focusable part starts its own group. The kind goes into the low style bits, where
    // part_of reads it.
    auto part = [&](DWORD kind, short x, short y, short cx, short cy, WORD id, bool tab) {
        t.add({.style = static_cast<DWORD>((tab ? kTab | WS_GROUP : WS_VISIBLE) | kind),
               .x = x,
               .y = y,
               .cx = cx,
               .cy = cy,
               .id = id,
               .text = {},
               .class_name = kPartClass});
    };
    auto label = [&](short x, short y, short cx, const char16_t* text) {
        t.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, x, y, cx, 9, 0, text);
    };
    auto button = [&](DWORD style, short x, short y, short cx, WORD id, const char16_t* text) {
        t.control(ItemClass::Button, static_cast<DWORD>(kTab | WS_GROUP | style), x, y, cx, 14, id,
                  text);
    };
    label(4, 4, 140, u"&Basic colors:");
    part(kBasic, 4, 14, 140, 86, COLOR_BOX1, true);
    label(4, 106, 140, u"&Custom colors:");
    part(kCustom, 4, 116, 140, 28, COLOR_CUSTOM1, true);
    button(BS_PUSHBUTTON, 4, 150, 140, COLOR_MIX, u"&Define Custom Colors >>");
    button(BS_DEFPUSHBUTTON, 4, 166, 44, IDOK, u"OK");
    button(BS_PUSHBUTTON, 52, 166, 44, IDCANCEL, u"Cancel");
    button(BS_PUSHBUTTON, 100, 166, 44, pshHelp, u"&Help");
    // The full dialog's right half, out of sight until it opens.
    part(kSpectrum, 152, 4, kSpectrumW, 116, COLOR_RAINBOW, true);
    part(kLuminance, 276, 4, 20, 116, COLOR_LUMSCROLL, true);
    part(kSample, 152, 124, 40, 26, COLOR_CURRENT, false);
    label(152, 152, 40, u"Color|S&olid");
    const std::pair<const char16_t*, WORD> fields[] = {
        {u"Hu&e:", COLOR_HUE}, {u"&Sat:", COLOR_SAT},     {u"&Lum:", COLOR_LUM},
        {u"&Red:", COLOR_RED}, {u"&Green:", COLOR_GREEN}, {u"Bl&ue:", COLOR_BLUE},
    };
    for (int i = 0; i < 6; ++i) {
        // The first three fields fill the left column and the others the right one, 14 units
        // apart: i = 4, green, lands at x = 250 and y = 126 + 14 = 140.
        const short x = i < 3 ? 194 : 250, y = static_cast<short>(126 + (i % 3) * 14);
        label(x, static_cast<short>(y + 2), 24, fields[i].first);
        t.control(ItemClass::Edit, kTab | WS_GROUP | WS_BORDER | ES_NUMBER,
                  static_cast<short>(x + 24), y, 20, 12, fields[i].second);
    }
    button(BS_PUSHBUTTON, 152, 166, 142, COLOR_ADD, u"&Add to Custom Colors");
    return t;
}

template <typename Record>
BOOL choose_colour(Record* cc) {
    constexpr bool ansi = std::is_same_v<Record, CHOOSECOLORA>;
    if (DWORD e = record_error(cc, {CC_ENABLEHOOK, CC_ENABLETEMPLATE, CC_ENABLETEMPLATEHANDLE})) {
        set_extended_error(e);
        return FALSE;
    }
    if (!ensure_part_class()) {
        set_extended_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    auto c = std::make_unique<Chooser>();
    if constexpr (ansi)
        c->a = cc;
    else
        c->w = cc;
    c->spare.fill(RGB(255, 255, 255));
    // The colours are edited in place, so the caller's array must hold 16 entries. Without one the
    // dialog works on white cells that vanish with the Chooser.
    c->custom = cc->lpCustColors ? cc->lpCustColors : c->spare.data();
    // Programs register the same strings, and Windows gives equal strings equal numbers, so both
    // sides agree on these messages.
    c->colour_ok_msg = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(COLOROKSTRINGW));
    c->set_rgb_msg = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(SETRGBSTRINGW));
    bool attached = false;
    c->attached = &attached;
    const LPARAM param = reinterpret_cast<LPARAM>(c.get());
    INT_PTR r = -1;
    // The record's hInstance is a window handle in its declaration; with a
    // template it carries the module or the template itself.
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(cc->hInstance);
    if (cc->Flags & CC_ENABLETEMPLATEHANDLE) {
        r = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(inst), cc->hwndOwner,
                                    chooser_proc, param);
    } else if (cc->Flags & CC_ENABLETEMPLATE) {
        if constexpr (ansi)
            r = DialogBoxParamA(inst, cc->lpTemplateName, cc->hwndOwner, chooser_proc, param);
        else
            r = DialogBoxParamW(inst, cc->lpTemplateName, cc->hwndOwner, chooser_proc, param);
    } else {
        r = chooser_template().run_modal(cc->hwndOwner, chooser_proc, param);
    }
    // DialogBoxParam can also answer 0 for a bad owner window, which looks like a cancel; the flag
    // tells the two apart.
    if (r < 0 || !attached) {
        set_extended_error(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    set_extended_error(0);
    return r == TRUE;
}

} // namespace
} // namespace kestrel::comdlg

using namespace kestrel;

// The thread check comes first, so a refused call reads nothing from the record.
BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc) {
    if (!kernel::gui_thread_check("ChooseColorW"))
        return FALSE;
    return comdlg::choose_colour(cc);
}

BOOL WINAPI ChooseColorA(LPCHOOSECOLORA cc) {
    if (!kernel::gui_thread_check("ChooseColorA"))
        return FALSE;
    return comdlg::choose_colour(cc);
}
