// TButtonBmp: sizes from the bitmap and the caption, the bitmap and the
// caption apart on every side, the pressed offset, grey and alpha drawing,
// the owned bitmap, skins, and clicks by mouse and keyboard.
#include "framework/bitmaps/canvas.h"
#include "framework/dialog/dialog_fixture.h"

#include "platform/user/testing.h"
#include "source/classes/buttonbmp.h"
#include "source/classes/font.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/fonts.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"
#include "support/expected_picture.h"
#include "tests/platform/res_builder.h"

#include <win32/winuser_ctl.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace kestrel::dialog_test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kSide = 16;

// A BMP file of kSide x kSide: a red square in a one-pixel magenta border,
// the key colour (the top-left pixel's) that the masked drawing leaves out. With `alpha` the file
// is 32-bit, red at half opacity (premultiplied) in a clear border.
void write_picture(const std::string& name, bool alpha = false) {
    const int bpp = alpha ? 32 : 24;
    const int stride = ((kSide * bpp + 31) / 32) * 4;
    std::vector<BYTE> rows(static_cast<std::size_t>(stride) * kSide, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool border = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
            BYTE* p = &rows[static_cast<std::size_t>(y) * stride + x * (bpp / 8)];
            if (alpha) {
                p[2] = border ? 0 : 128;
                p[3] = border ? 0 : 128;
            } else {
                p[0] = border ? 255 : 0;
                p[2] = 255;
            }
        }
    const auto file = testing::bmp_file(kSide, kSide, bpp, {}, rows);
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

class ButtonBmpTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        write_picture("red.bmp");
        write_picture("glass.bmp", true);
    }

    static rt::Ref<TButtonBmp> at(const rt::Ref<TDialog>& dlg, int top, int left,
                                  const char* caption, const char* pos,
                                  const char* bitmap = "red.bmp") {
        return TButtonBmp::make({.nRow = top,
                                 .nCol = left,
                                 .cCaption = caption,
                                 .oWnd = dlg,
                                 .lPixel = true,
                                 .cBitmap = bitmap,
                                 .cPosText = pos});
    }

    // A client pixel of a window, read back from the screen.
    static COLORREF pixel(HWND h, int x, int y) {
        const POINT p = client_to_screen(h, x, y);
        return screen_pixel(p.x, p.y);
    }

    // Where the bitmap's red square lies in the button: its top-left red
    // pixel less the border, or nullopt.
    static std::optional<POINT> bitmap_at(HWND h) {
        RECT r;
        GetClientRect(h, &r);
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                if (pixel(h, x, y) == kRed)
                    return POINT{x - 1, y - 1};
        return std::nullopt;
    }

    // The box of the caption's ink: what is neither the face nor the bitmap
    // inside the frame and the focus rectangle (a default button's lies 4
    // pixels in).
    static RECT ink_box(HWND h) {
        RECT r;
        GetClientRect(h, &r);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        RECT box{r.right, r.bottom, -1, -1};
        for (int y = 5; y < r.bottom - 5; ++y)
            for (int x = 5; x < r.right - 5; ++x) {
                const COLORREF c = pixel(h, x, y);
                if (c == face || c == kRed)
                    continue;
                box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                           std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        return box;
    }
};

