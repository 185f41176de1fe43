/*
 * Makes windows paint, draw and print, then reads single pixels back from the screen, a window DC
 * or a memory bitmap that stands for a printed page. A test usually sets members of the window
 * such as its brush or a block, lets pump deliver the paint or calls Paint itself, and compares
 * colours at points just inside and just outside the expected shape. The window's hDC and
 * nPaintCount are the state that painting, GetDC and ReleaseDC share, so many tests end by
 * checking that both are back at rest. Paint buffers are tracked in resource_state under the kind
 * "BMP", and a leftover entry there means a leak.
 */
#include "paint_windows.h"

#include "source/classes/brush.h"
#include "source/winapi/dib.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/resources.h"

#include <win32/wingdi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Args;
using rt::Value;

// Full-strength colours that differ from each other and from black and white, so one pixel tells
// which drawing step reached it last.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class WindowPaint : public WindowTest {
protected:
    // A shown window painted with a red brush of its own.
    rt::Ref<TWindow> red_window() {
        auto w = top_window({40, 30, 220, 160});
        brush_ = TBrush::make({Value(), Value(static_cast<int>(kRed))});
        w->member(TWindow::k_oBrush) = Value(brush_);
        // This only marks the client area as needing paint. The paint comes with the caller's
        // pump, which leaves room to install an erase or paint block first.
        InvalidateRect(w->hwnd(), nullptr, TRUE);
        return w;
    }
    // Reads what is really on the screen, so the client point is turned into a screen point first.
    COLORREF client_pixel(HWND h, int x, int y) {
        const POINT p = client_to_screen(h, x, y);
        return screen_pixel(p.x, p.y);
    }
    rt::Ref<TBrush> brush_;
};

TEST_F(WindowPaint, PaintFillsTheClientAreaWithTheBrushThroughABufferItFrees) {
    auto w = red_window();
    pump();
    RECT client{};
    GetClientRect(w->hwnd(), &client);
    EXPECT_EQ(client_pixel(w->hwnd(), 0, 0), kRed);
    // The right and bottom of a RECT lie outside it, so the last pixel is one less in each
    // direction.
    EXPECT_EQ(client_pixel(w->hwnd(), client.right - 1, client.bottom - 1), kRed);
    // The paint is over: no DC held, no memory bitmap left behind.
    EXPECT_TRUE(w->member(TWindow::k_hDC).is_nil());
    EXPECT_EQ(w->member(TWindow::k_nPaintCount).as_int(), 0);
    EXPECT_TRUE(w->member(TWindow::k_cPS).is_nil());
    for (const ResourceEntry& e : resource_state().entries)
        EXPECT_NE(e.kind, "BMP");
}

// The class's background is the window colour; what shows is the object's
// own brush, the one New made of its background colour.
TEST_F(WindowPaint, AWindowFromNewShowsTheBrushOfItsBackgroundColour) {
    std::vector<Value> args(21);
    args[2] = 150;
    args[3] = 200;
    // Index 13 is the background colour from which New makes the brush.
    args[13] = static_cast<int>(kGreen);
    args[20] = true;
    auto w = TWindow::make(args);
    ASSERT_TRUE(w);
    ShowWindow(w->hwnd(), SW_SHOWNORMAL);
    pump();
    EXPECT_EQ(client_pixel(w->hwnd(), 3, 3), kGreen);
}

// Without a brush of its own a window paints its class's background, not
// the black of a fresh memory bitmap.
TEST_F(WindowPaint, AWindowWithoutABrushPaintsItsClassBackground) {
    auto w = top_window({40, 30, 220, 160});
    InvalidateRect(w->hwnd(), nullptr, TRUE);
    pump();
    // Compared with the system's setting because the window colour differs between systems and
    // need not be white.
    EXPECT_EQ(client_pixel(w->hwnd(), 5, 5), GetSysColor(COLOR_WINDOW));
}

