// Owner-drawn menu items: which menu object answers for the item being
// drawn or measured, and what the painters are handed.
#include "tests/framework/window/events_support.h"

#include "source/winapi/menu_draw.h"

#include <win32/windows.h>
#include <win32/winuser.h>

namespace kestrel::window_test {
namespace {

using rt::Value;

// Windows' owner-draw structures, as the menu code hands them over.
struct DrawItem {
    // Field order and types have to match DRAWITEMSTRUCT: the address of this object travels in an
    // LPARAM, where no compiler check would catch a shifted field.
    UINT CtlType, CtlID, itemID, itemAction, itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
struct MeasureItem {
    UINT CtlType, CtlID, itemID, itemWidth, itemHeight;
    ULONG_PTR itemData;
};
// Goes into CtlType, where Windows uses 1 (ODT_MENU) for an item of a menu rather than of a
// control.
constexpr UINT kMenu = 1;

// A menu of items with ids 1, 2, ...; a submenu is found by its handle.
rt::Class& menu_class() {
    rt::Class& c = recording_class("TRecDrawMenu", {"Initiate"},
                                   {"hMenu", "aMenuItems", "l2007", "aSubMenus"});
    // a[0] is the menu asked and a[1] the item id. The menu's own items are tried first, then its
    // submenus; an id found nowhere gives NIL. Asked for id 10, a bar with ids 1 and 2 passes over
    // both and gets the item from the submenu that holds 10.
    c.add_block_method("GetMenuItem", rt::make_block([](rt::Args a) -> Value {
                           rt::Object& self = *a[0].object_ptr();
                           for (const Value& i : *self.get("aMenuItems").array_ptr())
                               if (i.object_ptr()->get("nId").as_int() == a[1].as_int())
                                   return i;
                           for (const Value& sub : *self.get("aSubMenus").array_ptr())
                               if (Value i = rt::send(sub, "GetMenuItem", {a[1]}); !i.is_nil())
                                   return i;
                           return {};
                       }));
    // Unlike GetMenuItem, this looks one level down and no further: a[1] is compared with the
    // handles of the direct submenus.
    c.add_block_method("GetSubMenu", rt::make_block([](rt::Args a) -> Value {
                           for (const Value& sub : *a[0].object_ptr()->get("aSubMenus").array_ptr())
                               if (sub.object_ptr()->get("hMenu").as_int() == a[1].as_int())
                                   return sub;
                           return {};
                       }));
    return c;
}

// The handle is a plain number, not a real menu, and ids count up from first_id: two prompts from
// 1 get 1 and 2. Items point back at their menu through oMenu, so a menu made here has to go
// through keep() or the cycle is not broken.
Value make_menu(std::int64_t handle, const std::vector<std::string>& prompts, int first_id,
                bool look_2007 = false) {
    rt::Class& item_class =
        recording_class("TRecDrawItem", {}, {"cPrompt", "nId", "oMenu", "hBitmap"});
    Value menu = instance_of(menu_class());
    Value items = Value::array();
    for (const std::string& p : prompts) {
        Value item = instance_of(item_class);
        item.object_ptr()->set("cPrompt", p);
        item.object_ptr()->set("nId", first_id++);
        item.object_ptr()->set("oMenu", menu);
        item.object_ptr()->set("hBitmap", 0);
        items.array_ptr()->push_back(item);
    }
    menu.object_ptr()->set("hMenu", Value(static_cast<long long>(handle)));
    menu.object_ptr()->set("aMenuItems", items);
    menu.object_ptr()->set("aSubMenus", Value::array());
    menu.object_ptr()->set("l2007", look_2007);
    return menu;
}

class EventsMenu : public EventsWindowTest {
protected:
    void TearDown() override {
        // Items and menus hold each other.
        for (const Value& m : menus_) {
            // Items go before their menu, because clearing the menu first would take away the
            // aMenuItems list this loop walks.
            for (const Value& i : *m.object_ptr()->get("aMenuItems").array_ptr())
                i.object_ptr()->clear_members();
            m.object_ptr()->clear_members();
        }
        menus_.clear();
        EventsWindowTest::TearDown();
    }
    Value keep(Value menu) {
        menus_.push_back(menu);
        return menu;
    }
    static LPARAM address(const void* p) { return reinterpret_cast<LPARAM>(p); }

