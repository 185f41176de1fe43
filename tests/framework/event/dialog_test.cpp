// The dialog procedures: modal dialogs bound through the modal stack,
// modeless ones through their creation call, each reaching only its own
// object.
#include "framework/event/recorder.h"

#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"

#include "runtime/function.h"

#include <string>

namespace kestrel::test {
namespace {

using V = rt::Value;

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | DS_MODALFRAME;

// Runs a modal dialog to its end and returns what EndDialog was given. The scope must open before
// the call: modal_dlg_proc is handed no object and finds dlg only on the modal stack, from the
// first message on. Both scopes and the template outlive the blocking call and are undone on
// return.
INT_PTR run_modal(Recorder& dlg, LPARAM param = 0) {
    const std::vector<WORD> t = EventTest::dialog_template(kPopup);
    ModalScope scope(dlg.self_value());
    LoopRunningScope running;
    return DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), nullptr,
                                   &modal_dlg_proc, param);
}

HWND create_modeless(Recorder& dlg, HWND parent = nullptr, DWORD style = kPopup) {
    const std::vector<WORD> t = EventTest::dialog_template(style);
    // The creation scope lasts until the function returns, so WM_INITDIALOG, sent inside the
    // create call, finds dlg. Afterwards modeless_dlg_proc has no object to ask, and later
    // messages reach dlg only if a handler linked it.
    ModelessCreation creating(dlg.self_value());
    return CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), parent,
                                      &modeless_dlg_proc, 0);
}

TEST_F(EventTest, InitDialogGetsTheDialogHandleAndTheLoopFlagIsSet) {
    rt::Ref<Recorder> dlg = Recorder::make();
    std::vector<V> seen;
    hook("HandleEvent", [&](Recorder&, rt::Args a) -> V {
        if (a[0].as_int() == WM_INITDIALOG) {
            // Argument 2 is the lParam place of HandleEvent. For WM_INITDIALOG it carries the
            // dialog's handle, not the creation parameter, so the 0x1234 passed below must not
            // show up here.
            seen = {a[2], loop_running()};
            EndDialog(value_handle<HWND>(a[2]), 77);
            return true;
        }
        return {};
    });
    EXPECT_EQ(run_modal(*dlg, 0x1234), 77);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].as_int(), 0x1234);
    EXPECT_NE(seen[0].as_int(), 0);
    EXPECT_FALSE(IsWindow(value_handle<HWND>(seen[0]))); // ended and gone
    EXPECT_TRUE(seen[1].logical());
    EXPECT_FALSE(loop_running());
    EXPECT_TRUE(registry_state().modal.empty());
}

