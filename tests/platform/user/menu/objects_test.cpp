// Menu objects: items inserted, changed and removed by command and by
// position, MENUITEMINFO round trips, submenus going with their parent,
// handles that are stale or no menu at all, and menus from templates.
#include "platform/kernel/resources.h"
#include "platform/res_builder.h"
#include "platform/user/dialog/template_bytes.h"
#include "platform/user/wm/recorder.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::user::test {
namespace {

using MenuObjects = UserTest;

// Checks menu objects through the Win32 calls alone, with no menu loop running. Small helpers fill
// in the size and mask that the info calls need, and others read a menu back as text or as a list
// of ids to compare. The tests build menus item by item first, then from template bytes, loaded
// from memory, from the program's resources or through a dialog that names its menu. Menus form
// trees, and destroying one takes the submenus still attached to it, so a tree is freed from its
// top. Many checks read the last error, so it is set to 0 before a call that should fail.
template <class Info>
Info item_info(UINT mask) {
    Info i{};
    i.cbSize = sizeof i;
    i.fMask = mask;
    return i;
}

// MENUINFO has no separate ANSI and wide forms, so this needs no template parameter as item_info
// does.
MENUINFO menu_info(DWORD mask) {
    MENUINFO i{};
    i.cbSize = sizeof i;
    i.fMask = mask;
    return i;
}

// The flags say whether item is a command or a position. The buffer starts zeroed, so an item that
// is not found gives an empty string, and a text longer than 63 characters is cut.
std::u16string text_of(HMENU m, UINT item, UINT flags) {
    char16_t buf[64] = {};
    GetMenuStringW(m, item, buf, 64, flags);
    return buf;
}

// An item with a submenu shows as -1 and a separator as 0. A handle that is no menu has a count of
// -1, so the loop does not run and the list is empty.
std::vector<UINT> ids(HMENU m) {
    std::vector<UINT> out;
    for (int i = 0; i < GetMenuItemCount(m); ++i)
        out.push_back(GetMenuItemID(m, i));
    return out;
}

TEST_F(MenuObjects, InsertRemoveAndModifyByCommandAndByPosition) {
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 21, u"Deep");
    AppendMenuW(m, MF_STRING, 1, u"One");
    AppendMenuW(m, MF_STRING, 3, u"Three");
    AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");

    // Each step works on the menu the one before it left, so their order is part of the test, and
    // after is the whole list of m's ids at that point. The calls are plain function pointers,
    // which a lambda converts to only without captures, hence the menus come in as arguments.
    struct Step {
        const char* what;
        BOOL (*call)(HMENU, HMENU);
        std::vector<UINT> after;
    } steps[] = {
        {"insert before command 3",
         [](HMENU m, HMENU) { return InsertMenuW(m, 3, MF_BYCOMMAND | MF_STRING, 2, u"Two"); },
         {1, 2, 3, static_cast<UINT>(-1)}},
        {"insert at position 0",
         [](HMENU m, HMENU) { return InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING, 0, u"Zero"); },
         {0, 1, 2, 3, static_cast<UINT>(-1)}},
        {"insert past the end appends",
         [](HMENU m, HMENU) { return InsertMenuW(m, 99, MF_BYPOSITION | MF_STRING, 9, u"Nine"); },
         {0, 1, 2, 3, static_cast<UINT>(-1), 9}},
        {"modify by command",
         [](HMENU m, HMENU) { return ModifyMenuW(m, 2, MF_BYCOMMAND | MF_STRING, 22, u"Twenty"); },
         {0, 1, 22, 3, static_cast<UINT>(-1), 9}},
        {"remove by position",
         [](HMENU m, HMENU) { return RemoveMenu(m, 0, MF_BYPOSITION); },
         {1, 22, 3, static_cast<UINT>(-1), 9}},
        {"delete by command",
         [](HMENU m, HMENU) { return DeleteMenu(m, 9, MF_BYCOMMAND); },
         {1, 22, 3, static_cast<UINT>(-1)}},
        // A command is found in the submenus too.
        {"insert before a command of a submenu",
         [](HMENU m, HMENU) { return InsertMenuW(m, 21, MF_BYCOMMAND | MF_STRING, 20, u"Xx"); },
         {1, 22, 3, static_cast<UINT>(-1)}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(s.call(m, sub)) << s.what;
        EXPECT_EQ(ids(m), s.after) << s.what;
    }
    // The last step left m's own list as it was, since command 21 lives in sub: the new item 20
    // went in there, just before it.
    EXPECT_EQ(ids(sub), (std::vector<UINT>{20, 21}));
    EXPECT_EQ(text_of(m, 22, MF_BYCOMMAND), u"Twenty");
    // With position 0 removed the list is 1, 22, 3, so the item with command 22 is also the one at
    // position 1.
    EXPECT_EQ(text_of(m, 1, MF_BYPOSITION), u"Twenty");

