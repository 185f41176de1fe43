/*
 * Draws the built-in pictures with a few raster primitives on a 32 x 32 canvas and hands them out
 * as IconImage values. Both public functions work on a fresh Canvas: shapes are painted in order,
 * later ones covering earlier ones, and image() then turns the result into colours and a mask.
 * Nothing is kept between calls. Shapes made of bare black strokes need halo() after the last
 * stroke and before image(), while filled shapes bring their own white body.
 */
#include "platform/user/services/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace kestrel::user::services {
namespace {

constexpr int kSide = 32;
// Colours are 0xRRGGBB, as the red disc 0xC00000 below shows. This is the reverse byte order of a
// COLORREF, so RGB() values must not be passed in.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct Pt {
    int x, y;
};

// A 32 x 32 picture; pixels start transparent.
class Canvas {
public:
    // Colour 0 is also kBlack, so colour alone cannot tell an untouched pixel from a black one;
    // that is why opacity has its own array.
    Canvas() : color_(kSide * kSide, 0), opaque_(kSide * kSide, 0) {}

    // Every primitive ends here, so shapes may run over the edge and are simply clipped, and
    // colour and opacity stay in step. Pixels are stored row by row: (3, 2) is element 2 * 32 + 3
    // = 67.
    void set(int x, int y, std::uint32_t c) {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide)
            return;
        color_[y * kSide + x] = c;
        opaque_[y * kSide + x] = 1;
    }
    // Off-canvas points answer false, which lets halo() probe the neighbours of border pixels.
    bool opaque(int x, int y) const {
        return x >= 0 && y >= 0 && x < kSide && y < kSide && opaque_[y * kSide + x];
    }
    // Has no range check; ask opaque() first, as halo() does.
    std::uint32_t at(int x, int y) const { return color_[y * kSide + x]; }

    // Bresenham's line in integers, both ends included; equal ends give one pixel. From (0,0) to
    // (3,1), dx = 3, dy = -1 and err starts at 2, which paints (0,0), (1,0), (2,1), (3,1).
    void line(Pt a, Pt b, std::uint32_t c) {
        int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            set(a.x, a.y, c);
            if (a.x == b.x && a.y == b.y)
                return;
            // Both tests must use the error as it was before this step; when both hold, the step
            // is diagonal.
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                a.x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                a.y += sy;
            }
        }
    }
    // Needs at least one point, because the loop looks one past the first; a single point draws
    // nothing.
    void polyline(std::initializer_list<Pt> pts, std::uint32_t c) {
        for (auto it = pts.begin(); it + 1 != pts.end(); ++it)
            line(*it, *(it + 1), c);
    }
    // Fills a polygon (pixel centres inside, even-odd) and outlines it.
    void polygon(std::initializer_list<Pt> pts, std::uint32_t fill, std::uint32_t edge) {
        std::vector<Pt> v(pts);
        for (int y = 0; y < kSide; ++y) {
            std::vector<double> xs;
            // Rows are sampled at half heights while corners are integers, so a scan line never
            // passes through a corner.
            double cy = y + 0.5;
            for (std::size_t i = 0; i < v.size(); ++i) {
                Pt a = v[i], b = v[(i + 1) % v.size()];
                // An edge counts only when its ends lie on different sides of the scan line. This
                // drops horizontal edges, so the division below never has a zero divisor, and
                // leaves an even number of crossings.
                if ((a.y <= cy) == (b.y <= cy))
                    continue;
                xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings pair up as entry and exit. For the triangle (15,1), (30,29), (1,29)
            // at y = 14 they are 8.25 and about 22.23, so pixels 8 to 21 are filled, those whose
            // centres lie between.
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 < xs[i + 1]; ++x)
                    set(x, y, fill);
        }
        // The outline comes after the fill so that the edge colour wins on the border pixels.
        for (std::size_t i = 0; i < v.size(); ++i)
            line(v[i], v[(i + 1) % v.size()], edge);
    }
    // Right and bottom are excluded: rect(14, 9, 17, 21) is 3 wide and 12 high.
    void rect(int l, int t, int r, int b, std::uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                set(x, y, c);
    }
    // The radius is inclusive, so the disc is 2 * radius + 1 pixels across: centre 15 with radius
    // 14 covers 1 to 29.
    void disc(int cx, int cy, int radius, std::uint32_t c) {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    set(x, y, c);
    }
    // Keeps squared distances above inner² and up to radius². With radius 9 and width 3 that is 37
    // to 81.
    void ring(int cx, int cy, int radius, int width, std::uint32_t c) {
        int inner = radius - width;
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) {
                int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d <= radius * radius && d > inner * inner)
                    set(x, y, c);
            }
    }
    // A white rim around every black stroke, so a cursor shows on any
    // background.
    void halo() {
        // Neighbours are judged on the picture as it was before the rim. Only unpainted pixels
        // change, so white fills survive, and all eight neighbours count, so the rim also closes
        // around corners.
        Canvas copy = *this;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (copy.opaque(x, y))
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (copy.opaque(x + dx, y + dy) && copy.at(x + dx, y + dy) == kBlack)
                            set(x, y, kWhite);
            }
    }

    // The mask is the inverse of opaque_: 0 where something was painted, 1 where the background
    // shows. The hot spot is passed through unchecked.
    IconImage image(POINT hot) const {
        IconImage im;
        im.width = im.height = kSide;
        im.hotspot = hot;
        im.color = color_;
        im.mask.resize(color_.size());
        for (std::size_t i = 0; i < color_.size(); ++i)
            im.mask[i] = opaque_[i] ? 0 : 1;
        return im;
    }