    std::vector<Value> menus_;
};

TEST_F(EventsMenu, DrawnItemsArePaintedByTheirMenusPainter) {
    KESTREL_RECORDING_NATIVE(MENUDRAWITEM, Value(true));
    KESTREL_RECORDING_NATIVE(MENUDRAW2007, Value(true));
    KESTREL_RECORDING_NATIVE(MISTEXT, Value("Loose"));
    KESTREL_RECORDING_NATIVE(ISSEPARATOR, Value(false));
    Value bar = keep(make_menu(70, {"&File", "&Edit"}, 1));
    Value gradient = keep(make_menu(71, {"&Open"}, 10, true));
    bar.object_ptr()->get("aSubMenus").array_ptr()->push_back(gradient);
    window_->member(TWindow::k_oMenu) = bar;

    // For a menu item hwndItem carries the menu's handle, here the bar's 70. The WPARAM of 0 sent
    // below is how WM_DRAWITEM marks a menu.
    DrawItem dis{kMenu, 0, 2, 1, 0, reinterpret_cast<HWND>(70), nullptr, {}, 0};
    const std::string self = std::to_string(reinterpret_cast<std::intptr_t>(window_->hwnd()));
    const std::string at = std::to_string(address(&dis));
    // Item 2 is in the bar, whose l2007 is false, and item 10 in the submenu, whose l2007 is true;
    // that picks the painter. The third argument is 70 for both, although item 10's menu has
    // handle 71, and 0 for item 99, although hwndItem still says 70.
    const struct {
        UINT id;
        std::string call;
    } cases[] = {
        {2, "MENUDRAWITEM(" + at + ", \"&Edit\", 70, 0, " + self + ")"},
        {10, "MENUDRAW2007(" + at + ", \"&Open\", 70, 0, " + self + ")"},
        // An item no menu object knows: drawn from its own text, gradient look.
        {99, "MENUDRAW2007(" + at + ", \"Loose\", 0, 0, " + self + ")"},
    };
    for (const auto& c : cases) {
        journal().clear();
        dis.itemID = c.id;
        EXPECT_EQ(send(*window_, WM_DRAWITEM, 0, address(&dis)), 0);
        ASSERT_FALSE(journal().empty()) << c.id;
        // Just the last entry is compared, because the MISTEXT and ISSEPARATOR doubles write to
        // the same journal when they are asked.
        EXPECT_EQ(journal().back(), c.call);
    }
}

TEST_F(EventsMenu, ATrackedPopupThatLacksTheItemIsForgotten) {
    KESTREL_RECORDING_NATIVE(MENUDRAWITEM, Value(true));
    window_->member(TWindow::k_oMenu) = keep(make_menu(70, {"&File"}, 1));
    // A popup for another menu is kept; one for the drawn menu without the
    // item is dropped, and the menu bar answers.
    const Value other = keep(make_menu(80, {"&Cut"}, 5));
    window_->member(TWindow::k_oPopup) = other;
    DrawItem dis{kMenu, 0, 1, 1, 0, reinterpret_cast<HWND>(70), nullptr, {}, 0};
    send(*window_, WM_DRAWITEM, 0, address(&dis));
    EXPECT_TRUE(window_->member(TWindow::k_oPopup).same(other));
    // Same handle as the menu being drawn, but its one item has id 5 while item 1 is drawn.
    const Value same_menu = keep(make_menu(70, {"&Cut"}, 5));
    window_->member(TWindow::k_oPopup) = same_menu;
    send(*window_, WM_DRAWITEM, 0, address(&dis));
    EXPECT_TRUE(window_->member(TWindow::k_oPopup).is_nil());
    ASSERT_EQ(journal().size(), 2u);
    EXPECT_NE(journal()[0].find("\"&File\""), std::string::npos);
    EXPECT_NE(journal()[1].find("\"&File\""), std::string::npos);
}

TEST_F(EventsMenu, SubmenuItemsAreMeasuredWiderThanBarItems) {
    std::vector<std::vector<Value>> calls;
    // The double's function captures nothing, so it reaches the local vector through this static
    // pointer.
    static std::vector<std::vector<Value>>* seen = nullptr;
    seen = &calls;
    NativeDouble measure("MENUMEASUREITEM", [](rt::Args a) -> Value {
        seen->emplace_back(a.begin(), a.end());
        return 19;
    });
    Value bar = keep(make_menu(70, {"&Open", ""}, 1));
    Value sub = keep(make_menu(71, {"&Open"}, 10));
    bar.object_ptr()->get("aSubMenus").array_ptr()->push_back(sub);
    window_->member(TWindow::k_oMenu) = bar;
    MeasureItem mis{kMenu, 0, 1, 0, 0, 0};
    for (UINT id : {1u, 10u, 2u}) {
        mis.itemID = id;
        EXPECT_FALSE(
            rt::send(window_->self_value(), "MeasureItem", {0, Value(address(&mis))}).logical());
    }
    // The static outlives the test body, so it must not keep pointing at the local vector.
    seen = nullptr;
    ASSERT_EQ(calls.size(), 3u);
    // Argument 1 is the width and argument 2 the separator flag. The calls follow the loop's order
    // of ids 1, 10, 2: bar item, popup item, separator.
    const std::int64_t on_bar = calls[0][1].as_int();
    EXPECT_GT(on_bar, 0);
    EXPECT_FALSE(calls[0][2].logical());
    // The popup item leaves room for the check column and its margins.
    EXPECT_EQ(on_bar, menu_item_width("&Open", false));
    EXPECT_EQ(calls[1][1].as_int(), menu_item_width("&Open", true));
    // A fixed lower bound, so that the difference is also checked without relying on
    // menu_item_width.
    EXPECT_GT(calls[1][1].as_int(), on_bar + 30);
    // An empty prompt is a separator of no width.
    EXPECT_EQ(calls[2][1].as_int(), 0);
    EXPECT_TRUE(calls[2][2].logical());
}

} // namespace
} // namespace kestrel::window_test
