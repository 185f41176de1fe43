// Cursors and icons (planes, drawing, the built-in ones, .ico files),
// the caret on the test clock, file drops and the bell.
#include "platform/user/services/services_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrel::user::test {
namespace {

using Icons = ServicesTest;
using Caret = ServicesTest;
using Drops = ServicesTest;

// A 32 bpp memory canvas filled with one colour.
struct Canvas {
    // Holds the bitmap selected for the whole life of the canvas, so tests can draw and read
    // pixels through it at once.
    HDC dc;
    HBITMAP bm;
    // The bitmap the DC started with, kept so that the destructor can put it back.
    HGDIOBJ old;
    Canvas(int w, int h, COLORREF fill) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bm);
        HBRUSH b = CreateSolidBrush(fill);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, b);
        // FillRect takes the brush as an argument and never selects it, so it can go at once.
        DeleteObject(b);
    }
    ~Canvas() {
        // The order matters: a bitmap still selected into a DC cannot be deleted, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

// Reads a bitmap's pixels as top-down 32 bpp.
std::vector<std::uint32_t> pixels(HBITMAP bm, int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // The negative height asks for the top row first, so the pixel at x, y is px[y * w + x].
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits even a monochrome mask can be read this way: a set bit comes out white and a
    // clear one black.
    bi.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBits returns the number of rows it copied, so a bitmap shorter than h fails here.
    EXPECT_EQ(GetDIBits(dc, bm, 0, h, px.data(), &bi, DIB_RGB_COLORS), h);
    DeleteDC(dc);
    return px;
}

TEST_F(Icons, CursorPlanesAreWordAlignedMostSignificantBitFirst) {
    // 12 pixels wide: two bytes a row, the last four bits padding. Row y
    // has the AND bit clear at x = y and the XOR bit set at x = 11 - y.
    constexpr int w = 12, h = 4;
    BYTE and_plane[h * 2], xor_plane[h * 2];
    for (int y = 0; y < h; ++y) {
        // For y = 1 the AND row is 0xFFFF without 0x4000, which is 0xBFFF, and the XOR row is
        // 0x8000 >> 10, which is 0x0020.
        std::uint16_t a = 0xFFFF & ~(0x8000 >> y);
        std::uint16_t x = 0x8000 >> (11 - y);
        // The high byte goes first because the leftmost pixel is the top bit of the first byte.
        // Copying the 16-bit value as it lies in memory would swap the halves on a little-endian
        // machine.
        and_plane[y * 2] = static_cast<BYTE>(a >> 8);
        and_plane[y * 2 + 1] = static_cast<BYTE>(a);
        xor_plane[y * 2] = static_cast<BYTE>(x >> 8);
        xor_plane[y * 2 + 1] = static_cast<BYTE>(x);
    }
    HCURSOR c = CreateCursor(nullptr, 3, 2, w, h, and_plane, xor_plane);
    ASSERT_TRUE(c);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(c, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 2u);
    EXPECT_EQ(info.hbmColor, nullptr); // monochrome: both planes in the mask
    // The mask is twice the cursor's height, with the AND rows on top and the XOR rows below,
    // hence 2 * h here and the offset h further down.
    std::vector<std::uint32_t> px = pixels(info.hbmMask, w, 2 * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool and_bit = (px[y * w + x] & 0xFFFFFF) != 0;
            bool xor_bit = (px[(h + y) * w + x] & 0xFFFFFF) != 0;
            EXPECT_EQ(and_bit, x != y) << x << "," << y;
            EXPECT_EQ(xor_bit, x == 11 - y) << x << "," << y;
        }
    // GetIconInfo hands out new bitmaps, and the caller has to delete them.
    DeleteObject(info.hbmMask);

    // Drawn: AND 1 XOR 0 keeps the screen, AND 0 XOR 0 is black, AND 0
    // XOR 1 is white, AND 1 XOR 1 inverts.
    Canvas canvas(w, h, RGB(100, 150, 200));
    ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, c, 0, 0, 0, nullptr, DI_NORMAL));
    // At 5, 0 neither bit changes the screen, and at 0, 0 both are clear. At 11, 0 both are set,
    // and inverting 100, 150, 200 gives 155, 105, 55.
    EXPECT_EQ(GetPixel(canvas.dc, 5, 0), RGB(100, 150, 200));
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 11, 0), RGB(155, 105, 55));

    // The host is shown the picture with its hot spot; a built-in cursor
    // goes back to the host's own shape.
    SetCursor(c);
    const auto& shown = testing::headless().cursor_image();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, w);
    EXPECT_EQ(shown->hotspot.x, 3);
    EXPECT_EQ(shown->hotspot.y, 2);
    EXPECT_EQ(shown->argb[5], 0u);           // the screen shows through
    EXPECT_EQ(shown->argb[0], 0xFF000000u);  // black
    EXPECT_EQ(shown->argb[11], 0xFF000000u); // inverted, shown black
    // Moves on to a built-in cursor before c is destroyed, so the cursor being destroyed is not
    // the current one.
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32513)));
    EXPECT_FALSE(testing::headless().cursor_image());
    EXPECT_EQ(testing::headless().cursor(), CursorShape::IBeam);
    EXPECT_TRUE(DestroyCursor(c));
    EXPECT_FALSE(DestroyCursor(c));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
    // A size of zero and a missing AND plane both have to be refused.
    EXPECT_FALSE(CreateCursor(nullptr, 0, 0, 0, h, and_plane, xor_plane));
    EXPECT_FALSE(CreateCursor(nullptr, 0, 0, w, h, nullptr, xor_plane));
}

