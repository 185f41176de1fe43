// TScrollBar: controls and windows' own bars, the moves and their blocks,
// real mouse input on every part of a bar, the page size, turning a
// control, dialog items and the options structs.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/scrollbar.h"
#include "source/winapi/kit.h"
#include "support/options_cases.h"

#include <string>
#include <vector>

namespace kestrel::dialog_test {
namespace {

using ScrollBarTest = DialogTest;

// A shown pixel window with both of its own bars.
rt::Ref<TWindow> shown_window() {
    // The outer rectangle is 400 wide and 300 high, which leaves room for the controls the tests
    // put inside and for page areas on the window's own bars that are large enough to click.
    auto w = TWindow::make({.nTop = 20,
                            .nLeft = 20,
                            .nBottom = 320,
                            .nRight = 420,
                            .cTitle = "Bars",
                            .lVScroll = true,
                            .lHScroll = true,
                            .lPixel = true});
    ShowWindow(w->hwnd(), SW_SHOW);
    // The messages that showing the window leaves in the queue are handled before a test measures
    // the bars or sends input to them.
    user::testing::pump();
    return w;
}

// The reference owns nothing, so the value passed in, or another owner of the object, has to
// outlive its use. The cast result is dereferenced unchecked: pass a scroll bar.
TScrollBar& bar(const Value& v) {
    return *rt::object_cast<TScrollBar>(v);
}

// Asks by message, as a program would, so the answer comes from the object's own GetPos and not
// from a Win32 call made by the test.
int pos_of(const Value& b) {
    return static_cast<int>(rt::send(b, "GetPos").as_int());
}

std::pair<int, int> range_of(const Value& b) {
    const Value r = rt::send(b, "GetRange");
    // GetRange answers an array whose elements count from 1: the minimum first, then the maximum.
    return {int(r.array_ptr()->at1(1).as_int()), int(r.array_ptr()->at1(2).as_int())};
}

// Measures the outer rectangle in pixels. Right and bottom lie just outside the window, so the
// plain differences are the width and height with no 1 to add.
SIZE window_size(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Each block notes its name (and the position it is given) in `seen`.
void record_blocks(TScrollBar& b, std::vector<std::string>& seen) {
    // Pairs each block member with the name the tests expect to find in the list. A name changed
    // here has to change in the expected values too.
    const std::pair<TScrollBar::Slot, const char*> blocks[] = {
        {TScrollBar::k_bGoUp, "up"},       {TScrollBar::k_bGoDown, "down"},
        {TScrollBar::k_bGoTop, "top"},     {TScrollBar::k_bGoBottom, "bottom"},
        {TScrollBar::k_bPageUp, "pageup"}, {TScrollBar::k_bPageDown, "pagedown"},
        {TScrollBar::k_bPos, "pos"},       {TScrollBar::k_bTrack, "track"},
    };
    for (const auto& entry : blocks) {
        const char* name = entry.second;
        // The list is captured by reference and must still exist whenever a block is evaluated.
        // The name is copied into the block, as the loop variable is gone by then.
        b.member(entry.first) = rt::make_block([&seen, name](Args a) {
            const std::string n(name);
            // Moves pass no position and note the bare name, such as "up"; thumb requests pass
            // one, so ThumbPos with 9 notes "pos(9)".
            seen.push_back(a[0].is_nil() ? n : n + "(" + std::to_string(a[0].as_int()) + ")");
            return Value();
        });
    }
}

// A control made with every default in a window: vertical, 16 x 100 pixels,
// range 0..0 shown disabled, position 0, one of the window's controls. The
// window's own bars are objects too, each on its own Win32 bar, while the
// control's calls go to its own SB_CTL.
TEST_F(ScrollBarTest, ControlDefaultsAndTheBarsEachCallAddresses) {
    auto w = shown_window();
    // Only the parent is given, so everything checked on this control below is a default.
    const Value c(TScrollBar::make({.oWnd = w}));
    const HWND h = hwnd_of(c);
    ASSERT_TRUE(h);
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & SBS_VERT);
    EXPECT_EQ(window_size(h).cx, 16);
    EXPECT_EQ(window_size(h).cy, 100);
    EXPECT_EQ(range_of(c), std::make_pair(0, 0));
    EXPECT_EQ(pos_of(c), 0);
    EXPECT_EQ(rt::send(c, "nOrientation").as_int(), 1);
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_CLIENT, &info));
    // The first state entry describes the bar as a whole, not one of its arrows. A range of 0..0
    // leaves nothing to scroll, and the bar shows as unavailable.
    EXPECT_TRUE(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    // The count is 1 although the window has two bar objects as well: its own bars are kept in
    // oVScroll and oHScroll and not among its controls.
    ASSERT_EQ(w->member(TWindow::k_aControls).len(), 1u);
    EXPECT_TRUE(same_object(w->member(TWindow::k_aControls).array_ptr()->at1(1), c));

    const Value vbar = w->member(TWindow::k_oVScroll);
    const Value hbar = w->member(TWindow::k_oHScroll);
    ASSERT_TRUE(vbar.is_object() && hbar.is_object());
    EXPECT_TRUE(bar(vbar).member(TScrollBar::k_lIsChild).logical());
    EXPECT_EQ(rt::send(hbar, "nOrientation").as_int(), 2);
    EXPECT_EQ(range_of(vbar), std::make_pair(1, 2));
    // The three bars get different ranges and positions, 0..50 at 7, 0..30 at 3 and 0..9 at 4, so
    // a call that reached the wrong bar would show in the numbers read back below.
    rt::send(vbar, "SetRange", {Value(0), Value(50)});
    rt::send(vbar, "SetPos", {Value(7)});
    rt::send(hbar, "SetRange", {Value(0), Value(30)});
    rt::send(hbar, "SetPos", {Value(3)});
    rt::send(c, "SetRange", {Value(0), Value(9)});
    rt::send(c, "SetPos", {Value(4)});
    int lo = 0, hi = 0;
    // Read through Win32 and not through the objects, so a bar object that merely remembered its
    // numbers would not pass.
    GetScrollRange(w->hwnd(), SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 50);
    GetScrollRange(w->hwnd(), SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 30);
    GetScrollRange(h, SB_CTL, &lo, &hi);
    EXPECT_EQ(hi, 9);
    EXPECT_EQ(GetScrollPos(w->hwnd(), SB_VERT), 7);
    EXPECT_EQ(GetScrollPos(w->hwnd(), SB_HORZ), 3);
    EXPECT_EQ(GetScrollPos(h, SB_CTL), 4);
    EXPECT_EQ(pos_of(vbar), 7);
}

// The moves keep to the range and evaluate their block whether or not the
// position moved; thumb requests only hand their position to the blocks.
TEST_F(ScrollBarTest, MovesKeepToTheRangeAndAlwaysRunTheirBlock) {
    auto w = shown_window();
    // The page step of 5 is half the range, so a page move from near an end has to be cut short.
    const Value c(TScrollBar::make({.nMin = 0, .nMax = 10, .nPgStep = 5, .oWnd = w}));
    std::vector<std::string> seen;
    record_blocks(bar(c), seen);
    struct Case {
        int start;
        const char* method;
        Value arg;
        int end;
        const char* block;
    };
    // GoUp at 0 and GoDown at 10 stay put and still note their block. PageDown from 8 would reach
    // 13 and stops at 10; PageUp from 2 would reach -3 and stops at 0. The thumb rows start and
    // end at 6, whatever position they pass on.
    const Case cases[] = {
        {0, "GoUp", {}, 0, "up"},
        {10, "GoDown", {}, 10, "down"},
        {4, "GoUp", {}, 3, "up"},
        {4, "GoDown", {}, 5, "down"},
        {8, "PageDown", {}, 10, "pagedown"},
        {2, "PageUp", {}, 0, "pageup"},
        {6, "GoTop", {}, 0, "top"},
        {6, "GoBottom", {}, 10, "bottom"},
        {6, "ThumbPos", Value(9), 6, "pos(9)"},
        {6, "ThumbTrack", Value(2), 6, "track(2)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.method) + " from " + std::to_string(k.start));
        // The start position is set before the list is cleared, so that what remains afterwards
        // comes from the tested method alone.
        rt::send(c, "SetPos", {Value(k.start)});
        seen.clear();
        // An empty argument in the table means a call with no argument at all.
        if (k.arg.is_nil())
            rt::send(c, k.method);
        else
            rt::send(c, k.method, {k.arg});
        EXPECT_EQ(pos_of(c), k.end);
        // Comparing the whole list also proves that the block ran exactly once and that no other
        // block ran with it.
        EXPECT_EQ(seen, std::vector<std::string>{k.block});
    }
}

// Where each part of a bar is on the screen, from its scroll-bar info.
struct BarParts {
    // Points in screen coordinates, ready to be passed to the mouse helpers.
    POINT up, down, page_up, page_down, thumb, past_end;
};

BarParts parts_of(HWND h, LONG object, bool vertical) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    GetScrollBarInfo(h, object, &info);
    const RECT& r = info.rcScrollBar;
    // The middle of the bar's thickness; the points differ only along its length.
    const int across = vertical ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
    const int start = vertical ? r.top : r.left;
    const int end = vertical ? r.bottom : r.right;
    const int arrow = info.dxyLineButton;
    auto at = [&](int along) { return vertical ? POINT{across, along} : POINT{along, across}; };
    // The thumb's edges are measured from the start of the bar, so start is added to them. With a
    // bar from 100 to 300, arrows of 16 and the thumb at 90..106, up is 108, down 291, page_up
    // 153, page_down 245 and thumb 198. The last point, 283, is the final pixel of the track
    // before the far arrow.
    return {at(start + arrow / 2),
            at(end - arrow / 2 - 1),
            at(start + (arrow + info.xyThumbTop) / 2),
            at(start + (info.xyThumbBottom + (end - start) - arrow) / 2),
            at(start + (info.xyThumbTop + info.xyThumbBottom) / 2),
            at(end - arrow - 1)};
}

// Real clicks and a thumb drag on a control and on a window's own bar: each
// request reaches its block, the arrows and page areas move the position,
// the thumb only reports where it was taken.
TEST_F(ScrollBarTest, MouseOnEveryPartOfABarReachesItsBlock) {
    auto w = shown_window();
    const Value control(TScrollBar::make({.nRow = 10,
                                          .nCol = 10,
                                          .nMin = 0,
                                          .nMax = 10,
                                          .nPgStep = 3,
                                          .oWnd = w,
                                          .nHeight = 200,
                                          .lPixel = true}));
    const Value own = w->member(TWindow::k_oVScroll);
    // The window's own bar starts with the range 1..2, so it gets the control's range and page
    // step here, and one table of expected positions serves both.
    rt::send(own, "SetRange", {Value(0), Value(10)});
    own.object_ptr()->set("nPgStep", Value(3));
    struct Bar {
        const char* what;
        Value object;
        HWND hwnd;
        LONG part;
    };
    // A control is addressed by its own window and OBJID_CLIENT, a window's bar by the window that
    // carries it and OBJID_VSCROLL.
    const Bar bars[] = {{"control", control, hwnd_of(control), OBJID_CLIENT},
                        {"window's own bar", own, w->hwnd(), OBJID_VSCROLL}};
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.what);
        std::vector<std::string> seen;
        record_blocks(bar(b.object), seen);
        // Puts the bar back to 5, halfway along, so that both page areas exist and every move has
        // room. The parts are measured after the move because the thumb's place depends on the
        // position.
        auto from_middle = [&] {
            rt::send(b.object, "SetPos", {Value(5)});
            user::testing::pump();
            seen.clear();
            return parts_of(b.hwnd, b.part, true);
        };
        struct Click {
            POINT BarParts::*where;
            int end;
            const char* block;
        };
        // From 5 the arrows move by 1, to 4 and 6, and the page areas by the step of 3, to 2 and
        // 8.
        const Click clicks[] = {{&BarParts::up, 4, "up"},
                                {&BarParts::down, 6, "down"},
                                {&BarParts::page_up, 2, "pageup"},
                                {&BarParts::page_down, 8, "pagedown"}};
        for (const Click& k : clicks) {
            SCOPED_TRACE(k.block);
            const BarParts p = from_middle();
            user::testing::click(p.*k.where);
            user::testing::pump();
            EXPECT_EQ(pos_of(b.object), k.end);
            EXPECT_EQ(seen, std::vector<std::string>{k.block});
        }

