// The menu loop as the owner window sees it: the messages in their order
// for the mouse, the keyboard, TrackPopupMenu and the system menu, and the
// owner's WM_MENUCHAR answers.
#include "menu_fixture.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;
using Lines = std::vector<std::string>;

TEST_F(MenuTest, ClickOnTheBarThenOnAnItem) {
    MenuWindow w = make_menu_window();
    script({[&] { t::click(item_point(w.hwnd, w.file, 1)); }});
    t::click(item_point(w.hwnd, w.bar, 0));
    t::pump();
    EXPECT_EQ(menu_log(),
              (Lines{"enter 0", "setcursor", "init bar", "select bar 0", "popup file 0",
                     "select file 66", "select close", "unpopup file", "exit 0", "command 102"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

// Keyboard paths, each typed ahead before the loop starts.
struct KeyCase {
    const char* name;
    std::function<void()> keys;
    Lines expected;
};

class MenuKeys : public MenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, MessagesInOrder) {
    make_menu_window();
    name(GetSubMenu(GetMenu(GetActiveWindow()), 0), "file");
    GetParam().keys();
    t::pump();
    EXPECT_EQ(menu_log(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MenuKeys,
    ::testing::Values(
        // F10 selects the first bar item; arrows walk the bar, open a popup,
        // step over a grayed item (still selectable by the keyboard) and
        // open a nested popup; Enter picks.
        KeyCase{"F10ArrowsEnter",
                [] {
                    MenuTest::press(VK_F10);
                    for (UINT vk : {VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN})
                        MenuTest::press(vk);
                },
                {"enter 0", "setcursor", "init bar", "select bar 0", "select bar 1", "popup edit 1",
                 "select edit C9", "select edit CA", "select edit 2", "popup more 2",
                 "select more 12D", "select close", "unpopup more", "unpopup edit", "exit 0",
                 "command 301"}},
        // Alt and a mnemonic opens that popup on its first item; Esc closes
        // it back to the bar, a second Esc leaves.
        KeyCase{"AltLetterEscTwice",
                [] {
                    MenuTest::chord(VK_MENU, 'F');
                    MenuTest::press(VK_ESCAPE);
                    MenuTest::press(VK_ESCAPE);
                },
                {"enter 0", "setcursor", "init bar", "select bar 0", "popup file 0",
                 "select file 65", "unpopup file", "select close", "exit 0"}},
        // A lone Alt enters the bar; Left goes to the system menu's place
        // before the first item, Enter opens it, Esc closes it again; Left
        // wraps to the last item, a command on the bar itself.
        KeyCase{"LoneAltLeftToTheSystemMenu",
                [] {
                    MenuTest::press(VK_MENU);
                    for (UINT vk : {VK_LEFT, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RETURN})
                        MenuTest::press(vk);
                },
                {"enter 0", "setcursor", "init bar", "select bar 0", "popup sys 0 sys",
                 "select sys F120", "unpopup sys", "select bar 191", "select close", "exit 0",
                 "command 401"}},
        // Inside a popup a mnemonic picks its item at once; Left from a
        // popup of the bar moves to the previous bar item's popup.
        KeyCase{"MnemonicInPopup",
                [] {
                    MenuTest::chord(VK_MENU, 'E');
                    MenuTest::press(VK_LEFT);
                    MenuTest::press('X');
                },
                {"enter 0", "setcursor", "init bar", "select bar 1", "popup edit 1",
                 "select edit C9", "unpopup edit", "select bar 0", "popup file 0", "select file 65",
                 "select file 67", "select close", "unpopup file", "exit 0", "command 103"}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(MenuTest, GrayedItemsAreNotChosen) {
    MenuWindow w = make_menu_window();
    // Enter on the grayed Undo does nothing; the click on it neither.
    chord(VK_MENU, 'E');
    press(VK_RETURN);
    script({[&] { t::click(item_point(w.hwnd, w.edit, 0)); }, [] { MenuTest::press(VK_ESCAPE); },
            [] { MenuTest::press(VK_ESCAPE); }});
    t::pump();
    for (const std::string& line : menu_log())
        EXPECT_NE(line.rfind("command", 0), 0u) << line;
    EXPECT_EQ(menu_log().back(), "exit 0");
}

TEST_F(MenuTest, ClickOutsideClosesAndHoverOpensSubmenus) {
    MenuWindow w = make_menu_window();
    std::size_t popups_before_the_delay = 0;
    script({[&] { t::mouse_move(item_point(w.hwnd, w.edit, 2)); },
            [&] {
                // A submenu waits for the mouse to rest on its item.
                popups_before_the_delay = messages({WM_INITMENUPOPUP}).size();
                UINT delay = 0;
                SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
                t::advance(delay);
            },
            [&] { t::mouse_move(item_point(w.hwnd, w.more, 1)); },
            [&] {
                t::click(POINT{600, 500});
            }});
    t::click(item_point(w.hwnd, w.bar, 1));
    t::pump();
    EXPECT_EQ(popups_before_the_delay, 1u);
    EXPECT_EQ(menu_log(), (Lines{"enter 0", "setcursor", "init bar", "select bar 1", "popup edit 1",
                                 "select edit 2", "popup more 2", "select more 12E", "select close",
                                 "unpopup more", "unpopup edit", "exit 0"}));
}

TEST_F(MenuTest, IdleMessagesNameThePopupWindow) {
    MenuWindow w = make_menu_window();
    HWND idle_popup = nullptr;
    script({[&] {
        for (const Sent& s : sent_log())
            if (s.msg == WM_ENTERIDLE)
                idle_popup = reinterpret_cast<HWND>(s.lp);
        MenuTest::press(VK_ESCAPE);
        MenuTest::press(VK_ESCAPE);
    }});
    chord(VK_MENU, 'F');
    t::pump();
    ASSERT_NE(idle_popup, nullptr);
    EXPECT_FALSE(IsWindow(idle_popup)) << "the popup window goes with the loop";
    EXPECT_EQ(messages({WM_ENTERIDLE}, w.hwnd).size(), 1u);
}

TEST_F(MenuTest, PopupWindowsAreOwnedTopLevelWindowsOfTheMenuClass) {
    MenuWindow w = make_menu_window();
    std::size_t shown = 0;
    script({[&] {
        std::vector<HWND> open = popups(w.hwnd);
        shown = open.size();
        ASSERT_EQ(shown, 1u);
        EXPECT_EQ(GetAncestor(open[0], GA_PARENT), GetDesktopWindow()) << "top-level";
        EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageW(open[0], MN_GETHMENU, 0, 0)), w.file);
        EXPECT_EQ(GetActiveWindow(), w.hwnd) << "a popup never takes the activation";
        MenuTest::press(VK_ESCAPE);
        MenuTest::press(VK_ESCAPE);
    }});
    chord(VK_MENU, 'F');
    t::pump();
    EXPECT_EQ(shown, 1u);
}

// The owner's WM_MENUCHAR answers for a key no item has.
struct CharCase {
    const char* name;
    LRESULT answer;
    std::vector<UINT> then;
    Lines tail; // the log's last lines
};

class MenuChars : public MenuTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(MenuChars, Answers) {
    make_menu_window();
    answer(WM_MENUCHAR, GetParam().answer);
    chord(VK_MENU, 'F');
    press('Q');
    for (UINT vk : GetParam().then)
        press(vk);
    t::pump();
    Lines log = menu_log();
    ASSERT_GE(log.size(), GetParam().tail.size());
    EXPECT_EQ(Lines(log.end() - static_cast<std::ptrdiff_t>(GetParam().tail.size()), log.end()),
              GetParam().tail);
    EXPECT_NE(std::find(log.begin(), log.end(), "menuchar q popup"), log.end());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MenuChars,
    ::testing::Values(
        CharCase{"Ignore",
                 MAKELRESULT(0, MNC_IGNORE),
                 {VK_DOWN, VK_RETURN},
                 {"select file 66", "select close", "unpopup file", "exit 0", "command 102"}},
        CharCase{
            "Close", MAKELRESULT(0, MNC_CLOSE), {}, {"select close", "unpopup file", "exit 0"}},
        CharCase{"Execute",
                 MAKELRESULT(3, MNC_EXECUTE),
                 {},
                 {"select file 67", "select close", "unpopup file", "exit 0", "command 103"}},
        CharCase{"Select",
                 MAKELRESULT(1, MNC_SELECT),
                 {VK_RETURN},
                 {"select file 66", "select close", "unpopup file", "exit 0", "command 102"}}),
    [](const ::testing::TestParamInfo<CharCase>& info) { return info.param.name; });

TEST_F(MenuTest, TrackPopupMenuReturnsOrPostsTheCommand) {
    MenuWindow w = make_menu_window();
    HMENU ctx = CreatePopupMenu();
    name(ctx, "ctx");
    AppendMenuW(ctx, MF_STRING, 7, u"&Seven");
    AppendMenuW(ctx, MF_STRING, 8, u"&Eight");

    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 100, 100, 0, w.hwnd, nullptr), 8);
    t::pump();
    EXPECT_EQ(menu_log(), (Lines{"enter 1", "setcursor", "init ctx", "popup ctx 0", "select ctx 7",
                                 "select ctx 8", "select close", "unpopup ctx", "exit 1"}));

    clear_log();
    script({[&] { t::click(item_point(w.hwnd, ctx, 0)); }});
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_LEFTALIGN, 100, 100, 0, w.hwnd, nullptr), TRUE);
    EXPECT_TRUE(messages({WM_COMMAND}).empty()) << "the command is posted, not sent";
    t::pump();
    EXPECT_EQ(menu_log(), (Lines{"enter 1", "setcursor", "init ctx", "popup ctx 0", "select ctx 7",
                                 "select close", "unpopup ctx", "exit 1", "command 7"}));

    // Cancelled: no command, and TPM_RETURNCMD answers 0.
    clear_log();
    press(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 100, 100, 0, w.hwnd, nullptr), 0);
    t::pump();
    EXPECT_TRUE(messages({WM_COMMAND}).empty());
    DestroyMenu(ctx);
}

TEST_F(MenuTest, TrackPopupMenuNotificationsAndTheirAbsence) {
    MenuWindow w = make_menu_window();
    HMENU ctx = CreatePopupMenu();
    AppendMenuW(ctx, MF_STRING, 7, u"&Seven");
    AppendMenuW(ctx, MF_STRING, 8, u"&Eight");

    // TPM_NONOTIFY: the owner hears nothing of the menu or the choice.
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, w.hwnd, nullptr), 7);
    t::pump();
    EXPECT_TRUE(messages({WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MENUSELECT, WM_COMMAND}).empty());

    // MNS_NOTIFYBYPOS: the choice comes as WM_MENUCOMMAND with its position.
    MENUINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIM_STYLE;
    mi.dwStyle = MNS_NOTIFYBYPOS;
    SetMenuInfo(ctx, &mi);
    clear_log();
    press(VK_UP);
    press(VK_RETURN);
    TrackPopupMenu(ctx, 0, 100, 100, 0, w.hwnd, nullptr);
    t::pump();
    bool by_position = false;
    for (const Sent& m : sent_log())
        by_position |=
            m.msg == WM_MENUCOMMAND && m.wp == 1 && m.lp == reinterpret_cast<LPARAM>(ctx);
    EXPECT_TRUE(by_position);
    EXPECT_TRUE(messages({WM_COMMAND}).empty());

    // Without TPM_RIGHTBUTTON the right button picks nothing and is told.
    clear_log();
    script({[&] { t::click(item_point(w.hwnd, ctx, 1), MouseButton::Right); }});
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 100, 100, 0, w.hwnd, nullptr), 0);
    bool told = false;
    for (const Sent& m : sent_log())
        told |= m.msg == WM_MENURBUTTONUP && m.wp == 1 && m.lp == reinterpret_cast<LPARAM>(ctx);
    EXPECT_TRUE(told);
    script({[&] { t::click(item_point(w.hwnd, ctx, 1), MouseButton::Right); }});
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, w.hwnd, nullptr),
              8);

    // Taking the capture away ends the menu.
    clear_log();
    script({[] { ReleaseCapture(); }});
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 100, 100, 0, w.hwnd, nullptr), 0);
    EXPECT_EQ(menu_log().back(), "exit 1");
    DestroyMenu(ctx);
}