    // Items that are not there.
    SetLastError(0);
    EXPECT_FALSE(RemoveMenu(m, 77, MF_BYCOMMAND));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
    EXPECT_FALSE(ModifyMenuW(m, 10, MF_BYPOSITION, 1, u"x"));
    // These calls answer flags, where 0 means a plain enabled item, so a missing item is told by
    // -1. That value has all bits set, and a test of one flag alone would take it for a match.
    EXPECT_EQ(GetMenuState(m, 77, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(CheckMenuItem(m, 77, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(m, 77, MF_GRAYED), -1);
    DestroyMenu(m);
}

TEST_F(MenuObjects, StatesFlagsAndTheAnsiForms) {
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 31, u"a");
    AppendMenuW(sub, MF_STRING, 32, u"b");
    AppendMenuA(m, MF_STRING, 1, "&Caf\xe9\tCtrl+K");
    AppendMenuW(m, MF_STRING | MF_GRAYED | MF_CHECKED | MF_MENUBARBREAK, 2, u"Two");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    // For an owner-drawn item the last argument is the item's data and not a text, so 0x1234 is
    // never read as a pointer.
    AppendMenuW(m, MF_OWNERDRAW, 4, reinterpret_cast<LPCWSTR>(0x1234));
    // MF_HELP is 0x4000, above the low byte, so the state of this popup item read below does not
    // show it.
    AppendMenuW(m, MF_POPUP | MF_HELP, reinterpret_cast<UINT_PTR>(sub), u"Sub");

    EXPECT_EQ(text_of(m, 0, MF_BYPOSITION), u"&Caf\u00e9\tCtrl+K");
    char ansi[32] = {};
    // The 12 is "&Café" (5), the tab (1) and "Ctrl+K" (6), without the terminator. The é is one
    // byte in the ANSI text and one unit in the wide one, so both forms give the same length.
    EXPECT_EQ(GetMenuStringA(m, 1, ansi, 32, MF_BYCOMMAND), 12);
    EXPECT_STREQ(ansi, "&Caf\xe9\tCtrl+K");
    EXPECT_EQ(GetMenuStringW(m, 1, nullptr, 0, MF_BYCOMMAND), 12) << "the length without a buffer";
    char small[4];
    // A buffer of 4 holds 3 characters and the terminator, and the answer is the number copied,
    // not the full length.
    EXPECT_EQ(GetMenuStringA(m, 1, small, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "&Ca");

    EXPECT_EQ(GetMenuState(m, 2, MF_BYCOMMAND),
              static_cast<UINT>(MF_GRAYED | MF_CHECKED | MF_MENUBARBREAK));
    EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), static_cast<UINT>(MF_OWNERDRAW));
    // A popup item: its submenu's item count in the high byte, its flags
    // in the low one.
    EXPECT_EQ(GetMenuState(m, 4, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (2 << 8)));
    EXPECT_EQ(GetSubMenu(m, 4), sub);
    EXPECT_EQ(GetSubMenu(m, 0), nullptr);
    EXPECT_EQ(GetMenuItemID(m, 4), static_cast<UINT>(-1));

    // The answer is the state before the call, so the same call made twice gives MF_CHECKED and
    // then MF_UNCHECKED. EnableMenuItem below answers in the same way.
    EXPECT_EQ(CheckMenuItem(m, 2, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m, 2, MF_UNCHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(EnableMenuItem(m, 2, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m, 0, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), static_cast<UINT>(MF_DISABLED));

    // Radio checks: one item of the range on, the rest off.
    EXPECT_TRUE(CheckMenuRadioItem(sub, 31, 32, 32, MF_BYCOMMAND));
    // The radio call changes two things, the item's type and its checked state, so both are read
    // back.
    MENUITEMINFOW mi = item_info<MENUITEMINFOW>(MIIM_FTYPE | MIIM_STATE);
    GetMenuItemInfoW(sub, 32, FALSE, &mi);
    EXPECT_EQ(mi.fType, static_cast<UINT>(MFT_RADIOCHECK));
    EXPECT_EQ(mi.fState, static_cast<UINT>(MFS_CHECKED));
    // By position the range is 0 to 1 with 0 chosen, so item 32, at position 1, loses the check it
    // had just been given.
    EXPECT_TRUE(CheckMenuRadioItem(sub, 0, 1, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(sub, 32, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // One default item per menu.
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), static_cast<UINT>(-1));
    EXPECT_TRUE(SetMenuDefaultItem(m, 1, FALSE));
    // The number 1 means two different items here: first the command 1, then the position 1, which
    // is command 2. The second call moves the default, so command 1 has lost MF_DEFAULT below.
    EXPECT_TRUE(SetMenuDefaultItem(m, 1, TRUE));
    EXPECT_EQ(GetMenuDefaultItem(m, TRUE, 0), 1u);
    EXPECT_EQ(GetMenuState(m, 1, MF_BYCOMMAND) & MF_DEFAULT, 0u);
    // Graying does not take the default away from item 2; it is only passed over unless
    // GMDI_USEDISABLED is given.
    EnableMenuItem(m, 2, MF_GRAYED);
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), static_cast<UINT>(-1)) << "a grayed default";
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_USEDISABLED), 2u);
    EXPECT_TRUE(SetMenuDefaultItem(m, static_cast<UINT>(-1), FALSE));
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_USEDISABLED), static_cast<UINT>(-1));
    // Item 31 is in sub. Setting the default does not go down into submenus as a lookup with
    // MF_BYCOMMAND does.
    EXPECT_FALSE(SetMenuDefaultItem(m, 31, FALSE)) << "only the menu's own items";

    // The low word is the width and the high word the height.
    EXPECT_EQ(GetMenuCheckMarkDimensions(), MAKELONG(13, 13));
    DestroyMenu(m);
}

