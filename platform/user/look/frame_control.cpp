// DrawFrameControl: buttons, check boxes, radio buttons, caption buttons,
// scroll arrows, size grips and menu glyphs in the classic look.
//
// Glyphs are pixel pictures at the classic sizes, centred in the control;
// frames are DrawEdge edges. Disabled glyphs are etched: drawn once in the
// highlight colour one pixel down and right, then in the shadow colour.
#include "platform/user/look/painters.h"

#include "platform/gdi/dc.h"
#include "platform/kernel/thread.h"
#include "platform/user/sysparams.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace kestrel::user::look {

namespace {

using Rows = GlyphRows;

// The widest row counts, so a glyph with uneven rows is centred by its longest one; no rows at all
// gives 0.
int rows_width(Rows rows) {
    std::size_t w = 0;
    for (std::string_view r : rows)
        w = std::max(w, r.size());
    return static_cast<int>(w);
}

// A glyph centred in `r`, shifted by `shift` (pressed controls move their
// glyph one pixel down and right).
void centred_glyph(HDC dc, const RECT& r, Rows rows, int color, int shift = 0) {
    const int gw = rows_width(rows);
    const int gh = static_cast<int>(rows.size());
    // Halving rounds towards zero, so an odd spare pixel falls on the right or bottom: a 7-wide
    // glyph in a 12-wide face starts 2 pixels in and leaves 3. A glyph larger than `r` starts
    // outside it, as nothing here clips.
    const int x = r.left + (r.right - r.left - gw) / 2 + shift;
    const int y = r.top + (r.bottom - r.top - gh) / 2 + shift;
    glyph(dc, x, y, rows, color);
}

// The same with every glyph pixel drawn as a `scale` x `scale` block: the
// marks of check boxes and radio buttons grow with the box they sit in.
void centred_glyph_scaled(HDC dc, const RECT& r, Rows rows, int color, int scale) {
    if (scale <= 1) {
        centred_glyph(dc, r, rows, color);
        return;
    }
    // The size is scaled before centring, so the blocks as a whole sit in the middle: a 7 x 7 mark
    // at scale 2 is placed as a 14 x 14 picture.
    const int gw = rows_width(rows) * scale;
    const int gh = static_cast<int>(rows.size()) * scale;
    const int x0 = r.left + (r.right - r.left - gw) / 2;
    const int y0 = r.top + (r.bottom - r.top - gh) / 2;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::string_view line = rows[row];
        for (std::size_t col = 0; col < line.size(); ++col) {
            if (line[col] == '.' || line[col] == ' ')
                continue;
            const int x = x0 + static_cast<int>(col) * scale;
            const int y = y0 + static_cast<int>(row) * scale;
            fill(dc, x, y, x + scale, y + scale, color);
        }
    }
}

// How much a mark drawn for the classic box size grows in a box of `side`
// pixels (13 for a check box's inside of 9, 12 for a radio button).
int mark_scale(int side, int classic) {
    // Whole multiples only, so marks keep their pixel shape. A 26-pixel check box has 22 pixels
    // inside its two-line edge, and 22 / 9 gives scale 2; at 17 inside the scale is still 1. The
    // lower bound keeps a mark visible in boxes under the classic size.
    return std::max(1, side / classic);
}

void state_glyph(HDC dc, const RECT& r, Rows rows, UINT state) {
    const int shift = (state & DFCS_PUSHED) ? 1 : 0;
    if (state & DFCS_INACTIVE) {
        // The shadow copy has to come second: where the two overlap it must cover the highlight,
        // leaving only a light rim below and to the right. A pressed disabled glyph moves as a
        // pair, to offsets 2 and 1.
        centred_glyph(dc, r, rows, COLOR_BTNHIGHLIGHT, shift + 1);
        centred_glyph(dc, r, rows, COLOR_BTNSHADOW, shift);
        return;
    }
    centred_glyph(dc, r, rows, COLOR_BTNTEXT, shift);
}

