// Messages to linked windows become method calls with the table's
// arguments, and the handler's answer decides what Windows gets.
#include "framework/event/recorder.h"

#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"

#include "runtime/collector.h"
#include "runtime/error.h"
#include "runtime/object.h"

namespace kestrel::test {
namespace {

using V = rt::Value;

std::int64_t lp(int lo, int hi) {
    // MAKELONG gives a signed 32-bit value. Passing through uint32_t stops the sign from
    // spreading: lp(0xFFF0, 0x8000) is 0x8000FFF0, not a negative number.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(MAKELONG(lo, hi)));
}

// One message to send with its raw parameters, and the method and decoded arguments that must come
// out of it.
struct Row {
    UINT msg;
    std::uint64_t wp;
    std::int64_t lp;
    const char* method;
    std::vector<V> args;
};

// Text for failure messages only. Numbers print as integers and values that are neither logical
// nor numeric as their type letter, so {7, true} gives "7 .T. ".
std::string show(const std::vector<V>& args) {
    std::string s;
    for (const V& v : args) {
        if (v.is_logical())
            s += v.logical() ? ".T." : ".F.";
        else if (v.is_number())
            s += std::to_string(v.as_int());
        else
            s += std::string(1, v.valtype());
        s += ' ';
    }
    return s;
}

bool same_args(const std::vector<V>& a, const std::vector<V>& b) {
    // The sizes are compared first, so the loop can index b with a's range.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].same(b[i]))
            return false;
    return true;
}

TEST_F(EventTest, EveryRowSendsItsMethodWithDecodedArguments) {
    const std::int64_t big = 0x123456789LL; // wParam bits above 32 travel too
    // Word order and sign differ from row to row. WM_MOVE with lp(30, 40) gives {40, 30}, high
    // word first, while WM_SIZE keeps width before height. Mouse positions stay unsigned, so
    // 0x8001 is 32769, but the wheel's words are signed: 0xFF88 is -120 and 0xFFFB is -5. A menu
    // flag word of 0xFFFF becomes -1, yet the same word as a popup position stays 65535. The
    // colour messages swap wParam and lParam.
    const std::vector<Row> rows = {
        {WM_DESTROY, 0, 0, "Destroy", {}},
        {WM_MOVE, 0, lp(30, 40), "Moved", {40, 30}},
        {WM_SIZE, 2, lp(300, 200), "ReSize", {2, 300, 200}},
        {WM_SETFOCUS, 0x1234, 0, "GotFocus", {0x1234}},
        {WM_KILLFOCUS, 0x4321, 0, "LostFocus", {0x4321}},
        {WM_CLOSE, 7, 0, "Close", {7}},
        {WM_QUERYENDSESSION, 0, 0, "QueryEndSession", {}},
        {WM_ERASEBKGND, 0x55, 0, "EraseBkGnd", {0x55}},
        {WM_GETMINMAXINFO, 0, 0x7000, "GetMinMaxInfo", {0x7000}},
        {WM_DRAWITEM, 3, 0x1000, "DrawItem", {3, 0x1000}},
        {WM_MEASUREITEM, 4, 0x1100, "MeasureItem", {4, 0x1100}},
        {WM_QUERYDRAGICON, 0, 0, "QueryDragIcon", {}},
        {0x0044, 1, 2, "CommNotify", {1, 2}},
        {WM_NOTIFY, 5, 0x2000, "Notify", {5, 0x2000}},
        {WM_HELP, 0, 0x3000, "Help", {0, 0x3000}},
        {WM_NCACTIVATE, 1, 0, "NcActivate", {true}},
        {WM_NCACTIVATE, 0, 0, "NcActivate", {false}},
        {WM_GETDLGCODE, 9, 0, "GetDlgCode", {9}},
        {WM_NCMOUSEMOVE, HTCAPTION, lp(500, 0x8001), "NcMouseMove", {HTCAPTION, 0x8001, 500}},
        {WM_KEYDOWN, 0x41, 0xC0000001LL, "KeyDown", {0x41, 0xC0000001LL}},
        {WM_CHAR, 0x61, 1, "KeyChar", {0x61, 1}},
        {WM_COMMAND, MAKEWPARAM(101, 1), 0x88, "Command", {lp(101, 1), 0x88}},
        {WM_SYSCOMMAND, SC_CLOSE, 0, "SysCommand", {SC_CLOSE, 0}},
        {WM_TIMER, std::uint64_t(big), 0, "Timer", {big, 0}},
        {WM_HSCROLL, 0 /* line up */, 0x99, "HScroll", {0 /* line up */, 0x99}},
        {WM_VSCROLL, 3 /* page down */, 0x98, "VScroll", {3 /* page down */, 0x98}},
        {WM_INITMENUPOPUP, 0x500, lp(3, 1), "InitMenuPopup", {0x500, 3, true}},
        {WM_INITMENUPOPUP, 0x500, lp(0xFFFF, 0), "InitMenuPopup", {0x500, 0xFFFF, false}},
        {WM_MENUSELECT, MAKEWPARAM(7, 0x10), 0x600, "MenuSelect", {7, 0x10, 0x600}},
        {WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0, "MenuSelect", {0, -1, 0}},
        {WM_MENUCHAR, MAKEWPARAM('a', 0x10), lp(0x600, 7), "MenuChar", {'a', 7, lp(0x600, 7)}},
        {WM_CTLCOLOREDIT, 0x77, 0x88, "CtlColor", {0x88, 0x77}},
        {WM_CTLCOLORLISTBOX, 0x77, 0x88, "CtlColor", {0x88, 0x77}},
        {WM_CTLCOLORSTATIC, 0x77, 0x88, "CtlColor", {0x88, 0x77}},
        {WM_MOUSEMOVE, MK_LBUTTON, 0x00140010, "MouseMove", {20, 16, MK_LBUTTON}},
        {WM_MOUSEMOVE, 0, lp(0xFFF0, 0x8000), "MouseMove", {0x8000, 0xFFF0, 0}},
        {WM_LBUTTONDOWN, MK_LBUTTON, 0x00140010, "LButtonDown", {20, 16, MK_LBUTTON}},
        {WM_LBUTTONUP, 0, 0x00140010, "LButtonUp", {20, 16, 0}},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 0x00140010, "LDblClick", {20, 16, MK_LBUTTON}},
        {WM_RBUTTONDOWN, MK_RBUTTON, 0x00140010, "RButtonDown", {20, 16, MK_RBUTTON}},
        {WM_RBUTTONUP, 0, 0x00140010, "RButtonUp", {20, 16, 0}},
        {WM_MBUTTONDOWN, MK_MBUTTON, 0x00140010, "MButtonDown", {20, 16, MK_MBUTTON}},
        {WM_MBUTTONUP, 0, 0x00140010, "MButtonUp", {20, 16, 0}},
        {WM_MOUSEWHEEL,
         MAKEWPARAM(MK_SHIFT, 0xFF88),
         lp(0xFFFB, 300),
         "MouseWheel",
         {MK_SHIFT, -120, -5, 300}},
        {WM_DROPFILES, 0x99, 0, "DropFiles", {0x99}},
        {WM_QUERYNEWPALETTE, 0, 0, "QueryNewPalette", {}},
        {WM_PALETTECHANGED, 0x42, 0, "PaletteChanged", {0x42}},
        {0x03E0, 0x42, lp(0xC001, 0xC002), "DdeInitiate", {0x42, 0xC001, 0xC002}},
        {0x03E1, 0x42, 0, "DdeTerminate", {0x42}},
        {0x03E4, 0x42, 5, "DdeAck", {0x42, 5}},
        {0x03E8, 0x42, 6, "DdeExecute", {0x42, 6}},
        {UM_DRAWITEM, 1, 2, "DrawItem", {1, 2}},
        {UM_HELPF1, 0, 0, "HelpF1", {}},
        {UM_DROPOVER, 0, lp(12, 34), "DropOver", {12, 34, lp(12, 34)}},
        {UM_ASYNCSELECT, 3, 4, "AsyncSelect", {3, 4}},
        {UM_TASKBAR, 5, 6, "TaskBar", {5, 6}},
    };
    // One window serves all rows: WM_DESTROY is merely sent here, which does not destroy anything
    // by itself.
    rt::Ref<Recorder> w = window();
    // Every handler decides, so no default processing closes the window.
    for (const Row& r : rows)
        answer(r.method, V(0));
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.method) + " msg " + std::to_string(r.msg));
        calls().clear();
        SendMessageA(w->hwnd(), r.msg, static_cast<WPARAM>(r.wp), static_cast<LPARAM>(r.lp));
        // Exactly one call is required, so a message that reached its method twice would fail as
        // well.
        const auto got = calls_to(r.method);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].self, w.get());
        EXPECT_TRUE(same_args(got[0].args, r.args))
            << "got " << show(got[0].args) << "want " << show(r.args);
        // HandleEvent sees the message before any decoding: number, whole wParam and whole lParam.
        // The first record is the message sent by the test; any nested ones would come after it.
        const auto he = calls_to("HandleEvent");
        ASSERT_FALSE(he.empty());
        EXPECT_TRUE(same_args(he[0].args, {V(r.msg), V::integer(std::int64_t(r.wp)), V(r.lp)}))
            << show(he[0].args);
    }
}