private:
    std::vector<std::uint32_t> color_;
    std::vector<std::uint8_t> opaque_;
};

// The tip is at (ox, oy), which is why the cursors built on it keep the hot spot (0, 0).
void arrow(Canvas& c, int ox = 0, int oy = 0) {
    c.polygon({{ox, oy},
               {ox, oy + 16},
               {ox + 4, oy + 12},
               {ox + 7, oy + 19},
               {ox + 9, oy + 18},
               {ox + 6, oy + 11},
               {ox + 11, oy + 11}},
              kWhite, kBlack);
}

// Two triangles of height s meet at (ox + s / 2, oy + s), and the end plates stick out one pixel
// on both sides. With (1, 1, 12) the waist is (7, 13), the hot spot of the wait cursor.
void hourglass(Canvas& c, int ox, int oy, int s) {
    c.polygon({{ox, oy}, {ox + s, oy}, {ox + s / 2, oy + s}}, kWhite, kBlack);
    c.polygon({{ox + s / 2, oy + s}, {ox + s, oy + 2 * s}, {ox, oy + 2 * s}}, kWhite, kBlack);
    c.line({ox - 1, oy}, {ox + s + 1, oy}, kBlack);
    c.line({ox - 1, oy + 2 * s}, {ox + s + 1, oy + 2 * s}, kBlack);
}

// A double-headed arrow from a to b.
void double_arrow(Canvas& c, Pt a, Pt b) {
    c.line(a, b, kBlack);
    // Only the sign of the direction is kept, so the barbs line up with the shaft only when it is
    // horizontal, vertical or at 45 degrees.
    int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
    for (Pt tip : {a, b}) {
        // (sx, sy) points from this tip back into the shaft, so it is reversed at b. For (2,2) to
        // (16,16) the longest barbs at the first tip end at (2,8) and (8,2).
        int sx = tip.x == a.x && tip.y == a.y ? dx : -dx;
        int sy = tip.x == a.x && tip.y == a.y ? dy : -dy;
        // Two barbs back along the shaft, at right angles to each other.
        for (int k = 1; k <= 3; ++k) {
            c.line(tip, {tip.x + sx * k - sy * k, tip.y + sy * k + sx * k}, kBlack);
            c.line(tip, {tip.x + sx * k + sy * k, tip.y + sy * k - sx * k}, kBlack);
        }
    }
}

// Covers 7 x 12 pixels from (ox, oy). The second stroke runs just inside the first to thicken it.
void question_mark(Canvas& c, int ox, int oy, std::uint32_t col) {
    c.polyline({{ox, oy + 2},
                {ox + 1, oy},
                {ox + 5, oy},
                {ox + 6, oy + 2},
                {ox + 6, oy + 4},
                {ox + 3, oy + 6},
                {ox + 3, oy + 8}},
               col);
    c.polyline({{ox + 1, oy + 2},
                {ox + 2, oy + 1},
                {ox + 4, oy + 1},
                {ox + 5, oy + 2},
                {ox + 5, oy + 4},
                {ox + 2, oy + 6},
                {ox + 2, oy + 8}},
               col);
    c.rect(ox + 2, oy + 10, ox + 4, oy + 12, col);
}

