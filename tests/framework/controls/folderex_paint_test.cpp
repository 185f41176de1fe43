// TFolderEx on the screen: the sample's folder in each selection state and
// with the hot tab against committed pictures, the pages' backgrounds, and
// the captions' marks, alignments and disabled look read back as pixels.
#include "framework/controls/folderex_fixture.h"

#include "source/classes/checkbox.h"
#include "support/expected_picture.h"

namespace kestrel::dialog_test {
namespace {

constexpr COLORREF kCaption = RGB(21, 66, 139);

class FolderPaintTest : public FolderTest {
protected:
    // The sample's dialog brush, the beach picture, behind the folder.
    void show_beach_sample() {
        beach_ = TBrush::make({.cBmpFile = test::sample_bitmap("backgrnd/beach.bmp")});
        show_sample(Value(beach_));
        rest_mouse_away();
    }
    void rest_mouse_away() {
        user::testing::mouse_move({590, 390});
        pump();
    }
    void TearDown() override {
        if (beach_)
            rt::send(Value(beach_), "End");
        beach_ = {};
        FolderTest::TearDown();
    }

    // The pixels of the folder's client rectangle `r` of colour `c`.
    int count(const RECT& r, COLORREF c) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const POINT p = client_to_screen(folder_->hwnd(), x, y);
                n += screen_pixel(p.x, p.y) == c;
            }
        return n;
    }
    COLORREF folder_pixel(int x, int y) const {
        const POINT p = client_to_screen(folder_->hwnd(), x, y);
        return screen_pixel(p.x, p.y);
    }
    RECT tab_rect(int i) const {
        const POINT c = tab_centre(i);
        const auto w = (*folder_->member(TFolderEx::k_aSizes).array_ptr())[std::size_t(i - 1)];
        const LONG left = c.x - static_cast<LONG>(w.as_int() / 2);
        return RECT{left, c.y - 12, left + static_cast<LONG>(w.as_int()), c.y + 13};
    }

    rt::Ref<TBrush> beach_;
};

// The sample's folder with each of its tabs selected: the selected tab's
// row next to the page area, opened into it.
TEST_F(FolderPaintTest, TheSampleFolderInEachSelectionState) {
    show_beach_sample();
    for (int tab : {1, 2, 3}) {
        SCOPED_TRACE(tab);
        rt::send(Value(folder_), "SetOption", {Value(tab)});
        pump();
        test::expect_picture(folder_->hwnd(),
                             "controls/folderex_selected_" + std::to_string(tab) + ".png");
    }
}

// The tab under the mouse takes the hover gradient; when the mouse leaves
// the folder the highlight goes.
TEST_F(FolderPaintTest, TheHotTabFollowsTheMouse) {
    show_beach_sample();
    user::testing::mouse_move(tab_on_screen(2));
    pump();
    EXPECT_EQ(folder_->member(TFolderEx::k_nOver).as_int(), 2);
    test::expect_picture(folder_->hwnd(), "controls/folderex_hot_2.png");
    user::testing::mouse_move(tab_on_screen(1));
    pump();
    EXPECT_EQ(folder_->member(TFolderEx::k_nOver).as_int(), 1);
    rest_mouse_away();
    EXPECT_EQ(folder_->member(TFolderEx::k_nOver).as_int(), 0);
    test::expect_picture(folder_->hwnd(), "controls/folderex_selected_1.png");
}

// A page paints with its own brush once it has one, and with the folder's
// until then; a control on it shows the page's background.
TEST_F(FolderPaintTest, PagesPaintWithTheirOwnBrushOrTheFolders) {
    describe_sample();
    auto check = TCheckBox::make({.nRow = 2,
                                  .nCol = 65,
                                  .cCaption = "This a CheckBox sample",
                                  .oWnd = rt::Ref<TWindow>(rt::object_cast<TWindow>(page(1))),
                                  .nWidth = 130,
                                  .nHeight = 16,
                                  .lPixel = true});
    // As the sample does: the page's brush given before the dialog runs.
    auto red = TBrush::make({Value(), Value(RGB(200, 0, 0))});
    rt::send(page(1), "SetBrush", {Value(red)});
    show_modeless(*dlg_);
    const POINT page_point = client_to_screen(page_hwnd(1), 100, 80);
    EXPECT_EQ(screen_pixel(page_point.x, page_point.y), RGB(200, 0, 0));
    const POINT check_end = client_to_screen(check->hwnd(), 127, 8);
    EXPECT_EQ(screen_pixel(check_end.x, check_end.y), RGB(200, 0, 0));

    rt::send(Value(folder_), "SetOption", {Value(2)});
    pump();
    const POINT second = client_to_screen(page_hwnd(2), 100, 80);
    EXPECT_EQ(screen_pixel(second.x, second.y), RGB(255, 255, 255));
    rt::send(Value(red), "End");
}