TEST_F(EventTest, MessagesOutsideTheTableGetDefaultProcessing) {
    rt::Ref<Recorder> w = window();
    for (UINT msg : {UINT(WM_CTLCOLORBTN), UINT(WM_CTLCOLORDLG), UINT(WM_CTLCOLORSCROLLBAR),
                     UINT(WM_CTLCOLORMSGBOX), UM_CLICK, UM_CHANGEFOCUS, UINT(WM_USER + 9)}) {
        calls().clear();
        SendMessageA(w->hwnd(), msg, 0, 0);
        // The single record is HandleEvent's own. A second one would mean that some method had
        // been picked for a message that has none.
        ASSERT_EQ(calls().size(), 1u) << msg;
        EXPECT_EQ(calls()[0].method, "HANDLEEVENT");
    }
}

TEST_F(EventTest, PaintRunsBeginPaintPaintEndPaintAndAnswersEndPaints) {
    rt::Ref<Recorder> w = window();
    // The two answers differ so that the result shows which one counts: Paint's 7 is dropped and
    // EndPaint's 0 is returned.
    answer("Paint", V(7));
    answer("EndPaint", V(0));
    EXPECT_EQ(SendMessageA(w->hwnd(), WM_PAINT, 0, 0), 0);
    std::vector<std::string> order;
    for (const Call& c : calls())
        order.push_back(c.method);
    EXPECT_EQ(order, (std::vector<std::string>{"HANDLEEVENT", "BEGINPAINT", "PAINT", "ENDPAINT"}));
}