// Both bits may be set together; the edge colours test BF_MONO before BF_FLAT, so mono wins.
UINT look_flags(UINT state) {
    UINT f = 0;
    if (state & DFCS_FLAT)
        f |= BF_FLAT;
    if (state & DFCS_MONO)
        f |= BF_MONO;
    return f;
}

// The frame of a push button; answers the face inside it.
RECT button_frame(HDC dc, RECT r, UINT state) {
    // `r` is a copy that BF_ADJUST makes draw_edge shrink, so the caller's rectangle stays as it
    // was. A two-line edge turns 16 x 14 into a 12 x 10 face, the single line of flat and mono
    // buttons into 14 x 12.
    UINT flags = BF_RECT | BF_ADJUST | look_flags(state);
    if (!(state & DFCS_TRANSPARENT))
        flags |= BF_MIDDLE;
    if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
        // Pressed and latched buttons sink; flat ones keep a single line.
        if (state & (DFCS_FLAT | DFCS_MONO))
            draw_edge(dc, r, BDR_SUNKENOUTER, flags);
        else
            draw_edge(dc, r, EDGE_SUNKEN, flags | BF_SOFT);
    } else {
        if (state & (DFCS_FLAT | DFCS_MONO))
            draw_edge(dc, r, BDR_RAISEDOUTER, flags);
        else
            draw_edge(dc, r, EDGE_RAISED, flags | BF_SOFT);
    }
    return r;
}

// The largest square that fits, centred. In a 20 x 13 area the side is 13 and the square starts 3
// pixels in, leaving 4 on the right.
RECT square_in(const RECT& r) {
    const int side = std::min(r.right - r.left, r.bottom - r.top);
    const int x = r.left + (r.right - r.left - side) / 2;
    const int y = r.top + (r.bottom - r.top - side) / 2;
    return RECT{x, y, x + side, y + side};
}

constexpr std::string_view kRadioDot[] = {".##.", "####", "####", ".##."};
constexpr std::string_view kBullet[] = {".##.", "####", "####", ".##."};
constexpr std::string_view kMenuArrow[] = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
constexpr std::string_view kMenuArrowLeft[] = {"...#", "..##", ".###", "####",
                                               ".###", "..##", "...#"};
constexpr std::string_view kCheckMark[] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