TEST_F(Icons, ColourIconsRoundTripAndBlendTheirAlpha) {
    constexpr int n = 8;
    std::vector<std::uint32_t> color(n * n, 0x00FF0000); // red
    // Rows of a monochrome bitmap are padded to 16 bits, so 8 pixels take two bytes and only the
    // first of them holds pixels.
    std::vector<BYTE> mask_rows(2 * n, 0);               // all opaque
    mask_rows[0] = 0x80;                                 // (0,0) transparent
    color[0] = 0; // black where transparent: the colour is XORed on
    ICONINFO in{TRUE, 0, 0, CreateBitmap(n, n, 1, 1, mask_rows.data()),
                CreateBitmap(n, n, 1, 32, color.data())};
    HICON icon = CreateIconIndirect(&in);
    ASSERT_TRUE(icon);
    // The icon has its own copies, so the source bitmaps can go before it is drawn.
    DeleteObject(in.hbmMask);
    DeleteObject(in.hbmColor);

    Canvas canvas(n, n, RGB(0, 0, 255));
    ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(0, 0, 255)); // screen shows through
    EXPECT_EQ(GetPixel(canvas.dc, 3, 3), RGB(255, 0, 0));

    HICON copy = CopyIcon(icon);
    EXPECT_TRUE(DestroyIcon(icon));
    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(copy, &out)); // the copy outlives the original
    EXPECT_TRUE(out.fIcon);
    // An icon's hot spot is its centre, 8 / 2 = 4, whatever the structure asked for; zeros were
    // passed in above.
    EXPECT_EQ(out.xHotspot, 4u);
    ASSERT_TRUE(out.hbmColor);
    // Index 9 is the pixel at 1, 1 in rows of eight, clear of the transparent corner.
    EXPECT_EQ(pixels(out.hbmColor, n, n)[9] & 0xFFFFFF, 0xFF0000u);
    DeleteObject(out.hbmMask);
    DeleteObject(out.hbmColor);
    DestroyIcon(copy);

    // Per-pixel alpha: half-transparent red over white.
    std::vector<std::uint32_t> half(n * n, 0x80FF0000);
    // The mask calls every pixel opaque, so whatever shows through below comes from the alpha
    // alone.
    std::vector<BYTE> zeros(2 * n, 0);
    HICON a = CreateIcon(nullptr, n, n, 1, 32, zeros.data(), reinterpret_cast<BYTE*>(half.data()));
    ASSERT_TRUE(a);
    Canvas white(n, n, RGB(255, 255, 255));
    ASSERT_TRUE(DrawIcon(white.dc, 0, 0, a));
    COLORREF p = GetPixel(white.dc, 2, 2);
    EXPECT_EQ(GetRValue(p), 255);
    // Alpha 0x80 is 128 of 255, so the white below keeps 127 parts: green and blue fall to about
    // 127 while red stays at 255. The tolerance of one allows for rounding.
    EXPECT_NEAR(GetGValue(p), 127, 1);
    EXPECT_NEAR(GetBValue(p), 127, 1);
    DestroyIcon(a);
}