TEST_F(EventTest, APaintThatBreaksOutStillEndsThePaint) {
    rt::Ref<Recorder> w = window();
    // The break leaves Paint without a return value. EndPaint must still follow, or the paint that
    // BeginPaint opened would never be closed.
    hook("Paint", [](Recorder&, rt::Args) -> V { rt::do_break(); });
    SendMessageA(w->hwnd(), WM_PAINT, 0, 0);
    std::vector<std::string> order;
    for (const Call& c : calls())
        order.push_back(c.method);
    EXPECT_EQ(order, (std::vector<std::string>{"HANDLEEVENT", "BEGINPAINT", "PAINT", "ENDPAINT"}));
}

TEST_F(EventTest, TheAnswerDecidesOrHandsOnToTheReplacedProcedure) {
    struct Case {
        const char* what;
        V answer;
        LRESULT result;
        bool old_proc_runs;
    };
    // Only NIL passes the message on. Numbers are cut to a whole number, 2.75 to 2, and the low 32
    // bits are read as signed, so 0xFFFFFFFF becomes -1. Other types answer 0 and still count as
    // handled; note that true gives 0 here, whereas a dialog procedure turns it into TRUE.
    const Case cases[] = {
        {"NIL", V(), kPlainAnswer, true},
        {"a number", V(5), 5, false},
        {"a 32-bit -1", V::integer(0xFFFFFFFFLL), -1, false},
        {"a fraction", V(2.75), 2, false},
        {"a logical", V(true), 0, false},
        {"a string", V("done"), 0, false},
    };
    // TPLAIN's own procedure answers WM_USER + 1 itself; the bridge replaced it.
    rt::Ref<Recorder> w = window(nullptr, true, "TPLAIN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hook("HandleEvent", [&](Recorder&, rt::Args) { return c.answer; });
        // Cleared on each pass, so an entry can only come from the send that follows.
        plain_log().clear();
        EXPECT_EQ(SendMessageA(w->hwnd(), WM_USER + 1, 0, 0), c.result);
        EXPECT_EQ(!plain_log().empty(), c.old_proc_runs);
    }
}