BOOL draw_check_box(HDC dc, const RECT& area, UINT state) {
    RECT box = square_in(area);
    if (empty_rect(box))
        return TRUE;
    const bool transparent = state & DFCS_TRANSPARENT;
    const bool greyed_face = state & (DFCS_PUSHED | DFCS_INACTIVE);
    RECT inside = box;
    // Neither edge call passes BF_MIDDLE: the inside is filled separately below, so that a
    // transparent box keeps its background and an indeterminate one can be dithered.
    if (state & (DFCS_FLAT | DFCS_MONO)) {
        // One line round a white box.
        draw_edge(dc, inside, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | look_flags(state));
    } else {
        draw_edge(dc, inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    // The third state is not a flag of its own but a three-state box that is also checked; it
    // shows as a dithered face with a shadow-coloured mark.
    const bool indeterminate = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
    if (!transparent) {
        if (indeterminate)
            dither(dc, inside, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT);
        else
            fill(dc, inside, greyed_face ? COLOR_BTNFACE : COLOR_WINDOW);
    }
    if (state & DFCS_CHECKED) {
        int color = (state & DFCS_INACTIVE) || indeterminate ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
        // The scale is taken from the inside left by the edge, not from the whole box, so a flat
        // box, which loses one line instead of two, can reach the next scale slightly earlier.
        centred_glyph_scaled(dc, inside, kCheckMark, color,
                             mark_scale(inside.right - inside.left, 9));
    }
    return TRUE;
}

// Which ring of a radio button a pixel is in: 0 outside, 1 outer ring,
// 2 inner ring, 3 inside. The circle is the one inscribed in the square.
int radio_ring(int x, int y, int side) {
    // Distances run between pixel centres, hence the half pixel in `c`. For a side of 12, `c` is
    // 5.5 and the limits are 5.75, 4.75 and 3.75: along row 5, x = 0 lies 5.52 away (ring 1), x =
    // 1 lies 4.53 away (ring 2) and x = 2 lies 3.54 away (inside).
    const double c = (side - 1) / 2.0;
    const double d = std::hypot(x - c, y - c);
    const double r = side / 2.0;
    if (d >= r - 0.25)
        return 0;
    if (d >= r - 1.25)
        return 1;
    if (d >= r - 2.25)
        return 2;
    return 3;
}

// The rings of a radio button of `side` pixels. A dialog's radio buttons
// share one size, so the last one asked for is kept (up to a size whose
// table stays small); larger ones are worked out pixel by pixel.
class RadioRings {
public:
    explicit RadioRings(int side) : side_(side) {
        static int kept_side = 0;
        static std::vector<std::uint8_t> kept;
        if (side > kMaxKept)
            return;
        if (side != kept_side) {
            kept.resize(static_cast<std::size_t>(side) * side);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    kept[static_cast<std::size_t>(y) * side + x] =
                        static_cast<std::uint8_t>(radio_ring(x, y, side));
            kept_side = side;
        }
        table_ = kept.data();
    }
    int at(int x, int y) const {
        return table_ ? table_[static_cast<std::size_t>(y) * side_ + x] : radio_ring(x, y, side_);
    }

private:
    static constexpr int kMaxKept = 256;
    int side_;
    const std::uint8_t* table_ = nullptr;
};

BOOL draw_radio(HDC dc, const RECT& area, UINT state) {
    RECT box = square_in(area);
    const int side = box.right - box.left;
    if (side <= 0)
        return TRUE;
    const UINT kind = state & 0xff;
    if (kind & DFCS_BUTTONRADIOMASK) {
        // A mask: the circle black on white, for drawing non-square images.
        fill_rgb(dc, box, RGB(255, 255, 255));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (radio_ring(x, y, side))
                    fill_rgb(dc, RECT{box.left + x, box.top + y, box.left + x + 1, box.top + y + 1},
                             RGB(0, 0, 0));
        return TRUE;
    }
    const bool flat = state & (DFCS_FLAT | DFCS_MONO);
    const bool greyed_face = state & (DFCS_PUSHED | DFCS_INACTIVE);
    const int face = greyed_face ? COLOR_BTNFACE : COLOR_WINDOW;
    const RadioRings rings(side);
    // Each row's runs of one colour grow down into the rows below while
    // those have the same run, so the button takes a few dozen fills.
    struct Run {
        int x0, x1, color, top;
        bool continued = false;
    };
    std::vector<Run> open, next;
    auto fill_down_to = [&](const Run& r, int bottom) {
        fill(dc, box.left + r.x0, box.top + r.top, box.left + r.x1, box.top + bottom, r.color);
    };
    for (int y = 0; y < side; ++y) {
        // Pixels above the rising diagonal are lit from the top left.
        int run_start = 0;
        int run_color = -2;
        next.clear();
        auto flush = [&](int end) {
            if (run_color >= 0)
                next.push_back(Run{run_start, end, run_color, y});
        };
        for (int x = 0; x <= side; ++x) {
            int color = -1;
            if (x < side) {
                const bool upper = x + y < side - 1;
                switch (rings.at(x, y)) {
                case 1:
                    if (flat)
                        color = (state & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW;
                    else
                        color = upper ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
                    break;
                case 2:
                    if (flat)
                        color = (state & DFCS_TRANSPARENT) ? -1 : face;
                    else
                        color = upper ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
                    break;
                case 3:
                    color = (state & DFCS_TRANSPARENT) ? -1 : face;
                    break;
                default:
                    break;
                }
            }
            if (color != run_color) {
                flush(x);
                run_start = x;
                run_color = color;
            }
        }
        for (Run& r : next) {
            for (Run& above : open) {
                if (!above.continued && above.x0 == r.x0 && above.x1 == r.x1 &&
                    above.color == r.color) {
                    above.continued = true;
                    r.top = above.top;
                    break;
                }
            }
        }
        for (const Run& above : open)
            if (!above.continued)
                fill_down_to(above, y);
        open.swap(next);
    }
    for (const Run& r : open)
        fill_down_to(r, side);
    if (state & DFCS_CHECKED) {
        const int color = (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
        centred_glyph_scaled(dc, box, kRadioDot, color, mark_scale(side, 12));
    }
    return TRUE;
}

BOOL draw_button(HDC dc, LPRECT rc, UINT state) {
    const UINT kind = state & 0xff;
    if (kind & DFCS_BUTTONPUSH) {
        RECT face = button_frame(dc, *rc, state);
        // Latched but not held: the dither goes over the plain face that button_frame has just
        // filled. While the button is held down, or when it is transparent, the face is left
        // alone.
        if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED) && !(state & DFCS_TRANSPARENT))
            dither(dc, face, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT);
        if (state & DFCS_ADJUSTRECT)
            *rc = face;
        return TRUE;
    }
    if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK))
        return draw_radio(dc, *rc, state);
    // These are compared whole because DFCS_BUTTONCHECK is 0 and cannot be tested as a bit. That
    // is also why the push and radio bits have to be ruled out first.
    if (kind == DFCS_BUTTONCHECK || kind == DFCS_BUTTON3STATE)
        return draw_check_box(dc, *rc, state);
    return FALSE;
}