TEST_F(Icons, BuiltInCursorsAndIconsAreSharedAndDrawn) {
    const int cursor_ids[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                              32644, 32645, 32646, 32648, 32649, 32650, 32651};
    std::vector<HCURSOR> seen;
    for (int id : cursor_ids) {
        HCURSOR c = LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
        ASSERT_TRUE(c) << id;
        // Each id must have a cursor of its own, so no two may share a handle.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c), 0) << id;
        seen.push_back(c);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(c, &info)) << id;
        EXPECT_FALSE(info.fIcon);
        // 32 x 64 for a 32 x 32 cursor: the mask holds both planes, and the check below looks only
        // at the first 32 rows, the AND plane.
        std::vector<std::uint32_t> px = pixels(info.hbmMask, 32, 64);
        // Something of the shape is opaque (AND bit clear).
        EXPECT_TRUE(std::any_of(px.begin(), px.begin() + 32 * 32, [](std::uint32_t v) {
            return (v & 0xFFFFFF) == 0;
        })) << id;
        DeleteObject(info.hbmMask);
        // Destroying a shared cursor reports success but leaves it usable, which the second
        // GetIconInfo proves.
        EXPECT_TRUE(DestroyCursor(c)); // shared: still there afterwards
        EXPECT_TRUE(GetIconInfo(c, &info)) << id;
        // The second call made new bitmaps, so they need deleting again.
        DeleteObject(info.hbmMask);
    }
    // Index 1 is id 32513, the second in the list.
    EXPECT_EQ(services::cursor_shape(seen[1]), CursorShape::IBeam);

    for (int id = 32512; id <= 32518; ++id) {
        HICON i = LoadIconW(nullptr, MAKEINTRESOURCEW(id));
        ASSERT_TRUE(i) << id;
        // Loading the same id twice gives the same handle and not a copy.
        EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(id)), i);
        EXPECT_TRUE(DestroyIcon(i));
        Canvas canvas(32, 32, RGB(0, 255, 0));
        EXPECT_TRUE(DrawIcon(canvas.dc, 0, 0, i)) << id;
        // Counts the pixels that are no longer the green of the canvas. More than 200 of the 1024
        // must differ, so a blank or nearly blank icon fails.
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                drawn += GetPixel(canvas.dc, x, y) != RGB(0, 255, 0);
        EXPECT_GT(drawn, 200) << id;
    }
    // With no module only the system's own ids can be loaded, and 1 is not among them.
    EXPECT_FALSE(LoadIconW(nullptr, MAKEINTRESOURCEW(1)));
}

// Builds the path of a sample icon file. With KESTREL_TEST_DATA set, the fuzz folder is looked for
// beside that directory; without it the path is relative, so the tests have to start from the
// directory that contains tests.
std::filesystem::path corpus(const char* name) {
    const char* data = std::getenv("KESTREL_TEST_DATA");
    std::filesystem::path root = data ? std::filesystem::path(data) / ".." / "fuzz"
                                      : std::filesystem::path("tests") / "fuzz";
    return root / "corpus" / "ico" / name;
}

// The index is passed on as it is, and 0xFFFFFFFF asks for the number of icons, which comes back
// disguised as a handle. A real icon is the caller's to destroy.
HICON extract(const std::filesystem::path& p, UINT index) {
    return ExtractIconA(nullptr, p.string().c_str(), index);
}