TEST_F(WindowPaint, AnEraseBlockReplacesTheBrushFill) {
    auto w = red_window();
    // The erase block gets the DC to paint on as its first argument.
    w->member(TWindow::k_bEraseBkGnd) = rt::make_block([](Args a) {
        const HDC dc = value_handle<HDC>(a[0]);
        // Larger than the client area on purpose; the DC clips the fill to what it covers.
        RECT r{0, 0, 10000, 10000};
        Owned<HBRUSH> green(CreateSolidBrush(kGreen));
        FillRect(dc, &r, green.get());
        return Value(1);
    });
    pump();
    EXPECT_EQ(client_pixel(w->hwnd(), 5, 5), kGreen);
}

// Say from the painting block draws into the memory DC: the window shows
// nothing of it until the buffer is copied at the end of the paint.
TEST_F(WindowPaint, SayInsideThePaintBlockReachesTheWindowOnlyWhenPaintingEnds) {
    auto w = red_window();
    const HWND h = w->hwnd();
    // Both start as CLR_INVALID, so a block that never ran cannot pass for one that saw the right
    // colours.
    COLORREF window_mid_paint = CLR_INVALID;
    COLORREF buffer_mid_paint = CLR_INVALID;
    Value dc_in_block;
    Value dc_from_get_dc;
    w->member(TWindow::k_bPainted) = rt::make_block([&](Args a) {
        dc_in_block = a[0];
        // Spaces on an opaque background: the cell is the background colour.
        w->Say({Value(0), Value(0), Value("      "), Value(static_cast<int>(kBlue)),
                Value(static_cast<int>(kBlue)), Value(), Value(true)});
        // A GetDC inside the paint has to be matched by its own ReleaseDC, or the count of the
        // paint's DC would stay one too high.
        dc_from_get_dc = w->GetDC({});
        w->ReleaseDC({});
        buffer_mid_paint = GetPixel(value_handle<HDC>(a[0]), 2, 2);
        // A DC taken straight from the system sees the window itself, whereas the window object's
        // GetDC would give the buffer again.
        const HDC window_dc = ::GetDC(h);
        window_mid_paint = GetPixel(window_dc, 2, 2);
        ::ReleaseDC(h, window_dc);
        return Value(0);
    });
    pump();
    EXPECT_EQ(buffer_mid_paint, kBlue);
    EXPECT_NE(window_mid_paint, kBlue);
    // GetPixel answers CLR_INVALID for a point it cannot read, and that would satisfy the check
    // before this one without proving anything.
    EXPECT_NE(window_mid_paint, CLR_INVALID);
    // Inside the paint GetDC hands out the paint's (memory) DC.
    EXPECT_TRUE(dc_from_get_dc.same(dc_in_block));
    EXPECT_EQ(client_pixel(h, 2, 2), kBlue);
    // A point away from the text is red, so the copied buffer carries the brush fill as well as
    // what Say drew.
    EXPECT_EQ(client_pixel(h, 150, 100), kRed);
}

