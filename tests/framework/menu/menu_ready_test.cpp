// The ready-made submenus, the accelerator table, a resource menu that is
// not there and the text form.
#include "tests/framework/menu/menu_fixture.h"

#include "source/winapi/dispatch.h"

#include <gtest/gtest.h>

namespace kestrel::menu_test {
namespace {

using window_test::journal;
using window_test::recording_block;

// The item of `menu`'s submenu `sub` (0-based) at position `pos`.
Value entry(const Value& menu, std::size_t sub, std::size_t pos) {
    // A bar item keeps its submenu object in bAction, so the path is item `sub` of the bar, then
    // its menu, then entry `pos`. Both indexes run over aItems as it stands: entry(bar, 1, 4) is
    // the fifth entry of the second submenu.
    const Value submenu = rt::send((*rt::send(menu, "aItems").array_ptr())[sub], "bAction");
    return (*rt::send(submenu, "aItems").array_ptr())[pos];
}

TEST_F(MenuTest, ReadyMadeMenusReachTheWindowAndCollectTheirKeys) {
    journal().clear();
    // A TWindow subclass whose Open and Print only write to the journal, so a ready-made entry
    // that calls a method of its window leaves a trace to compare.
    rt::Class& cls = rt::Class::define("TReadyWindow", &TWindow::klass());
    cls.add_block_method("Open", recording_block("Open"));
    cls.add_block_method("Print", recording_block("Print"));
    rt::Ref<TWindow> w = rt::Ref<TWindow>(rt::object_cast<TWindow>(Value(cls.instantiate())));
    const Value bar = call("MENUBEGIN");
    rt::send(bar, "AddFile");
    rt::send(bar, "AddHelp", {recording_block("About")});
    call("MENUEND");
    // The object is instantiated without creating a window of its own and borrows the handle of
    // the fixture's window. Two objects hold that handle from here until it is taken back at the
    // end of the test.
    w->member(TWindow::k_hWnd) = handle_value(window_->hwnd()); // for lookups only
    // The link is set by hand because SetMenu is not called on this object. The File entries need
    // oWnd to reach Open and Print.
    bar.object_ptr()->set("oWnd", w->self_value());

    EXPECT_EQ(rt::send(entry(bar, 0, 0), "cPrompt").to_std_string(), "&New...\tCtrl+N");
    // Command takes the item's id, so each choice is made without a message passing through a real
    // window.
    rt::send(bar, "Command", {rt::send(entry(bar, 0, 1), "nId")}); // Open
    rt::send(bar, "Command", {rt::send(entry(bar, 0, 6), "nId")}); // Print
    rt::send(bar, "Command", {rt::send(entry(bar, 1, 4), "nId")}); // About
    ASSERT_EQ(journal().size(), 3u);
    // The window methods are journaled with one object argument, while the block given to AddHelp
    // runs with no arguments.
    EXPECT_EQ(journal()[0], "Open(obj)");
    EXPECT_EQ(journal()[1], "Print(obj)");
    EXPECT_EQ(journal()[2], "About()");

    // Only the entries with an accelerator column are in the table:
    // New, Open, Save, Save as, Print and Printer Setup.
    const Value table = rt::send(bar, "oAccTable");
    ASSERT_TRUE(table.is_object());
    const rt::Array& keys = *rt::send(table, "aItems").array_ptr();
    ASSERT_EQ(keys.size(), 6u);
    // An entry reads key, flags, command id. Open is the second keyed entry: 79 is the key code of
    // O, 8 is the Ctrl flag, and the id is the one its menu item carries.
    EXPECT_EQ(window_test::text_of(keys[1]),
              "{79, 8, " + std::to_string(rt::send(entry(bar, 0, 1), "nId").as_int()) + "}");

    // Giving the menu to a window makes its table the program's.
    rt::send(wnd(), "SetMenu", {bar});
    EXPECT_NE(selected_acc_table(), nullptr);
    EXPECT_EQ(value_handle<HACCEL>(rt::send(table, "nHandle")), selected_acc_table());
    rt::send(bar, "End");
    EXPECT_EQ(selected_acc_table(), nullptr) << "ending the menu ends its table";
    // The borrowed handle is dropped before the members are cleared, since the window behind it
    // belongs to the fixture and is still needed by TearDown.
    w->member(TWindow::k_hWnd) = Value();
    w->clear_members();
}

TEST_F(MenuTest, AccTableReplacesAndRemovesEntriesByKeyAndFlags) {
    rt::Ref<rt::Object> acc = rt::Class::find("TAccTable")->instantiate();
    const Value t = rt::send(Value(acc), "New");
    rt::send(t, "Add", {79, 8, 1});
    rt::send(t, "Add", {79, 16, 2});
    // Same key and flags as the first Add, so command 1 becomes 3 in the same slot. The entry with
    // flags 16 counts as a different key and stays second.
    rt::send(t, "Add", {79, 8, 3});
    EXPECT_EQ(window_test::text_of(rt::send(t, "aItems")), "{{79, 8, 3}, {79, 16, 2}}");
    rt::send(t, "Del", {79, 16});
    EXPECT_EQ(window_test::text_of(rt::send(t, "aItems")), "{{79, 8, 3}}");
    // Activate turns the one entry left into a Win32 table and selects it. End undoes both:
    // nothing is selected and nHandle goes back to nil.
    rt::send(t, "Activate");
    EXPECT_NE(selected_acc_table(), nullptr);
    rt::send(t, "End");
    EXPECT_EQ(selected_acc_table(), nullptr);
    EXPECT_TRUE(rt::send(t, "nHandle").is_nil());
}

TEST_F(MenuTest, AResourceMenuThatIsNotThereLeavesNoItems) {
    // The missing name is tried as a bar and as a popup, because only the popup is left with a
    // valid Win32 menu.
    for (bool popup : {false, true}) {
        const Value m =
            rt::send(Value(TMenu::klass().instantiate()), "ReDefine", {"NoSuchMenu", popup});
        EXPECT_EQ(rt::send(m, "aItems").array_ptr()->size(), 0u);
        EXPECT_EQ(IsMenu(handle_of(m)) != FALSE, popup) << "a popup still gets an empty menu";
        rt::send(m, "End");
    }
}

TEST_F(MenuTest, TheTextFormListsWhatDiffersFromAFreshObject) {
    const Value menu = call("MENUBEGIN", {true});
    const Value item = add_item("&Open");
    call("MENUEND");
    // A leading underscore in a message name assigns the member. The name given here as a string
    // comes out in the text form as a block that calls ::OpenFile with Self and the item.
    rt::send(item, "_OnClick", {"OpenFile"});
    // The argument is the indent: OBJECT and ENDOBJECT start after 3 spaces, the members 3 further
    // in, after 6.
    const std::string text = rt::send(item, "SaveToText", {3}).to_std_string();
    EXPECT_TRUE(text.starts_with("   OBJECT ::oMItem" + std::to_string(id_of(item)) +
                                 " AS TMenuitem\r\n\r\n"))
        << text;
    EXPECT_NE(text.find("      ::cCaption = \"&Open\"\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("::lChecked"), std::string::npos) << "unchanged members are left out";
    EXPECT_NE(text.find("::OnClick = { | Self, oMenuItem |  ::OpenFile( Self, oMenuItem ) }"),
              std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("\r\n   ENDOBJECT")) << text;

    // Without an argument the text starts at the margin. The menu's text contains its items too:
    // the array is sized first, then each item has an OBJECT block.
    const std::string whole = rt::send(menu, "SaveToText").to_std_string();
    EXPECT_TRUE(whole.starts_with("OBJECT oMenu AS TMENU\r\n\r\n")) << whole;
    EXPECT_NE(whole.find("::aItems = Array( 1 )"), std::string::npos) << whole;
    EXPECT_NE(whole.find("OBJECT ::oMItem"), std::string::npos) << whole;
    rt::send(menu, "End");
}

} // namespace
} // namespace kestrel::menu_test