TEST_F(EventTest, AHandlerThatDestroysItsWindowSendsThatMessageToDefWindowProc) {
    rt::Ref<Recorder> w = window(nullptr, true, "TPLAIN");
    // A second linked window takes slot 2; it is there to show that freeing slot 1 does not move
    // it.
    rt::Ref<Recorder> other = window();
    const HWND h = w->hwnd();
    // Runs inside DestroyWindow, when WM_DESTROY arrives. Unlinking comes first, while the object
    // still holds its handle, and gives the window its own procedure back for the messages still
    // to come.
    hook("Destroy", [](Recorder& self, rt::Args) {
        unlink_window(self);
        self.set_hwnd(nullptr);
        return V();
    });
    // The handle is captured by value because the Destroy hook clears the one in the object. NIL
    // is returned after the window is gone, so by then there is no replaced procedure left to hand
    // the click to.
    hook("LButtonDown", [h](Recorder&, rt::Args) {
        DestroyWindow(h);
        return V();
    });
    plain_log().clear();
    EXPECT_EQ(SendMessageA(h, WM_LBUTTONDOWN, 0, 0x00140010), 0);
    EXPECT_FALSE(IsWindow(h));
    // The replaced procedure saw the window's last message, never the click.
    EXPECT_EQ(std::count(plain_log().begin(), plain_log().end(), UINT(WM_LBUTTONDOWN)), 0);
    // WM_NCDESTROY arrives after the unlink, so it goes straight to TPLAIN's procedure and is
    // logged there.
    EXPECT_EQ(std::count(plain_log().begin(), plain_log().end(), UINT(WM_NCDESTROY)), 1);
    EXPECT_EQ(slot_of(*w), 0);
    EXPECT_EQ(slot_of(*other), 2);
    EXPECT_TRUE(w->old_proc().is_nil());
}