        const BarParts p = from_middle();
        // A drag in three steps: press on the thumb, move to the end of the track, release there.
        user::testing::mouse_button(p.thumb, user::MouseButton::Left, true);
        user::testing::mouse_move(p.past_end);
        user::testing::mouse_button(p.past_end, user::MouseButton::Left, false);
        user::testing::pump();
        // At least one track and the final pos are needed before the first and last entries can be
        // read.
        ASSERT_GE(seen.size(), 2u);
        // Tests that the entry begins with "track("; the position reported first depends on the
        // drag and is left open.
        EXPECT_EQ(seen.front().rfind("track(", 0), 0u) << seen.front();
        // Released at the end of the track, the thumb reports the maximum of the range.
        EXPECT_EQ(seen.back(), "pos(10)");
        // Still 5: moving the bar after a drag is left to the blocks, and these only take notes.
        EXPECT_EQ(pos_of(b.object), 5);
    }
}

// SetPage sets the page step and sizes the thumb; the next SetRange gives
// the bar a page of 1 again.
TEST_F(ScrollBarTest, APageLastsUntilTheNextRange) {
    auto w = shown_window();
    const Value c(TScrollBar::make({.nMin = 0, .nMax = 20, .oWnd = w}));
    // Asks Win32 for the page alone, so the thumb's size is checked apart from the nPgStep member.
    auto page = [&] {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_PAGE;
        GetScrollInfo(hwnd_of(c), SB_CTL, &si);
        return si.nPage;
    };
    rt::send(c, "SetPage", {Value(5)});
    EXPECT_EQ(page(), 5u);
    EXPECT_EQ(bar(c).member(TScrollBar::k_nPgStep).as_int(), 5);
    rt::send(c, "SetRange", {Value(0), Value(20)});
    EXPECT_EQ(page(), 1u);
    // The new range resets only the page Win32 holds; the step used by page moves stays 5.
    EXPECT_EQ(bar(c).member(TScrollBar::k_nPgStep).as_int(), 5);

    // A window's bar takes its page on the window's own bar.
    const Value own = w->member(TWindow::k_oHScroll);
    rt::send(own, "SetRange", {Value(0), Value(40)});
    // The page has to come after the range, since SetRange would put it back to 1.
    rt::send(own, "SetPage", {Value(8)});
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_PAGE;
    GetScrollInfo(w->hwnd(), SB_HORZ, &si);
    EXPECT_EQ(si.nPage, 8u);
}