TEST_F(Icons, ExtractIconReadsIconFiles) {
    std::filesystem::path two = corpus("two_sizes.ico");
    // Stops with the path in the message when the samples cannot be found, before the checks below
    // fail less clearly.
    ASSERT_TRUE(std::filesystem::exists(two)) << two;
    EXPECT_EQ(extract(two, 0xFFFFFFFF), reinterpret_cast<HICON>(1)); // one icon
    HICON icon = extract(two, 0);
    ASSERT_TRUE(icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32); // the size the system draws icons at
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyIcon(icon);
    // The two sizes in the file are pictures of one icon, so there is no icon with index 1.
    EXPECT_FALSE(extract(two, 1));

    // The cursor file keeps its hot spot.
    HICON cur = extract(corpus("mono.cur"), 0);
    ASSERT_TRUE(cur);
    ASSERT_TRUE(GetIconInfo(cur, &info));
    // A .cur file has to come back as a cursor, or its hot spot would be replaced by the centre.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 4u);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);

    // An entry pointing outside the file is not an icon; nor is this file.
    EXPECT_EQ(extract(corpus("bad_offset.ico"), 0xFFFFFFFF), nullptr);
    std::filesystem::path text = std::filesystem::temp_directory_path() / "kestrel-not-an-icon.txt";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before it is read back.
    std::ofstream(text) << "hello";
    // The value 1 stands for a file that exists but holds no icon; a file that cannot be found
    // gives null, as the last check shows.
    EXPECT_EQ(extract(text, 0), reinterpret_cast<HICON>(1));
    std::filesystem::remove(text);
    EXPECT_EQ(extract("/no/such/file.ico", 0), nullptr);
}

// --- The caret ---------------------------------------------------------------------

