// The window registry, the modeless table and the ancestor chain.
#include "framework/event/recorder.h"

#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"

namespace kestrel::test {
namespace {

using V = rt::Value;

HWND fake(std::intptr_t n) {
    return reinterpret_cast<HWND>(n);
}

TEST_F(EventTest, FreedSlotsAreReusedAndShowAsZero) {
    rt::Ref<Recorder> a = window(), b = window(), c = window();
    ASSERT_EQ(slot_of(*b), 2);
    const HWND bh = b->hwnd();
    rt::send(b->self_value(), "UnLink");
    // Its own procedure is back; the slot reads 0.
    EXPECT_EQ(GetWindowLongPtrA(bh, GWLP_WNDPROC), LONG_PTR(&DefWindowProcA));
    EXPECT_TRUE(b->old_proc().is_nil());
    const V all = rt::call_function("GETALLWIN");
    ASSERT_EQ(all.len(), 3u);
    EXPECT_TRUE(all.array_ptr()->items()[1].same(V(0)));

    rt::Ref<Recorder> d = window();
    EXPECT_EQ(slot_of(*d), 2);
    EXPECT_EQ(rt::call_function("NWINDOWS").as_int(), 3);
    EXPECT_EQ(GetWindowLongPtrA(d->hwnd(), GWLP_USERDATA), 2);
    EXPECT_EQ(rt::call_function("OWNDFROMHWND", {handle_value(c->hwnd())}).object_ptr(), c.get());
    EXPECT_TRUE(rt::call_function("OWNDFROMHWND", {handle_value(bh)}).is_nil());
}

TEST_F(EventTest, UnLinkWithoutASlotAndLinkTwiceChangeNothing) {
    rt::Ref<Recorder> first = window();
    // A modal dialog's object holds no slot; unlinking it must not free
    // slot 1 or touch the window there.
    rt::Ref<Recorder> modal = Recorder::make();
    modal->set_hwnd(first->hwnd());
    unlink_window(*modal);
    EXPECT_EQ(slot_of(*first), 1);
    EXPECT_EQ(GetWindowLongPtrA(first->hwnd(), GWLP_WNDPROC), LONG_PTR(&bridge_proc));

    // Linking again keeps the slot and the procedure chain: an unhandled
    // message still ends in DefWindowProc instead of looping.
    EXPECT_EQ(link_window(*first), 1);
    EXPECT_EQ(first->old_proc().as_int(), LONG_PTR(&DefWindowProcA));
    calls().clear();
    EXPECT_EQ(SendMessageA(first->hwnd(), WM_USER + 3, 0, 0), 0);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(rt::call_function("NWINDOWS").as_int(), 1);

    // No window yet: nothing is linked.
    rt::Ref<Recorder> none = Recorder::make();
    EXPECT_EQ(link_window(*none), 0);
}

TEST_F(EventTest, MainWindowAndDefaultWindow) {
    rt::Ref<Recorder> a = window(), b = window();
    EXPECT_TRUE(rt::call_function("WNDMAIN").is_nil());
    set_app_window(b->hwnd());
    EXPECT_EQ(rt::call_function("WNDMAIN").object_ptr(), b.get());
    rt::call_function("_SETWNDDEFAUL", {a->self_value()});
    EXPECT_EQ(rt::call_function("GETWNDDEFAULT").object_ptr(), a.get());
    rt::call_function("SETWNDDEFAULT", {V()});
    EXPECT_TRUE(rt::call_function("GETWNDDEFAULT").is_nil());
}

TEST_F(EventTest, ModelessTableHoldsFifteenHundred) {
    for (std::intptr_t i = 1; i <= 1500; ++i)
        ASSERT_TRUE(register_dialog(fake(i))) << i;
    EXPECT_FALSE(can_register_dialog());
    EXPECT_FALSE(rt::call_function("REGDIALOG", {V(1501)}).logical());
    EXPECT_EQ(registry_state().highest, 1499);
    EXPECT_FALSE(deregister_dialog(fake(4000)));
    EXPECT_TRUE(rt::call_function("DEREGDIALOG", {V(700)}).logical());
    EXPECT_TRUE(can_register_dialog());
    // The freed entry is the first free one.
    EXPECT_TRUE(register_dialog(fake(9000)));
    EXPECT_EQ(registry_state().modeless[699], fake(9000));
}

TEST_F(EventTest, HighestIndexWalksDownToTheNextEntryInUse) {
    for (std::intptr_t i = 1; i <= 5; ++i)
        register_dialog(fake(i)); // entries 0..4
    deregister_dialog(fake(4));   // entry 3, below the highest
    EXPECT_EQ(registry_state().highest, 4);
    deregister_dialog(fake(5)); // the highest: walk past the free entry 3
    EXPECT_EQ(registry_state().highest, 2);
    deregister_dialog(fake(1)); // entry 0 freed, highest unchanged
    deregister_dialog(fake(2));
    deregister_dialog(fake(3)); // nothing left below: keeps its value
    EXPECT_EQ(registry_state().highest, 2);
    EXPECT_FALSE(deregister_dialog(nullptr));
}

TEST_F(EventTest, DialogFilterTriesTheLastConsumerFirst) {
    const std::vector<WORD> t = dialog_template(WS_POPUP | WS_VISIBLE);
    rt::Ref<Recorder> obj = Recorder::make();
    HWND dlgs[2];
    for (HWND& d : dlgs) {
        ModelessCreation creating(obj->self_value());
        d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()),
                                       nullptr, &modeless_dlg_proc, 0);
        ASSERT_NE(d, nullptr);
        register_dialog(d);
    }
    rt::Ref<Recorder> plain = window();
    MSG msg{dlgs[1], WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(dialog_message(msg));
    EXPECT_EQ(registry_state().cache, dlgs[1]);
    msg.hwnd = plain->hwnd();
    EXPECT_FALSE(dialog_message(msg));
    deregister_dialog(dlgs[1]);
    EXPECT_EQ(registry_state().cache, nullptr);
}

TEST_F(EventTest, ScanParentsStopsAtTheTopLevelDialog) {
    // A control on a page (a child dialog) inside a top-level dialog.
    const std::vector<WORD> top_t = dialog_template(WS_POPUP);
    const std::vector<WORD> page_t = dialog_template(WS_CHILD);
    rt::Ref<Recorder> obj = Recorder::make();
    HWND top, page;
    {
        ModelessCreation c(obj->self_value());
        top = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(top_t.data()),
                                         nullptr, &modeless_dlg_proc, 0);
    }
    {
        ModelessCreation c(obj->self_value());
        page = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(page_t.data()),
                                          top, &modeless_dlg_proc, 0);
    }
    rt::Ref<Recorder> control = window(page, false);
    const V chain = rt::call_function("SCANPARENTS", {control->self_value()});
    ASSERT_EQ(chain.len(), 2u);
    EXPECT_EQ(value_handle<HWND>(chain.array_ptr()->items()[0]), page);
    EXPECT_EQ(value_handle<HWND>(chain.array_ptr()->items()[1]), top);
    rt::Ref<Recorder> sibling = window(top, false);
    EXPECT_TRUE(
        rt::call_function("WNDPARENTS", {control->self_value(), sibling->self_value()}).logical());
}