TEST_F(MenuObjects, ItemInfoRoundTripsForEveryMask) {
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 5, u"Item");
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, nullptr);
    HBITMAP on = CreateBitmap(13, 13, 1, 1, nullptr);

    MENUITEMINFOW set = item_info<MENUITEMINFOW>(0);
    set.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA | MIIM_STRING |
                MIIM_BITMAP | MIIM_FTYPE;
    set.fType = MFT_RADIOCHECK | MFT_RIGHTJUSTIFY;
    set.fState = MFS_CHECKED | MFS_DEFAULT;
    // The same call changes the id from 5 to 77, so the item is set by position and then read back
    // by its new command.
    set.wID = 77;
    set.hSubMenu = sub;
    set.hbmpChecked = on;
    set.dwItemData = 0xABCD;
    set.dwTypeData = const_cast<LPWSTR>(u"&Renamed");
    set.hbmpItem = bm;
    ASSERT_TRUE(SetMenuItemInfoW(m, 0, TRUE, &set));

    char16_t buf[32];
    MENUITEMINFOW got = item_info<MENUITEMINFOW>(0);
    got.fMask = set.fMask;
    got.dwTypeData = buf;
    // On the way in cch is the room in the buffer, terminator included; on the way out it is the
    // length of the text, 8 for "&Renamed".
    got.cch = 32;
    ASSERT_TRUE(GetMenuItemInfoW(m, 77, FALSE, &got));
    EXPECT_EQ(got.fType, set.fType);
    EXPECT_EQ(got.fState, set.fState);
    EXPECT_EQ(got.wID, 77u);
    EXPECT_EQ(got.hSubMenu, sub);
    EXPECT_EQ(got.hbmpChecked, on);
    EXPECT_EQ(got.hbmpUnchecked, nullptr);
    EXPECT_EQ(got.dwItemData, 0xABCDu);
    EXPECT_EQ(std::u16string(buf), u"&Renamed");
    EXPECT_EQ(got.cch, 8u);
    EXPECT_EQ(got.hbmpItem, bm);

    // With no buffer, MIIM_STRING answers the length only.
    MENUITEMINFOW len = item_info<MENUITEMINFOW>(MIIM_STRING);
    ASSERT_TRUE(GetMenuItemInfoW(m, 0, TRUE, &len));
    EXPECT_EQ(len.cch, 8u);

    // The old MIIM_TYPE carries the content with the type: the text, ...
    char ansi[16];
    MENUITEMINFOA typed = item_info<MENUITEMINFOA>(MIIM_TYPE);
    typed.dwTypeData = ansi;
    typed.cch = 16;
    ASSERT_TRUE(GetMenuItemInfoA(m, 0, TRUE, &typed));
    EXPECT_EQ(typed.fType, set.fType);
    EXPECT_STREQ(ansi, "&Renamed");
    EXPECT_EQ(typed.cch, 8u);
    // ... or the bitmap of a bitmap item.
    MENUITEMINFOA old = item_info<MENUITEMINFOA>(MIIM_TYPE);
    // With MFT_BITMAP the text pointer carries a bitmap handle. Reading it back needs no buffer
    // either, as the handle comes in the pointer field itself. The new type replaces the old one
    // whole, so the radio and right-justify bits are gone.
    old.fType = MFT_BITMAP;
    old.dwTypeData = reinterpret_cast<LPSTR>(bm);
    ASSERT_TRUE(SetMenuItemInfoA(m, 0, TRUE, &old));
    MENUITEMINFOA back = item_info<MENUITEMINFOA>(MIIM_TYPE);
    ASSERT_TRUE(GetMenuItemInfoA(m, 0, TRUE, &back));
    EXPECT_EQ(back.fType, static_cast<UINT>(MFT_BITMAP));
    EXPECT_EQ(reinterpret_cast<HBITMAP>(back.dwTypeData), bm);

    // A structure of the size before hbmpItem is taken; others are not.
    MENUITEMINFOW older{};
    older.cbSize = offsetof(MENUITEMINFOW, hbmpItem);
    older.fMask = MIIM_ID;
    EXPECT_TRUE(GetMenuItemInfoW(m, 0, TRUE, &older));
    MENUITEMINFOW wrong{};
    // Four bytes more than the full structure matches neither accepted size.
    wrong.cbSize = sizeof wrong + 4;
    wrong.fMask = MIIM_ID;
    SetLastError(0);
    EXPECT_FALSE(GetMenuItemInfoW(m, 0, TRUE, &wrong));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The menu has one item, so position 9 is not there. The structure itself is a good one, used
    // before, so the error can only be about the item.
    EXPECT_FALSE(GetMenuItemInfoW(m, 9, TRUE, &got));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
    DestroyMenu(m);
    // The menu does not own the bitmaps its item shows, so they are deleted apart, once the menu
    // that uses them is gone.
    DeleteObject(bm);
    DeleteObject(on);
}

