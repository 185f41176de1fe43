/*
 * Draws shapes, lines and regions on small canvases and compares the pixels with pictures written
 * out as text, or with a rule worked out pixel by pixel. A Board supplies white paper and selects
 * a pen and a brush of distinct colours; a test draws through its DC, and picture() turns the
 * result into rows of letters. The table-driven drawing tests build a new Board for each case, so
 * modes set by one case cannot leak into the next. The last test covers return values, last errors
 * and the current position.
 */
#include "platform/gdi/core/canvas.h"
#include "platform/gdi/geom/region.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kestrel::gdi {
namespace {

using testing::Canvas;

// The four colours must stay distinct, because a pixel's colour is the sole evidence of what
// painted it.
constexpr COLORREF kPen = RGB(200, 0, 0);
constexpr COLORREF kBrush = RGB(0, 0, 200);
constexpr COLORREF kBack = RGB(0, 150, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// The canvas as rows of characters: P pen, B brush, K background colour,
// '.' untouched paper, '?' anything else.
std::vector<std::string> picture(const Canvas& c, int w, int h) {
    std::vector<std::string> rows;
    // Callers pass the full size of the canvas, so a stray pixel anywhere shows up in the
    // comparison.
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            // The canvas holds pixels in its own format, so each COLORREF has to be converted
            // before it can be compared.
            std::uint32_t p = c.at(x, y);
            row += p == colorref_to_pixel(kPen)     ? 'P'
                   : p == colorref_to_pixel(kBrush) ? 'B'
                   : p == colorref_to_pixel(kBack)  ? 'K'
                   : p == colorref_to_pixel(kPaper) ? '.'
                                                    : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A canvas on white paper with a pen and a brush selected; objects are
// freed with the canvas.
struct Board {
    // A member is destroyed after the destructor's body has run, so the DC is still usable while
    // ~Board puts the stock objects back.
    Canvas canvas;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    Board(int w, int h, int pen_style, int pen_width, bool with_brush = true) : canvas(w, h) {
        canvas.fill(colorref_to_pixel(kPaper));
        pen = CreatePen(pen_style, pen_width, kPen);
        brush = with_brush ? CreateSolidBrush(kBrush) : nullptr;
        SelectObject(canvas.dc, pen);
        // Without a brush of its own the board selects the stock null brush, since the DC would
        // otherwise keep its default white one and paint interiors.
        SelectObject(canvas.dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
        // Makes the gaps of an opaque dashed or hatched stroke visible as K; in white they would
        // look like untouched paper.
        SetBkColor(canvas.dc, kBack);
    }
    ~Board() {
        // A pen or brush must not be deleted while it is selected into a DC, so stock objects take
        // their place first.
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        if (brush)
            DeleteObject(brush);
    }
    HDC dc() const { return canvas.dc; }
};

// One drawing and the picture it must give. want also sets the canvas size, so it needs at least
// one row and all its rows must be equally long.
struct DrawCase {
    const char* name;
    int pen_style, pen_width;
    std::function<void(HDC)> draw;
    std::vector<std::string> want;
};

TEST(GdiShapes, PixelRules) {
    // The first character of the first row is pixel (0, 0). Rectangle(1, 1, 6, 5) therefore covers
    // columns 1 to 5 and rows 1 to 4, and the null pen takes one more column and row away. With
    // the 3 pixel pen, the outline columns 2 and 7 grow to 1-3 and 6-8, leaving brush in columns 4
    // and 5 of row 4. The inside-frame case gives the same picture from a larger box, because its
    // stroke grows inwards only.
    const DrawCase cases[] = {
        {"rectangle: outline inside the box, right and bottom excluded",
         PS_SOLID,
         1,
         [](HDC dc) { Rectangle(dc, 1, 1, 6, 5); },
         {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
        {"rectangle with the null pen is a pixel smaller",
         PS_NULL,
         1,
         [](HDC dc) { Rectangle(dc, 1, 1, 6, 5); },
         {"........", ".BBBB...", ".BBBB...", ".BBBB...", "........", "........"}},
        {"rectangle given right to left",
         PS_SOLID,
         0,
         [](HDC dc) { Rectangle(dc, 6, 5, 1, 1); },
         {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
        {"wide pen is centred on the outline",
         PS_SOLID,
         3,
         [](HDC dc) { Rectangle(dc, 2, 2, 8, 7); },
         {"..........", ".PPPPPPPP.", ".PPPPPPPP.", ".PPPPPPPP.", ".PPPBBPPP.", ".PPPPPPPP.",
          ".PPPPPPPP.", ".PPPPPPPP.", ".........."}},
        {"inside-frame pen stays in the box",
         PS_INSIDEFRAME,
         3,
         [](HDC dc) { Rectangle(dc, 1, 1, 9, 8); },
         {"..........", ".PPPPPPPP.", ".PPPPPPPP.", ".PPPPPPPP.", ".PPPBBPPP.", ".PPPPPPPP.",
          ".PPPPPPPP.", ".PPPPPPPP.", ".........."}},
        {"ellipse outline and interior",
         PS_SOLID,
         1,
         [](HDC dc) { Ellipse(dc, 0, 0, 7, 7); },
         {"..PPP..", ".PBBBP.", "PBBBBBP", "PBBBBBP", "PBBBBBP", ".PBBBP.", "..PPP.."}},
        {"round rect",
         PS_SOLID,
         1,
         [](HDC dc) { RoundRect(dc, 0, 0, 8, 6, 4, 4); },
         {".PPPPPP.", "PBBBBBBP", "PBBBBBBP", "PBBBBBBP", "PBBBBBBP", ".PPPPPP."}},
        {"LineTo leaves out its end point and moves on",
         PS_SOLID,
         1,
         [](HDC dc) {
             MoveToEx(dc, 1, 1, nullptr);
             LineTo(dc, 6, 1);
             // Pixel (6, 1) was left out by the first line and is painted here as the start of the
             // second; (6, 4) then stays blank.
             LineTo(dc, 6, 4);
         },
         {"........", ".PPPPPP.", "......P.", "......P.", "........"}},
        {"wide line has round ends and keeps its end",
         PS_SOLID,
         3,
         [](HDC dc) {
             MoveToEx(dc, 2, 2, nullptr);
             // Half the width is added on all sides: rows 1 to 3, and columns 1 to 7 for a line
             // from 2 to 6.
             LineTo(dc, 6, 2);
         },
         {"........", ".PPPPPPP", ".PPPPPPP", ".PPPPPPP", "........"}},
        {"dotted pen paints gaps in the background colour when opaque",
         PS_DOT,
         1,
         [](HDC dc) {
             MoveToEx(dc, 0, 1, nullptr);
             // The pattern is three pixels on and three off, starting at the first point: columns
             // 0-2 pen, 3-5 gap, 6-8 pen, and column 9 opens the next gap.
             LineTo(dc, 10, 1);
         },
         {"..........", "PPPKKKPPPK", ".........."}},
        {"dotted pen leaves gaps alone when transparent",
         PS_DOT,
         1,
         [](HDC dc) {
             // A new DC is opaque, as the case above relies on, so the mode has to be changed
             // before the line is drawn.
             SetBkMode(dc, TRANSPARENT);
             MoveToEx(dc, 0, 1, nullptr);
             LineTo(dc, 10, 1);
         },
         {"..........", "PPP...PPP.", ".........."}},
        {"dashed styles draw solid on wide pens",
         PS_DASH,
         2,
         [](HDC dc) {
             MoveToEx(dc, 1, 1, nullptr);
             // Two pixels of width around y = 1 fill rows 0 and 1, and the round ends stretch the
             // line to columns 0 to 8. An ordinary pen wider than one pixel ignores its dash
             // style.
             LineTo(dc, 8, 1);
         },
         {"PPPPPPPPP.", "PPPPPPPPP.", ".........."}},
        {"polygon: fill by the points, closed outline",
         PS_SOLID,
         1,
         [](HDC dc) {
             const POINT tri[] = {{1, 1}, {7, 1}, {1, 7}};
             // The edge from the last point back to the first is implied and gives the left
             // column. The slanted edge follows x + y = 8, so row 2 ends at column 6.
             Polygon(dc, tri, 3);
         },
         {"........", ".PPPPPPP", ".PBBBBP.", ".PBBBP..", ".PBBP...", ".PBP....", ".PP.....",
          ".P......"}},
        {"polyline leaves out only the last point",
         PS_SOLID,
         1,
         [](HDC dc) {
             const POINT pts[] = {{1, 1}, {4, 1}, {4, 3}};
             // The corner (4, 1) is painted because the second segment starts there; the final
             // point (4, 3) has no segment after it.
             Polyline(dc, pts, 3);
         },
         {"......", ".PPPP.", "....P.", "......"}},
        {"pie: the upper right quarter",
         PS_SOLID,
         1,
         [](HDC dc) {
             SetArcDirection(dc, AD_COUNTERCLOCKWISE);
             // The first radial point lies to the right of the centre and the second above it.
             // Counterclockwise that spans the upper right quarter; clockwise it would span the
             // other three.
             Pie(dc, 0, 0, 9, 9, 9, 4, 4, 0);
         },
         {"....PPP..", "....PBBP.", "....PBBBP", "....PBBBP", "....PPPPP", ".........", ".........",
          ".........", "........."}},
        {"chord: the lower half",
         PS_SOLID,
         1,
         [](HDC dc) {
             SetArcDirection(dc, AD_COUNTERCLOCKWISE);
             // From the left point counterclockwise to the right one, the curve runs through the
             // bottom. The chord that closes it is the full row 3.
             Chord(dc, 0, 0, 9, 7, 0, 3, 9, 3);
         },
         {".........", ".........", ".........", "PPPPPPPPP", "PBBBBBBBP", ".PBBBBBP.",
          "..PPPPP.."}},
        {"arc has no interior",
         PS_SOLID,
         1,
         [](HDC dc) {
             SetArcDirection(dc, AD_COUNTERCLOCKWISE);
             // The same kind of sweep as the chord, but with no closing line, so the selected
             // brush has nothing to fill and the inside stays paper.
             Arc(dc, 0, 0, 7, 7, 0, 3, 7, 3);
         },
         {".......", ".......", ".......", "P.....P", "P.....P", ".P...P.", "..PPP.."}},
        {"null pen draws no line",
         PS_NULL,
         1,
         [](HDC dc) {
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 5, 0);
         },
         {"......"}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected picture fixes the canvas size, with the first row standing for the width of
        // them all.
        int w = static_cast<int>(c.want[0].size()), h = static_cast<int>(c.want.size());
        Board b(w, h, c.pen_style, c.pen_width);
        c.draw(b.dc());
        EXPECT_EQ(picture(b.canvas, w, h), c.want);
    }
}

TEST(GdiShapes, MappingModesScaleShapesAndWidePensButNotCosmeticOnes) {
    // A width of 0 stays one pixel at any scale, while a width of 2 is in logical units and
    // doubles with the shape.
    struct Case {
        int pen_width;
        std::vector<std::string> want;
    } cases[] = {
        {0,
         {"..........", "..........", "..PPPPPP..", "..PBBBBP..", "..PBBBBP..", "..PBBBBP..",
          "..PBBBBP..", "..PPPPPP.."}},
        // Four device pixels wide: from two left of the outline to one right.
        {2,
         {"PPPPPPPPP.", "PPPPPPPPP.", "PPPPPPPPP.", "PPPPPPPPP.", "PPPPBPPPP.", "PPPPPPPPP.",
          "PPPPPPPPP.", "PPPPPPPPP."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen_width);
        Board b(10, 8, PS_SOLID, c.pen_width);
        // Has to come before the extents, which are ignored in MM_TEXT.
        SetMapMode(b.dc(), MM_ANISOTROPIC);
        SetWindowExtEx(b.dc(), 1, 1, nullptr);
        // One logical unit becomes two device pixels. With the origin at 2, logical 3 lands on 2 +
        // 3 * 2 = 8.
        SetViewportExtEx(b.dc(), 2, 2, nullptr);
        SetViewportOrgEx(b.dc(), 2, 2, nullptr);
        Rectangle(b.dc(), 0, 0, 3, 3); // device (2, 2) - (8, 8)
        EXPECT_EQ(picture(b.canvas, 10, 8), c.want);
    }
}

TEST(GdiShapes, ExtendedGeometricPensKeepTheirCaps) {
    // The board's own pen is the null pen, so whatever is painted here comes from the extended
    // pens.
    Board b(9, 5, PS_NULL, 1);
    LOGBRUSH lb{BS_SOLID, kPen, 0};
    // With flat ends the line from 2 to 6 fills columns 2 to 5 and stops. The round ends of an
    // ordinary 3 pixel pen would add a pixel beyond each end point.
    HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 3, &lb, 0, nullptr);
    ASSERT_NE(flat, nullptr);
    HGDIOBJ old = SelectObject(b.dc(), flat);
    MoveToEx(b.dc(), 2, 2, nullptr);
    LineTo(b.dc(), 6, 2);
    EXPECT_EQ(picture(b.canvas, 9, 5),
              (std::vector<std::string>{".........", "..PPPP...", "..PPPP...", "..PPPP...",
                                        "........."}));
    // Wide extended pens keep their dashes: three widths on, one off.
    HPEN dashed = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 2, &lb, 0, nullptr);
    SelectObject(b.dc(), dashed);
    MoveToEx(b.dc(), 0, 4, nullptr);
    LineTo(b.dc(), 9, 4);
    // At width 2 a dash is 6 pixels and a gap 2, so column 8 starts the next dash. The gap stays
    // paper although the DC is opaque. Only row 4 is compared, because the first line already
    // painted row 3.
    EXPECT_EQ(picture(b.canvas, 9, 5)[4], "PPPPPP..P");
    // Puts the board's pen back so that both extended pens are free to be deleted.
    SelectObject(b.dc(), old);
    DeleteObject(flat);
    DeleteObject(dashed);
}

// Geometric pens made with a hatch brush paint their strokes with the hatch:
// line pixels in the brush colour, gaps in the background colour when
// opaque and untouched when transparent. A null brush makes a null pen.
TEST(GdiShapes, HatchedPensPaintTheirStrokesWithTheHatch) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Board b(9, 8, PS_NULL, 1);
        SetBkMode(b.dc(), mode);
        // The hatch lines take kPen, so they read as P. In the nine columns one vertical line
        // falls, at column 4.
        LOGBRUSH lb{BS_HATCHED, kPen, HS_VERTICAL};
        HPEN hatched = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 4, &lb, 0, nullptr);
        ASSERT_NE(hatched, nullptr);
        HGDIOBJ old = SelectObject(b.dc(), hatched);
        MoveToEx(b.dc(), 0, 4, nullptr);
        LineTo(b.dc(), 9, 4);
        const std::string stroke = mode == OPAQUE ? "KKKKPKKKK" : "....P....";
        int painted = 0;
        for (const std::string& row : picture(b.canvas, 9, 8)) {
            // The test does not fix which rows the stroke covers, only how they look and, below,
            // that there are as many of them as the pen is wide. A transparent row still counts,
            // since its hatch pixel sets it apart from blank paper.
            if (row == ".........")
                continue;
            EXPECT_EQ(row, stroke) << "mode " << mode;
            ++painted;
        }
        EXPECT_EQ(painted, 4) << "mode " << mode;
        EXTLOGPEN elp{};
        // The pen must report the brush style it was made with.
        ASSERT_GT(GetObject(hatched, sizeof elp, &elp), 0);
        EXPECT_EQ(elp.elpBrushStyle, static_cast<UINT>(BS_HATCHED));

        LOGBRUSH none{BS_NULL, 0, 0};
        HPEN null_pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 4, &none, 0, nullptr);
        // A null brush is not an error: the call has to return a real pen that paints nothing.
        ASSERT_NE(null_pen, nullptr);
        // Wipes out the hatched stroke, or the blank rows expected below would fail because of the
        // earlier line.
        b.canvas.fill(colorref_to_pixel(kPaper));
        SelectObject(b.dc(), null_pen);
        MoveToEx(b.dc(), 0, 4, nullptr);
        LineTo(b.dc(), 9, 4);
        for (const std::string& row : picture(b.canvas, 9, 8))
            EXPECT_EQ(row, ".........");
        SelectObject(b.dc(), old);
        DeleteObject(hatched);
        DeleteObject(null_pen);
    }
}

// Every primitive drawn through a clip region paints exactly the part of its
// unclipped picture that lies in the region, and nothing else.
TEST(GdiShapes, EveryPrimitiveHonoursTheClipRegion) {
    // These lambdas run twice per combination, once without and once with a clip, so those that
    // need regions or brushes create and free their own. Some coordinates lie outside the 30 by 24
    // canvas on purpose, such as the line from (-5, -3) to (40, 27), so a shape is also cut by the
    // canvas edge.
    const std::pair<const char*, std::function<void(HDC)>> prims[] = {
        {"Rectangle", [](HDC dc) { Rectangle(dc, 2, 3, 27, 20); }},
        {"Ellipse", [](HDC dc) { Ellipse(dc, 1, 1, 29, 23); }},
        {"RoundRect", [](HDC dc) { RoundRect(dc, 0, 2, 30, 22, 9, 7); }},
        {"Pie", [](HDC dc) { Pie(dc, 1, 1, 29, 23, 30, 0, 0, 12); }},
        {"Chord", [](HDC dc) { Chord(dc, 1, 1, 29, 23, 30, 20, 0, 2); }},
        {"Arc", [](HDC dc) { Arc(dc, 1, 1, 29, 23, 15, 0, 15, 30); }},
        {"LineTo",
         [](HDC dc) {
             MoveToEx(dc, -5, -3, nullptr);
             LineTo(dc, 40, 27);
         }},
        {"Polygon",
         [](HDC dc) {
             const POINT p[] = {{0, 0}, {29, 5}, {3, 23}, {20, 11}};
             Polygon(dc, p, 4);
         }},
        {"Polyline",
         [](HDC dc) {
             const POINT p[] = {{0, 20}, {15, 0}, {29, 20}, {2, 10}};
             Polyline(dc, p, 4);
         }},
        {"PolyBezier",
         [](HDC dc) {
             const POINT p[] = {{0, 0}, {40, 0}, {-10, 30}, {29, 23}};
             PolyBezier(dc, p, 4);
         }},
        {"FillRgn",
         [](HDC dc) {
             HRGN r = CreateEllipticRgn(0, 0, 30, 24);
             HBRUSH br = CreateSolidBrush(kBrush);
             FillRgn(dc, r, br);
             DeleteObject(br);
             DeleteObject(r);
         }},
        {"FrameRgn",
         [](HDC dc) {
             HRGN r = CreateRoundRectRgn(0, 0, 30, 24, 10, 10);
             HBRUSH br = CreateSolidBrush(kPen);
             FrameRgn(dc, r, br, 2, 3);
             DeleteObject(br);
             DeleteObject(r);
         }},
        {"InvertRgn",
         [](HDC dc) {
             HRGN r = CreateRectRgn(-10, -10, 50, 50);
             // Turns white paper black, which the comparison below counts as a change like any
             // other colour.
             InvertRgn(dc, r);
             DeleteObject(r);
         }},
    };
    const int W = 30, H = 24;
    // Clips: one with a hole and two separate parts, and the lower left
    // quarter, which leaves out where outlines start their dashes.
    auto complex_clip = [] {
        HRGN clip = CreateEllipticRgn(3, 2, 25, 21);
        HRGN hole = CreateRectRgn(10, 8, 16, 14);
        HRGN extra = CreateRectRgn(24, 0, 30, 6);
        // The region is both source and destination, so the ellipse is cut in place and the same
        // handle is returned to the caller, who must delete it.
        CombineRgn(clip, clip, hole, RGN_DIFF);
        CombineRgn(clip, clip, extra, RGN_OR);
        DeleteObject(hole);
        DeleteObject(extra);
        return clip;
    };
    auto quarter_clip = [] { return CreateRectRgn(0, 12, 15, 24); };
    // Dashes must not depend on the clip either, or partial repaints would
    // leave seams.
    const std::pair<int, int> pens[] = {{PS_SOLID, 1}, {PS_SOLID, 4}, {PS_DASHDOT, 1}};
    // Three pens, thirteen primitives and two clips make 78 pairs of boards.
    for (auto [pen_style, pen_width] : pens) {
        for (const auto& [name, draw] : prims) {
            for (int which = 0; which < 2; ++which) {
                SCOPED_TRACE(std::string(name) + " pen " + std::to_string(pen_style) + "/" +
                             std::to_string(pen_width) + " clip " + std::to_string(which));
                // Two identical boards: the unclipped one serves as the reference, so no picture
                // has to be written out by hand.
                Board full(W, H, pen_style, pen_width), clipped(W, H, pen_style, pen_width);
                draw(full.dc());
                HRGN clip = which == 0 ? complex_clip() : quarter_clip();
                // The DC takes a copy of the region, so the handle remains the test's own, to
                // query below and to delete at the end.
                SelectClipRgn(clipped.dc(), clip);
                draw(clipped.dc());
                int inside_changes = 0;
                for (int y = 0; y < H; ++y) {
                    for (int x = 0; x < W; ++x) {
                        // The mapping is still the default one, so region coordinates and canvas
                        // pixels coincide.
                        bool in = PtInRegion(clip, x, y);
                        std::uint32_t want = in ? full.canvas.at(x, y) : colorref_to_pixel(kPaper);
                        // Stops at the first wrong pixel, where an EXPECT could report up to 720
                        // of them.
                        ASSERT_EQ(clipped.canvas.at(x, y), want) << "at " << x << "," << y;
                        inside_changes += in && want != colorref_to_pixel(kPaper);
                    }
                }
                // Two blank boards would also match, so the primitive must have painted something
                // inside the clip. This is asked of the first clip only; a shape is free to miss
                // the quarter.
                if (which == 0) {
                    EXPECT_GT(inside_changes, 0) << "the primitive drew nothing in the clip";
                }
                DeleteObject(clip);
            }
        }
    }
}

TEST(GdiShapes, RegionPainting) {
    Board b(8, 6, PS_SOLID, 1);
    HRGN r = CreateRectRgn(1, 1, 7, 5);
    HBRUSH pen_colour = CreateSolidBrush(kPen);
    // The frame is two columns wide at the sides and one row high at top and bottom. The region
    // covers columns 1 to 6, which leaves columns 3 and 4 open.
    FrameRgn(b.dc(), r, pen_colour, 2, 1);
    EXPECT_EQ(picture(b.canvas, 8, 6),
              (std::vector<std::string>{"........", ".PPPPPP.", ".PP..PP.", ".PP..PP.", ".PPPPPP.",
                                        "........"}));
    PaintRgn(b.dc(), r); // the selected brush
    // The fill covers the frame as well, so no P is left in the row.
    EXPECT_EQ(picture(b.canvas, 8, 6)[2], ".BBBBBB.");
    // Regions are in logical units when painted.
    SetViewportOrgEx(b.dc(), -1, -1, nullptr);
    // The origin shifts the region one pixel up and left, to columns 0 to 5 and rows 0 to 3, so
    // row 0 is painted for the first time.
    FillRgn(b.dc(), r, pen_colour);
    EXPECT_EQ(picture(b.canvas, 8, 6)[0], "PPPPPP..");
    InvertRgn(b.dc(), r);
    // Each channel of the pen colour is inverted: 255 - 200 = 55, and the two zeros become 255.
    EXPECT_EQ(b.canvas.at(0, 0), colorref_to_pixel(RGB(55, 255, 255)));
    DeleteObject(pen_colour);
    DeleteObject(r);
}

// A frame is the region's pixels that have a pixel outside the region within
// w columns or h rows of them.
TEST(GdiShapes, FrameRgnMatchesItsDefinition) {
    const int W = 26, H = 22;
    HRGN r = CreateEllipticRgn(1, 1, 25, 21);
    // Reaches below the ellipse, so it cuts a notch open at the bottom instead of a hole and gives
    // the frame inner corners to follow.
    HRGN cut = CreateRectRgn(8, 6, 13, 30);
    CombineRgn(r, r, cut, RGN_DIFF);
    HBRUSH br = CreateSolidBrush(kPen);
    // Unequal pairs show up a swap of width and height.
    for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {4, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Board b(W, H, PS_SOLID, 1);
        FrameRgn(b.dc(), r, br, w, h);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool edge = false;
                // Applies the definition by brute force. For 2 by 3 this tests 5 * 7 = 35 points
                // around the pixel, and one of them outside the region makes it part of the frame.
                for (int dy = -h; dy <= h; ++dy)
                    for (int dx = -w; dx <= w; ++dx)
                        edge = edge || !PtInRegion(r, x + dx, y + dy);
                bool want = PtInRegion(r, x, y) && edge;
                ASSERT_EQ(b.canvas.at(x, y) == colorref_to_pixel(kPen), want) << x << "," << y;
            }
    }
    // Widths far beyond the region cost no more than narrow ones.
    HRGN huge = CreateRectRgn(-100000000, -100000000, 100000000, 100000000);
    Board b(4, 4, PS_SOLID, 1);
    // The frame ends at -100000000 + 99999990 = -10 on the left and at 10 on the right, likewise
    // vertically. The 4 by 4 canvas lies in the open middle and must stay paper.
    EXPECT_TRUE(FrameRgn(b.dc(), huge, br, 99999990, 99999990));
    EXPECT_EQ(b.canvas.at(2, 2), colorref_to_pixel(kPaper));
    // The casts give the list a single element type, which the loop needs.
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(r), static_cast<HGDIOBJ>(cut),
                      static_cast<HGDIOBJ>(huge), static_cast<HGDIOBJ>(br)})
        DeleteObject(o);
}