// Caption glyphs for the standard 16 x 14 buttons, and smaller ones for the
// 12 x 12 buttons of tool windows.
constexpr std::string_view kClose[] = {"##....##", ".##..##.", "..####..", "...##...",
                                       "..####..", ".##..##.", "##....##"};
constexpr std::string_view kSmallClose[] = {"##..##", ".####.", "..##..", ".####.", "##..##"};
// The blank rows make this as tall as the maximize glyph, so centring leaves the bar near the
// bottom of the button rather than in its middle.
constexpr std::string_view kMinimize[] = {"......", "......", "......", "......", "......",
                                          "......", "......", "######", "######"};
constexpr std::string_view kMaximize[] = {"#########", "#########", "#.......#",
                                          "#.......#", "#.......#", "#.......#",
                                          "#.......#", "#.......#", "#########"};
constexpr std::string_view kRestore[] = {"...######", "...######", "...#....#",
                                         "######..#", "######..#", "#....####",
                                         "#....#...", "#....#...", "######..."};
constexpr std::string_view kHelp[] = {"..####..", ".##..##.", ".....##.", "....##..", "...##...",
                                      "...##...", "........", "...##...", "...##..."};

BOOL draw_caption_button(HDC dc, LPRECT rc, UINT state) {
    Rows glyph_rows;
    switch (state & 0xff) {
    case DFCS_CAPTIONCLOSE: {
        // The 4 is the two-line edge on both sides. A 16 x 14 button leaves 10 and gets the large
        // cross; a 12 x 12 one leaves 8 and gets the small one.
        const int inner = std::min(rc->right - rc->left, rc->bottom - rc->top) - 4;
        glyph_rows = inner >= 9 ? Rows(kClose) : Rows(kSmallClose);
        break;
    }
    case DFCS_CAPTIONMIN:
        glyph_rows = kMinimize;
        break;
    case DFCS_CAPTIONMAX:
        glyph_rows = kMaximize;
        break;
    case DFCS_CAPTIONRESTORE:
        glyph_rows = kRestore;
        break;
    case DFCS_CAPTIONHELP:
        glyph_rows = kHelp;
        break;
    default:
        return FALSE;
    }
    // Without DFCS_CHECKED the frame sinks only for DFCS_PUSHED, the same flag that shifts the
    // glyph, so frame and glyph move together.
    RECT face = button_frame(dc, *rc, state & ~DFCS_CHECKED);
    state_glyph(dc, face, glyph_rows, state);
    if (state & DFCS_ADJUSTRECT)
        *rc = face;
    return TRUE;
}

