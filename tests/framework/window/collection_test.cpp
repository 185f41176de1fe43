// Windows and dialogs whose blocks name them: the registry keeps a window
// that exists, Destroy still releases its GDI objects at once, and the
// collector frees the objects once the window or the modal dialog has gone.
#include "paint_windows.h"

#include "runtime/collector.h"
#include "runtime/function.h"
#include "source/classes/brush.h"
#include "source/winapi/dlg.h"

#include <win32/wingdi.h>

#include <string>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Args;
using rt::Captures;
using rt::Value;

class WindowCollection : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rt::collect();
    }
};

TEST_F(WindowCollection, AWindowWhoseBlocksNameItGoesOnceItIsDestroyed) {
    const std::size_t windows = rt::live_instances(TWindow::klass());
    std::vector<std::string> seen;
    HWND h = nullptr;
    HBRUSH brush = nullptr;
    {
        auto w = top_window({20, 20, 160, 120});
        h = w->hwnd();
        auto b = TBrush::make({Value(), Value(static_cast<int>(RGB(10, 200, 30)))});
        brush = b->brush();
        w->member(TWindow::k_oBrush) = Value(b);
        w->member(TWindow::k_bPainted) = rt::make_block(
            [&seen](Args a, Captures c) {
                seen.push_back(a[2].same(c[0]) ? "painted" : "painted by another");
            },
            w);
        w->member(TWindow::k_bLClicked) = rt::make_block(
            [&seen](Args a, Captures c) {
                seen.push_back(a[3].same(c[0]) ? "clicked" : "clicked by another");
            },
            w);
    }
    InvalidateRect(h, nullptr, TRUE);
    pump();
    SendMessageA(h, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "painted");
    EXPECT_EQ(seen.back(), "clicked");

    // The window exists: the registry holds its object.
    rt::collect();
    EXPECT_EQ(rt::live_instances(TWindow::klass()), windows + 1);
    DestroyWindow(h);
    // Destroy let go of the brush at once; the object and its blocks wait
    // for the collector.
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(rt::live_instances(TWindow::klass()), windows + 1);
    rt::collect();
    EXPECT_EQ(rt::live_instances(TWindow::klass()), windows);
}

// A dialog class whose WM_INITDIALOG gives each control object a child
// window of the dialog, linked, and then clicks the first one as a user
// would.
rt::Class& dialog_class() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TGCTESTDIALOG", &TWindow::klass());
        c.add_block_method(
            "HandleEvent", rt::make_block([](Args a) -> Value {
                if (a[1].as_int() != WM_INITDIALOG)
                    return Value();
                TWindow& dlg = *rt::object_cast<TWindow>(a[0]);
                dlg.member(TWindow::k_hWnd) = a[3];
                for (const Value& v : *dlg.member(TWindow::k_aControls).array_ptr()) {
                    TWindow& control = *rt::object_cast<TWindow>(v);
                    const HWND h = create_window({0, 0, 40, 20}, WS_CHILD | WS_VISIBLE, dlg.hwnd());
                    control.member(TWindow::k_hWnd) = handle_value(h);
                    link_window(control);
                }
                const Value first = dlg.member(TWindow::k_aControls).array_ptr()->at1(1);
                PostMessageA(rt::object_cast<TWindow>(first)->hwnd(), WM_LBUTTONDOWN, 0, 0);
                return Value(true);
            }));
        return c;
    }();
    return c;
}

std::string empty_dialog_template() {
    const DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    const WORD words[] = {
        WORD(style & 0xFFFF), WORD(style >> 16), 0, 0, 0, 10, 10, 100, 60, 0, 0, 0, 0};
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// A modal dialog with two controls whose click blocks name the dialog and
// each other; a click on the first ends it with 7. Nothing the caller holds
// is left when this returns.
int run_dialog() {
    const Value dlg(dialog_class().instantiate());
    const Value first(TWindow::klass().instantiate());
    const Value second(TWindow::klass().instantiate());
    auto* d = rt::object_cast<TWindow>(dlg);
    d->member(TWindow::k_aControls) = Value::array({first, second});
    auto ends_the_dialog = [](Args, Captures c) {
        // c[0] is the dialog, c[1] the other control.
        EXPECT_TRUE(c[1].is_object());
        return rt::call_function("ENDDIALOG", {rt::send(c[0], "hWnd"), Value(7)});
    };
    for (const Value& control : {first, second}) {
        auto* w = rt::object_cast<TWindow>(control);
        w->member(TWindow::k_oWnd) = dlg;
        w->member(TWindow::k_bLClicked) =
            rt::make_block(ends_the_dialog, dlg, control.same(first) ? second : first);
    }
    return static_cast<int>(
        rt::call_function("DIALOGBOXINDIRECT",
                          {Value(0), Value(empty_dialog_template()), Value(0), dlg})
            .as_int());
}

TEST_F(WindowCollection, AModalDialogWhoseControlsNameItGoesAfterItHasEnded) {
    const std::size_t windows = rt::live_instances(TWindow::klass());
    EXPECT_EQ(run_dialog(), 7);
    EXPECT_TRUE(registry_state().modal.empty());
    EXPECT_FALSE(loop_running());
    // The call collected while its caller still held the dialog; the cycle
    // of dialog, controls and blocks is left for the next collection.
    EXPECT_EQ(rt::live_instances(dialog_class()), 1u);
    EXPECT_EQ(rt::live_instances(TWindow::klass()), windows + 2);
    // The next dialog's end is that collection.
    EXPECT_EQ(run_dialog(), 7);
    EXPECT_EQ(rt::live_instances(dialog_class()), 1u);
    EXPECT_EQ(rt::live_instances(TWindow::klass()), windows + 2);
    rt::collect();
    EXPECT_EQ(rt::live_instances(dialog_class()), 0u);
    EXPECT_EQ(rt::live_instances(TWindow::klass()), windows);
}

TEST_F(WindowCollection, OpeningAndClosingAModalDialog10000TimesRunsInFlatMemory) {
    ASSERT_EQ(run_dialog(), 7);
    const std::size_t settled = rt::tracked_count();
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(run_dialog(), 7);
        ASSERT_EQ(rt::tracked_count(), settled) << "after dialog " << i;
    }
    rt::collect();
    EXPECT_EQ(rt::live_instances(dialog_class()), 0u);
}

} // namespace
} // namespace kestrel::window_test