// "&x" is measured with its "&" and drawn with x underlined; a disabled
// tab's caption is grey over a white copy one pixel up and left.
TEST_F(FolderPaintTest, CaptionMarksAndTheDisabledLook) {
    const auto shown = [this](const char* first) {
        folder_with({.nTop = 200,
                     .nLeft = 300,
                     .nWidth = 150,
                     .nHeight = 80,
                     .aPrompts = prompts({first, "x"})});
        pump();
        rest_mouse_away();
    };
    show_sample();
    shown("WWWWWWWW");
    const auto plain_size = folder_->member(TFolderEx::k_aSizes).array_ptr()->at1(1).as_int();
    rt::send(Value(folder_), "SetOption", {Value(2)});
    pump();
    const int plain = count(tab_rect(1), kCaption);
    DestroyWindow(folder_->hwnd());
    shown("&WWWWWWWW");
    EXPECT_GT(folder_->member(TFolderEx::k_aSizes).array_ptr()->at1(1).as_int(), plain_size);
    rt::send(Value(folder_), "SetOption", {Value(2)});
    pump();
    EXPECT_GT(count(tab_rect(1), kCaption), plain);

    rt::send(Value(folder_), "DisableTab", {Value(1)});
    pump();
    const RECT r = tab_rect(1);
    EXPECT_EQ(count(r, kCaption), 0);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    int grey_over_white = 0;
    for (int y = r.top + 1; y < r.bottom; ++y)
        for (int x = r.left + 1; x < r.right; ++x)
            grey_over_white +=
                folder_pixel(x, y) == grey && folder_pixel(x - 1, y - 1) == RGB(255, 255, 255);
    EXPECT_GT(grey_over_white, 5);
    // The disabled tab keeps its place and cannot be selected.
    user::testing::click(tab_on_screen(1));
    pump();
    EXPECT_EQ(option(), 2);
}

// aAlign numbers are clamped to 0..2 and anything else is 0: -5 draws as
// left and 9 as centre.
TEST_F(FolderPaintTest, BitmapAlignmentsAreClamped) {
    const Value bitmaps =
        Value::array({Value(sample_bitmap("Facebook.bmp")), Value(sample_bitmap("Twitter.bmp")),
                      Value(sample_bitmap("myspace.bmp"))});
    std::vector<std::shared_ptr<gdi::Surface>> shots;
    show_sample();
    for (const Value& align : {Value::array({Value(-5), Value(9), Value("right")}),
                               Value::array({Value(0), Value(2), Value(0)})}) {
        folder_with({.nTop = 170,
                     .nLeft = 250,
                     .nWidth = 340,
                     .nHeight = 100,
                     .aBitmaps = bitmaps,
                     .aPrompts = prompts({"One", "Two", "Three"}),
                     .aAlign = align});
        pump();
        rest_mouse_away();
        shots.push_back(test::capture_window(folder_->hwnd()));
        DestroyWindow(folder_->hwnd());
        pump();
    }
    ASSERT_EQ(shots.size(), 2u);
    int differ = 0;
    for (int y = 0; y < shots[0]->height(); ++y)
        for (int x = 0; x < shots[0]->width(); ++x)
            differ += shots[0]->pixel(x, y) != shots[1]->pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// A bitmap without alpha is drawn with its top-left colour transparent:
// the tab's fill shows where that colour was.
TEST_F(FolderPaintTest, ABitmapWithoutAlphaIsDrawnTransparent) {
    show_sample();
    folder_with({.nTop = 200,
                 .nLeft = 300,
                 .nWidth = 200,
                 .nHeight = 80,
                 .aPrompts = prompts({"One", "Two"})});
    pump();
    const HDC screen = GetDC(nullptr);
    const HBITMAP picture = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    {
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, picture);
        const HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        const RECT all{0, 0, 16, 16}, centre{4, 4, 12, 12};
        FillRect(dc, &all, magenta);
        FillRect(dc, &centre, blue);
        SelectObject(dc, old);
        DeleteObject(magenta);
        DeleteObject(blue);
        DeleteDC(dc);
    }
    rt::send(Value(folder_), "SetBitmap", {handle_value(picture), Value(2)});
    EXPECT_FALSE(folder_->member(TFolderEx::k_aHasAlpha).array_ptr()->at1(2).logical());
    rt::send(Value(folder_), "Refresh");
    rest_mouse_away();
    const RECT tab = tab_rect(2);
    EXPECT_EQ(count(tab, RGB(255, 0, 255)), 0);
    EXPECT_EQ(count(tab, RGB(0, 0, 255)), 64);
    DestroyWindow(folder_->hwnd());
    pump();
    EXPECT_NE(GetObjectType(picture), 0u);
    DeleteObject(picture);
}

} // namespace
} // namespace kestrel::dialog_test