TEST_F(ButtonBmpTest, WithoutASizeTheButtonFitsItsBitmapAndItsCaption) {
    auto dlg = pixel_dialog(0, 0, 300, 400);
    const SIZE label =
        get_label_extent(nullptr, "Play", font_handle(rt::send(Value(dlg), "oFont")));
    struct Case {
        const char* caption;
        const char* pos;
        const char* bitmap;
        SIZE size;
    };
    const Case cases[] = {
        {"", "", "red.bmp", {kSide + 9, kSide + 9}},
        {"Play",
         "textbottom",
         "red.bmp",
         {std::max<LONG>(kSide + 9, label.cx + 13), kSide + 9 + label.cy + 4}},
        {"Play", "TEXTRIGHT", "red.bmp", {kSide + 9 + label.cx + 4, kSide + 9}},
        // A missing picture: the button is a plain one of the margins.
        {"", "", "missing.bmp", {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.pos + " " + c.bitmap);
        auto b = at(dlg, 0, 0, c.caption, c.pos, c.bitmap);
        EXPECT_EQ(b->member(TWindow::k_nRight).as_int() - b->member(TWindow::k_nLeft).as_int(),
                  c.size.cx);
        EXPECT_EQ(b->member(TWindow::k_nBottom).as_int() - b->member(TWindow::k_nTop).as_int(),
                  c.size.cy);
        EXPECT_EQ(b->member(TButtonBmp::k_cPosText).str(), rt::upper(c.pos));
        EXPECT_EQ(value_handle<HBITMAP>(b->member(TButtonBmp::k_hBitmap)) != nullptr,
                  std::string(c.bitmap) != "missing.bmp");
        EXPECT_FALSE(b->member(TButtonBmp::k_lHasAlpha).logical());
    }
    // The caption defaults to none, not to a button's "&Button".
    EXPECT_EQ(
        TButtonBmp::make({.oWnd = dlg, .cBitmap = "red.bmp"})->member(TWindow::k_cCaption).str(),
        "");
}

// Each side: the bitmap 7 pixels from the far end, the caption on its side
// and nowhere over the bitmap; with no side a caption goes below, and only a
// button without one centres its bitmap.
TEST_F(ButtonBmpTest, TheCaptionAndTheBitmapNeverOverlap) {
    auto dlg = pixel_dialog(0, 0, 300, 400);
    struct Case {
        const char* caption;
        const char* pos;
        // The bitmap's place from the face's size.
        POINT (*place)(SIZE face);
        // Whether the ink lies on the caption's side of the bitmap.
        bool (*beside)(const RECT& ink, const RECT& bitmap);
        // Alignment in the button's style (as a dialog resource gives it).
        DWORD style = 0;
    };
    const Case cases[] = {
        {"Bottom", "TEXTBOTTOM",
         [](SIZE f) {
             return POINT{f.cx / 2 - kSide / 2, 7};
         },
         [](const RECT& i, const RECT& b) { return i.top >= b.bottom; }},
        {"Top", "TEXTTOP",
         [](SIZE f) {
             return POINT{f.cx / 2 - kSide / 2, f.cy - 6 - kSide};
         },
         [](const RECT& i, const RECT& b) { return i.bottom <= b.top; }},
        {"Right", "TEXTRIGHT",
         [](SIZE f) {
             return POINT{7, f.cy / 2 - kSide / 2};
         },
         [](const RECT& i, const RECT& b) { return i.left >= b.right; }},
        {"Left", "TEXTLEFT",
         [](SIZE f) {
             return POINT{f.cx - 6 - kSide, f.cy / 2 - kSide / 2};
         },
         [](const RECT& i, const RECT& b) { return i.right <= b.left; }},
        {"Under", "",
         [](SIZE f) {
             return POINT{f.cx / 2 - kSide / 2, 7};
         },
         [](const RECT& i, const RECT& b) { return i.top >= b.bottom; }},
        {"Styled", "",
         [](SIZE f) {
             return POINT{f.cx / 2 - kSide / 2, f.cy - 6 - kSide};
         },
         [](const RECT& i, const RECT& b) { return i.bottom <= b.top; }, BS_TOP},
    };
    std::vector<rt::Ref<TButtonBmp>> buttons;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto b = at(dlg, 10 + 50 * static_cast<int>(i % 5), 10 + 150 * static_cast<int>(i / 5),
                    c.caption, c.pos);
        b->member(TWindow::k_nStyle) =
            Value::integer(b->member(TWindow::k_nStyle).as_int() | std::int64_t{c.style});
        buttons.push_back(b);
    }
    auto plain = at(dlg, 10, 300, "", "");
    show_modeless(*dlg);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.caption);
        const HWND h = buttons[i]->hwnd();
        RECT client;
        GetClientRect(h, &client);
        const POINT want = c.place(SIZE{client.right, client.bottom});
        const std::optional<POINT> got = bitmap_at(h);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->x, want.x);
        EXPECT_EQ(got->y, want.y);
        const RECT bitmap{want.x, want.y, want.x + kSide, want.y + kSide};
        const RECT ink = ink_box(h);
        ASSERT_LT(ink.left, ink.right) << "no caption drawn";
        RECT overlap;
        EXPECT_FALSE(IntersectRect(&overlap, &ink, &bitmap))
            << "ink " << ink.left << "," << ink.top << " - " << ink.right << "," << ink.bottom;
        EXPECT_TRUE(c.beside(ink, bitmap));
    }
    RECT client;
    GetClientRect(plain->hwnd(), &client);
    const std::optional<POINT> centred = bitmap_at(plain->hwnd());
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->x, client.right / 2 - kSide / 2);
    EXPECT_EQ(centred->y, client.bottom / 2 - kSide / 2);
}