// Expects an index already clamped by system_cursor_image; any value without a case would draw the
// help cursor. Cases that leave hot alone point with the arrow's tip.
IconImage cursor(int index) {
    Canvas c;
    POINT hot{0, 0};
    switch (index) {
    case 0: // arrow
        arrow(c);
        break;
    case 1: // I-beam
        c.line({8, 2}, {8, 17}, kBlack);
        c.line({5, 1}, {7, 1}, kBlack);
        c.line({9, 1}, {11, 1}, kBlack);
        c.line({5, 18}, {7, 18}, kBlack);
        c.line({9, 18}, {11, 18}, kBlack);
        c.halo();
        hot = {8, 9};
        break;
    case 2: // wait
        hourglass(c, 1, 1, 12);
        hot = {7, 13};
        break;
    case 3: // cross
        c.line({0, 10}, {20, 10}, kBlack);
        c.line({10, 0}, {10, 20}, kBlack);
        c.halo();
        hot = {10, 10};
        break;
    case 4: // up arrow
        c.polygon({{6, 0}, {12, 6}, {8, 6}, {8, 18}, {4, 18}, {4, 6}, {0, 6}}, kWhite, kBlack);
        hot = {6, 0};
        break;
    case 5: // size NW-SE
        double_arrow(c, {2, 2}, {16, 16});
        c.halo();
        hot = {9, 9};
        break;
    case 6: // size NE-SW
        double_arrow(c, {16, 2}, {2, 16});
        c.halo();
        hot = {9, 9};
        break;
    case 7: // size W-E
        double_arrow(c, {1, 9}, {19, 9});
        c.halo();
        hot = {10, 9};
        break;
    case 8: // size N-S
        double_arrow(c, {9, 1}, {9, 19});
        c.halo();
        hot = {9, 10};
        break;
    case 9: // size all
        double_arrow(c, {1, 10}, {19, 10});
        double_arrow(c, {10, 1}, {10, 19});
        c.halo();
        hot = {10, 10};
        break;
    case 10: // no
        c.ring(10, 10, 9, 3, kBlack);
        // Three neighbouring diagonals make a thick bar; their ends lie within the ring, so bar
        // and ring join.
        c.line({4, 4}, {16, 16}, kBlack);
        c.line({5, 4}, {16, 15}, kBlack);
        c.line({4, 5}, {15, 16}, kBlack);
        c.halo();
        hot = {10, 10};
        break;
    case 11: // hand
        c.polygon({{5, 0},
                   {8, 0},
                   {8, 7},
                   {15, 8},
                   {16, 17},
                   {13, 21},
                   {6, 21},
                   {1, 13},
                   {3, 11},
                   {5, 13}},
                  kWhite, kBlack);
        hot = {6, 0};
        break;
    case 12: // app starting
        arrow(c);
        hourglass(c, 13, 12, 6);
        break;
    default: // help
        arrow(c);
        question_mark(c, 13, 1, kBlack);
        c.halo();
        break;
    }
    return c.image(hot);
}

} // namespace

// An index out of range gets the nearest cursor instead of failing: -1 gives the arrow, 20 gives
// help.
IconImage system_cursor_image(int index) {
    return cursor(std::clamp(index, 0, kSystemCursorCount - 1));
}

std::optional<IconImage> system_icon_image(ULONG_PTR id) {
    Canvas c;
    switch (id) {
    case 32512: // application: a small window
        // The white rectangle is one pixel smaller on every side, which leaves the black one
        // showing as a frame.
        c.rect(1, 3, 31, 29, kBlack);
        c.rect(2, 4, 30, 28, kWhite);
        c.rect(2, 4, 30, 9, 0x000080);
        break;
    case 32513: // hand / error: a red disc with a white cross
        c.disc(15, 15, 14, 0xC00000);
        for (int k = -1; k <= 1; ++k) {
            c.line({9 + k, 9}, {21 + k, 21}, kWhite);
            c.line({21 + k, 9}, {9 + k, 21}, kWhite);
        }
        break;
    case 32514: // question
        c.disc(15, 15, 14, 0x0000C0);
        question_mark(c, 12, 8, kWhite);
        break;
    case 32515: // exclamation: a yellow triangle
        c.polygon({{15, 1}, {30, 29}, {1, 29}}, 0xFFFF00, kBlack);
        c.rect(14, 9, 17, 21, kBlack);
        c.rect(14, 23, 17, 26, kBlack);
        break;
    case 32516: // asterisk / information
        c.disc(15, 15, 14, 0x0000C0);
        c.rect(14, 7, 17, 10, kWhite);
        c.rect(14, 12, 17, 24, kWhite);
        break;
    case 32517: // the system's own mark: four panes
        // As right and bottom are excluded, the panes cover 2 to 14 and 17 to 29, with a
        // transparent gap of two pixels.
        c.rect(2, 2, 15, 15, 0xE00000);
        c.rect(17, 2, 30, 15, 0x00A000);
        c.rect(2, 17, 15, 30, 0x0000E0);
        c.rect(17, 17, 30, 30, 0xE0C000);
        break;
    case 32518: // shield
        c.polygon({{15, 1}, {29, 5}, {27, 19}, {15, 30}, {3, 19}, {1, 5}}, 0x0050C0, kBlack);
        c.polygon({{15, 5}, {25, 8}, {24, 18}, {15, 26}}, 0xF0C000, 0xF0C000);
        break;
    default:
        // Unlike the cursors, unknown ids are reported and not replaced by a near one.
        return std::nullopt;
    }
    return c.image(POINT{16, 16});
}

} // namespace kestrel::user::services