TEST_F(WindowPaint, SayPutsTextInCharacterCellsInTheColoursOfASpecification) {
    auto w = red_window();
    pump();
    const HWND h = w->hwnd();
    const int cell_height = static_cast<int>(w->nGetChrHeight({}).as_int());
    const HDC dc = ::GetDC(h);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Text rows are counted in the height of the DC's own font, which the positions below rely on.
    ASSERT_EQ(cell_height, tm.tmHeight);
    // A number is shown as its text; "W+/B" is bright white on blue.
    w->Say({Value(2), Value(3), Value(12345), Value("W+/B")});
    // Say takes the row first, then the column. With characters 8 wide and 16 high, row 2 and
    // column 3 start at x = 24, y = 32.
    const int x = 3 * tm.tmAveCharWidth;
    const int y = 2 * tm.tmHeight;
    const SIZE text = [&] {
        SIZE s{};
        GetTextExtentPoint32A(dc, "12345", 5, &s);
        return s;
    }();
    // The background must cover the measured text exactly: its first and last pixels are blue, and
    // the pixels next to it on the left and right are still red.
    EXPECT_EQ(GetPixel(dc, x, y), RGB(0, 0, 128));
    EXPECT_EQ(GetPixel(dc, x + text.cx - 1, y + text.cy - 1), RGB(0, 0, 128));
    EXPECT_EQ(GetPixel(dc, x - 1, y), kRed);
    EXPECT_EQ(GetPixel(dc, x + text.cx, y), kRed);
    bool white = false;
    // Where the strokes of the digits fall depends on the font, so one white pixel anywhere along
    // the middle line is enough.
    for (int i = 0; i < text.cx && !white; ++i)
        white = GetPixel(dc, x + i, y + text.cy / 2) == RGB(255, 255, 255);
    EXPECT_TRUE(white);
    ::ReleaseDC(h, dc);
}

TEST_F(WindowPaint, ShapesDrawOnTheWindowInRowsAndColumns) {
    auto w = red_window();
    pump();
    const HWND h = w->hwnd();
    const Value blue = Value(static_cast<int>(kBlue));
    w->Line({Value(10), Value(5), Value(10), Value(25)}); // row 10, columns 5..24
    w->Box({Value(30), Value(5), Value(40), Value(25)});
    // A width of 21 from row 50 and column 5 ends at row 70 and column 25, which puts the centre
    // at x = 15, y = 60.
    w->Circle({Value(50), Value(5), Value(21)}); // rows and columns 50..70 / 5..25
    w->SetPixel({Value(100), Value(60), blue});  // x, y
    // FloodFill works on the DC the window holds.
    w->GetDC({});
    // Here x comes before y: (15, 35) lies inside the box of rows 30 to 40. The fill spreads from
    // there until it meets black, so the box's outline holds it in.
    w->FloodFill({Value(15), Value(35), Value(static_cast<int>(RGB(0, 0, 0)))});
    w->ReleaseDC({});

    // Points on a shape are paired with points just off it, so a shape that is too large or has
    // its rows and columns swapped fails as well as a missing one.
    const struct {
        const char* what;
        int x, y;
        COLORREF expected;
    } samples[] = {
        {"line start", 5, 10, RGB(0, 0, 0)},
        {"line middle", 15, 10, RGB(0, 0, 0)},
        {"line end left out", 25, 10, kRed},
        {"box top edge", 15, 30, RGB(0, 0, 0)},
        {"box left edge", 5, 35, RGB(0, 0, 0)},
        {"box inside, filled with the DC's white brush", 15, 35, RGB(255, 255, 255)},
        {"outside the box, not reached by the fill", 15, 45, kRed},
        {"circle's top", 15, 50, RGB(0, 0, 0)},
        {"circle's centre", 15, 60, RGB(255, 255, 255)},
        {"circle's corner box", 5, 50, kRed},
        {"pixel", 100, 60, kBlue},
        {"beside the pixel", 101, 60, kRed},
    };
    const HDC dc = ::GetDC(h);
    for (const auto& s : samples) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(GetPixel(dc, s.x, s.y), s.expected);
    }
    ::ReleaseDC(h, dc);
}

// nPaintCount counts the GetDC calls still open. Two calls bring it to 2, the first release leaves
// the DC in place, and the second gives it back and sets hDC to NIL.
TEST_F(WindowPaint, NestedGetDCCallsShareOneDCReleasedByTheLastReleaseDC) {
    auto w = top_window({10, 10, 120, 90});
    const Value first = w->GetDC({});
    const Value second = w->GetDC({});
    ASSERT_NE(first.as_int(), 0);
    EXPECT_TRUE(first.same(second));
    EXPECT_EQ(w->member(TWindow::k_nPaintCount).as_int(), 2);
    w->ReleaseDC({});
    EXPECT_TRUE(w->member(TWindow::k_hDC).same(first));
    w->ReleaseDC({});
    EXPECT_TRUE(w->member(TWindow::k_hDC).is_nil());
    EXPECT_EQ(w->member(TWindow::k_nPaintCount).as_int(), 0);
    // An unbalanced release leaves the count at 0.
    w->ReleaseDC({});
    EXPECT_EQ(w->member(TWindow::k_nPaintCount).as_int(), 0);
}