TEST_F(EventTest, ScanParentsComparesFrameworkClassNamesWhole) {
    struct Case {
        const char* cls;
        std::size_t length; // of the chain from the innermost child
    };
    // Outer "TWINDOW" > middle (the class under test) > inner > control.
    const Case cases[] = {
        {"TWINDOW", 2},             // stops at the middle window
        {"TMDICHILD", 2}, {"T", 3}, // names that are only part of the list go on
        {"WINDOW", 3},    {"TRECORD", 3}, {"TBROWSE", 1}, // not added, and the chain ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        rt::Ref<Recorder> outer = window(nullptr, false, "TWINDOW");
        rt::Ref<Recorder> middle = window(outer->hwnd(), false, c.cls);
        rt::Ref<Recorder> inner = window(middle->hwnd(), false);
        rt::Ref<Recorder> control = window(inner->hwnd(), false);
        EXPECT_EQ(scan_parents(control->hwnd()).size(), c.length);
    }
    EXPECT_TRUE(rt::call_function("SCANPARENTS", {V(0)}).len() == 0);
}

TEST_F(EventTest, SubclassingNativesSwapTheProcedure) {
    HWND h = CreateWindowExA(0, "TPLAIN", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const V old = rt::call_function("XCHANGEPROC", {handle_value(h), V(7)});
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 7);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), LONG_PTR(&bridge_proc));
    const V back = rt::call_function("RESTPROC", {handle_value(h), old});
    EXPECT_EQ(back.as_int(), LONG_PTR(&bridge_proc));
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), old.as_int());
    EXPECT_TRUE(rt::call_function("XFREEPROC", {back}).is_nil());
}

} // namespace
} // namespace kestrel::test
