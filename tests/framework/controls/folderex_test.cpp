// TFolderEx: the sample's folder, its layout and pages, selection by mouse,
// keys and calls, hiding and disabling tabs, bitmaps, tab brushes and the
// popup.
#include "framework/controls/folderex_fixture.h"

#include "source/classes/button.h"
#include "source/classes/menu.h"
#include "source/winapi/kit.h"
#include "support/expected_picture.h"
#include "support/keys.h"
#include "support/options_cases.h"

namespace kestrel::dialog_test {
namespace {

std::vector<int> ints(const Value& array) {
    std::vector<int> out;
    if (const rt::Array* a = array.array_ptr())
        for (const Value& v : *a)
            out.push_back(static_cast<int>(v.as_int()));
    return out;
}

std::vector<std::vector<int>> rows(const Value& lines) {
    std::vector<std::vector<int>> out;
    for (const Value& line : *lines.array_ptr())
        out.push_back(ints(line));
    return out;
}

RECT rect_in_folder(HWND folder, HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, folder, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Each tab owns a modeless child dialog of the folder; the selected one
// shows, and a click on another tab switches pages and runs bAction with
// (new tab, old tab, folder).
TEST_F(FolderTest, ThePagesAreChildDialogsAndAClickSwitchesThem) {
    describe_sample();
    std::vector<std::int64_t> actions;
    folder_->member(TFolderEx::k_bAction) = rt::make_block([&actions](Args a) {
        actions.push_back(a[0].as_int() * 10 + a[1].as_int());
        EXPECT_TRUE(rt::is_kind_of(a[2], "TFOLDEREX"));
        return Value();
    });
    show_modeless(*dlg_);
    ASSERT_TRUE(folder_->hwnd());
    char cls[32] = {};
    GetClassNameA(folder_->hwnd(), cls, sizeof cls);
    EXPECT_STREQ(cls, "TFOLDEREX");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(page_hwnd(i));
        EXPECT_EQ(GetParent(page_hwnd(i)), folder_->hwnd());
        EXPECT_EQ(rt::send(page(i), "cVarName").str(), "Page" + std::to_string(i));
        EXPECT_EQ(IsWindowVisible(page_hwnd(i)) != FALSE, i == 1);
    }

    user::testing::click(tab_on_screen(3));
    pump();
    EXPECT_EQ(option(), 3);
    EXPECT_EQ(folder_->member(TFolderEx::k_nLastOver).as_int(), 3);
    EXPECT_TRUE(IsWindowVisible(page_hwnd(3)));
    EXPECT_FALSE(IsWindowVisible(page_hwnd(1)));
    // A click on the selected tab changes nothing.
    user::testing::click(tab_on_screen(3));
    pump();
    EXPECT_EQ(actions, (std::vector<std::int64_t>{31}));
}

// The sample's captions with their bitmaps need two rows in 200 pixels;
// selecting a tab of the upper row moves that row down next to the pages,
// and with more rows the rows after it follow cyclically above it.
TEST_F(FolderTest, TheSelectedRowMovesNextToThePages) {
    show_sample();
    const HWND h = folder_->hwnd();
    EXPECT_EQ(rows(folder_->member(TFolderEx::k_aLines)),
              (std::vector<std::vector<int>>{{1}, {2, 3}}));
    EXPECT_TRUE(folder_->member(TFolderEx::k_lMultiLine).logical());
    EXPECT_EQ(rect_in_folder(h, page_hwnd(1)).top, 25 + 25 + 1);
    EXPECT_EQ(rect_in_folder(h, page_hwnd(1)).left, 1);

    rt::send(Value(folder_), "SetOption", {Value(2)});
    EXPECT_EQ(ints(folder_->member(TFolderEx::k_aOrder)), (std::vector<int>{2, 1}));
    const auto y = [&](int tab) {
        return (*(*folder_->member(TFolderEx::k_aPos).array_ptr())[std::size_t(tab - 1)]
                     .array_ptr())[1]
            .as_int();
    };
    EXPECT_EQ(y(2), 25);
    EXPECT_EQ(y(3), 25);
    EXPECT_EQ(y(1), 1);
    const RECT page_rect = rect_in_folder(h, page_hwnd(2));

    EXPECT_EQ(page_rect.top, 51);
    EXPECT_EQ(page_rect.right - page_rect.left, 198);
    EXPECT_EQ(page_rect.bottom, 150 - 2);

    // Four long captions make four rows; the second row's tab selected
    // puts the rows in the order 2, 3, 4, 1 from the pages up.
    folder_with({.nTop = 0,
                 .nLeft = 250,
                 .nWidth = 200,
                 .nHeight = 200,
                 .aPrompts = prompts({"A rather long caption one", "A rather long caption two",
                                      "A rather long caption six", "A rather long caption ten"})});
    pump();
    EXPECT_EQ(rows(folder_->member(TFolderEx::k_aLines)),
              (std::vector<std::vector<int>>{{1}, {2}, {3}, {4}}));
    rt::send(Value(folder_), "SetOption", {Value(2)});
    EXPECT_EQ(ints(folder_->member(TFolderEx::k_aOrder)), (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(y(2), 75);
    EXPECT_EQ(y(3), 50);
    EXPECT_EQ(y(4), 25);
    EXPECT_EQ(y(1), 1);
    EXPECT_EQ(rect_in_folder(folder_->hwnd(), page_hwnd(2)).top, 101);
}

// A folder that starts on a tab of an upper row shows that row next to the
// pages from the start; a double click selects as a click does.
TEST_F(FolderTest, TheStartingTabsRowAndDoubleClicks) {
    folder_with({.nWidth = 200,
                 .nHeight = 200,
                 .aPrompts = prompts({"A rather long caption one", "A rather long caption two",
                                      "A rather long caption six"}),
                 .nOption = 3});
    show_modeless(*dlg_);
    EXPECT_EQ(ints(folder_->member(TFolderEx::k_aOrder)), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(rect_in_folder(folder_->hwnd(), page_hwnd(3)).top, 75 + 1);
    const POINT on_first = tab_centre(1);
    SendMessageA(folder_->hwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(on_first.x, on_first.y));
    EXPECT_EQ(option(), 1);
}

// The folder's font is the stock GUI font, held without owning it; a font
// of the cache that other windows share is left as it is.
TEST_F(FolderTest, TheFolderFontIsTheStockGuiFont) {
    auto shared = TFont::make();
    const HFONT before = shared->font();
    show_sample();
    const Value font = folder_->member(TWindow::k_oFont);
    EXPECT_EQ(font_handle(font), static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    EXPECT_EQ(shared->font(), before);
    DestroyWindow(dlg_->hwnd());
    pump();
    EXPECT_NE(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), 0u);
    EXPECT_NE(GetObjectType(before), 0u);
    rt::send(Value(shared), "End");
}

// A single tab fills the row; three short ones share one row at y 1 and
// the pages start right under it.
TEST_F(FolderTest, OneRowOfShortTabs) {
    folder_with({.nTop = 10,
                 .nLeft = 10,
                 .nWidth = 200,
                 .nHeight = 120,
                 .aPrompts = prompts({"A", "B", "C"})});
    show_modeless(*dlg_);
    EXPECT_EQ(rows(folder_->member(TFolderEx::k_aLines)),
              (std::vector<std::vector<int>>{{1, 2, 3}}));
    EXPECT_FALSE(folder_->member(TFolderEx::k_lMultiLine).logical());
    EXPECT_EQ(rect_in_folder(folder_->hwnd(), page_hwnd(1)).top, 1 + 25 + 1);

    auto single = folder_with(
        {.nTop = 200, .nLeft = 10, .nWidth = 200, .nHeight = 100, .aPrompts = prompts({"Only"})});
    pump();
    EXPECT_EQ(ints(single->member(TFolderEx::k_aSizes)), (std::vector<int>{194}));
    EXPECT_EQ(ints((*single->member(TFolderEx::k_aPos).array_ptr())[0]), (std::vector<int>{3, 1}));
}

// With no separator two tabs touch; the shared column goes to the lower
// numbered tab.
TEST_F(FolderTest, TouchingTabsShareAColumnWithTheLowerTab) {
    folder_with({.nWidth = 100, .nHeight = 100, .aPrompts = prompts({"A", "B"}), .nSeparator = 0});
    show_modeless(*dlg_);
    const Value f(folder_);
    EXPECT_EQ(rt::send(f, "MouseHover", {Value(10), Value(50)}).as_int(), 1);
    EXPECT_EQ(rt::send(f, "MouseHover", {Value(10), Value(51)}).as_int(), 2);
    EXPECT_EQ(rt::send(f, "MouseHover", {Value(26), Value(51)}).as_int(), 2);
    EXPECT_EQ(rt::send(f, "MouseHover", {Value(27), Value(51)}).as_int(), 0);
}

// Tab numbers outside 1..n, numbers that are no numbers, disabled and
// hidden tabs are not selected; a bad nOption starts at the first tab; a
// folder always has tabs.
TEST_F(FolderTest, BadTabsAreNotSelected) {
    folder_with({.aPrompts = prompts({"A", "B", "C", "D"}), .nOption = 9});
    show_modeless(*dlg_);
    EXPECT_EQ(option(), 1);
    const Value f(folder_);
    rt::send(f, "DisableTab", {Value(3)});
    rt::send(f, "HideTab", {Value(4)});
    for (const Value& bad :
         {Value(0), Value(5), Value(-1), Value("2"), Value(), Value(3), Value(4)}) {
        rt::send(f, "SetOption", {bad});
        EXPECT_EQ(option(), 1) << bad.valtype();
    }
    for (const char* method : {"EnableTab", "DisableTab", "HideTab", "ShowTab", "SetBitmap"})
        rt::send(f, method, {Value(7), Value(7)});
    EXPECT_TRUE(rt::send(f, "SetAlphaLevel", {Value(9), Value(100)}).is_nil());
    EXPECT_EQ(rt::send(f, "SetAlphaLevel", {Value(2), Value(100)}).as_int(), 100);

    auto second = folder_with({.nTop = 250, .aPrompts = prompts({"A", "B"}), .nOption = 2});
    pump();
    EXPECT_EQ(second->member(TFolderEx::k_nOption).as_int(), 2);
    const Value second_page = (*second->member(TFolderEx::k_aDialogs).array_ptr())[1];
    EXPECT_TRUE(IsWindowVisible(hwnd_of(second_page)));

    // No captions at all, in any form: the three default tabs.
    for (const Value& none : {Value::array(), Value::array({Value::array()}), Value("x")}) {
        auto defaults = folder_with({.nTop = 250, .nLeft = 250, .aPrompts = none});
        EXPECT_EQ(defaults->tabs(), 3) << none.valtype();
    }
}

// Huge and negative sizes, row heights, gaps and roundings lay out and
// paint without overflow: every tab keeps a size of 0 or more, in a row at
// y = 1 or below.
TEST_F(FolderTest, HugeAndNegativeNumbersLayOutAndPaint) {
    show_sample();
    const std::int64_t huge = std::int64_t{1} << 40;
    for (const std::int64_t length : {std::int64_t{-50}, std::int64_t{0}, huge}) {
        for (const std::int64_t size : {std::int64_t{-30}, std::int64_t{5}, huge}) {
            SCOPED_TRACE(std::to_string(length) + " " + std::to_string(size));
            auto f = folder_with({.nTop = 250,
                                  .nLeft = 250,
                                  .nWidth = size,
                                  .nHeight = size,
                                  .aPrompts = prompts({"A", "B", "C", "D", "E"}),
                                  .nFolderHeight = length,
                                  .nRound = length,
                                  .nSeparator = length});
            pump();
            const Value folder(f);
            rt::send(folder, "SetOption", {Value(5)});
            rt::send(folder, "MouseMove", {Value(3), Value(3), Value(0)});
            MoveWindow(f->hwnd(), 250, 250, 120, 90, TRUE);
            pump();
            for (const int w : ints(f->member(TFolderEx::k_aSizes)))
                EXPECT_GE(w, 0);
            for (const Value& xy : *f->member(TFolderEx::k_aPos).array_ptr())
                EXPECT_GE(xy.array_ptr()->at1(2).as_int(), 1);
            DestroyWindow(f->hwnd());
            pump();
        }
    }
}

// Hiding the selected tab selects the next visible enabled tab after it,
// else the nearest before it, else a visible disabled one: the selection
// never stays on a hidden tab. The only visible tab stays.
TEST_F(FolderTest, HidingTheSelectedTabMovesTheSelection) {
    struct Case {
        const char* what;
        int selected;
        std::vector<int> disabled, hidden;
        int hide, then;
    };
    const Case cases[] = {
        {"the middle tab: the next after it", 2, {}, {}, 2, 3},
        {"the last tab: the nearest before it", 4, {}, {}, 4, 3},
        {"the next one disabled: on to an enabled one", 2, {3}, {}, 2, 4},
        {"every other disabled: a disabled visible one", 1, {2, 3, 4}, {}, 1, 2},
        {"the only visible tab: it stays", 1, {}, {2, 3, 4}, 1, 1},
        {"a tab not selected: the selection stays", 1, {}, {}, 3, 1},
    };
    show_sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = folder_with({.nTop = 200,
                              .nLeft = 250,
                              .aPrompts = prompts({"A", "B", "C", "D"}),
                              .nOption = c.selected});
        pump();
        const Value folder(f);
        for (int t : c.disabled)
            rt::send(folder, "DisableTab", {Value(t)});
        for (int t : c.hidden)
            rt::send(folder, "HideTab", {Value(t)});
        rt::send(folder, "HideTab", {Value(c.hide)});
        EXPECT_EQ(f->member(TFolderEx::k_nOption).as_int(), c.then);
        const rt::Array& visible = *f->member(TFolderEx::k_aVisible).array_ptr();
        EXPECT_TRUE(visible[std::size_t(c.then - 1)].logical());
        const Value shown =
            (*f->member(TFolderEx::k_aDialogs).array_ptr())[std::size_t(c.then - 1)];
        EXPECT_TRUE(IsWindowVisible(hwnd_of(shown)));
        DestroyWindow(f->hwnd());
        pump();
    }
}

// A hidden tab leaves the strip (width 0) and comes back with ShowTab.
TEST_F(FolderTest, ShowTabBringsAHiddenTabBack) {
    folder_with({.aPrompts = prompts({"A", "B", "C"})});
    show_modeless(*dlg_);
    const Value f(folder_);
    rt::send(f, "HideTab", {Value(2)});
    EXPECT_EQ(ints(folder_->member(TFolderEx::k_aSizes))[1], 0);
    const POINT on_b = tab_centre(2);
    EXPECT_NE(rt::send(f, "MouseHover", {Value(on_b.y), Value(on_b.x)}).as_int(), 2);
    rt::send(f, "ShowTab", {Value(2)});
    EXPECT_GT(ints(folder_->member(TFolderEx::k_aSizes))[1], 0);
    EXPECT_EQ(rt::send(f, "MouseHover", {Value(tab_centre(2).y), Value(tab_centre(2).x)}).as_int(),
              2);
}

// GetHotPos finds the first other enabled, shown tab marked with the key's
// letter, in either case; anything else answers the selected tab.
TEST_F(FolderTest, HotKeysFindTheMarkedTab) {
    folder_with({.aPrompts = prompts({"&Facebock", "My&Space", "&Twitter", "&Slow", "&Hidden"})});
    show_modeless(*dlg_);
    const Value f(folder_);
    rt::send(f, "HideTab", {Value(5)});
    struct Case {
        int key;
        int disabled;
        int tab;
    };
    const Case cases[] = {{'S', 0, 2}, {'s', 0, 2}, {'t', 0, 3}, {'x', 0, 1},
                          {'f', 0, 1}, {'s', 2, 4}, {'h', 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (c.disabled)
            rt::send(f, "DisableTab", {Value(c.disabled)});
        EXPECT_EQ(rt::send(f, "GetHotPos", {Value(c.key)}).as_int(), c.tab);
        if (c.disabled)
            rt::send(f, "EnableTab", {Value(c.disabled)});
    }
}

// Alt with a tab's letter, pressed on a control of a page, selects that
// tab; Alt with no tab's letter leaves the selection.
TEST_F(FolderTest, AltAndATabsLetterOnAPageSelectsTheTab) {
    describe_sample();
    folder_->member(TFolderEx::k_aPrompts) = prompts({"&Facebock", "My&Space", "&Twitter"});
    auto on_page = TButton::make({.nRow = 10,
                                  .nCol = 10,
                                  .cCaption = "Go",
                                  .oWnd = rt::Ref<TWindow>(rt::object_cast<TWindow>(page(1))),
                                  .nWidth = 60,
                                  .nHeight = 20,
                                  .lPixel = true});
    show_modeless(*dlg_);
    SetFocus(on_page->hwnd());
    pump_dialog();
    for (const UINT letter : {UINT('Q'), UINT('S')}) {
        user::testing::key(VK_MENU, true);
        user::testing::key(letter, true);
        user::testing::key(letter, false);
        user::testing::key(VK_MENU, false);
        pump_dialog();
    }
    EXPECT_EQ(option(), 2);
    EXPECT_TRUE(IsWindowVisible(page_hwnd(2)));
    // The second page has no control: the focus is on the page, and the
    // folder takes the key.
    EXPECT_EQ(GetFocus(), page_hwnd(2));
    user::testing::key(VK_MENU, true);
    user::testing::key('T', true);
    user::testing::key('T', false);
    user::testing::key(VK_MENU, false);
    pump_dialog();
    EXPECT_EQ(option(), 3);
}

// Ctrl+Tab and Ctrl+PgDn step to the next shown, enabled tab, Ctrl+Shift+Tab
// and Ctrl+PgUp back, wrapping round, through the modeless dialogs' loop;
// from a page's control the focus goes into the new page, on the folder it
// stays on the folder.
TEST_F(FolderTest, CtrlTabAndCtrlPageKeysStepThroughTheTabs) {
    describe_sample();
    std::vector<Value> buttons;
    for (int i = 1; i <= 3; ++i)
        buttons.push_back(
            Value(TButton::make({.nRow = 10,
                                 .nCol = 10,
                                 .cCaption = "Go",
                                 .oWnd = rt::Ref<TWindow>(rt::object_cast<TWindow>(page(i))),
                                 .nWidth = 60,
                                 .nHeight = 20,
                                 .lPixel = true})));
    show_modeless(*dlg_);
    const auto loop = [] {
        pump_through_dialogs();
        user::testing::pump();
    };
    const auto chord = [&](std::initializer_list<UINT> held, UINT key) {
        test::press_keys(held, key);
        loop();
    };
    SetFocus(hwnd_of(buttons[0]));
    loop();
    folder_->DisableTab({Value(2)});
    struct Case {
        std::initializer_list<UINT> held;
        UINT key;
        int tab;
    } cases[] = {
        {{VK_CONTROL}, VK_TAB, 3},  // the disabled tab 2 is passed over
        {{VK_CONTROL}, VK_NEXT, 1}, // wraps round
        {{VK_CONTROL, VK_SHIFT}, VK_TAB, 3},
        {{VK_CONTROL}, VK_PRIOR, 1},
    };
    for (const Case& c : cases) {
        chord(c.held, c.key);
        EXPECT_EQ(option(), c.tab) << c.key;
        EXPECT_TRUE(IsWindowVisible(page_hwnd(c.tab)));
        EXPECT_EQ(GetFocus(), hwnd_of(buttons[std::size_t(c.tab - 1)])) << c.key;
    }
    folder_->EnableTab({Value(2)});
    SetFocus(folder_->hwnd());
    chord({VK_CONTROL}, VK_TAB);
    EXPECT_EQ(option(), 2);
    EXPECT_EQ(GetFocus(), folder_->hwnd());
    // Without Ctrl, Tab is the dialog manager's again.
    chord({}, VK_NEXT);
    EXPECT_EQ(option(), 2);
}

// Tab from the last control of the shown page goes on to the dialog's
// controls, and Shift+Tab comes back into the page.
TEST_F(FolderTest, TabMovesFromAPageToTheDialogAndBack) {
    describe_sample();
    auto on_page = TButton::make({.nRow = 10,
                                  .nCol = 10,
                                  .cCaption = "Page",
                                  .oWnd = rt::Ref<TWindow>(rt::object_cast<TWindow>(page(1))),
                                  .nWidth = 60,
                                  .nHeight = 20,
                                  .lPixel = true});
    auto on_dialog = TButton::make({.nRow = 3,
                                    .nCol = 210,
                                    .cCaption = "Dialog",
                                    .oWnd = dlg_,
                                    .nWidth = 80,
                                    .nHeight = 20,
                                    .lPixel = true});
    show_modeless(*dlg_);
    SetFocus(on_page->hwnd());
    pump_dialog();
    press(VK_TAB);
    pump_dialog();
    EXPECT_EQ(GetFocus(), on_dialog->hwnd());
    press(VK_TAB, true);
    pump_dialog();
    EXPECT_EQ(GetFocus(), on_page->hwnd());
}

// LoadBitmaps deletes the bitmaps the folder made once no tab holds them
// and starts its lists again; a bitmap handle the caller passed is used and
// never deleted.
TEST_F(FolderTest, TheFolderDeletesOnlyTheBitmapsItMade) {
    show_sample();
    const Value f(folder_);
    const std::vector<int> first = ints(folder_->member(TFolderEx::k_aBitmaps));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(folder_->member(TFolderEx::k_aHasAlpha).array_ptr()->at1(1).logical());
    const auto live = [](int h) {
        return GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(h))) != 0;
    };
    // The folder's own handles given back keep their bitmaps.
    Value again = Value::array();
    for (int h : first)
        again.array_ptr()->push_back(Value(h));
    rt::send(f, "LoadBitmaps", {again});
    rt::send(f, "SetBitmap", {Value(first[1]), Value(2)});
    EXPECT_EQ(ints(folder_->member(TFolderEx::k_aBitmaps)), first);
    for (int h : first)
        EXPECT_TRUE(live(h));

    const HBITMAP given = CreateBitmap(8, 8, 1, 32, nullptr);
    rt::send(f, "LoadBitmaps",
             {Value::array({handle_value(given), Value("missing.bmp"),
                            Value(sample_bitmap("Twitter.bmp"))})});
    for (int h : first)
        EXPECT_FALSE(live(h));
    EXPECT_EQ(folder_->member(TFolderEx::k_aBitmaps).len(), 3u);
    EXPECT_EQ(folder_->member(TFolderEx::k_aHasAlpha).len(), 3u);
    EXPECT_EQ(folder_->member(TFolderEx::k_aAlphaLevel).len(), 3u);
    EXPECT_EQ(value_handle<HBITMAP>(folder_->member(TFolderEx::k_aBitmaps).array_ptr()->at1(1)),
              given);
    EXPECT_EQ(folder_->member(TFolderEx::k_aBitmaps).array_ptr()->at1(2).as_int(), 0);
    rt::send(Value(folder_), "Refresh");
    pump();

    rt::send(f, "SetBitmap", {Value(0), Value(1)});
    EXPECT_NE(GetObjectType(given), 0u);
    rt::send(f, "LoadBitmaps", {Value::array({handle_value(given)})});
    const HBITMAP twitter =
        value_handle<HBITMAP>(folder_->member(TFolderEx::k_aBitmaps).array_ptr()->at1(3));
    EXPECT_EQ(twitter, nullptr);
    DestroyWindow(dlg_->hwnd());
    pump();
    EXPECT_NE(GetObjectType(given), 0u);
    DeleteObject(given);
}

// FnAddBitmap: a live handle as it is, a ".bmp" file in any case, nothing
// for a missing file, other names with a dot, or 0.
TEST_F(FolderTest, BitmapSources) {
    const HBITMAP given = CreateBitmap(4, 4, 1, 32, nullptr);
    bool made = true;
    EXPECT_EQ(folder_bitmap(handle_value(given), made), given);
    EXPECT_FALSE(made);
    const std::string upper = sample_bitmap("Facebook.bmp").substr(0) + "";
    std::string shouted = upper;
    shouted.replace(shouted.size() - 4, 4, ".BMP");
    for (const std::string& file : {upper, shouted}) {
        const HBITMAP h = folder_bitmap(Value(file), made);
        EXPECT_TRUE(h) << file;
        EXPECT_TRUE(made);
        DeleteObject(h);
    }
    for (const Value& none : {Value("nothere.bmp"), Value("picture.png"), Value(0), Value()}) {
        EXPECT_EQ(folder_bitmap(none, made), nullptr);
        EXPECT_FALSE(made);
    }
    DeleteObject(given);
}

// A brush bClrTabs makes for the fill is deleted after it; a TBrush object,
// or the handle of a live one, is shared and stays.
TEST_F(FolderTest, OnlyFreshTabBrushesAreDeleted) {
    auto shared = TBrush::make({Value(), Value(RGB(0, 128, 0))});
    std::vector<HBRUSH> fresh;
    int mode = 0;
    describe_sample();
    folder_->member(TFolderEx::k_bClrTabs) = rt::make_block([&](Args) -> Value {
        if (mode == 1)
            return Value(shared);
        if (mode == 2)
            return handle_value(shared->brush());
        if (mode == 3)
            return folder_->member(TFolderEx::k_aBitmaps).array_ptr()->at1(1);
        fresh.push_back(CreateSolidBrush(RGB(0, 0, 200)));
        return handle_value(fresh.back());
    });
    show_modeless(*dlg_);
    ASSERT_FALSE(fresh.empty());
    for (HBRUSH b : fresh)
        EXPECT_EQ(GetObjectType(b), 0u);
    EXPECT_EQ(screen_pixel(client_to_screen(folder_->hwnd(), tab_centre(2).x, 4).x,
                           client_to_screen(folder_->hwnd(), tab_centre(2).x, 4).y),
              RGB(0, 0, 200));
    for (mode = 1; mode <= 2; ++mode) {
        rt::send(Value(folder_), "Refresh");
        pump();
        EXPECT_NE(GetObjectType(shared->brush()), 0u);
    }
    mode = 3;
    const POINT p = client_to_screen(folder_->hwnd(), tab_centre(2).x, 4);
    EXPECT_EQ(screen_pixel(p.x, p.y), RGB(0, 128, 0));
    // A handle that is no brush fills nothing and is not deleted.
    rt::send(Value(folder_), "Refresh");
    pump();
    EXPECT_EQ(GetObjectType(value_handle<HGDIOBJ>(
                  folder_->member(TFolderEx::k_aBitmaps).array_ptr()->at1(1))),
              static_cast<DWORD>(OBJ_BITMAP));
    rt::send(Value(shared), "End");
}

// The default fills are made once per tab and state and reused by every
// repaint; a gradient changed in place, or a brush a caller deleted, is
// made again (the old one freed), and the folder's end frees them all.
TEST_F(FolderTest, TheDefaultTabBrushesLastUntilTheirGradientChangesOrTheFolderEnds) {
    show_sample();
    auto brushes = [] {
        return std::count_if(resource_state().entries.begin(), resource_state().entries.end(),
                             [](const ResourceEntry& e) { return e.kind == "BRUSH"; });
    };
    auto fill_of = [&](int tab) {
        return value_handle<HBRUSH>(
            rt::send(Value(folder_), "SetFldColors", {Value(folder_), Value(tab)}));
    };
    // Four pixels into the tab, above its bitmap and caption.
    auto tab_top = [&](int tab) {
        const POINT p = client_to_screen(folder_->hwnd(), tab_centre(tab).x, tab_centre(tab).y - 8);
        return screen_pixel(p.x, p.y);
    };
    const std::size_t listed = static_cast<std::size_t>(brushes());
    const HBRUSH selected = fill_of(1);
    ASSERT_EQ(GetObjectType(selected), static_cast<DWORD>(OBJ_BRUSH));
    rt::send(Value(folder_), "Refresh");
    pump();
    EXPECT_EQ(fill_of(1), selected);
    EXPECT_EQ(static_cast<std::size_t>(brushes()), listed);

    rt::Array& first = *(*folder_->member(TFolderEx::k_aGradSel).array_ptr())[0].array_ptr();
    first.set1(2, int_value(RGB(255, 0, 0)));
    first.set1(3, int_value(RGB(255, 0, 0)));
    rt::send(Value(folder_), "Refresh");
    pump();
    EXPECT_EQ(GetObjectType(selected), 0u);
    EXPECT_EQ(tab_top(1), RGB(255, 0, 0));
    EXPECT_EQ(static_cast<std::size_t>(brushes()), listed);

    const HBRUSH red = fill_of(1);
    delete_object(red);
    rt::send(Value(folder_), "Refresh");
    pump();
    EXPECT_EQ(tab_top(1), RGB(255, 0, 0));
    const HBRUSH unselected = fill_of(2);
    ASSERT_EQ(GetObjectType(fill_of(1)), static_cast<DWORD>(OBJ_BRUSH));
    const HBRUSH again = fill_of(1);

    DestroyWindow(dlg_->hwnd());
    pump();
    EXPECT_EQ(GetObjectType(again), 0u);
    EXPECT_EQ(GetObjectType(unselected), 0u);
}

// A right click on a tab opens the popup bPopup answers; an answer that is
// no popup menu is ignored.
TEST_F(FolderTest, TheTabPopup) {
    static std::vector<std::int64_t> opened;
    opened.clear();
    static rt::Class& popup = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TTestFolderPopup", &TMenu::klass());
        c.add_method("Activate", [](rt::Object&, Args a) {
            opened.push_back(a[0].as_int() * 1000 + a[1].as_int());
            return Value();
        });
        return c;
    }();
    describe_sample();
    std::vector<std::int64_t> asked;
    Value answer;
    folder_->member(TFolderEx::k_bPopup) = rt::make_block([&](Args a) {
        asked.push_back(a[1].as_int());
        return answer;
    });
    show_modeless(*dlg_);
    for (const Value& a : {Value(), Value(5), Value("menu")}) {
        answer = a;
        user::testing::click(tab_on_screen(3), user::MouseButton::Right);
        pump();
        user::testing::advance(1000);
    }
    EXPECT_TRUE(opened.empty());
    answer = Value(popup.instantiate());
    user::testing::click(tab_on_screen(2), user::MouseButton::Right);
    pump();
    EXPECT_EQ(asked, (std::vector<std::int64_t>{3, 3, 3, 2}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], tab_centre(2).y * 1000 + tab_centre(2).x);
    answer = Value();
}

// With lAdjust the folder fills its parent's client area and lays its tabs
// out again when the parent is resized: wide enough, one row.
TEST_F(FolderTest, AnAdjustedFolderFillsItsParentAndFollowsItsSize) {
    describe_sample();
    folder_->member(TFolderEx::k_lAdjust) = true;
    show_modeless(*dlg_);
    RECT client{}, folder{};
    GetClientRect(dlg_->hwnd(), &client);
    GetClientRect(folder_->hwnd(), &folder);
    EXPECT_GE(folder.right, client.right);
    EXPECT_GE(folder.bottom, client.bottom);
    EXPECT_EQ(rows(folder_->member(TFolderEx::k_aLines)),
              (std::vector<std::vector<int>>{{1, 2, 3}}));

    SetWindowPos(dlg_->hwnd(), nullptr, 0, 0, 220, 300, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    GetClientRect(dlg_->hwnd(), &client);
    GetClientRect(folder_->hwnd(), &folder);
    EXPECT_GE(folder.right, client.right);
    EXPECT_LT(folder.right, 300);
    EXPECT_EQ(rows(folder_->member(TFolderEx::k_aLines)).size(), 2u);
    EXPECT_EQ(rect_in_folder(folder_->hwnd(), page_hwnd(1)).bottom, folder.bottom - 2);
}

// New and ReDefine by name of parameter store what their positional calls
// store.
TEST_F(FolderTest, OptionsByNameStoreWhatThePositionalCallsStore) {
    using kestrel::testing::at;
    using kestrel::testing::equal_members;
    std::vector<Value> args(20);
    args[17] = 600;
    args[18] = 400;
    dlg_ = TDialog::make(args);
    const Value action = rt::make_block([](Args) { return Value(); });
    const Value tabs = rt::make_block([](Args) { return Value(0); });
    const Value text = rt::make_block([](Args) { return Value(255); });
    const Value captions = prompts({"&One", "Two"});
    const Value helps = Value::array({Value(7), Value(8)});
    const Value align = Value::array({Value(1), Value(2)});
    auto named = TFolderEx::make({.nTop = 2,
                                  .nLeft = 4,
                                  .nWidth = 300,
                                  .nHeight = 120,
                                  .oWnd = dlg_,
                                  .aPrompts = captions,
                                  .nFolderHeight = 30,
                                  .aHelps = helps,
                                  .nRound = 5,
                                  .bAction = action,
                                  .bClrTabs = tabs,
                                  .bClrText = text,
                                  .aAlign = align,
                                  .lAdjust = true,
                                  .nSeparator = 2,
                                  .nOption = 2});
    auto positional = TFolderEx::make(at(20, {{0, Value(2)},
                                              {1, Value(4)},
                                              {2, Value(300)},
                                              {3, Value(120)},
                                              {4, Value(dlg_)},
                                              {8, captions},
                                              {9, Value(30)},
                                              {10, helps},
                                              {11, Value(5)},
                                              {12, action},
                                              {13, tabs},
                                              {14, text},
                                              {15, align},
                                              {16, Value(true)},
                                              {17, Value(2)},
                                              {18, Value(2)}}));
    const std::vector<std::string_view> fresh{"nId", "aDialogs", "oFont"};
    EXPECT_TRUE(equal_members(*named, *positional, fresh));
    EXPECT_EQ(named->member(TWindow::k_nTop).as_int(), 30);
    EXPECT_EQ(named->member(TWindow::k_nLeft).as_int(), 24);
    EXPECT_EQ(named->member(TWindow::k_nRight).as_int(), 24 + 299);

    auto named_again = TFolderEx::redefine({.nId = 300,
                                            .oWnd = dlg_,
                                            .aPrompts = captions,
                                            .nFolderHeight = 30,
                                            .nRound = 5,
                                            .bAction = action,
                                            .bClrTabs = tabs,
                                            .bClrText = text,
                                            .nSeparator = 2,
                                            .nOption = 2});
    auto positional_again = TFolderEx::redefine(at(15, {{0, Value(301)},
                                                        {1, Value(dlg_)},
                                                        {3, captions},
                                                        {4, Value(30)},
                                                        {6, Value(5)},
                                                        {7, action},
                                                        {8, tabs},
                                                        {9, text},
                                                        {12, Value(2)},
                                                        {13, Value(2)}}));
    EXPECT_TRUE(equal_members(*named_again, *positional_again, fresh));
    EXPECT_EQ(named_again->member(TWindow::k_nId).as_int(), 300);
}

} // namespace
} // namespace kestrel::dialog_test
