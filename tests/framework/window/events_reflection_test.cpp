// Notifications a parent gets on behalf of its controls go back to the
// controls as the framework's own messages; menu commands go to the menu
// objects; colour requests only to controls that have an object.
#include "tests/framework/window/events_support.h"

#include <win32/commctrl.h>
#include <win32/windows.h>
#include <win32/winuser.h>

namespace kestrel::window_test {
namespace {

using rt::Value;

constexpr std::int64_t kChildStyle = WS_CHILD | WS_VISIBLE;

// A control class whose HandleEvent writes down the framework's messages
// (the range from UM_CLICK) and answers the brush 4242 to UM_COLOR.
rt::Class& recording_control_class() {
    rt::Class& c = rt::Class::define("TRecControl", &TWindow::klass());
    // A Win32 class of its own, registered afresh in every test's window
    // system.
    if (!c.own(rt::intern("lRegistered")))
        c.add_class_data("lRegistered", Value(), 'L');
    *c.class_data("lRegistered") = Value();
    c.add_block_method("HandleEvent", rt::make_block([](rt::Args a) -> Value {
                           // a[0] is the receiver and a[1] the message number. Messages outside
                           // the range go on to wnd_handle_event with the receiver dropped from
                           // the arguments, so the control still works as an ordinary window.
                           const std::int64_t msg = a[1].as_int();
                           if (msg < UM_CLICK || msg > UM_TASKBAR)
                               return wnd_handle_event(*a[0].object_ptr(), a.drop(1));
                           journal().push_back(call_text("um", a, 1));
                           return msg == UM_COLOR ? Value(4242) : Value();
                       }));
    // The answer 5 is neither 0 nor NIL, so a test can see that a control's own result travelled
    // back to the sender of the notification.
    for (const char* m : {"Notify", "SelChanged"})
        c.add_block_method(m, rt::make_block([m](rt::Args a) {
                               journal().push_back(call_text(m, a, 1));
                               return Value(5);
                           }));
    return c;
}

// A control of that class, child of `parent`, listed in its aControls.
rt::Ref<TWindow> recording_control(TWindow& parent, int id) {
    // Instantiated from the recording class and then sent New, because TWindow::make, which
    // framework_window uses, takes no class to build from.
    rt::Ref<TWindow> c(rt::object_cast<TWindow>(Value(recording_control_class().instantiate())));
    // The positions are those of framework_window: top, left, bottom, right, caption, style,
    // further on the parent, and a last true for pixels.
    const Value args[] = {0,   0,
                          20,  60,
                          "c", Value(kChildStyle),
                          {},  {},
                          {},  parent.self_value(),
                          {},  {},
                          {},  {},
                          {},  {},
                          {},  {},
                          {},  {},
                          true};
    rt::send(c->self_value(), "New", rt::Args(std::span<const Value>(args)));
    // Listing the control here lets EventsTest::TearDown clear its members and so break the links
    // between parent and control.
    made_windows().push_back(c);
    // The id is needed in two places, on the Win32 window and in the object's nId, so that a
    // lookup by either finds 101 or whatever the test chose.
    SetWindowLongPtrA(c->hwnd(), GWL_ID, id);
    c->member(TWindow::k_nId) = id;
    rt::send(parent.self_value(), "AddControl", {c->self_value()});
    return c;
}

class EventsReflection : public EventsWindowTest {};

// Packs two 16-bit halves, code above and id below: command(1, 101) is 65536 + 101 = 65637. The
// scroll test reuses it with the position in the upper half and the scroll code in the lower.
WPARAM command(int code, int id) {
    return static_cast<WPARAM>((code << 16) | id);
}

TEST_F(EventsReflection, ControlNotificationsComeBackToTheControl) {
    rt::Ref<TWindow> button = recording_control(*window_, 101);
    // The handle in LPARAM marks the notification as a control's. Code 5 expects an empty journal:
    // it has no message of the framework's to be turned into, so nothing from the UM_ range may
    // arrive.
    const struct {
        int code;
        std::vector<std::string> expect;
    } cases[] = {
        {0, {"um(2048, 0, 0)"}}, // clicked
        {1, {"um(2053, 0, 0)"}}, // changed
        {8, {"um(2066, 0, 0)"}}, // closed up
        {5, {}},
    };
    for (const auto& c : cases) {
        journal().clear();
        send(*window_, WM_COMMAND, command(c.code, 101), reinterpret_cast<LPARAM>(button->hwnd()));
        EXPECT_EQ(journal(), c.expect) << "code " << c.code;
    }
}

TEST_F(EventsReflection, MenuCommandsGoToTheMenuObjects) {
    rt::Class& menu = recording_class("TRecMenu", {"Command"});
    window_->member(TWindow::k_oMenu) = instance_of(menu);
    // An LPARAM of 0 means no control sent this, and the low word 7 is the menu item's id.
    send(*window_, WM_COMMAND, command(0, 7), 0);
    // A popup being tracked takes the command first, even from a control.
    rt::Class& popup = recording_class("TRecPopup", {"Command"});
    // oMenu stays set, so a single Command(9) in the journal shows that the two objects were not
    // both asked.
    window_->member(TWindow::k_oPopup) = instance_of(popup);
    send(*window_, WM_COMMAND, command(0, 9), 0);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Command(7)", "Command(9)"}));
}

TEST_F(EventsReflection, ColourRequestsReachOnlyControlsWithAnObject) {
    rt::Ref<TWindow> edit = recording_control(*window_, 102);
    HDC dc = GetDC(window_->hwnd());
    EXPECT_EQ(send(*window_, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(edit->hwnd())),
              4242);
    EXPECT_EQ(journal().size(), 1u);

    // A window with no object, and a static text with id 65535, get the
    // default colours: the same answer as with no handler at all.
    HWND bare = plain_child(window_->hwnd(), 103);
    ASSERT_TRUE(bare);
    // Worked out with the same device context and child, so that the handler's answer can be
    // compared with the system's own.
    const LRESULT by_default =
        DefWindowProcA(window_->hwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(bare));
    // Guards the comparison below: were the default 0, a handler that merely answered 0 would pass
    // as well.
    EXPECT_NE(by_default, 0);
    journal().clear();
    EXPECT_EQ(send(*window_, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(bare)),
              by_default);
    // The window's id alone changes and the object stays attached, so it is the id that has to
    // keep the request from the control. 65535 is -1 in 16 bits, the usual id of static texts.
    SetWindowLongPtrA(edit->hwnd(), GWL_ID, 65535);
    EXPECT_EQ(send(*window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(edit->hwnd())),
              DefWindowProcA(window_->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                             reinterpret_cast<LPARAM>(edit->hwnd())));
    EXPECT_TRUE(journal().empty());
    ReleaseDC(window_->hwnd(), dc);
}

TEST_F(EventsReflection, NotificationsGoToTheObjectOfTheSender) {
    rt::Ref<TWindow> list = recording_control(*window_, 104);
    NMHDR hdr{list->hwnd(), 104, 0xFFFFFFF4u}; // NM_CUSTOMDRAW-like code
    EXPECT_EQ(send(*window_, WM_NOTIFY, 104, reinterpret_cast<LPARAM>(&hdr)), 5);
    // This code is delivered as SelChanged, without arguments, in place of Notify.
    hdr.code = 103;
    send(*window_, WM_NOTIFY, 104, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(journal().size(), 2u);
    // The text is cut after the id, since what follows depends on the address of hdr and differs
    // from run to run.
    EXPECT_EQ(journal()[0].substr(0, 11), "Notify(104,");
    EXPECT_EQ(journal()[1], "SelChanged()");
}

TEST_F(EventsReflection, ScrollCodesReachTheScrollBars) {
    rt::Class& bar = recording_class(
        "TRecScrollBar", {"GoUp", "GoDown", "PageUp", "PageDown", "ThumbPos", "ThumbTrack"});
    window_->member(TWindow::k_oVScroll) = instance_of(bar);
    rt::Ref<TWindow> control = recording_control(*window_, 105);
    // WM_VSCROLL with no handle belongs to the window's own bar, and WM_HSCROLL with the control's
    // handle to the control. For code 4 at position 33 the first gives ThumbPos(33) and the second
    // um(2058, 33, 0); the codes below 4 drop the position.
    const struct {
        int code;
        std::string own, control;
    } cases[] = {
        {0, "GoUp()", "um(2049, 0, 0)"},        {1, "GoDown()", "um(2050, 0, 0)"},
        {2, "PageUp()", "um(2051, 0, 0)"},      {3, "PageDown()", "um(2052, 0, 0)"},
        {4, "ThumbPos(33)", "um(2058, 33, 0)"}, {5, "ThumbTrack(33)", "um(2062, 33, 0)"},
    };
    for (const auto& c : cases) {
        journal().clear();
        EXPECT_EQ(send(*window_, WM_VSCROLL, command(33, c.code), 0), 0);
        send(*window_, WM_HSCROLL, command(33, c.code), reinterpret_cast<LPARAM>(control->hwnd()));
        EXPECT_EQ(journal(), (std::vector<std::string>{c.own, c.control})) << "code " << c.code;
    }
}

TEST_F(EventsReflection, CloseFromTheSystemMenuAsksBValid) {
    bool allow = false;
    // Captured by reference, so setting allow to true further down changes the answer without a
    // new block.
    window_->member(TWindow::k_bValid) = rt::make_block([&allow] { return allow; });
    // Destroy clears the member, so the handle is kept here.
    const HWND h = window_->hwnd();
    // Windows keeps the low four bits of the command for itself, so they have to be masked off:
    // 0xF063 & 0xFFF0 is 0xF060, which is SC_CLOSE.
    for (WPARAM close : {WPARAM(SC_CLOSE), WPARAM(0xF063)}) {
        EXPECT_EQ(send(*window_, WM_SYSCOMMAND, close, 0), 0);
        // Lets posted messages run first; a close that was merely put off would otherwise go
        // unnoticed by the check.
        pump();
        EXPECT_TRUE(IsWindow(h)) << close;
    }
    allow = true;
    send(*window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(EventsReflection, ApplicationItemsOfTheSystemMenuGoToItsObject) {
    rt::Class& sys = recording_class("TRecSysMenu", {"Command"});
    window_->member(TWindow::k_oSysMenu) = instance_of(sys);
    // System commands start at 0xF000, so 0x0120 lies in the application's range. The journal
    // writes it in decimal, 288.
    send(*window_, WM_SYSCOMMAND, 0x0120, 0);
    EXPECT_EQ(journal(), std::vector<std::string>{"Command(288)"});
}

// A menu with handle `handle` and items of these prompts.
Value menu_with(std::int64_t handle, const std::vector<std::string>& prompts) {
    rt::Class& item_class =
        recording_class("TRecMenuItem", {"HelpTopic"}, {"cPrompt", "cMsg", "nId"});
    rt::Class& menu_class = recording_class("TRecMenuBar", {"Initiate"}, {"hMenu", "aMenuItems"});
    // Added once per class, unlike the methods recording_class adds again on each call. GetSubMenu
    // answers NIL throughout, as these menus have no submenus.
    if (!menu_class.own(rt::intern("GetMenuItem"))) {
        menu_class.add_block_method(
            "GetMenuItem", rt::make_block([](rt::Args a) -> Value {
                for (const Value& i : *a[0].object_ptr()->get("aMenuItems").array_ptr())
                    if (i.object_ptr()->get("nId").as_int() == a[1].as_int())
                        return i;
                return {};
            }));
        menu_class.add_block_method("GetSubMenu", rt::make_block([](rt::Args) { return Value(); }));
    }
    Value menu = instance_of(menu_class);
    Value items = Value::array();
    // Ids start at 1, so an item's id is one more than its position in the menu; the mnemonic test
    // expects positions, the select test ids.
    int id = 1;
    for (const std::string& p : prompts) {
        Value item = instance_of(item_class);
        item.object_ptr()->set("cPrompt", p);
        item.object_ptr()->set("cMsg", "about " + p);
        item.object_ptr()->set("nId", id++);
        items.array_ptr()->push_back(item);
    }
    menu.object_ptr()->set("hMenu", Value(static_cast<long long>(handle)));
    menu.object_ptr()->set("aMenuItems", items);
    return menu;
}

TEST_F(EventsReflection, MenuCharFindsTheMnemonic) {
    window_->member(TWindow::k_oMenu) = menu_with(77, {"&File", "&Edit", "E&xit"});
    // The upper word 2 is MNC_EXECUTE and the lower the zero-based position. Case is ignored, and
    // the letter after the ampersand decides: 'e' finds "&Edit" at position 1, not "E&xit", while
    // 'x' finds "E&xit" at 2. No match gives 0.
    const struct {
        char ch;
        LRESULT expect;
    } cases[] = {{'x', (2 << 16) | 2}, {'X', (2 << 16) | 2}, {'e', (2 << 16) | 1}, {'q', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(send(*window_, WM_MENUCHAR, WPARAM(c.ch), 77), c.expect) << c.ch;
    // Another menu's handle: not ours to answer.
    EXPECT_TRUE(rt::send(window_->self_value(), "MenuChar", {int('x'), 0, 78}).is_nil());
}

TEST_F(EventsReflection, MenuSelectShowsTheItemMessageAndForgetsItOnClose) {
    rt::Class& bar = recording_class("TRecMsgBar", {"SetMsg"});
    window_->member(TWindow::k_oMsgBar) = instance_of(bar);
    window_->member(TWindow::k_oMenu) = menu_with(77, {"&File", "E&xit"});
    window_->member(TWindow::k_bMenuSelect) = recording_block("sel");
    // The low word 2 is the id of "E&xit", the flags in the high word are 0, and 77 has to equal
    // the menu's hMenu.
    send(*window_, WM_MENUSELECT, 2, 77);
    EXPECT_TRUE(window_->get("oMItemSelect").is_object());
    // F1 on a highlighted item asks the item for its topic.
    send(*window_, UM_HELPF1, 0, 0);
    // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed. The block
    // sees the flags as a signed 16-bit number, hence -1 in the journal.
    send(*window_, WM_MENUSELECT, 0xFFFF0000, 0);
    EXPECT_TRUE(window_->get("oMItemSelect").is_nil());
    // The message bar is served before the bMenuSelect block, and closing the menu calls the block
    // without another SetMsg.
    EXPECT_EQ(journal(), (std::vector<std::string>{"SetMsg(\"about E&xit\")", "sel(obj, 0, 77)",
                                                   "HelpTopic()", "sel(NIL, -1, 0)"}));
}

} // namespace
} // namespace kestrel::window_test

namespace kestrel::window_test {
namespace {

using rt::Value;

class EventsRouting : public EventsWindowTest {
protected:
    void SetUp() override {
        // The base comes first because the control needs window_ as its parent.
        EventsWindowTest::SetUp();
        control_ = recording_control(*window_, 110);
    }
    rt::Ref<TWindow> control_;
};

TEST_F(EventsRouting, KeysTheControlLeavesGoToItsParent) {
    // The blocks sit on the parent while the keys are sent to the control, so a journal entry
    // proves that the key was passed up.
    window_->member(TWindow::k_bKeyDown) = recording_block("parent down");
    window_->member(TWindow::k_bKeyChar) = recording_block("parent char");
    send(*control_, WM_KEYDOWN, 'A', 0);
    send(*control_, WM_CHAR, 'a', 0); // a plain character stays
    send(*control_, WM_CHAR, VK_ESCAPE, 0);
    EXPECT_EQ(journal(), (std::vector<std::string>{"parent down(65, 0)", "parent char(27, 0)"}));
}

TEST_F(EventsRouting, TheMessageBarTextFollowsTheMouse) {
    rt::Class& bar = recording_class("TRecStatusLine", {"SetMsg"}, {"cMsgDef"});
    const Value msg_bar = instance_of(bar);
    // The bar belongs to the parent and the text to the control, so the mouse move has to find its
    // way from one to the other.
    window_->member(TWindow::k_oMsgBar) = msg_bar;
    control_->member(TWindow::k_cMsg) = "Saves the file";
    send(*control_, WM_MOUSEMOVE, 0, 0);
    // lDefault sets the bar's default text instead.
    rt::send(window_->self_value(), "SetMsg", {"Ready", true});
    // One entry for two texts: "Ready" was stored in cMsgDef and did not go through the bar's
    // SetMsg.
    EXPECT_EQ(journal(), std::vector<std::string>{"SetMsg(\"Saves the file\")"});
    EXPECT_EQ(msg_bar.object_ptr()->get("cMsgDef").str(), "Ready");
}

TEST_F(EventsRouting, OwnerDrawnControlsPaintAndMeasureThemselves) {
    // This is the class shared by all recording controls, so the method is added for the others
    // too, not just for control_.
    rt::Class& cls = control_->cls();
    cls.add_block_method("FillMeasure", rt::make_block([](rt::Args a) {
                             journal().push_back(call_text("FillMeasure", a, 1));
                             return Value(true);
                         }));
    // 1234 and 5678 stand in for structure addresses. They are handed on as numbers and point at
    // nothing, so no code on this path may read through them.
    EXPECT_EQ(send(*window_, WM_DRAWITEM, 110, 1234), 0);
    EXPECT_TRUE(rt::send(window_->self_value(), "MeasureItem", {110, 5678}).logical());
    // No control with that id: default processing.
    EXPECT_TRUE(rt::send(window_->self_value(), "DrawItem", {111, 1}).is_nil());
    EXPECT_TRUE(rt::send(window_->self_value(), "MeasureItem", {111, 1}).is_nil());
    EXPECT_EQ(journal(), (std::vector<std::string>{"um(2056, 110, 1234)", "FillMeasure(5678)"}));
}

TEST_F(EventsRouting, MenusAreInitiatedWhenTheyOpen) {
    rt::Class& menu = recording_class("TRecOpenMenu", {"Initiate", "GetSubMenu"});
    rt::Class& sys = recording_class("TRecOpenSysMenu", {"Initiate"});
    window_->member(TWindow::k_oMenu) = instance_of(menu);
    window_->member(TWindow::k_oSysMenu) = instance_of(sys);
    send(*window_, WM_INITMENUPOPUP, 55, 0);
    // A high word of 1 says that the window menu is opening, which sends Initiate to oSysMenu; the
    // first message, with 0 there, goes to oMenu, which is then asked for submenu 55.
    send(*window_, WM_INITMENUPOPUP, 56, MAKELONG(0, 1));
    EXPECT_EQ(journal(), (std::vector<std::string>{"Initiate()", "GetSubMenu(55)", "Initiate()"}));
}

TEST_F(EventsRouting, WhenBlocksEnableAndDisableTheControls) {
    rt::Ref<TWindow> other = recording_control(*window_, 111);
    // Both controls start in the state opposite to their block's answer, one enabled and one
    // disabled, so AEvalWhen has to change each of them to pass.
    control_->member(TWindow::k_bWhen) = rt::make_block([] { return false; });
    other->member(TWindow::k_bWhen) = rt::make_block([] { return true; });
    EnableWindow(other->hwnd(), FALSE);
    rt::send(window_->self_value(), "AEvalWhen");
    EXPECT_FALSE(IsWindowEnabled(control_->hwnd()));
    EXPECT_TRUE(IsWindowEnabled(other->hwnd()));
    // SetFocus asks lWhen first.
    ::SetFocus(nullptr);
    rt::send(control_->self_value(), "SetFocus");
    // The focus was cleared beforehand, so this cannot be upset by focus left from earlier steps.
    EXPECT_NE(GetFocus(), control_->hwnd());
    rt::send(other->self_value(), "SetFocus");
    EXPECT_EQ(GetFocus(), other->hwnd());
}

} // namespace
} // namespace kestrel::window_test