// Turning a control changes its style, lVertical, nOrientation and its
// size together, and the turned bar answers the mouse the new way.
TEST_F(ScrollBarTest, TurningAControlKeepsEverythingInStep) {
    auto w = shown_window();
    const Value c(TScrollBar::make({.nMin = 0, .nMax = 10, .oWnd = w}));
    const HWND h = hwnd_of(c);
    std::vector<std::string> seen;
    record_blocks(bar(c), seen);

    // The name with a leading underscore assigns the value; the plain name reads it.
    rt::send(c, "_nOrientation", {Value(2)});
    user::testing::pump();
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & SBS_VERT);
    EXPECT_FALSE(bar(c).member(TScrollBar::k_lVertical).logical());
    EXPECT_EQ(rt::send(c, "nOrientation").as_int(), 2);
    // The default 16 x 100 has its sides exchanged, not merely its style changed.
    EXPECT_EQ(window_size(h).cx, 100);
    EXPECT_EQ(window_size(h).cy, 16);
    EXPECT_EQ(rt::send(c, "nWidth").as_int(), 100);
    // Measured as a horizontal bar, down is the right arrow, which moves the position from 0 to 1.
    user::testing::click(parts_of(h, OBJID_CLIENT, false).down);
    user::testing::pump();
    EXPECT_EQ(seen, std::vector<std::string>{"down"});
    EXPECT_EQ(pos_of(c), 1);

    rt::send(c, "_nOrientation", {Value(1)});
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & SBS_VERT);
    const Value own = w->member(TWindow::k_oVScroll);
    rt::send(own, "_nOrientation", {Value(2)});
    // The assignment is ignored for a bar that belongs to a window, and the control keeps its own
    // orientation too.
    EXPECT_EQ(rt::send(own, "nOrientation").as_int(), 1) << "a window's bar stays where it is";
    EXPECT_EQ(rt::send(c, "nOrientation").as_int(), 1);
    EXPECT_EQ(window_size(h).cx, 16);
    EXPECT_EQ(window_size(h).cy, 100);
}