// DIALOGBOXINDIRECT copies the whole template, however long (a template cut
// to 16 bits of length would be read past its end), and answers the result
// ENDDIALOG gave in 16 bits.
TEST_F(EventTest, DialogBoxIndirectRunsTheWholeTemplateAndAnswersSixteenBits) {
    struct Case {
        const char* what;
        std::size_t title; // characters of caption
        std::int64_t ends_with;
        std::int64_t result;
    };
    const Case cases[] = {
        {"a short template", 0, 77, 77},
        {"a template past 64 KiB", 40000, 5, 5},
        {"the failure value", 3, -1, 65535},
        {"a result past 16 bits", 3, 0x12345, 0x2345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The template up to its class, then the caption.
        std::vector<WORD> t = EventTest::dialog_template(kPopup);
        // Words 0 to 10 run from the style to the class; the cut drops the empty title so that a
        // caption of any length can follow. With 40000 characters the template has 11 + 40000 + 1
        // = 40012 words, or 80024 bytes, well past 65536.
        t.resize(11);
        t.insert(t.end(), c.title, WORD('A'));
        t.push_back(0);
        rt::Ref<Recorder> dlg = Recorder::make();
        int caption = -1;
        hook("HandleEvent", [&](Recorder&, rt::Args a) -> V {
            if (a[0].as_int() != WM_INITDIALOG)
                return {};
            // The caption is measured while the dialog still exists. It is the last thing in the
            // template, so its full length shows that the copy reached the end.
            caption = GetWindowTextLengthA(value_handle<HWND>(a[2]));
            // Only the low 16 bits come back, unsigned: -1 returns as 0xFFFF, which is 65535, and
            // 0x12345 returns as 0x2345.
            rt::call_function("ENDDIALOG", {a[2], V(c.ends_with)});
            return true;
        });
        const std::string bytes(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(WORD));
        const V r =
            rt::call_function("DIALOGBOXINDIRECT", {V(0), V(bytes), V(0), dlg->self_value()});
        EXPECT_EQ(r.as_int(), c.result);
        EXPECT_EQ(caption, static_cast<int>(c.title));
        EXPECT_FALSE(loop_running());
        EXPECT_TRUE(registry_state().modal.empty());
    }
    // An empty template runs nothing.
    calls().clear();
    rt::Ref<Recorder> dlg = Recorder::make();
    EXPECT_EQ(
        rt::call_function("DIALOGBOXINDIRECT", {V(0), V(""), V(0), dlg->self_value()}).as_int(), 0);
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(loop_running());
}

TEST_F(EventTest, ModalProcedureAnswers) {
    struct Case {
        const char* what;
        V answer;
        INT_PTR result;
    };
    // A number passes through and a logical becomes TRUE or FALSE. NIL and other types count as
    // not handled, which a dialog procedure reports as FALSE.
    const Case cases[] = {
        {"a number", V(7), 7}, {"true", V(true), TRUE},     {"false", V(false), FALSE},
        {"NIL", V(), FALSE},   {"a string", V("x"), FALSE},
    };
    // An ordinary window is enough, because the test calls the procedure directly and no dialog is
    // ever run.
    HWND h = CreateWindowExA(0, "TRECORD", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // No modal call running: nothing to ask.
    EXPECT_EQ(modal_dlg_proc(h, WM_USER, 0, 0), FALSE);
    EXPECT_TRUE(calls().empty());
    rt::Ref<Recorder> dlg = Recorder::make();
    ModalScope scope(dlg->self_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hook("HandleEvent", [&](Recorder&, rt::Args) { return c.answer; });
        // The first pass ties the scope's object to h; the later passes find it already tied. That
        // tie is what turns the foreign handle away below.
        EXPECT_EQ(modal_dlg_proc(h, WM_USER, 1, 2), c.result);
    }
    // Bound to h now: another window is not this dialog.
    calls().clear();
    EXPECT_EQ(modal_dlg_proc(reinterpret_cast<HWND>(0x7777), WM_USER, 0, 0), FALSE);
    EXPECT_TRUE(calls().empty());
}

TEST_F(EventTest, NestedModalDialogsKeepTheirOwnObjects) {
    rt::Ref<Recorder> outer = Recorder::make();
    rt::Ref<Recorder> inner = Recorder::make();
    HWND outer_h = nullptr, inner_h = nullptr;
    std::vector<const rt::Object*> pings;
    // Hooks belong to the method name, not to an object, so both dialogs run this lambda and self
    // tells them apart.
    hook("HandleEvent", [&](Recorder& self, rt::Args a) -> V {
        const auto msg = a[0].as_int();
        if (msg == WM_INITDIALOG) {
            HWND h = value_handle<HWND>(a[2]);
            if (&self == outer.get()) {
                outer_h = h;
                // The inner dialog runs to its end inside the outer one's WM_INITDIALOG, so the
                // stack holds two entries here. The order is inner ping, inner result 5, outer
                // ping, outer result 6.
                EXPECT_EQ(run_modal(*inner), 5);
                // Back in the outer dialog: its messages still reach it.
                SendMessageA(outer_h, WM_USER + 5, 0, 0);
                EndDialog(outer_h, 6);
            } else {
                inner_h = h;
                SendMessageA(inner_h, WM_USER + 5, 0, 0);
                EndDialog(inner_h, 5);
            }
            return true;
        }
        if (msg == WM_USER + 5)
            pings.push_back(&self);
        return {};
    });
    EXPECT_EQ(run_modal(*outer), 6);
    ASSERT_NE(inner_h, outer_h);
    ASSERT_EQ(pings.size(), 2u);
    EXPECT_EQ(pings[0], inner.get());
    EXPECT_EQ(pings[1], outer.get());
    EXPECT_TRUE(registry_state().modal.empty());
}

TEST_F(EventTest, DeepModalNestingStaysBalanced) {
    rt::Ref<Recorder> outer = Recorder::make();
    HWND h = CreateWindowExA(0, "TRECORD", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    modal_push(outer->self_value());
    // This first lookup ties the outer entry to h. Without it the entry would still be open when
    // the others are stacked on top, and the later check would prove less.
    ASSERT_TRUE(modal_lookup(h).object_ptr() == outer.get());
    std::vector<rt::Ref<Recorder>> nested;
    for (int i = 0; i < 60; ++i) {
        nested.push_back(Recorder::make());
        // These sixty entries are never looked up, so they stay untied to a window; popping must
        // remove them all the same.
        modal_push(nested.back()->self_value());
    }
    for (int i = 0; i < 60; ++i)
        modal_pop();
    // Every pop took its own push: the outer dialog is still bound.
    EXPECT_EQ(modal_lookup(h).object_ptr(), outer.get());
    modal_pop();
    EXPECT_TRUE(modal_lookup(h).is_nil());
}

TEST_F(EventTest, ModelessDialogIsAskedOnlyUntilItLinks) {
    rt::Ref<Recorder> dlg = Recorder::make();
    std::vector<UINT> seen;
    hook("HandleEvent", [&](Recorder& self, rt::Args a) -> V {
        const auto msg = static_cast<UINT>(a[0].as_int());
        seen.push_back(msg);
        if (msg == WM_INITDIALOG) {
            // link_window is given only the object, so the handle has to be stored in it first.
            self.set_hwnd(value_handle<HWND>(a[2]));
            link_window(self);
            // Linked: unhandled, this reaches HandleEvent through the bridge
            // and nowhere else.
            seen.clear();
            SendMessageA(self.hwnd(), WM_USER + 5, 0, 0);
            // Were the dialog procedure still asking the object after the link, the same message
            // would be recorded twice, once from there and once from the bridge.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_USER + 5)), 1);
            return true;
        }
        return {};
    });
    HWND h = create_modeless(*dlg);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(dlg->hwnd(), h);
    seen.clear();
    // The same check once creation has returned: the bridge alone must deliver the message.
    SendMessageA(h, WM_USER + 5, 0, 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_USER + 5)), 1);
    DestroyWindow(h);
}

TEST_F(EventTest, ModelessProcedureNeverReachesAnotherObject) {
    rt::Ref<Recorder> first = Recorder::make();
    rt::Ref<Recorder> second = Recorder::make();
    HWND first_h = nullptr;
    hook("HandleEvent", [&](Recorder& self, rt::Args a) -> V {
        if (a[0].as_int() == WM_INITDIALOG && &self == second.get() && first_h)
            // The first dialog (never linked) gets a message while the
            // second one is being created.
            SendMessageA(first_h, WM_USER + 5, 0, 0);
        return a[0].as_int() == WM_INITDIALOG ? V(true) : V();
    });
    first_h = create_modeless(*first);
    ASSERT_NE(first_h, nullptr);
    // After its creation call the unlinked dialog's object is not asked.
    calls().clear();
    SendMessageA(first_h, WM_USER + 5, 0, 0);
    EXPECT_TRUE(calls().empty());

    HWND second_h = create_modeless(*second);
    ASSERT_NE(second_h, nullptr);
    // The list covers everything since the last clear, so it holds both the direct send and the
    // one made during the second creation. Neither may appear under any object.
    for (const Call& c : calls_to("HandleEvent"))
        EXPECT_NE(c.args[0].as_int(), WM_USER + 5) << "reached the second dialog";
    DestroyWindow(first_h);
    DestroyWindow(second_h);
}

TEST_F(EventTest, APageCreatedDuringItsDialogsCreationLeavesTheDialogItsObject) {
    rt::Ref<Recorder> outer = Recorder::make();
    rt::Ref<Recorder> page = Recorder::make();
    HWND outer_h = nullptr, page_h = nullptr;
    std::vector<const rt::Object*> pinged;
    hook("HandleEvent", [&](Recorder& self, rt::Args a) -> V {
        const auto msg = a[0].as_int();
        if (msg == WM_INITDIALOG && &self == outer.get()) {
            outer_h = value_handle<HWND>(a[2]);
            // A second creation starts while the outer one is still in progress, so two objects
            // wait at once and the page's is the newer.
            page_h = create_modeless(*page, outer_h, WS_CHILD);
        } else if (msg == WM_INITDIALOG) {
            // Sent from the page's WM_INITDIALOG to the outer dialog, which is not linked. A
            // procedure that simply took the newest object would hand this to the page.
            SendMessageA(outer_h, WM_USER + 5, 0, 0);
        } else if (msg == WM_USER + 5) {
            pinged.push_back(&self);
        }
        return msg == WM_INITDIALOG ? V(true) : V();
    });
    ASSERT_NE(create_modeless(*outer), nullptr);
    ASSERT_NE(page_h, nullptr);
    EXPECT_EQ(pinged, std::vector<const rt::Object*>{outer.get()});
    // The page is a child window of the dialog and is destroyed along with it.
    DestroyWindow(outer_h);
}

} // namespace
} // namespace kestrel::test