TEST_F(MenuTest, MoveFromTheSystemMenuTracksTheKeyboard) {
    MenuWindow w = make_menu_window();
    RECT before, after;
    GetWindowRect(w.hwnd, &before);
    chord(VK_MENU, VK_SPACE);
    press('M');
    t::pump();
    // The keyboard track takes the keys that come once it runs, one by one.
    for (UINT vk : {VK_RIGHT, VK_DOWN, VK_RETURN}) {
        press(vk);
        t::pump();
    }
    GetWindowRect(w.hwnd, &after);
    EXPECT_EQ(after.left, before.left + 8);
    EXPECT_EQ(after.top, before.top + 8);
}

TEST_F(MenuTest, SubmenusOpenOnTheSideWithRoom) {
    MenuWindow w = make_menu_window();
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    RECT parent{}, child{};
    auto where_they_are = [&] {
        for (HWND h : popups(w.hwnd)) {
            HMENU shown = reinterpret_cast<HMENU>(SendMessageW(h, MN_GETHMENU, 0, 0));
            GetWindowRect(h, shown == w.more ? &child : &parent);
        }
        EndMenu();
    };
    for (int x : {10, sw - 10}) {
        // Edit's last item opens More; typed ahead: Up selects it.
        press(VK_UP);
        press(VK_RIGHT);
        script({where_they_are});
        TrackPopupMenu(w.edit, TPM_RIGHTALIGN, x, 40, 0, w.hwnd, nullptr);
        if (x == 10) {
            EXPECT_GE(child.left, parent.right - 3) << "to the right";
        } else {
            EXPECT_LE(child.right, parent.left + 3) << "to the left, at the screen's edge";
        }
        EXPECT_LE(child.right, sw);
        EXPECT_GE(child.left, 0);
    }
}