// Scroll bars of a dialog resource take their orientation from the item
// and their range when the dialog starts; a dialog with WS_VSCROLL has its
// own bar object.
TEST_F(ScrollBarTest, DialogItemsAndADialogsOwnBar) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    // The style has to be in place before the header below is built from it, or the dialog would
    // come up without its own vertical bar.
    dlg->member(TWindow::k_nStyle) =
        Value::integer(std::int64_t{WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_VSCROLL});
    const std::string header =
        rt::call_function("CDLG2CHR", {Value(2), Value(0), Value(0), Value(100), Value(150),
                                       Value("Bars"), dlg->member(TWindow::k_nStyle)})
            .to_std_string();
    auto item = [](int top, int left, int bottom, int right, int id, DWORD style) {
        return rt::call_function("CCTRL2CHR",
                                 {Value(top), Value(left), Value(bottom), Value(right), Value(id),
                                  Value::integer(WS_CHILD | WS_VISIBLE | style), Value("SCROLLBAR"),
                                  Value("")})
            .to_std_string();
    };
    // The items follow the header directly. Item 50 carries SBS_VERT; item 51 adds no style, which
    // for a scroll bar means horizontal.
    dlg->member(TDialog::k_cResData) =
        Value(header + item(5, 5, 60, 12, 50, SBS_VERT) + item(70, 20, 78, 120, 51, 0));
    // Neither call mentions an orientation, so what the checks find can't have been passed in
    // here. The ids tie each object to its item in the resource.
    const Value vertical(TScrollBar::redefine({.nId = 50, .nMin = 0, .nMax = 10, .oWnd = dlg}));
    const Value horizontal(TScrollBar::redefine({.nId = 51, .nMin = 3, .nMax = 9, .oWnd = dlg}));

    std::vector<std::string> checked;
    // Runs while the dialog starts, inside run below, so the locals it captures by reference are
    // still alive.
    dlg->member(TWindow::k_bInit) = rt::make_block([&](Args a) {
        EXPECT_TRUE(bar(vertical).member(TScrollBar::k_lVertical).logical());
        EXPECT_EQ(rt::send(vertical, "nOrientation").as_int(), 1);
        EXPECT_EQ(rt::send(horizontal, "nOrientation").as_int(), 2);
        EXPECT_EQ(range_of(vertical), std::make_pair(0, 10));
        EXPECT_EQ(range_of(horizontal), std::make_pair(3, 9));
        // No position was given, and the bar starts at its minimum of 3 and not at 0.
        EXPECT_EQ(pos_of(horizontal), 3);
        const Value own = rt::send(a[0], "oVScroll");
        // Without a bar object this part is skipped, and the missing "own bar" entry makes the
        // final comparison fail.
        if (own.is_object()) {
            rt::send(own, "SetRange", {Value(0), Value(60)});
            int lo = 0, hi = 0;
            GetScrollRange(hwnd_of(a[0]), SB_VERT, &lo, &hi);
            EXPECT_EQ(hi, 60);
            checked.push_back("own bar");
        }
        checked.push_back("items");
        // Ends the dialog from its own start block, so run returns without any input.
        rt::send(a[0], "End", {Value(1)});
        return Value();
    });
    run(*dlg);
    // Proves that the block ran, and ran once; otherwise its checks could be passed over
    // unnoticed.
    EXPECT_EQ(checked, (std::vector<std::string>{"own bar", "items"}));
}