// Held down by the mouse the bitmap moves one pixel right and down; the
// release clicks. Space clicks a focused button, and a focus change keeps
// the caption's side.
TEST_F(ButtonBmpTest, PressingMovesTheBitmapAndClicksRunTheAction) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto first = at(dlg, 10, 10, "&Play", "TEXTBOTTOM");
    auto second = at(dlg, 10, 100, "&Stop", "TEXTBOTTOM");
    int runs = 0;
    first->member(TButton::k_bAction) = rt::make_block([&runs](Args) {
        ++runs;
        return Value();
    });
    show_modeless(*dlg);
    const HWND h = first->hwnd();
    const std::optional<POINT> rest = bitmap_at(h);
    ASSERT_TRUE(rest);

    RECT r;
    GetWindowRect(h, &r);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    user::testing::mouse_button(middle, user::MouseButton::Left, true);
    pump();
    const std::optional<POINT> pressed = bitmap_at(h);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->x, rest->x + 1);
    EXPECT_EQ(pressed->y, rest->y + 1);
    user::testing::mouse_button(middle, user::MouseButton::Left, false);
    pump();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(bitmap_at(h)->y, rest->y);

    SetFocus(second->hwnd());
    pump();
    SetFocus(h);
    pump();
    press(VK_SPACE);
    pump();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & (BS_CENTER | BS_VCENTER),
              DWORD{BS_BOTTOM});
    EXPECT_EQ(bitmap_at(h)->y, rest->y);
}

// Disabled, the bitmap is grey whatever SETALPHA says; enabled, an alpha
// bitmap blends with the face while SETALPHA is on (at nAlphaLevel, from
// bAlphaLevel when set) and is copied as it is while it is off.
TEST_F(ButtonBmpTest, GreyWhenDisabledAndAlphaBlendedWhileAlphaIsOn) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto glass = at(dlg, 10, 10, "", "", "glass.bmp");
    ASSERT_TRUE(glass->member(TButtonBmp::k_lHasAlpha).logical());
    show_modeless(*dlg);
    const HWND h = glass->hwnd();
    RECT client;
    GetClientRect(h, &client);
    const int cx = client.right / 2, cy = client.bottom / 2;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);

    const COLORREF blended = pixel(h, cx, cy);
    EXPECT_NE(blended, RGB(128, 0, 0));
    EXPECT_GT(GetRValue(blended), GetGValue(blended));
    EXPECT_GT(GetGValue(blended), 0);

    // A lower opacity lets more of the face through.
    glass->member(TButtonBmp::k_bAlphaLevel) = rt::make_block([](Args) { return Value(100); });
    rt::send(Value(glass), "Refresh");
    pump();
    EXPECT_EQ(glass->member(TButtonBmp::k_hAlphaLevel).as_int(), 100);
    EXPECT_GT(GetGValue(pixel(h, cx, cy)), GetGValue(blended));

    rt::call_function("SETALPHA", {Value(false)});
    rt::send(Value(glass), "Refresh");
    pump();
    EXPECT_EQ(pixel(h, cx, cy), RGB(128, 0, 0));

    for (const bool alpha : {false, true}) {
        rt::call_function("SETALPHA", {Value(alpha)});
        rt::send(Value(glass), "Disable");
        pump();
        const COLORREF c = pixel(h, cx, cy);
        EXPECT_EQ(GetRValue(c), GetGValue(c));
        EXPECT_EQ(GetGValue(c), GetBValue(c));
        EXPECT_NE(c, face);
    }
    rt::send(Value(glass), "Enable");
    pump();
    EXPECT_GT(GetRValue(pixel(h, cx, cy)), GetGValue(pixel(h, cx, cy)));
}