// A solid triangle pointing `dir` (DFCS_SCROLLUP ... RIGHT), sized to the
// button: 7 wide and 4 deep on a 16-pixel button.
std::vector<std::string> arrow_rows(UINT dir, int size) {
    // A 16-pixel button gives depth 4 and base 7, a 13-pixel one 3 and 5; anything under 10
    // shrinks to a single pixel. The base is odd so that the tip is one pixel in the exact middle.
    const int depth = std::max(1, (size - 4) / 3);
    const int base = 2 * depth - 1;
    std::vector<std::string> rows;
    if (dir == DFCS_SCROLLUP || dir == DFCS_SCROLLDOWN) {
        for (int i = 0; i < depth; ++i) {
            // `k` is how far the row reaches to each side of the middle column. At depth 4 an up
            // arrow goes from column 3 alone in row 0 to columns 0 to 6 in row 3; a down arrow
            // takes the same rows in reverse.
            int k = dir == DFCS_SCROLLUP ? i : depth - 1 - i;
            std::string row(static_cast<std::size_t>(base), '.');
            for (int x = depth - 1 - k; x <= depth - 1 + k; ++x)
                row[static_cast<std::size_t>(x)] = '#';
            rows.push_back(row);
        }
        return rows;
    }
    for (int y = 0; y < base; ++y) {
        int k = depth - 1 - std::abs(y - (depth - 1)); // 0 at the tips, depth-1 mid
        std::string row(static_cast<std::size_t>(depth), '.');
        for (int x = 0; x <= k; ++x) {
            // Rows grow from the flat side of the triangle: a left arrow fills from its last
            // column back, a right arrow from column 0 on. Only the middle row reaches the tip.
            int col = dir == DFCS_SCROLLLEFT ? depth - 1 - x : x;
            row[static_cast<std::size_t>(col)] = '#';
        }
        rows.push_back(row);
    }
    return rows;
}

void draw_rows(HDC dc, const RECT& r, const std::vector<std::string>& rows, UINT state) {
    // The first row can speak for the rest because arrow_rows pads each row to the same length.
    const int gw = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    const int gh = static_cast<int>(rows.size());
    const int shift = (state & DFCS_PUSHED) ? 1 : 0;
    auto paint = [&](int color, int extra) {
        const int x = r.left + (r.right - r.left - gw) / 2 + shift + extra;
        const int y0 = r.top + (r.bottom - r.top - gh) / 2 + shift + extra;
        for (int i = 0; i < gh; ++i) {
            const std::string_view row = rows[static_cast<std::size_t>(i)];
            // The rows are owned strings while glyph takes a span of views, so each row goes over
            // as a span of one, at its own y.
            glyph(dc, x, y0 + i, Rows(&row, 1), color);
        }
    };
    if (state & DFCS_INACTIVE) {
        paint(COLOR_BTNHIGHLIGHT, 1);
        paint(COLOR_BTNSHADOW, 0);
        return;
    }
    paint(COLOR_BTNTEXT, 0);
}