// A 32 x 32 icon of one colour, drawn whole over what lies below it.
HICON solid_icon(COLORREF c) {
    // One bit for each pixel makes 32 * 32 / 8 = 128 bytes, or 32 * 4. A mask of zeros makes the
    // icon opaque.
    const std::vector<BYTE> and_bits(32 * 4, 0);
    // A COLORREF keeps red in its lowest byte, whereas these pixels keep blue there. So kBlue,
    // 0x00FF0000, has to become 0x000000FF.
    const std::vector<DWORD> xor_bits(32 * 32, (DWORD{GetRValue(c)} << 16) |
                                                   (DWORD{GetGValue(c)} << 8) | GetBValue(c));
    // The icon belongs to the caller, who has to free it with DestroyIcon.
    return CreateIcon(nullptr, 32, 32, 1, 32, and_bits.data(),
                      reinterpret_cast<const BYTE*>(xor_bits.data()));
}

// Kept outside the window procedure because a plain callback cannot capture anything.
int icon_erases = 0;
LRESULT CALLBACK counting_erases(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ICONERASEBKGND)
        ++icon_erases;
    return DefWindowProcA(h, msg, wp, lp);
}

rt::Class& icon_class() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TPaintTestIcon");
        c.add_data("hIcon");
        return c;
    }();
    return c;
}