// The constructors by name of parameter store what their positional calls
// store.
TEST_F(ScrollBarTest, OptionsStructsStoreWhatThePositionalCallsStore) {
    using kestrel::testing::at;
    using kestrel::testing::equal_members;
    auto w = TWindow::make({.lPixel = true});
    const Value up = rt::make_block([](Args) { return Value(); });
    const Value pos = rt::make_block([](Args) { return Value(); });
    // Both bars are controls in one window, so each has its own handle and id, and these are
    // excused along with the brush.
    EXPECT_TRUE(equal_members(*TScrollBar::make({.nRow = 2,
                                                 .nCol = 3,
                                                 .nMax = 9,
                                                 .lVertical = false,
                                                 .oWnd = w,
                                                 .bGoUp = up,
                                                 .cMsg = "Scroll",
                                                 .lDesign = false}),
                              *TScrollBar::make(at(22, {{0, Value(2)},
                                                        {1, Value(3)},
                                                        {3, Value(9)},
                                                        {5, Value(false)},
                                                        {6, Value(w)},
                                                        {9, up},
                                                        {17, Value("Scroll")},
                                                        {21, Value(false)}})),
                              {"hWnd", "nId", "oBrush"}));
    // No member is excused here: these objects stand for a bar of the same window, and everything
    // they store has to agree.
    EXPECT_TRUE(equal_members(
        *TScrollBar::win_new({.nMin = 0, .nMax = 20, .lVertical = false, .oWnd = w, .bPos = pos}),
        *TScrollBar::win_new(
            at(10, {{0, Value(0)}, {1, Value(20)}, {3, Value(false)}, {4, Value(w)}, {9, pos}}))));
    // Each in a dialog of its own, as both take the same id.
    auto first = pixel_dialog(0, 0, 100, 100);
    auto second = pixel_dialog(0, 0, 100, 100);
    // The two parents are different dialogs, so oWnd has to be excused here, while the id of 40 is
    // still compared.
    EXPECT_TRUE(equal_members(
        *TScrollBar::redefine({.nId = 40, .nPgStep = 4, .oWnd = first, .bPageUp = up}),
        *TScrollBar::redefine(at(8, {{0, Value(40)}, {3, Value(4)}, {4, Value(second)}, {7, up}})),
        {"oWnd", "oBrush"}));
}

} // namespace
} // namespace kestrel::dialog_test