void draw_size_grip(HDC dc, const RECT& r, UINT state) {
    if (!(state & DFCS_TRANSPARENT))
        fill(dc, r, COLOR_BTNFACE);
    const int side = std::min(r.right - r.left, r.bottom - r.top);
    // Diagonal lines from the bottom-right corner: a highlight line, two
    // shadow lines and a gap, repeated.
    for (int k = 1; k < side; ++k) {
        int color;
        switch (k % 4) {
        case 1:
            color = COLOR_BTNHIGHLIGHT;
            break;
        case 2:
        case 3:
            color = COLOR_BTNSHADOW;
            break;
        default:
            // This continues the outer loop, so every fourth line is skipped and shows the
            // background.
            continue;
        }
        for (int i = 0; i <= k; ++i) {
            int x = r.right - 1 - i;
            int y = r.bottom - 1 - (k - i);
            fill(dc, x, y, x + 1, y + 1, color);
        }
    }
}

BOOL draw_scroll(HDC dc, LPRECT rc, UINT state) {
    const UINT kind = state & 0xff;
    if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        draw_size_grip(dc, *rc, state);
        return TRUE;
    }
    UINT dir;
    switch (kind) {
    case DFCS_SCROLLUP:
    case DFCS_SCROLLDOWN:
    case DFCS_SCROLLLEFT:
    case DFCS_SCROLLRIGHT:
        dir = kind;
        break;
    case DFCS_SCROLLCOMBOBOX:
        dir = DFCS_SCROLLDOWN;
        break;
    default:
        return FALSE;
    }
    RECT face;
    if (state & DFCS_PUSHED) {
        // A held arrow goes flat: one shadow line round the face.
        face = *rc;
        // The held look is the same for every style: the flat and mono flags of `state` are not
        // consulted here.
        UINT flags = BF_RECT | BF_ADJUST | BF_FLAT;
        if (!(state & DFCS_TRANSPARENT))
            flags |= BF_MIDDLE;
        draw_edge(dc, face, BDR_SUNKENOUTER, flags);
    } else {
        face = button_frame(dc, *rc, state);
    }
    // Measured on the outer rectangle because the face is larger while held (14 instead of 12 on a
    // 16-pixel button). The arrow therefore keeps its size, and pressing moves it by exactly the
    // one-pixel shift.
    const int size = std::min(rc->right - rc->left, rc->bottom - rc->top);
    draw_rows(dc, face, arrow_rows(dir, size), state);
    if (state & DFCS_ADJUSTRECT)
        *rc = face;
    return TRUE;
}

// Menu glyphs are masks: black on white, for the menu code to blit.
BOOL draw_menu_glyph(HDC dc, LPRECT rc, UINT state) {
    Rows rows;
    switch (state & 0xff) {
    case DFCS_MENUCHECK:
        rows = kCheckMark;
        break;
    case DFCS_MENUBULLET:
        rows = kBullet;
        break;
    case DFCS_MENUARROW:
        rows = kMenuArrow;
        break;
    // Despite its name this value selects the arrow that points left.
    case DFCS_MENUARROWRIGHT:
        rows = kMenuArrowLeft;
        break;
    default:
        return FALSE;
    }
    if (!(state & DFCS_TRANSPARENT))
        fill(dc, *rc, COLOR_WINDOW);
    // Pushed and inactive flags are ignored here: the glyph is neither shifted nor etched.
    centred_glyph(dc, *rc, rows, COLOR_WINDOWTEXT);
    return TRUE;
}

} // namespace

} // namespace kestrel::user::look

using namespace kestrel;

WINUSERAPI BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
    if (!kernel::gui_thread_check("DrawFrameControl"))
        return FALSE;
    if (!gdi::dc_from_handle(hdc))
        return FALSE;
    if (!lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lprc->right < lprc->left || lprc->bottom < lprc->top)
        return FALSE;
    switch (uType) {
    case DFC_BUTTON:
        return user::look::draw_button(hdc, lprc, uState);
    case DFC_CAPTION:
        return user::look::draw_caption_button(hdc, lprc, uState);
    case DFC_SCROLL:
        return user::look::draw_scroll(hdc, lprc, uState);
    case DFC_MENU:
    case DFC_POPUPMENU:
        return user::look::draw_menu_glyph(hdc, lprc, uState);
    default:
        return FALSE;
    }
}