TEST_F(EventTest, MethodsAnObjectLacksGetDefaultProcessing) {
    rt::Class& cls = rt::Class::define("TFEWMETHODS");
    // The members are added only while the class has no data yet, so running the test again in one
    // process does not add them twice.
    if (cls.data_count() == 0) {
        cls.add_data("hWnd", V(0));
        cls.add_data("nOldProc");
        cls.add_method("HandleEvent", &wnd_handle_event);
        cls.add_method("LButtonDown", [](rt::Object& self, rt::Args a) -> V {
            // Recorded by hand under the upper-case name, because calls_to looks methods up in
            // that form.
            EventTest::calls().push_back({&self, "LBUTTONDOWN", {a.begin(), a.end()}});
            return V(1);
        });
    }
    HWND h = CreateWindowExA(0, "TPLAIN", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
    rt::Ref<rt::Object> o = cls.instantiate();
    // As with Recorder, the handle must be in hWnd before link_window is called with the object.
    o->set("hWnd", handle_value(h));
    link_window(*o);
    plain_log().clear();
    SendMessageA(h, WM_MOVE, 0, lp(1, 2));
    SendMessageA(h, WM_PAINT, 0, 0);
    // The class has neither Moved nor the paint methods, so both messages fall through to the
    // procedure that the link replaced. LButtonDown exists, and its 1 is the answer below.
    EXPECT_EQ(plain_log(), (std::vector<UINT>{WM_MOVE, WM_PAINT}));
    EXPECT_EQ(SendMessageA(h, WM_LBUTTONDOWN, 0, 0x00140010), 1);
    ASSERT_EQ(calls_to("LButtonDown").size(), 1u);
}

TEST_F(EventTest, KshAnswersNilWithoutAnObjectThatHandlesEvents) {
    rt::Class& bare = rt::Class::define("TBAREWINDOW");
    if (bare.data_count() == 0) {
        bare.add_data("hWnd", V(0));
        bare.add_data("nOldProc");
    }
    rt::Ref<Recorder> w = window();
    // The fifth argument is the slot of the linked object. Slot 0 and the unused slot 99 have
    // none, so the answer is plain NIL rather than a pair.
    EXPECT_TRUE(ksh({V(0), V(WM_USER), V(0), V(0), V(0)}).is_nil());
    EXPECT_TRUE(ksh({V(0), V(WM_USER), V(0), V(0), V(99)}).is_nil());
    // Slot 1 holds the window made above. The pair is the handler's answer, here NIL as WM_USER is
    // not handled, and the procedure that the link replaced.
    const V pair = ksh({V(0), V(WM_USER), V(0), V(0), V(1)});
    ASSERT_TRUE(pair.is_array());
    EXPECT_TRUE(pair.array_ptr()->items()[0].is_nil());
    EXPECT_EQ(pair.array_ptr()->items()[1].as_int(), w->old_proc().as_int());

    // A linked object without HandleEvent gives the message to
    // DefWindowProc, not to the procedure it replaced.
    HWND h = CreateWindowExA(0, "TPLAIN", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
    rt::Ref<rt::Object> o = bare.instantiate();
    o->set("hWnd", handle_value(h));
    ASSERT_EQ(link_window(*o), 2);
    plain_log().clear();
    // TPLAIN's procedure would have answered this message with kPlainAnswer and logged it; the 0
    // and the empty log show that it was passed over.
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 0);
    EXPECT_TRUE(plain_log().empty());
}

TEST_F(EventTest, ExportedProcedureAndDefWindowProcKeepWParamWhole) {
    rt::Ref<Recorder> parent = window();
    // The child stays unlinked, so its messages are not recorded and only the parent can show up
    // in the calls.
    rt::Ref<Recorder> child = window(parent->hwnd(), false);
    ASSERT_EQ(slot_of(*parent), 1);
    // This is 0xFF880004: the delta -120 in the high word and the key state in the low one. Cut to
    // 16 bits it would keep the 4 and lose the delta.
    const WPARAM wheel = MAKEWPARAM(MK_SHIFT, 0xFF88);

    __WndProc(parent->hwnd(), WM_MOUSEWHEEL, wheel, lp(10, 20));
    auto got = calls_to("MouseWheel");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(same_args(got[0].args, {V(MK_SHIFT), V(-120), V(10), V(20)}));
    // A message number above 16 bits is not some other message.
    calls().clear();
    // Cut to 16 bits this number would equal WM_LBUTTONDOWN and run the click handler.
    __WndProc(parent->hwnd(), 0x10000 | WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(calls_to("LButtonDown").empty());

    // DefWindowProc hands the wheel of a child to its parent, delta intact.
    calls().clear();
    // The wheel value is above the signed 32-bit range, so it is passed as a 64-bit integer. The
    // child's default processing sends the message up, and the parent must decode the same -120.
    rt::call_function("DEFWINDOWPROC", {handle_value(child->hwnd()), V(WM_MOUSEWHEEL),
                                        V::integer(std::int64_t(wheel)), V(lp(1, 2))});
    got = calls_to("MouseWheel");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].self, parent.get());
    EXPECT_TRUE(same_args(got[0].args, {V(MK_SHIFT), V(-120), V(1), V(2)}));
}