TEST_F(MenuObjects, StringAndTypeAreSetApart) {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_OWNERDRAW, 1, reinterpret_cast<LPCWSTR>(0x55));
    // A string on an owner-drawn item leaves it owner-drawn, with its data.
    MENUITEMINFOW s = item_info<MENUITEMINFOW>(MIIM_STRING);
    s.dwTypeData = const_cast<LPWSTR>(u"Label");
    ASSERT_TRUE(SetMenuItemInfoW(m, 0, TRUE, &s));
    MENUITEMINFOW got = item_info<MENUITEMINFOW>(MIIM_FTYPE | MIIM_DATA);
    GetMenuItemInfoW(m, 0, TRUE, &got);
    EXPECT_EQ(got.fType, static_cast<UINT>(MFT_OWNERDRAW));
    EXPECT_EQ(got.dwItemData, 0x55u);
    EXPECT_EQ(text_of(m, 0, MF_BYPOSITION), u"Label");
    // And a type without MFT_OWNERDRAW keeps the string.
    MENUITEMINFOW f = item_info<MENUITEMINFOW>(MIIM_FTYPE);
    // MFT_STRING is 0, so this clears MFT_OWNERDRAW and adds nothing. Only MIIM_FTYPE is asked
    // for, so the null text pointer in f is not taken as a new string.
    f.fType = MFT_STRING;
    ASSERT_TRUE(SetMenuItemInfoW(m, 0, TRUE, &f));
    EXPECT_EQ(text_of(m, 0, MF_BYPOSITION), u"Label");
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION) & MF_OWNERDRAW, 0u);
    f.fType = MFT_OWNERDRAW;
    ASSERT_TRUE(SetMenuItemInfoW(m, 0, TRUE, &f));
    EXPECT_EQ(text_of(m, 0, MF_BYPOSITION), u"Label");
    DestroyMenu(m);
}