TEST(GdiShapes, CallArgumentsAndHandles) {
    Board b(8, 8, PS_SOLID, 1);
    HDC dc = b.dc();
    HDC stale = CreateCompatibleDC(nullptr);
    DeleteDC(stale);
    POINT pts[3] = {{0, 0}, {4, 4}, {0, 4}};
    EXPECT_FALSE(Polyline(dc, pts, 1));
    EXPECT_FALSE(Polygon(dc, nullptr, 3));
    EXPECT_FALSE(PolyBezier(dc, pts, 3)); // not 3n + 1 points
    // A refused mode must not be stored: the next call still returns ALTERNATE as the previous
    // mode.
    EXPECT_EQ(SetPolyFillMode(dc, 7), 0);
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    EXPECT_EQ(GetPolyFillMode(dc), WINDING);
    EXPECT_EQ(GetArcDirection(dc), AD_COUNTERCLOCKWISE); // a new DC draws arcs counterclockwise
    EXPECT_EQ(SetArcDirection(dc, 0), 0);
    // Each call returns true when it succeeded. The region functions return a code rather than a
    // flag, so they are compared with ERROR.
    struct Call {
        const char* name;
        std::function<bool()> call;
    } bad[] = {
        {"LineTo", [&] { return LineTo(stale, 1, 1) != FALSE; }},
        {"Rectangle", [&] { return Rectangle(stale, 0, 0, 4, 4) != FALSE; }},
        {"Polygon", [&] { return Polygon(stale, pts, 3) != FALSE; }},
        {"MoveToEx", [&] { return MoveToEx(stale, 0, 0, nullptr) != FALSE; }},
        {"SelectClipRgn", [&] { return SelectClipRgn(stale, nullptr) != ERROR; }},
        {"GetClipBox",
         [&] {
             RECT r;
             return GetClipBox(stale, &r) != ERROR;
         }},
        {"FillRgn stale region",
         [&] {
             HRGN r = CreateRectRgn(0, 0, 2, 2);
             // Deleted before use on purpose. The DC and the brush are both good, so the region
             // alone can be refused.
             DeleteObject(r);
             return FillRgn(dc, r, b.brush) != FALSE;
         }},
        {"FillRgn garbage brush",
         [&] {
             HRGN r = CreateRectRgn(0, 0, 2, 2);
             // The region is live, but it is not a brush. The result is stored first, so that the
             // region can be freed before returning.
             bool ok = FillRgn(dc, r, reinterpret_cast<HBRUSH>(r)) != FALSE;
             DeleteObject(r);
             return ok;
         }},
    };
    for (const Call& c : bad) {
        SCOPED_TRACE(c.name);
        // Clears the error of the previous case, which would otherwise satisfy the check below.
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    // Row 0 is telling because the rectangle, the polygon and both regions touch (0, 0).
    EXPECT_EQ(picture(b.canvas, 8, 8)[0], "........"); // nothing was drawn
    // The current position moves even when nothing is visible; ArcTo ends it
    // on the arc.
    POINT cur;
    // Starts away from the arc, so that the final position can come only from ArcTo. The end ray
    // passes through (4, 0), the top of the ellipse, and that is where the position must be.
    MoveToEx(dc, 3, 3, nullptr);
    ArcTo(dc, 0, 0, 9, 9, 9, 4, 4, 0);
    GetCurrentPositionEx(dc, &cur);
    EXPECT_EQ(cur.x, 4);
    EXPECT_EQ(cur.y, 0);
}

} // namespace
} // namespace kestrel::gdi