TEST_F(EventTest, CallWindowProcReachesTheGivenProcedure) {
    rt::Ref<Recorder> w = window(nullptr, true, "TPLAIN");
    // The stored old procedure is called directly. The bridge is not entered, so nothing is
    // recorded even though the window is linked.
    const V r = rt::call_function(
        "CALLWINDOWPROC", {w->old_proc(), handle_value(w->hwnd()), V(WM_USER + 1), V(0), V(0)});
    EXPECT_EQ(r.as_int(), kPlainAnswer);
    EXPECT_TRUE(calls().empty());
}

TEST_F(EventTest, PostedMessagesReachTheObjectThroughTheLoop) {
    rt::Ref<Recorder> w = window();
    // The key is posted last, so its handler is what ends win_run, after the command has been
    // handled.
    hook("KeyChar", [](Recorder&, rt::Args) {
        PostQuitMessage(0);
        return V(0);
    });
    PostMessageA(w->hwnd(), WM_COMMAND, 5, 0);
    PostMessageA(w->hwnd(), WM_CHAR, 0x10041, 0);
    win_run();
    ASSERT_EQ(calls_to("Command").size(), 1u);
    ASSERT_EQ(calls_to("KeyChar").size(), 1u);
    // The posted wParam was 0x10041; only its low 16 bits are kept as the last character.
    EXPECT_EQ(last_char(), 0x41);
    EXPECT_FALSE(loop_running());
}

// Handlers run inside a send, where nothing is collected; the loop collects
// between messages once the garbage has grown past the threshold.
TEST_F(EventTest, TheLoopCollectsBetweenMessagesOnceACollectionIsDue) {
    rt::Ref<Recorder> w = window();
    // Starts from a collected heap, so that settled counts what lives on and not leftovers from
    // earlier tests.
    rt::collect();
    const std::size_t threshold = rt::collect_threshold();
    rt::set_collect_threshold(500);
    const std::size_t settled = rt::tracked_count();
    std::vector<std::size_t> at_start;
    int left = 20;
    hook("Command", [&](Recorder&, rt::Args) {
        at_start.push_back(rt::tracked_count());
        for (int i = 0; i < 300; ++i) {
            // The array holds itself, so its reference count never falls to zero and only a
            // collection can free it. Each message leaves 300 of these behind.
            V a = V::array(1);
            a.array_ptr()->set1(1, a);
        }
        // Each message posts the next one, so the loop gets a gap between any two. Starting from
        // 20, the twentieth handler posts the quit instead.
        if (--left)
            PostMessageA(w->hwnd(), WM_COMMAND, 1, 0);
        else
            PostQuitMessage(0);
        return V(0);
    });
    PostMessageA(w->hwnd(), WM_COMMAND, 1, 0);
    win_run();
    // Restored before the checks, since a failing ASSERT leaves the test at once and would keep
    // the low threshold for later tests.
    rt::set_collect_threshold(threshold);
    // 6 000 cycles were made; no message began with more than the threshold
    // and one message's worth of them.
    ASSERT_EQ(at_start.size(), 20u);
    // The limit is 850 above the settled count: 500 for the threshold, 300 for one message and 50
    // to spare. Without collections the last message would start with 19 * 300 = 5700 more.
    for (std::size_t n : at_start)
        EXPECT_LT(n, settled + 500 + 300 + 50);
    rt::collect();
}