TEST_F(MenuObjects, SubmenusGoWithTheirParent) {
    HMENU top = CreateMenu();
    HMENU mid = CreatePopupMenu();
    HMENU leaf = CreatePopupMenu();
    HMENU kept = CreatePopupMenu();
    AppendMenuW(mid, MF_POPUP, reinterpret_cast<UINT_PTR>(leaf), u"Leaf");
    AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(mid), u"Mid");
    AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), u"Kept");
    // RemoveMenu lets a submenu go without destroying it; DeleteMenu does.
    EXPECT_TRUE(RemoveMenu(top, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(kept));
    // The destroy goes down two levels, through mid to leaf. By now kept hangs under no menu, so
    // it is not reached.
    EXPECT_TRUE(DestroyMenu(top));
    EXPECT_FALSE(IsMenu(top));
    EXPECT_FALSE(IsMenu(mid));
    EXPECT_FALSE(IsMenu(leaf));
    EXPECT_TRUE(IsMenu(kept));
    // A submenu that was let go can be put under another menu, and from then on it shares that
    // menu's fate.
    HMENU again = CreatePopupMenu();
    AppendMenuW(again, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), u"K");
    EXPECT_TRUE(DeleteMenu(again, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(kept));

    // A menu cannot hold itself, however deep.
    HMENU a = CreatePopupMenu();
    HMENU b = CreatePopupMenu();
    AppendMenuW(a, MF_POPUP, reinterpret_cast<UINT_PTR>(b), u"b");
    SetLastError(0);
    // a already holds b, so b holding a would close a ring, and a walk down the submenus, such as
    // the one that destroys them, would have no end.
    EXPECT_FALSE(AppendMenuW(b, MF_POPUP, reinterpret_cast<UINT_PTR>(a), u"a"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(AppendMenuW(a, MF_POPUP, reinterpret_cast<UINT_PTR>(a), u"a"));
    // The refused calls left nothing behind: a still holds just b, which goes with it.
    EXPECT_TRUE(DestroyMenu(a));
    EXPECT_FALSE(IsMenu(b));
}

TEST_F(MenuObjects, StaleAndForeignHandlesFail) {
    HMENU stale = CreateMenu();
    DestroyMenu(stale);
    HWND window = make_window(WS_OVERLAPPED, RECT{0, 0, 50, 50});
    // A menu already destroyed, a live handle of another kind, a number that was never handed out,
    // and null.
    const HMENU bad[] = {stale, reinterpret_cast<HMENU>(window), reinterpret_cast<HMENU>(0x1234),
                         nullptr};
    for (HMENU h : bad) {
        MENUITEMINFOW mi = item_info<MENUITEMINFOW>(MIIM_ID);
        MENUINFO info = menu_info(MIM_STYLE);
        // The call under test is made while the arguments are worked out, so its error is already
        // there when the body reads it. Setting it back to 0 keeps one call's error from passing
        // as the next one's.
        auto fails = [&](bool failed, const char* call) {
            EXPECT_TRUE(failed) << call;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE)) << call;
            SetLastError(0);
        };
        SetLastError(0);
        fails(!DestroyMenu(h), "DestroyMenu");
        fails(!AppendMenuW(h, MF_STRING, 1, u"x"), "AppendMenu");
        fails(!InsertMenuItemW(h, 0, TRUE, &mi), "InsertMenuItem");
        fails(!GetMenuItemInfoW(h, 0, TRUE, &mi), "GetMenuItemInfo");
        fails(GetMenuItemCount(h) == -1, "GetMenuItemCount");
        fails(!GetMenuInfo(h, &info), "GetMenuInfo");
        // A null menu is a proper argument to SetMenu, where it takes the window's menu away, so
        // null is left out here.
        if (h)
            fails(!SetMenu(window, h), "SetMenu");
        HMENU parent = CreatePopupMenu();
        // Creating the parent may touch the last error, so it is cleared again. This time the
        // parent is good and only the submenu's handle is bad.
        SetLastError(0);
        fails(!AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(h), u"x"), "as submenu");
        DestroyMenu(parent);
        EXPECT_FALSE(IsMenu(h));
    }
}