// A minimised window is erased as an icon and shows its own icon, or the one
// every window without an icon shares; no buffer is made for it.
TEST_F(WindowPaint, AnIconicWindowPaintsItsIconOrTheSharedOne) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &counting_erases;
    wc.lpszClassName = "KSPAINTICONIC";
    RegisterClassA(&wc);
    const HWND h = CreateWindowExA(0, "KSPAINTICONIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                   120, 90, nullptr, nullptr, nullptr, nullptr);
    auto w = adopt_window(h);
    // Paint takes its icon path only for a minimised window, so the test stops at the assertion
    // below if the window is not iconic.
    w->Minimize({});
    ASSERT_TRUE(IsIconic(h));
    const HICON own = solid_icon(kBlue);
    const HICON shared = solid_icon(kGreen);
    window_state().default_icon = shared;

    // The bitmap is made to match the screen; one made to match a fresh memory DC would be
    // monochrome and lose the colours.
    const HDC screen = ::GetDC(nullptr);
    Owned<HBITMAP> page(CreateCompatibleBitmap(screen, 40, 40));
    ::ReleaseDC(nullptr, screen);
    MemDC dc(nullptr, page.get());
    const struct {
        const char* name;
        HICON icon; // of the window's own icon object; null for none
        COLORREF shows;
    } cases[] = {{"its own icon", own, kBlue}, {"no icon of its own", nullptr, kGreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value icon;
        // For the second case icon stays NIL, which sends Paint to the shared icon.
        if (c.icon) {
            icon = Value(icon_class().instantiate());
            rt::send(icon, "_hIcon", {handle_value(c.icon)});
        }
        w->member(TWindow::k_oIcon) = icon;
        // Minimising or an earlier case may already have erased the icon, so the count starts
        // again right before the Paint it measures.
        icon_erases = 0;
        // Stands in for the DC of a running paint, so that Paint draws on the test's bitmap, where
        // the pixels can be read.
        w->member(TWindow::k_hDC) = handle_value(dc.get());
        EXPECT_EQ(w->Paint({}).as_int(), 0);
        EXPECT_EQ(icon_erases, 1);
        // The cases draw over one another on the same bitmap. The icons are opaque, so green
        // replaces the blue of the first case.
        EXPECT_EQ(GetPixel(dc.get(), 5, 5), c.shows);
        EXPECT_EQ(value_handle<HDC>(w->member(TWindow::k_hDC)), dc.get());
        for (const ResourceEntry& e : resource_state().entries)
            EXPECT_NE(e.kind, "BMP");
    }
    // The DC belongs to the MemDC, so the window must not keep it once the test ends.
    w->member(TWindow::k_hDC) = Value();
    w->member(TWindow::k_oIcon) = Value();
    // The shared icon is state outside this window and has to be reset before its handle is
    // destroyed.
    window_state().default_icon = nullptr;
    DestroyIcon(own);
    DestroyIcon(shared);
}

// A painting block that breaks out leaves no buffer behind, and the window
// keeps the paint's DC rather than the deleted memory one.
TEST_F(WindowPaint, APaintingBlockThatBreaksOutStillFreesTheBuffer) {
    // One block runs while the background is erased and the other while the contents are painted,
    // so the buffer is tested at both stages.
    const struct {
        const char* name;
        TWindow::Slot block;
    } cases[] = {
        {"the erase block", TWindow::k_bEraseBkGnd},
        {"the paint block", TWindow::k_bPainted},
    };
    auto w = red_window();
    pump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->member(c.block) = rt::make_block([]() -> Value { rt::do_break(Value(7)); });
        // BeginPaint and EndPaint are called by hand so that the Break reaches the test directly
        // and hDC can be compared before and after.
        w->BeginPaint({});
        const Value paint_dc = w->member(TWindow::k_hDC);
        EXPECT_THROW(w->Paint({}), rt::Break);
        EXPECT_TRUE(w->member(TWindow::k_hDC).same(paint_dc));
        for (const ResourceEntry& e : resource_state().entries)
            EXPECT_NE(e.kind, "BMP");
        w->EndPaint({});
        // The block goes before the next case, so that each case meets just its own Break.
        w->member(c.block) = Value();
    }
}

// A print job stand-in: the DC it draws on.
rt::Class& printer_class() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TPaintTestPrinter");
        c.add_data("hDCOut");
        return c;
    }();
    return c;
}