COLORREF at(HWND w, int x, int y) {
    // Takes the window's own DC, so x and y are client coordinates. It is released before
    // returning, and the colour is what is on the screen at that moment.
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

TEST_F(Icons, CopyImageStretchesConvertsAndMayTakeTheOriginal) {
    // A 2 x 1 picture, red then blue, copied at twice its size.
    const DWORD pixels[2] = {0x00ff0000, 0x000000ff};
    HBITMAP src = CreateBitmap(2, 1, 1, 32, pixels);
    // Reads one pixel through a DC of its own. The bitmap is selected out again each time, so the
    // test can delete or copy it afterwards.
    auto pixel = [](HBITMAP b, int x, int y) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        return c;
    };
    auto big = static_cast<HBITMAP>(CopyImage(src, IMAGE_BITMAP, 4, 2, 0));
    ASSERT_TRUE(big);
    BITMAP bm{};
    GetObjectW(big, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 2);
    // Doubled in width, the red pixel covers columns 0 and 1 and the blue one columns 2 and 3. The
    // two checks sit on either side of that border.
    EXPECT_EQ(pixel(big, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(big, 2, 0), RGB(0, 0, 255));
    DeleteObject(big);

    // A size of 0, 0 keeps the size of the original.
    auto mono = static_cast<HBITMAP>(CopyImage(src, IMAGE_BITMAP, 0, 0, LR_MONOCHROME));
    GetObjectW(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(mono);
    auto dib = static_cast<HBITMAP>(CopyImage(src, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    DIBSECTION ds{};
    // GetObjectW fills the whole DIBSECTION only for a bitmap that is one; for an ordinary bitmap
    // it returns the smaller size of BITMAP.
    EXPECT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(pixel(dib, 1, 0), RGB(0, 0, 255));
    DeleteObject(dib);
    // The size asked for is the size it has, so the original comes back and no copy is made. There
    // is nothing extra to delete.
    EXPECT_EQ(CopyImage(src, IMAGE_BITMAP, 2, 1, LR_COPYRETURNORG), src);
    HANDLE moved = CopyImage(src, IMAGE_BITMAP, 0, 0, LR_COPYDELETEORG);
    ASSERT_TRUE(moved);
    EXPECT_EQ(GetObjectW(src, sizeof bm, &bm), 0); // the original is gone
    DeleteObject(moved);

    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    auto large = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 48, 48, 0));
    ASSERT_TRUE(large);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(large, &info));
    // The mask is read because an icon may have no colour bitmap, which is also why the deletion
    // below tests for it.
    GetObjectW(info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 48);
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DestroyIcon(large);
    // 7 is none of the image kinds: bitmap, icon and cursor are 0, 1 and 2.
    EXPECT_EQ(CopyImage(icon, 7, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(Caret, BlinksOnTheTestClockAndCountsItsHides) {
    HWND w = window();
    ASSERT_EQ(at(w, 20, 20), RGB(255, 255, 255));
    ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
    // The caret covers x from 20 to 21 and y from 15 to 24, so 20, 20 lies inside it and 22, 20 is
    // the first column beyond.
    ASSERT_TRUE(SetCaretPos(20, 15));
    EXPECT_EQ(at(w, 20, 20), RGB(255, 255, 255)); // created hidden
    ASSERT_TRUE(ShowCaret(w));
    EXPECT_EQ(at(w, 20, 20), RGB(0, 0, 0));
    EXPECT_EQ(at(w, 22, 20), RGB(255, 255, 255)); // two pixels wide

    UINT blink = GetCaretBlinkTime();
    // The advances add up: one millisecond short of the blink time leaves the caret on, the next
    // one turns it off, and each full period after that flips it.
    struct Step {
        DWORD advance;
        COLORREF expected;
    } steps[] = {{blink - 1, RGB(0, 0, 0)},
                 {1, RGB(255, 255, 255)},
                 {blink, RGB(0, 0, 0)},
                 {blink, RGB(255, 255, 255)}};
    for (const Step& s : steps) {
        // Moving the clock only makes the timer due; the pump that follows lets it run and repaint
        // the caret.
        testing::advance(s.advance);
        testing::pump();
        EXPECT_EQ(at(w, 20, 20), s.expected);
    }
    // The fourth step ended with the caret off, so one more period turns it on before the hides
    // are tested.
    testing::advance(blink);
    testing::pump(); // on again

    EXPECT_TRUE(HideCaret(w));
    // A null window means whichever window has the caret. This is the second hide, so two shows
    // are needed to bring it back.
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_EQ(at(w, 20, 20), RGB(255, 255, 255));
    EXPECT_TRUE(ShowCaret(w));
    EXPECT_EQ(at(w, 20, 20), RGB(255, 255, 255)); // still hidden once
    EXPECT_TRUE(ShowCaret(w));
    EXPECT_EQ(at(w, 20, 20), RGB(0, 0, 0));

    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 15);
    HWND other = window({300, 10, 400, 100});
    // The caret belongs to w, so showing it through another window has to fail.
    EXPECT_FALSE(ShowCaret(other));
    EXPECT_TRUE(DestroyCaret());
    // Destroying a visible caret takes its pixels off the window as well.
    EXPECT_EQ(at(w, 20, 20), RGB(255, 255, 255));
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(ShowCaret(w));
}

TEST_F(Caret, GreyAndBitmapCaretsInvertWithTheirPattern) {
    HWND w = window();
    // A bitmap handle of 1 is a special value that asks for a grey caret of the given size.
    ASSERT_TRUE(CreateCaret(w, reinterpret_cast<HBITMAP>(1), 3, 8));
    ShowCaret(w);
    EXPECT_EQ(at(w, 1, 1), RGB(127, 127, 127));
    ASSERT_TRUE(SetCaretPos(40, 0)); // moving takes the old pixels back
    EXPECT_EQ(at(w, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(at(w, 41, 1), RGB(127, 127, 127));

    std::vector<std::uint32_t> bits(4 * 4, 0x00FF0000);
    HBITMAP bm = CreateBitmap(4, 4, 1, 32, bits.data());
    // The size is 0, 0 because the bitmap brings its own, 4 x 4. The new caret starts hidden, so
    // the spot of the old one must be white again.
    ASSERT_TRUE(CreateCaret(w, bm, 0, 0)); // replaces the grey one
    EXPECT_EQ(at(w, 41, 1), RGB(255, 255, 255));
    SetCaretPos(60, 0);
    ShowCaret(w);
    // White 0xFFFFFF XOR red 0xFF0000 leaves 0x00FFFF. At position 60 the caret ends at column 63,
    // so the next check, at 64, has to find the window untouched.
    EXPECT_EQ(at(w, 63, 3), RGB(0, 255, 255)); // white XOR red
    EXPECT_EQ(at(w, 64, 3), RGB(255, 255, 255));
    DestroyCaret();
    // Deleted only once the caret is gone; the caret does not take the bitmap over.
    DeleteObject(bm);
}

// --- Drops and the bell ----------------------------------------------------------------

TEST_F(Drops, HostDropsReachTheAcceptingWindow) {
    HWND w = window({100, 100, 300, 250});
    // The host passes names in UTF-8; the e-acute takes two bytes here but counts as one character
    // in the lengths below.
    std::vector<std::string> files = {"/tmp/one.txt", "/tmp/caf\xc3\xa9.txt"};
    EXPECT_FALSE(services::post_drop_files({150, 150}, files)); // not accepting yet
    DragAcceptFiles(w, TRUE);
    ASSERT_TRUE(services::post_drop_files({150, 160}, files));
    testing::pump();
    std::vector<Heard> drops = of(WM_DROPFILES);
    ASSERT_EQ(drops.size(), 1u);
    // wParam carries the drop handle, which stays usable until DragFinish.
    auto drop = reinterpret_cast<HDROP>(drops[0].wp);

    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    // Without a buffer the call gives the length without the terminator: 5 for /tmp/, 4 for the
    // name and 4 for the extension make 13.
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 13u);
    char16_t name[64];
    EXPECT_EQ(DragQueryFileW(drop, 1, name, 64), 13u);
    EXPECT_EQ(std::u16string(name), u"/tmp/caf\u00e9.txt");
    // Room for five characters means four and the terminator.
    EXPECT_EQ(DragQueryFileW(drop, 0, name, 5), 4u); // cut to fit, terminated
    EXPECT_EQ(std::u16string(name), u"/tmp");
    char narrow[64];
    EXPECT_EQ(DragQueryFileA(drop, 1, narrow, 64), 13u);
    EXPECT_STREQ(narrow, "/tmp/caf\xe9.txt");
    // There are two files, so index 2 is past the end and gives 0.
    EXPECT_EQ(DragQueryFileW(drop, 2, name, 64), 0u);
    POINT p{};
    EXPECT_TRUE(DragQueryPoint(drop, &p));
    // The point is relative to the window: 150, 160 on the screen less its corner at 100, 100
    // gives 50, 60.
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 60);
    DragFinish(drop);
    // DragFinish has freed the list, so the old handle no longer finds any files.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);

    DragAcceptFiles(w, FALSE);
    // Taking the acceptance back has to stop later drops at the same point.
    EXPECT_FALSE(services::post_drop_files({150, 160}, files));
}

constexpr UINT kIconHand = 0x10; // the message box sound of a stop icon

TEST_F(Drops, BeepsRingTheDriversBell) {
    EXPECT_TRUE(Beep(750, 300));
    EXPECT_FALSE(Beep(1, 300)); // below the audible range
    // Only the accepted Beep counts; the one refused for its pitch leaves the count alone.
    EXPECT_EQ(services::beep_count(), 1);
    EXPECT_TRUE(MessageBeep(kIconHand));
    std::vector<UINT> rung = testing::headless().beeps();
    // Both calls ring the same bell in order: Beep is logged as 0xFFFFFFFF, and MessageBeep as the
    // sound it was given.
    EXPECT_EQ(rung, (std::vector<UINT>{0xFFFFFFFF, kIconHand}));
}

} // namespace
} // namespace kestrel::user::test