TEST_F(MenuObjects, MenuInfoAppliesToSubmenusWhenAsked) {
    HMENU top = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"s");
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The two zeros are the height limit and the help id; the mask names neither, so they are not
    // applied.
    MENUINFO set{sizeof set,
                 MIM_STYLE | MIM_BACKGROUND | MIM_MENUDATA | MIM_APPLYTOSUBMENUS,
                 MNS_NOTIFYBYPOS,
                 0,
                 brush,
                 0,
                 0x99};
    ASSERT_TRUE(SetMenuInfo(top, &set));
    MENUINFO got = menu_info(MIM_STYLE | MIM_BACKGROUND | MIM_MENUDATA);
    ASSERT_TRUE(GetMenuInfo(sub, &got));
    EXPECT_EQ(got.dwStyle, static_cast<DWORD>(MNS_NOTIFYBYPOS));
    EXPECT_EQ(got.hbrBack, brush);
    EXPECT_EQ(got.dwMenuData, 0x99u);
    // Only the mask and the data change before the second call. The top menu now gets 7 while the
    // submenu keeps the 0x99 it was given by the first.
    set.fMask = MIM_MENUDATA;
    set.dwMenuData = 7;
    SetMenuInfo(top, &set);
    GetMenuInfo(sub, &got);
    EXPECT_EQ(got.dwMenuData, 0x99u) << "without MIM_APPLYTOSUBMENUS only the menu itself";
    // Eight bytes cover only the size and the mask, so the structure is refused before any field
    // is used.
    set.cbSize = 8;
    SetLastError(0);
    EXPECT_FALSE(SetMenuInfo(top, &set));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DestroyMenu(top);
    DeleteObject(brush);
}

// Templates as a resource compiler writes them.
Bytes classic_template() {
    // An item is a flags word, an id, and a text, but one with MF_POPUP has no id. A popup's own
    // items follow it at once, up to and including the one marked MF_END, and then the level above
    // goes on.
    Bytes b;
    put16(b, 0); // version
    put16(b, 0); // offset
    put16(b, MF_POPUP);
    put_string(b, u"&File");
    put16(b, MF_STRING);
    put16(b, 10);
    put_string(b, u"&Open");
    put16(b, 0); // separator: no flags, no id, no text
    put16(b, 0);
    put_string(b, u"");
    // This MF_END closes the &File popup; the one on &Help closes the bar.
    put16(b, MF_END | MF_GRAYED);
    put16(b, 11);
    put_string(b, u"E&xit");
    put16(b, MF_END);
    put16(b, 12);
    put_string(b, u"&Help");
    return b;
}

Bytes extended_template() {
    Bytes b;
    put16(b, 1); // version
    put16(b, 4); // offset to the items from here
    put32(b, 0); // help id
    // Each item starts on a multiple of 4 bytes, hence the padding. The header takes 8 bytes, and
    // "&View" adds 14 fixed ones and 12 of text, which makes 34, so 2 bytes bring the next part to
    // 36.
    auto item = [&b](DWORD type, DWORD state, DWORD id, WORD flags, const std::u16string& text) {
        put32(b, type);
        put32(b, state);
        put32(b, id);
        put16(b, flags);
        put_string(b, text);
        pad4(b);
    };
    // Flag 0x01 says that a popup's help id and items follow, and 0x80 marks the last item of a
    // level.
    item(MFT_STRING, 0, 0, 0x01, u"&View");
    put32(b, 0); // the popup's help id
    item(MFT_STRING | MFT_RADIOCHECK, MFS_CHECKED, 20, 0, u"&Large");
    item(MFT_SEPARATOR, 0, 0, 0, u"");
    item(MFT_STRING, MFS_DEFAULT, 21, 0x80, u"&Small");
    // The template ends at byte 140 with no padding after this text. The truncation test relies on
    // that, since cutting mere padding would leave a complete template.
    item(MFT_STRING | MFT_RIGHTJUSTIFY, 0, 22, 0x80, u"&About");
    return b;
}