// Numbers at the ends of the range reach no arithmetic that overflows: the
// shapes, texts, print scales and placements are held at the edges of the
// coordinate space (the sanitizers stop the program on any overflow).
TEST_F(WindowPaint, NumbersAtTheEndsOfTheRangeOverflowNothing) {
    auto w = red_window();
    pump();
    // 2 to the 40th does not fit in 32 bits, and its low 32 bits are all zero, so cutting it short
    // would quietly turn it into 0.
    const Value big(std::int64_t{1} << 40);
    const Value max(2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not give an int.
    const Value min(-2147483647 - 1);
    // Beyond every integer type, so converting it without a range check would be undefined
    // behaviour.
    const Value far(1e300);
    const HDC screen = ::GetDC(nullptr);
    Owned<HBITMAP> page(CreateCompatibleBitmap(screen, 16, 16));
    ::ReleaseDC(nullptr, screen);
    MemDC page_dc(nullptr, page.get());
    Value printer(printer_class().instantiate());
    rt::send(printer, "_hDCOut", {handle_value(page_dc.get())});
    const Value h = handle_value(w->hwnd());

    // Docks a new child with zero margins, so the bevel passed last is the one extreme number in
    // the call.
    auto docked_with_bevel = [&] {
        auto child = child_window(*w, {0, 0, 20, 20});
        rt::call_function("WNDADJCLIENT", {handle_value(child->hwnd()), Value(0), Value(0),
                                           Value(0), Value(0), Value(false), max});
    };
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"a circle reaching past the end",
         [&] {
             w->Circle({Value(10), Value(10), max});
         }},
        {"a circle of a huge width",
         [&] {
             w->Circle({Value(10), Value(10), big});
         }},
        {"a line between the ends",
         [&] {
             w->Line({min, min, max, max});
         }},
        {"bounds from one end to the other",
         [&] {
             w->SetBounds({min, min, max, max});
         }},
        {"text in a far cell",
         [&] {
             w->Say({far, far, Value("x")});
         }},
        {"text at far pixels",
         [&] {
             w->Say({far, -far, Value("x"), {}, {}, {}, Value(true)});
         }},
        {"text of the widest box",
         [&] {
             w->SayRect({Value(1), Value(10), Value("x"), {}, {}, max});
         }},
        {"a print at the largest scale",
         [&] {
             w->Print({printer, Value(0), Value(0), max});
         }},
        {"a print placed at the end",
         [&] {
             w->Print({printer, max, max, Value(3)});
         }},
        {"a client docked with the largest bevel", docked_with_bevel},
        {"WSAY in far cells",
         [&] {
             rt::call_function("WSAY", {h, Value(0), far, far, Value("x")});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        // The cases share one window, so a DC left in hDC by one call would be taken over by the
        // next.
        EXPECT_TRUE(w->member(TWindow::k_hDC).is_nil());
    }
}

// A DC that cannot be had is not kept: a window whose handle went stale, and
// a Paint called outside a paint, leave hDC NIL, so a later GetDC takes a
// DC again instead of handing out 0 for good.
TEST_F(WindowPaint, NoDCIsRecordedWhereThereIsNone) {
    auto w = red_window();
    pump();
    // No BeginPaint came before this, so there is no DC for Paint to draw on.
    w->Paint({});
    EXPECT_TRUE(w->member(TWindow::k_hDC).is_nil());
    EXPECT_NE(w->GetDC({}).as_int(), 0);
    w->ReleaseDC({});
    EXPECT_TRUE(w->member(TWindow::k_hDC).is_nil());

    const HWND gone = create_window({0, 0, 50, 40}, WS_OVERLAPPED);
    rt::Ref<TWindow> stale(rt::object_cast<TWindow>(Value(TWindow::klass().instantiate())));
    // The handle is put in by hand, so destroying the window below leaves the object with a number
    // that no longer names a window.
    stale->member(TWindow::k_hWnd) = handle_value(gone);
    DestroyWindow(gone);
    EXPECT_EQ(stale->GetDC({}).as_int(), 0);
    EXPECT_TRUE(stale->member(TWindow::k_hDC).is_nil());
    // The GetDC before it failed, so this release has nothing to give back and must not take the
    // count below 0.
    stale->ReleaseDC({});
    EXPECT_EQ(stale->member(TWindow::k_nPaintCount).as_int(), 0);
}

TEST_F(WindowPaint, EndingADoubleBufferTwiceFreesItOnce) {
    auto w = top_window({10, 10, 120, 90});
    const HDC dc = ::GetDC(w->hwnd());
    const Value record =
        rt::call_function("KSDISPBEGIN", {handle_value(w->hwnd()), handle_value(dc)});
    ASSERT_EQ(record.len(), 5u);
    // Exactly one entry counts on a resource list that was empty when the test began.
    EXPECT_EQ(resource_state().entries.size(), 1u);
    rt::call_function("KSDISPEND", {record});
    rt::call_function("KSDISPEND", {record});
    EXPECT_TRUE(resource_state().entries.empty());
    // Ending the buffer sets the third element of the record, counted from 1, to 0, and the second
    // call is given this same record.
    EXPECT_EQ(record.array_ptr()->at1(3).as_int(), 0);
    ::ReleaseDC(w->hwnd(), dc);
}

TEST_F(WindowPaint, SayBitmapDrawsAFileItLoadsAndFreesForTheCall) {
    {
        const HDC screen = ::GetDC(nullptr);
        Owned<HBITMAP> green(CreateCompatibleBitmap(screen, 8, 6));
        ::ReleaseDC(nullptr, screen);
        {
            // The inner block ends the MemDC before the bitmap is read, since a bitmap's bits
            // should not be fetched while it is selected into a DC.
            MemDC dc(nullptr, green.get());
            RECT all{0, 0, 8, 6};
            Owned<HBRUSH> brush(CreateSolidBrush(kGreen));
            FillRect(dc.get(), &all, brush.get());
        }
        const HGLOBAL dib = dib_from_bitmap(green.get(), nullptr);
        ASSERT_TRUE(dib_write("green.bmp", dib));
        global_free(dib);
    }
    auto w = red_window();
    pump();
    w->SayBitmap({Value(10), Value(20), Value("green.bmp")});
    const HDC dc = ::GetDC(w->hwnd());
    // At row 10 and column 20 the 8 x 6 bitmap covers x from 20 to 27 and y from 10 to 15. So (27,
    // 15) is its last pixel, and (28, 15) and (20, 9) lie just outside it.
    EXPECT_EQ(GetPixel(dc, 20, 10), kGreen);
    EXPECT_EQ(GetPixel(dc, 27, 15), kGreen);
    EXPECT_EQ(GetPixel(dc, 28, 15), kRed);
    EXPECT_EQ(GetPixel(dc, 20, 9), kRed);
    ::ReleaseDC(w->hwnd(), dc);
    for (const ResourceEntry& e : resource_state().entries)
        EXPECT_NE(e.kind, "BMP");
    EXPECT_TRUE(w->member(TWindow::k_hDC).is_nil());
}

TEST_F(WindowPaint, PrintStretchesTheClientAreaOntoThePrinterDCOrRunsThePrintBlock) {
    auto w = red_window();
    pump();
    const HDC screen = ::GetDC(nullptr);
    // The window is 220 x 160 outside, so its client area at twice the size is at most 440 x 320
    // and fits on the page.
    Owned<HBITMAP> page(CreateCompatibleBitmap(screen, 600, 400));
    ::ReleaseDC(nullptr, screen);
    MemDC page_dc(nullptr, page.get());
    RECT all{0, 0, 600, 400};
    Owned<HBRUSH> white(CreateSolidBrush(RGB(255, 255, 255)));
    // The page starts white so that pixels the print did not touch can be told from the red client
    // area.
    FillRect(page_dc.get(), &all, white.get());
    Value printer(printer_class().instantiate());
    rt::send(printer, "_hDCOut", {handle_value(page_dc.get())});

    RECT client{};
    GetClientRect(w->hwnd(), &client);
    w->Print({printer, Value(0), Value(0), Value(2)});
    // Twice the client size, from the page's corner.
    EXPECT_EQ(GetPixel(page_dc.get(), 0, 0), kRed);
    EXPECT_EQ(GetPixel(page_dc.get(), 2 * client.right - 1, 2 * client.bottom - 1), kRed);
    EXPECT_EQ(GetPixel(page_dc.get(), 2 * client.right + 1, 2 * client.bottom + 1),
              RGB(255, 255, 255));

    // Wipes the first print off the page; otherwise its red would still be there and the last
    // check could not show that nothing was copied.
    FillRect(page_dc.get(), &all, white.get());
    Value seen;
    // With bPrint set, Print hands the window to the block and copies nothing itself, so the page
    // stays white.
    w->member(TWindow::k_bPrint) = rt::make_block([&](Args a) {
        seen = a[0];
        return Value();
    });
    w->Print({printer});
    EXPECT_EQ(seen.object_ptr(), w.get());
    EXPECT_EQ(GetPixel(page_dc.get(), 0, 0), RGB(255, 255, 255));
}

} // namespace
} // namespace kestrel::window_test