TEST_F(EventTest, SysRefreshMeetsQuitWhileWinRunRuns) {
    rt::Ref<Recorder> w = window();
    ACCEL entry{FVIRTKEY, 'Q', 9};
    HACCEL table = CreateAcceleratorTableA(&entry, 1);
    select_acc_table(table);
    set_app_window(w->hwnd());
    // An unlinked window given to win_run below. It must be the application window only while that
    // loop runs; afterwards w is again.
    HWND other =
        CreateWindowExA(0, "TRECORD", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Filled in this order: the loop flag, the table seen by the timer, the result of sys_refresh,
    // and the table after it.
    std::vector<V> seen;
    hook("Command", [&](Recorder&, rt::Args) {
        EXPECT_EQ(app_window(), other);
        seen.push_back(loop_running());
        // The quit is posted before the timer, but WM_QUIT is only delivered once no posted
        // message is left, so sys_refresh handles the timer first and meets the quit after it.
        PostQuitMessage(0);
        PostMessageA(w->hwnd(), WM_TIMER, 1, 0);
        seen.push_back(sys_refresh());
        seen.push_back(handle_value(selected_acc_table()));
        return V(0);
    });
    hook("Timer", [&](Recorder&, rt::Args) {
        seen.push_back(handle_value(selected_acc_table()));
        return V(0);
    });
    PostMessageA(w->hwnd(), WM_COMMAND, 1, 0);
    win_run(other);
    // The pump ran the timer with the table out of its slot, met the quit,
    // put the table back and posted the quit again, which ended the loop.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].logical());
    EXPECT_EQ(seen[1].as_int(), 0);
    EXPECT_FALSE(seen[2].logical());
    EXPECT_EQ(seen[3].as_int(), handle_value(table).as_int());
    EXPECT_FALSE(loop_running());
    EXPECT_EQ(app_window(), w->hwnd());
    DestroyAcceleratorTable(table);
}

// Outside any loop the quit stays queued, with its exit code, for the
// first loop to start; the program's request to end is never lost.
TEST_F(EventTest, SysRefreshOutsideALoopKeepsTheQuit) {
    ASSERT_FALSE(loop_running());
    PostQuitMessage(5);
    EXPECT_FALSE(sys_refresh());
    MSG msg{};
    // Taking the quit off the queue by hand proves it was still there with its code 5. With the
    // queue empty, sys_refresh answers true again.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_TRUE(sys_refresh());
}

TEST_F(EventTest, SetAccTableSelectsWithoutDestroying) {
    // An array of entries builds a new table, while a number, as used further down, selects a
    // table that already exists.
    const V items = V::array({V::array({V('K'), V(FCONTROL), V(301)})});
    const V first = rt::call_function("SETACCTABLE", {items});
    ASSERT_NE(first.as_int(), 0);
    const V second = rt::call_function("SETACCTABLE", {items});
    EXPECT_EQ(selected_acc_table(), value_handle<HACCEL>(second));
    // The table it replaced is still its owner's to use and destroy.
    EXPECT_NE(rt::call_function("SETACCTABLE", {first}).as_int(), 0);
    EXPECT_EQ(selected_acc_table(), value_handle<HACCEL>(first));
    // Called without an argument it clears the selection and answers 0; the tables themselves
    // stay.
    EXPECT_EQ(rt::call_function("SETACCTABLE").as_int(), 0);
    EXPECT_EQ(selected_acc_table(), nullptr);
    // Both calls succeed only if the tables still exist, which shows that neither being replaced
    // nor being deselected destroyed them.
    EXPECT_TRUE(DestroyAcceleratorTable(value_handle<HACCEL>(first)));
    EXPECT_TRUE(DestroyAcceleratorTable(value_handle<HACCEL>(second)));
}

TEST_F(EventTest, AppWindowIsTakenOnce) {
    rt::call_function("SETWNDAPP", {V(0x10)});
    // The second call has no effect: the first value, 0x10, stays until the framework is reset.
    rt::call_function("SETWNDAPP", {V(0x20)});
    EXPECT_EQ(rt::call_function("GETWNDAPP").as_int(), 0x10);
    EXPECT_FALSE(rt::call_function("LWRUNNING").logical());
}

} // namespace
} // namespace kestrel::test