TEST_F(MenuObjects, TemplatesOfBothFormsFromMemoryAndResources) {
    Bytes classic = classic_template();
    HMENU c = LoadMenuIndirectW(classic.data());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GetMenuItemCount(c), 2);
    HMENU file = GetSubMenu(c, 0);
    EXPECT_EQ(ids(file), (std::vector<UINT>{10, 0, 11}));
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(file, 11, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(text_of(c, 12, MF_BYCOMMAND), u"&Help");

    Bytes ex = extended_template();
    // Text in a template is UTF-16 for both forms of the call, so the ANSI one takes the same
    // bytes.
    HMENU e = LoadMenuIndirectA(ex.data());
    ASSERT_NE(e, nullptr);
    HMENU view = GetSubMenu(e, 0);
    EXPECT_EQ(ids(view), (std::vector<UINT>{20, 0, 21}));
    MENUITEMINFOW mi = item_info<MENUITEMINFOW>(MIIM_FTYPE | MIIM_STATE);
    GetMenuItemInfoW(view, 20, FALSE, &mi);
    EXPECT_EQ(mi.fType, static_cast<UINT>(MFT_RADIOCHECK));
    EXPECT_EQ(mi.fState, static_cast<UINT>(MFS_CHECKED));
    EXPECT_EQ(GetMenuDefaultItem(view, FALSE, 0), 21u);
    EXPECT_EQ(GetMenuState(e, 22, MF_BYCOMMAND), static_cast<UINT>(MF_RIGHTJUSTIFY));

    // From the program's resources, by name and by number.
    HMODULE module = kernel::program_module_handle();
    kestrel::test::ResBuilder res;
    // Type 4 is RT_MENU. One menu is stored under a name and the other under the number 7.
    res.add(4, u"MAIN", classic).add(4, 7, ex);
    ASSERT_TRUE(kernel::attach_resources(module, res.bytes()));
    // Resource names are matched without regard to case, so "main" finds "MAIN".
    HMENU by_name = LoadMenuA(module, "main");
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(GetMenuItemCount(by_name), 2);
    HMENU by_id = LoadMenuW(module, MAKEINTRESOURCEW(7));
    ASSERT_NE(by_id, nullptr);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(by_id, 0)), 3);
    SetLastError(0);
    EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(8)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

    // Every truncation of a good template is refused, never read past.
    for (const Bytes* t : {&classic, &ex})
        for (std::size_t n = 0; n < t->size(); ++n) {
            // The loader gets a pointer and no size, so each cut copy has a block of its own that
            // ends where the data ends. With GMEM_FIXED the handle is the address itself, so no
            // lock is needed. For n = 0 the block is one byte, still too short for the version
            // word.
            HGLOBAL g = GlobalAlloc(GMEM_FIXED, n ? n : 1);
            std::copy_n(t->begin(), n, static_cast<BYTE*>(g));
            SetLastError(0);
            HMENU cut = LoadMenuIndirectW(g);
            EXPECT_EQ(cut, nullptr) << n;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << n;
            GlobalFree(g);
        }
    Bytes version2 = classic;
    // This is the low byte of the version word, which makes it 2, while the rest stays a good
    // classic template.
    version2[0] = 2;
    EXPECT_EQ(LoadMenuIndirectW(version2.data()), nullptr);
}

TEST_F(MenuObjects, ADialogTemplateNamesItsMenu) {
    HMODULE module = kernel::program_module_handle();
    kestrel::test::ResBuilder res;
    res.add(4, 9, classic_template());
    ASSERT_TRUE(kernel::attach_resources(module, res.bytes()));
    // Builds the same dialog with and without a menu, so that the menu is the only difference
    // between the two windows compared below. The style has no DS_SETFONT, so no font fields
    // follow the title.
    auto dialog = [module](bool menu) {
        Bytes t;
        put32(t, WS_POPUP | WS_CAPTION | WS_SYSMENU);
        put32(t, 0);
        put16(t, 0);
        for (int v : {0, 0, 100, 50})
            put16(t, static_cast<unsigned>(v));
        // The menu field is either a single zero word for none or a resource number, here the 9
        // stored above.
        if (menu)
            put_field(t, WORD{9});
        else
            put16(t, 0);
        put_field(t, std::u16string());
        put_string(t, u"Dialog");
        // The module is passed because menu 9 is looked up in its resources. The template is read
        // before the call returns, so the bytes may go with the lambda.
        return CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()),
                                          nullptr, nullptr, 0);
    };
    HWND dlg = dialog(true);
    HWND plain = dialog(false);
    ASSERT_NE(dlg, nullptr);
    HMENU m = GetMenu(dlg);
    ASSERT_TRUE(IsMenu(m));
    EXPECT_EQ(text_of(m, 12, MF_BYCOMMAND), u"&Help");
    // The client keeps the template's size; the bar is added outside it.
    RECT with, without;
    GetClientRect(dlg, &with);
    GetClientRect(plain, &without);
    // A client rectangle starts at 0, so its bottom is its height.
    EXPECT_EQ(with.bottom, without.bottom);
    DestroyWindow(dlg);
    EXPECT_FALSE(IsMenu(m)) << "a window's menu goes with it";
}

} // namespace
} // namespace kestrel::user::test