TEST_F(MenuTest, TrackPopupMenuRefusesBadHandlesAndNesting) {
    MenuWindow w = make_menu_window();
    HMENU ctx = CreatePopupMenu();
    AppendMenuW(ctx, MF_STRING, 7, u"&Seven");
    SetLastError(0);
    EXPECT_FALSE(TrackPopupMenu(ctx, 0, 0, 0, 0, reinterpret_cast<HWND>(0x1234), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);
    EXPECT_FALSE(TrackPopupMenu(gone, 0, 0, 0, 0, w.hwnd, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    DWORD nested = 0;
    script({[&] {
        EXPECT_FALSE(TrackPopupMenu(ctx, 0, 0, 0, 0, w.hwnd, nullptr));
        nested = GetLastError();
        EndMenu();
    }});
    TrackPopupMenu(ctx, 0, 10, 10, 0, w.hwnd, nullptr);
    EXPECT_EQ(nested, static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
}

TEST_F(MenuTest, PopupsStayOnTheScreenAndClearTheExcludedRectangle) {
    MenuWindow w = make_menu_window();
    HMENU ctx = CreatePopupMenu();
    AppendMenuW(ctx, MF_STRING, 7, u"&Seven");
    AppendMenuW(ctx, MF_STRING, 8, u"&Eight");
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        UINT flags;
        POINT at;
        RECT exclude;
        // Expected corner: which side of the point the popup is on.
        bool right_of_x, below_y;
    } cases[] = {
        {TPM_LEFTALIGN | TPM_TOPALIGN, {100, 100}, {}, true, true},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {200, 200}, {}, false, false},
        {TPM_LEFTALIGN | TPM_TOPALIGN, {sw - 5, sh - 5}, {}, false, false}, // flipped at the edges
        {TPM_LEFTALIGN | TPM_TOPALIGN, {100, 100}, {90, 90, 300, 150}, true, true},
    };
    for (const Case& c : cases) {
        RECT got{};
        script({[&] {
            for (HWND h : popups(w.hwnd))
                GetWindowRect(h, &got);
            EndMenu();
        }});
        TPMPARAMS p{sizeof p, c.exclude};
        TrackPopupMenuEx(ctx, c.flags, c.at.x, c.at.y, w.hwnd,
                         IsRectEmpty(&c.exclude) ? nullptr : &p);
        EXPECT_GE(got.left, 0);
        EXPECT_GE(got.top, 0);
        EXPECT_LE(got.right, sw);
        EXPECT_LE(got.bottom, sh);
        EXPECT_EQ(got.left >= c.at.x, c.right_of_x) << c.at.x;
        EXPECT_EQ(got.top >= c.at.y, c.below_y) << c.at.y;
        RECT overlap;
        if (!IsRectEmpty(&c.exclude)) {
            EXPECT_FALSE(IntersectRect(&overlap, &got, &c.exclude));
        }
    }
    // Centred both ways on the point.
    RECT centred{};
    script({[&] {
        GetWindowRect(popups(w.hwnd).front(), &centred);
        EndMenu();
    }});
    TrackPopupMenu(ctx, TPM_CENTERALIGN | TPM_VCENTERALIGN, 200, 150, 0, w.hwnd, nullptr);
    EXPECT_LE(std::abs((centred.left + centred.right) / 2 - 200), 1);
    EXPECT_LE(std::abs((centred.top + centred.bottom) / 2 - 150), 1);
}

TEST_F(MenuTest, SystemMenuFromAltSpaceReachesACustomItem) {
    MenuWindow w = make_menu_window();
    HMENU sys = GetSystemMenu(w.hwnd, FALSE);
    ASSERT_NE(sys, nullptr);
    name(sys, "sys");
    AppendMenuW(sys, MF_STRING, 0x110, u"&Zap");
    chord(VK_MENU, VK_SPACE);
    press('Z');
    t::pump();
    EXPECT_EQ(menu_log(),
              (Lines{"enter 0", "setcursor", "init sys", "popup sys 0 sys", "select sys F120",
                     "select sys 110", "select close", "unpopup sys", "exit 0", "syscommand 110"}));
}

TEST_F(MenuTest, LoneAltWithoutABarSelectsTheCaptionIcon) {
    HWND plain = CreateWindowExW(0, recorder_class(), u"Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 10, 10, 200, 150, nullptr, nullptr, nullptr, nullptr);
    name(GetSystemMenu(plain, FALSE), "sys");
    t::pump();
    clear_log();
    // Down opens the system menu; Esc closes it back to the icon, a second
    // Esc leaves.
    press(VK_MENU);
    for (UINT vk : {VK_DOWN, VK_ESCAPE, VK_ESCAPE})
        press(vk);
    t::pump();
    EXPECT_EQ(menu_log(), (Lines{"enter 0", "setcursor", "init sys", "popup sys 0 sys",
                                 "select sys F120", "unpopup sys", "select close", "exit 0"}));
    // And a mnemonic there picks its item.
    clear_log();
    press(VK_F10);
    press(VK_RETURN);
    press('C');
    t::pump();
    EXPECT_EQ(menu_log().back(), "syscommand F060");
    EXPECT_FALSE(IsWindow(plain));
}

TEST_F(MenuTest, SystemMenuFromTheIconClosesTheWindow) {
    MenuWindow w = make_menu_window();
    HMENU sys = GetSystemMenu(w.hwnd, FALSE);
    name(sys, "sys");
    RECT wr;
    GetWindowRect(w.hwnd, &wr);
    const int close_index = GetMenuItemCount(sys) - 1;
    script({[&] { t::click(item_point(w.hwnd, sys, close_index)); }});
    t::click(POINT{wr.left + 8, wr.top + 10});
    t::pump();
    EXPECT_EQ(menu_log(),
              (Lines{"enter 0", "setcursor", "init sys", "popup sys 0 sys", "select sys F060",
                     "select close", "unpopup sys", "exit 0", "syscommand F060"}));
    EXPECT_FALSE(IsWindow(w.hwnd));
}

TEST_F(MenuTest, SystemMenuItemsFollowTheWindow) {
    MenuWindow w = make_menu_window();
    HMENU dialog_like = nullptr;
    HWND fixed = CreateWindowExW(WS_EX_DLGMODALFRAME, recorder_class(), u"d",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    dialog_like = GetSystemMenu(fixed, FALSE);
    ASSERT_NE(dialog_like, nullptr);
    // Move and Close for a window that can neither size nor minimise.
    EXPECT_EQ(GetMenuItemCount(dialog_like), 3);
    EXPECT_EQ(GetMenuItemID(dialog_like, 0), static_cast<UINT>(SC_MOVE));
    EXPECT_EQ(GetMenuItemID(dialog_like, 2), static_cast<UINT>(SC_CLOSE));

    struct Case {
        int show;
        UINT enabled[5]; // Restore, Move, Size, Minimize, Maximize: 1 enabled
    } cases[] = {{SW_SHOWNORMAL, {0, 1, 1, 1, 1}},
                 {SW_MAXIMIZE, {1, 0, 0, 1, 0}},
                 {SW_MINIMIZE, {1, 1, 0, 0, 1}}};
    const UINT ids[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE};
    for (const Case& c : cases) {
        ShowWindow(w.hwnd, c.show);
        HMENU sys = nullptr;
        script({[&] {
            sys = GetSystemMenu(w.hwnd, FALSE);
            EndMenu();
        }});
        SendMessageW(w.hwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ((GetMenuState(sys, ids[i], MF_BYCOMMAND) & MF_GRAYED) == 0, c.enabled[i] != 0)
                << "show " << c.show << " item " << i;
    }
    // bRevert gives the standard menu back: the program's item is gone.
    HMENU sys = GetSystemMenu(w.hwnd, FALSE);
    AppendMenuW(sys, MF_STRING, 0x110, u"&Zap");
    EXPECT_EQ(GetSystemMenu(w.hwnd, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(sys));
    EXPECT_EQ(GetMenuState(GetSystemMenu(w.hwnd, FALSE), 0x110, MF_BYCOMMAND),
              static_cast<UINT>(-1));
}

TEST_F(MenuTest, GrayedCloseTakesTheCloseBoxAndAltF4Along) {
    MenuWindow w = make_menu_window();
    RECT wr;
    GetWindowRect(w.hwnd, &wr);
    POINT box{-1, -1};
    const int y = wr.top + 4 + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = wr.right - 1; x > wr.left && box.x < 0; --x)
        if (SendMessageW(w.hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
            box = POINT{x - 7, y}; // the middle of the box

    ASSERT_GE(box.x, 0);
    auto dark_pixels = [&] {
        int n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                n += t::screen_pixel(box.x + dx, box.y + dy) == RGB(0, 0, 0);
        return n;
    };
    const int enabled_cross = dark_pixels();
    EXPECT_GT(enabled_cross, 5);

    EnableMenuItem(GetSystemMenu(w.hwnd, FALSE), SC_CLOSE, MF_GRAYED);
    t::pump();
    EXPECT_EQ(dark_pixels(), 0) << "the close box is drawn disabled";
    t::click(box);
    t::pump();
    chord(VK_MENU, VK_F4);
    t::pump();
    EXPECT_TRUE(IsWindow(w.hwnd));

    EnableMenuItem(GetSystemMenu(w.hwnd, FALSE), SC_CLOSE, MF_ENABLED);
    t::pump();
    EXPECT_EQ(dark_pixels(), enabled_cross);
    chord(VK_MENU, VK_F4);
    t::pump();
    EXPECT_FALSE(IsWindow(w.hwnd));
}

// The owner may do anything while a menu is open; the loop never touches
// what is gone.
TEST_F(MenuTest, TheOwnerMayDestroyWhatIsOpen) {
    struct Case {
        const char* what;
        UINT when;
        void (*act)(const MenuWindow&);
        bool window_lives;
    } cases[] = {
        {"the popup's menu", WM_INITMENUPOPUP, [](const MenuWindow& w) { DestroyMenu(w.file); },
         true},
        {"the popup's items", WM_INITMENUPOPUP,
         [](const MenuWindow& w) {
             while (GetMenuItemCount(w.file) > 0)
                 DeleteMenu(w.file, 0, MF_BYPOSITION);
         },
         true},
        {"the bar", WM_MENUSELECT, [](const MenuWindow& w) { DestroyMenu(w.bar); }, true},
        {"the window", WM_INITMENUPOPUP, [](const MenuWindow& w) { DestroyWindow(w.hwnd); }, false},
        {"the window when idle", WM_ENTERIDLE, [](const MenuWindow& w) { DestroyWindow(w.hwnd); },
         false},
    };
    for (const Case& c : cases) {
        MenuWindow w = make_menu_window();
        bool acted = false;
        set_hook([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
            if (msg == c.when && !acted) {
                acted = true;
                c.act(w);
            }
            if (msg == WM_ENTERIDLE)
                EndMenu();
            return false;
        });
        chord(VK_MENU, 'F');
        press(VK_DOWN);
        t::pump();
        EXPECT_TRUE(acted) << c.what;
        EXPECT_EQ(IsWindow(w.hwnd) != FALSE, c.window_lives) << c.what;
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
        EXPECT_TRUE(popups().empty()) << c.what << ": a popup was left";
        if (IsWindow(w.hwnd))
            DestroyWindow(w.hwnd);
    }
}

TEST_F(MenuTest, AcceleratorsOfMenuItems) {
    MenuWindow w = make_menu_window();
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', 101},
                    {FVIRTKEY | FCONTROL, 'U', 201},
                    {FVIRTKEY | FCONTROL, 'Q', 999}};
    HACCEL table = CreateAcceleratorTableW(keys, 3);
    auto translate = [&](UINT vk) {
        clear_log();
        t::key(VK_CONTROL, true);
        t::key(vk, true);
        MSG m;
        int handled = 0;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == WM_KEYDOWN && m.wParam == vk)
                handled = TranslateAcceleratorW(w.hwnd, table, &m);
        t::key(vk, false);
        t::key(VK_CONTROL, false);
        t::pump();
        return handled;
    };
    // A command of the menu: the menu is told first, as if it opened.
    EXPECT_EQ(translate('N'), 1);
    EXPECT_EQ(sequence({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
              (std::vector<std::pair<HWND, UINT>>{
                  {w.hwnd, WM_INITMENU}, {w.hwnd, WM_INITMENUPOPUP}, {w.hwnd, WM_COMMAND}}));
    // A grayed item's accelerator does nothing.
    EXPECT_EQ(translate('U'), 1);
    EXPECT_TRUE(messages({WM_COMMAND}).empty());
    // A command no menu holds goes straight out.
    EXPECT_EQ(translate('Q'), 1);
    EXPECT_EQ(messages({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
              (std::vector<UINT>{WM_COMMAND}));
    DestroyAcceleratorTable(table);
}

// The loop shows each message to the message-filter hooks as MSGF_MENU
// first; a key a hook takes does nothing in the menu.
std::vector<std::pair<int, UINT>> g_filtered;
bool g_take_down = false;
LRESULT CALLBACK menu_filter(int code, WPARAM wp, LPARAM lp) {
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (code >= 0 && m->message == WM_KEYDOWN) {
        g_filtered.emplace_back(code, static_cast<UINT>(m->wParam));
        if (g_take_down && m->wParam == VK_DOWN)
            return TRUE;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(MenuTest, MessageFilterHooksSeeTheLoopsMessages) {
    MenuWindow w = make_menu_window();
    HMENU ctx = CreatePopupMenu();
    AppendMenuW(ctx, MF_STRING, 7, u"&Seven");
    AppendMenuW(ctx, MF_STRING, 8, u"&Eight");
    HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, menu_filter, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);

    g_filtered.clear();
    g_take_down = false;
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 100, 100, 0, w.hwnd, nullptr), 8);
    EXPECT_EQ(g_filtered, (std::vector<std::pair<int, UINT>>{
                              {MSGF_MENU, VK_DOWN}, {MSGF_MENU, VK_DOWN}, {MSGF_MENU, VK_RETURN}}));

    // The hook takes the second Down: Enter chooses the first item.
    g_filtered.clear();
    g_take_down = true;
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 100, 100, 0, w.hwnd, nullptr), 0);
    g_take_down = false;
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    DestroyMenu(ctx);
}

} // namespace
} // namespace kestrel::user::test