// The bitmap is the button's: LoadBitmap and the end of the window delete
// it; a resource name loads from the resource module.
TEST_F(ButtonBmpTest, TheBitmapIsOwned) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto b = at(dlg, 10, 10, "", "");
    show_modeless(*dlg);
    const auto first = value_handle<HBITMAP>(b->member(TButtonBmp::k_hBitmap));
    ASSERT_TRUE(is_gdi_object(first));

    rt::send(Value(b), "LoadBitmap", {Value("glass.bmp")});
    EXPECT_FALSE(is_gdi_object(first));
    EXPECT_EQ(b->member(TButtonBmp::k_cBitmap).str(), "glass.bmp");
    EXPECT_TRUE(b->member(TButtonBmp::k_lHasAlpha).logical());
    const auto second = value_handle<HBITMAP>(b->member(TButtonBmp::k_hBitmap));
    ASSERT_TRUE(is_gdi_object(second));

    // No file of that name: a bitmap resource of the resource module, by
    // name or id; none of the program's.
    rt::send(Value(b), "LoadBitmap", {Value("NOSUCH")});
    EXPECT_FALSE(is_gdi_object(second));
    EXPECT_EQ(b->member(TButtonBmp::k_hBitmap).as_int(), 0);
    EXPECT_FALSE(b->member(TButtonBmp::k_lHasAlpha).logical());
    std::vector<BYTE> dib =
        testing::bmp_file(kSide, kSide / 2, 24, {}, std::vector<BYTE>(48 * kSide / 2, 0));
    dib.erase(dib.begin(), dib.begin() + 14); // a resource holds the DIB without the file header
    std::ofstream("Pics.res", std::ios::binary)
        << test::ResBuilder().add(2, u"PLAY", dib).add(2, 7, dib).str();
    rt::call_function("SETRESOURCES",
                      {Value((std::filesystem::current_path() / "Pics.dll").string())});
    for (const Value& name : {Value("PLAY"), Value(7)}) {
        rt::send(Value(b), "LoadBitmap", {name});
        EXPECT_EQ(bmp_height(value_handle<HBITMAP>(b->member(TButtonBmp::k_hBitmap))), kSide / 2);
    }

    rt::send(Value(b), "LoadBitmap", {Value("red.bmp")});
    const auto third = value_handle<HBITMAP>(b->member(TButtonBmp::k_hBitmap));
    rt::send(Value(dlg), "End");
    pump();
    EXPECT_FALSE(is_gdi_object(third));
}

// SETSKINS as the first button is made fixes the look: skinned, the
// standard button paints alone; switching afterwards changes nothing.
TEST_F(ButtonBmpTest, SkinsAreFixedByTheFirstButton) {
    rt::call_function("SETSKINS", {Value(true)});
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto skinned = at(dlg, 10, 10, "", "");
    rt::call_function("SETSKINS", {Value(false)});
    auto later = at(dlg, 60, 10, "", "");
    show_modeless(*dlg);
    EXPECT_FALSE(bitmap_at(skinned->hwnd()));
    EXPECT_FALSE(bitmap_at(later->hwnd()));
}

// The picture of a row of bitmap buttons: the four sides, a disabled one
// and an alpha one.
TEST_F(ButtonBmpTest, ThePictureOfEveryLook) {
    auto dlg = pixel_dialog(20, 20, 150, 360, "Bitmaps");
    at(dlg, 8, 8, "Down", "TEXTBOTTOM");
    at(dlg, 8, 60, "Up", "TEXTTOP");
    at(dlg, 8, 110, "Right", "TEXTRIGHT");
    at(dlg, 8, 190, "Left", "TEXTLEFT");
    auto off = at(dlg, 60, 8, "Off", "TEXTRIGHT");
    at(dlg, 60, 100, "", "", "glass.bmp");
    show_modeless(*dlg);
    rt::send(Value(off), "Disable");
    pump();
    test::expect_picture(hwnd_of(Value(dlg)), "framework/buttonbmp.png");
}

} // namespace
} // namespace kestrel::dialog_test
