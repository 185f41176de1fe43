// Menus built with the pull-down calls, read back through the Win32 menu
// API; commands reaching items; ids; Insert; End; popups; MenuChar.
#include "tests/framework/menu/menu_fixture.h"

#include <gtest/gtest.h>

namespace kestrel::menu_test {
namespace {

using window_test::journal;
using window_test::recording_block;

// A bar "&File" { "&Open" Ctrl+O, separator, "E&xit" inactive } "&Help"
// { "&About" }.
struct Built {
    // The objects made by build_bar, kept so that a test can compare them with what lookups and
    // Win32 answer.
    Value bar, file, open, separator, exit, help, about;
};

Built build_bar() {
    Built b;
    b.bar = call("MENUBEGIN");
    b.file = add_item("&File");
    // A MenuBegin inside an open build starts the submenu of the item added just before, so the
    // order of these calls is what shapes the tree. Each MenuBegin needs its own MenuEnd.
    call("MENUBEGIN");
    b.open = add_item("&Open\tCtrl+O", recording_block("open"), {}, 8, 79);
    b.separator = call("MENUADDITEM");
    b.exit = add_item("E&xit", recording_block("exit"), false);
    call("MENUEND");
    b.help = add_item("&Help");
    call("MENUBEGIN");
    b.about = add_item("&About", recording_block("about"));
    call("MENUEND");
    // The last MenuEnd closes the outermost menu and answers that menu, not the submenu closed
    // before it.
    EXPECT_TRUE(same_object(call("MENUEND"), b.bar));
    return b;
}

TEST_F(MenuTest, BuildingMakesTheWin32TreeTheItemsDescribe) {
    const Built b = build_bar();
    HMENU bar = handle_of(b.bar);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    // File is the first item build_bar makes, so it takes the first id. An item made ahead of it
    // would shift this number.
    EXPECT_EQ(id_of(b.file), 20001) << "the first id handed out";
    EXPECT_TRUE(call("LASTMENU").is_nil()) << "the build is closed";

    // Bar items are plain; the submenu's items are owner-drawn and carry
    // their id as item data.
    const MENUITEMINFOA file = item_info(bar, 0);
    EXPECT_FALSE(file.fType & MFT_OWNERDRAW);
    HMENU sub = file.hSubMenu;
    ASSERT_TRUE(sub);
    // Win32 and the object tree must name the same submenu: the handle in the bar's item is the
    // hMenu of the object in File's bAction.
    EXPECT_EQ(sub, handle_of(rt::send(b.file, "bAction")));
    ASSERT_EQ(GetMenuItemCount(sub), 3);
    const MENUITEMINFOA open = item_info(sub, 0);
    EXPECT_TRUE(open.fType & MFT_OWNERDRAW);
    EXPECT_EQ(open.wID, static_cast<UINT>(id_of(b.open)));
    EXPECT_EQ(open.dwItemData, static_cast<ULONG_PTR>(id_of(b.open)));
    EXPECT_TRUE(item_info(sub, 1).fType & MFT_SEPARATOR) << "MenuAddItem() is a separator";
    const MENUITEMINFOA exit = item_info(sub, 2);
    EXPECT_TRUE(exit.fType & MFT_OWNERDRAW) << "an inactive item is always owner-drawn";
    // Both flags are compared, since a test for nonzero would also pass with only one of them set.
    EXPECT_EQ(GetMenuState(sub, 2, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED),
              UINT(MF_GRAYED | MF_DISABLED));

    // The tree answers by id and by handle; the accelerator was collected.
    EXPECT_TRUE(same_object(rt::send(b.bar, "GetMenuItem", {id_of(b.about)}), b.about));
    EXPECT_TRUE(same_object(rt::send(b.bar, "GetMenuItem", {handle_value(sub)}), b.file));
    EXPECT_TRUE(same_object(rt::send(b.bar, "GetSubMenu", {handle_value(sub)}),
                            rt::send(b.file, "bAction")));
    EXPECT_TRUE(rt::send(b.bar, "GetMenuItem", {12345}).is_nil());
    const Value table = rt::send(b.bar, "oAccTable");
    ASSERT_TRUE(table.is_object());
    // Open sits in a submenu, yet its key is gathered in the bar's table. The other items were
    // given no key and add no entry.
    EXPECT_EQ(window_test::text_of(rt::send(table, "aItems")),
              "{{79, 8, " + std::to_string(id_of(b.open)) + "}}");
    rt::send(b.bar, "End");
}

TEST_F(MenuTest, CommandsReachTheirItemsThroughTheWindow) {
    const Built b = build_bar();
    const Value vetoed = add_item("x"); // made outside any build: just an object
    rt::send(wnd(), "SetMenu", {b.bar});
    EXPECT_EQ(GetMenu(window_->hwnd()), handle_of(b.bar));
    EXPECT_TRUE(same_object(rt::send(b.bar, "oWnd"), wnd()));

    journal().clear();
    // A menu choice arrives as WM_COMMAND with the id in the low word of wParam and zero in
    // lParam, so ids have to fit in 16 bits.
    SendMessageA(window_->hwnd(), WM_COMMAND, static_cast<WPARAM>(id_of(b.open)), 0);
    ASSERT_EQ(journal().size(), 1u);
    EXPECT_EQ(journal()[0], "open(obj)");
    EXPECT_TRUE(same_object(rt::send(b.bar, "LastItem"), b.open));

    // bWhen answering .F. vetoes; an id nobody has and an item without a
    // block do nothing.
    rt::send(b.about, "_bWhen", {rt::make_block([] { return false; })});
    SendMessageA(window_->hwnd(), WM_COMMAND, static_cast<WPARAM>(id_of(b.about)), 0);
    SendMessageA(window_->hwnd(), WM_COMMAND, 999, 0);
    SendMessageA(window_->hwnd(), WM_COMMAND, static_cast<WPARAM>(id_of(b.separator)), 0);
    // The journal still holds only the entry from Open, so none of the three commands ran a block.
    EXPECT_EQ(journal().size(), 1u);

    // Without bAction, OnClick gets (window, item).
    rt::send(b.about, "_bWhen", {Value()});
    rt::send(b.about, "_bAction", {Value()});
    rt::send(b.about, "_OnClick", {recording_block("click")});
    SendMessageA(window_->hwnd(), WM_COMMAND, static_cast<WPARAM>(id_of(b.about)), 0);
    ASSERT_EQ(journal().size(), 2u);
    EXPECT_EQ(journal()[1], "click(obj, obj)");
    // This item was never added to the bar, so ending the bar does not cover it.
    rt::send(vetoed, "End");
    rt::send(b.bar, "End");
}

TEST_F(MenuTest, InitiateEnablesAndDisablesByTheirWhenBlocks) {
    const Value bar = call("MENUBEGIN", {true});
    // The array is shared between the test and the block that captures it. Changing its element
    // later changes what bWhen answers without making a new block.
    Value flag = Value::array({Value(false)});
    const Value when =
        rt::make_block([](rt::Args, rt::Captures c) { return (*c[0].array_ptr())[0]; }, flag);
    const Value item = add_item("&Paste", {}, {}, {}, {}, when);
    call("MENUEND");
    HMENU h = handle_of(bar);
    EXPECT_TRUE(GetMenuState(h, 0, MF_BYPOSITION) & MF_GRAYED) << "MenuEnd initiates";
    (*flag.array_ptr())[0] = true;
    // The changed answer gets to the menu when Initiate asks bWhen again. It updates both the
    // Win32 state and the item's lActive.
    rt::send(bar, "Initiate");
    EXPECT_FALSE(GetMenuState(h, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(rt::send(item, "lActive").logical());
    rt::send(bar, "End");
}

TEST_F(MenuTest, IdsAreNeverSharedByTwoLiveItems) {
    const Value a = add_item("a");
    const Value b = add_item("b");
    ASSERT_EQ(id_of(b), id_of(a) + 1);
    // Ending the last item hands its number back...
    rt::send(b, "End");
    // With a at n and b at n+1, ending b frees the highest number, so c gets n+1 again.
    const Value c = add_item("c");
    EXPECT_EQ(id_of(c), id_of(b));
    // ...but ending one below a live item does not, nor ending twice.
    rt::send(a, "End");
    // The second End must not count as another release. c still holds n+1, so the next item has to
    // get n+2.
    rt::send(a, "End");
    const Value d = add_item("d");
    EXPECT_NE(id_of(d), id_of(c));
    EXPECT_EQ(id_of(d), id_of(c) + 1);
    rt::send(c, "End");
    // d holds n+2 now. If either End of c moved the counter back, e could be given a number that
    // is in use.
    rt::send(c, "End");
    const Value e = add_item("e");
    EXPECT_NE(id_of(e), id_of(d));
    for (const Value& v : {c, d, e})
        rt::send(v, "End");
}

TEST_F(MenuTest, InsertGoesByPositionAndBeyondTheListAppends) {
    const Value menu = call("MENUBEGIN", {true});
    const Value first = add_item("first");
    const Value last = add_item("last");
    call("MENUEND");
    HMENU h = handle_of(menu);
    struct Case {
        std::int64_t pos;
        int expect_at;
    };
    // The cases build on each other, so their order matters. Insert counts from 1 and Win32 from
    // 0: from first, last, position 2 gives first, new, last; position 1 then gives new, first,
    // new, last; 99 is past the end and appends at index 4.
    for (const Case& c : {Case{2, 1}, Case{1, 0}, Case{99, 4}}) {
        const Value item = add_item("new");
        rt::send(menu, "Insert", {item, c.pos});
        // The Win32 menu and aItems are both checked at the same index, because commands and
        // lookups depend on the two lists staying in step.
        EXPECT_EQ(GetMenuItemID(h, c.expect_at), static_cast<UINT>(id_of(item))) << c.pos;
        EXPECT_TRUE(
            same_object((*rt::send(menu, "aItems").array_ptr())[std::size_t(c.expect_at)], item));
        // The item was made outside a build, so Insert is what ties it to this menu.
        EXPECT_TRUE(same_object(rt::send(item, "oMenu"), menu));
    }
    EXPECT_EQ(GetMenuItemCount(h), 5);
    EXPECT_EQ(GetMenuItemID(h, 1), static_cast<UINT>(id_of(first)));
    EXPECT_EQ(GetMenuItemID(h, 3), static_cast<UINT>(id_of(last)));
    rt::send(menu, "End");
}

TEST_F(MenuTest, EndLetsGoOnlyOfWhatIsItsOwn) {
    HWND h = window_->hwnd();
    // A menu that is not the window's does not detach the one it shows.
    const Value shown = call("MENUBEGIN");
    add_item("&Shown");
    call("MENUEND");
    rt::send(wnd(), "SetMenu", {shown});
    const Value other = call("MENUBEGIN");
    add_item("&Other");
    call("MENUEND");
    // This menu names the window as its owner although the window shows another one. End therefore
    // cannot go by oWnd alone when it decides whether to detach.
    other.object_ptr()->set("oWnd", wnd());
    // Taken before End, which resets hMenu to 0 and would leave nothing to test.
    HMENU other_handle = handle_of(other);
    rt::send(other, "End");
    EXPECT_EQ(GetMenu(h), handle_of(shown));
    EXPECT_FALSE(IsMenu(other_handle));
    EXPECT_EQ(rt::send(other, "hMenu").as_int(), 0);

    // The system menu is reverted, never destroyed.
    const Value sys = call("MENUBEGIN", {false, true, wnd()});
    add_item("&Extra", recording_block("extra"));
    call("MENUEND");
    EXPECT_TRUE(same_object(window_->member(TWindow::k_oSysMenu), sys));
    HMENU sys_handle = GetSystemMenu(h, FALSE);
    const int with_extra = GetMenuItemCount(sys_handle);
    rt::send(sys, "End");
    // Fetched again, because reverting a system menu discards the modified copy and the earlier
    // handle may be stale. One item fewer means just the added one has gone.
    HMENU after = GetSystemMenu(h, FALSE);
    EXPECT_TRUE(IsMenu(after));
    EXPECT_EQ(GetMenuItemCount(after), with_extra - 1);

    // The window's own menu is detached and destroyed.
    HMENU shown_handle = handle_of(shown);
    rt::send(shown, "End");
    EXPECT_EQ(GetMenu(h), nullptr);
    EXPECT_FALSE(IsMenu(shown_handle));
}

TEST_F(MenuTest, MenuCharFindsTheMnemonicOfAnOwnerDrawnItem) {
    const Value popup = call("MENUBEGIN", {true});
    add_item("&New");
    add_item("&Open");
    call("MENUEND");
    // The popup is not activated here, so it is made the window's popup by hand for the message
    // handler to find.
    window_->member(TWindow::k_oPopup) = popup;
    const LRESULT r = SendMessageA(window_->hwnd(), WM_MENUCHAR, MAKEWPARAM('o', MF_POPUP),
                                   reinterpret_cast<LPARAM>(handle_of(popup)));
    // The lower-case o matches the mnemonic in &Open. The low word of the answer is that item's
    // zero-based position, 1, and the high word tells Windows to execute it.
    EXPECT_EQ(r, MAKELONG(1, MNC_EXECUTE));
    window_->member(TWindow::k_oPopup) = Value();
    rt::send(popup, "End");
}

TEST_F(MenuTest, APopupRunsItsChoiceAfterTrackingHasReturned) {
    const Value popup = call("MENUBEGIN", {true});
    // Starts as true so that the check below also fails when the action never runs. Being static,
    // it needs no capture in the block, but it has to be set again on each run of the test.
    static bool menu_open_during_action = true;
    menu_open_during_action = true;
    static int runs = 0;
    runs = 0;
    add_item("&First", rt::make_block([] {
                 ++runs;
                 // #32768 is the window class Windows uses for menus on screen, so a visible one
                 // means tracking has not finished.
                 menu_open_during_action = FindWindowA("#32768", nullptr) != nullptr &&
                                           IsWindowVisible(FindWindowA("#32768", nullptr));
             }));
    call("MENUEND");
    HMENU h = handle_of(popup);
    // Down selects the first item, Enter chooses it.
    keys_when_idle({VK_DOWN, VK_RETURN});
    // Activate does not return until tracking ends, so the keys have to be queued beforehand. lEnd
    // is left out here, and the popup is ended after its choice.
    rt::send(popup, "Activate", {20, 30, wnd()});
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(menu_open_during_action);
    EXPECT_FALSE(IsMenu(h)) << "lEnd ends the popup";
    EXPECT_TRUE(window_->member(TWindow::k_oPopup).is_nil());
    // The old handle no longer leads to a menu object, since the window has let go of the popup.
    EXPECT_TRUE(rt::send(popup, "GetPopup", {handle_value(h)}).is_nil());
}

TEST_F(MenuTest, APopupKeptOpenStaysTheWindowsPopup) {
    const Value popup = call("MENUBEGIN", {true});
    add_item("&First");
    call("MENUEND");
    keys_when_idle({VK_ESCAPE});
    // The false is lEnd. Escape closes the menu on screen without a choice, but the object, its
    // handle and the window's link to it all remain.
    rt::send(popup, "Activate", {20, 30, wnd(), false});
    EXPECT_TRUE(IsMenu(handle_of(popup)));
    EXPECT_TRUE(same_object(window_->member(TWindow::k_oPopup), popup));
    EXPECT_TRUE(same_object(rt::send(popup, "GetPopup", {handle_value(handle_of(popup))}), popup));
    // With lEnd false the cleanup is left to the caller: the link is cleared first so that the
    // window does not keep an ended menu.
    window_->member(TWindow::k_oPopup) = Value();
    rt::send(popup, "End");
}

} // namespace
} // namespace kestrel::menu_test
