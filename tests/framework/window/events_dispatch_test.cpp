// The event methods as the window procedure reaches them: which block runs
// with which arguments, and what the message answers.
#include "tests/framework/window/events_support.h"

#include "runtime/lib/keys.h"

#include <win32/windows.h>
#include <win32/winuser.h>

namespace kestrel::window_test {
namespace {

using rt::Value;

// Names the suite and adds nothing to the base fixture. The tests install recording blocks in
// slots of window_, send a message, then compare the journal, where each block call appears as
// text such as "b(20, 30, 1, obj)", with what they expect.
class EventsDispatch : public EventsWindowTest {};

struct BlockCase {
    const char* name;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    TWindow::Slot block;
    Value block_answer;
    std::string expect_call; // "self" stands for the window itself
    // What the message must return. It is kept apart from block_answer because some messages drop
    // the block's answer: "right down" has a block answering 5 and still expects 0, and so does
    // "socket" with 14.
    LRESULT expect_result;
};

// Packs client coordinates as mouse messages carry them, x in the low word and y in the high word:
// at(7, 9) is 9 * 65536 + 7 = 589831. The mask matters for a negative x: -5 becomes 0xFFFB, while
// its sign bits would otherwise overwrite y.
LPARAM at(int x, int y) {
    return static_cast<LPARAM>((y << 16) | (x & 0xFFFF));
}

TEST_F(EventsDispatch, MessagesEvaluateTheirBlocksWithTheDocumentedArguments) {
    // Mouse button, move and WM_MOVE blocks get the row before the column, so at(30, 20) arrives
    // as 20, 30. The wheel block instead gets the key flags, the signed delta, then x and y: the
    // high word 0xFF88 reads as -120 and MK_CONTROL is 8. Key blocks get the whole lParam,
    // 0x1E0001 being 1966081.
    const BlockCase cases[] = {
        {"left down", WM_LBUTTONDOWN, MK_LBUTTON, at(30, 20), TWindow::k_bLClicked, 7,
         "b(20, 30, 1, obj)", 7},
        {"left up", WM_LBUTTONUP, 0, at(30, 20), TWindow::k_bLButtonUp, 8, "b(20, 30, 0, obj)", 8},
        {"double click", WM_LBUTTONDBLCLK, MK_LBUTTON, at(5, 6), TWindow::k_bLDblClick, 9,
         "b(6, 5, 1, obj)", 9},
        // The right and middle buttons never decide the result.
        {"right down", WM_RBUTTONDOWN, MK_RBUTTON, at(3, 4), TWindow::k_bRClicked, 5,
         "b(4, 3, 2, obj)", 0},
        {"middle up", WM_MBUTTONUP, 0, at(3, 4), TWindow::k_bMButtonUp, 5, "b(4, 3, 0, obj)", 0},
        {"wheel", WM_MOUSEWHEEL, WPARAM((0xFF88u << 16) | MK_CONTROL), at(-5, 300),
         TWindow::k_bMouseWheel, 3, "b(8, -120, -5, 300)", 3},
        {"mouse move", WM_MOUSEMOVE, 0, at(40, 50), TWindow::k_bMMoved, 4, "b(50, 40, 0)", 4},
        {"moved", WM_MOVE, 0, at(11, 12), TWindow::k_bMoved, 2, "b(12, 11)", 2},
        {"key down", WM_KEYDOWN, 'A', 0x1E0001, TWindow::k_bKeyDown, 1, "b(65, 1966081)", 1},
        {"character", WM_CHAR, 'a', 0x1E0001, TWindow::k_bKeyChar, 6, "b(97, 1966081)", 6},
        {"serial port", 0x0044, 1, 2, TWindow::k_bCommNotify, 12, "b(1, 2)", 12},
        {"taskbar icon", UM_TASKBAR, 3, 4, TWindow::k_bTaskBar, 13, "b(3, 4)", 13},
        {"socket", UM_ASYNCSELECT, 5, 6, TWindow::k_bSocket, 14, "b(5, 6)", 0},
    };
    const rt::Ref<TWindow>& w = window_;
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        journal().clear();
        w->member(c.block) = recording_block("b", c.block_answer);
        EXPECT_EQ(send(*w, c.msg, c.wp, c.lp), c.expect_result);
        // Exactly one entry means the block ran once and no other recording block ran; it also
        // guards the index below.
        ASSERT_EQ(journal().size(), 1u);
        EXPECT_EQ(journal()[0], c.expect_call);
        // Empties the slot so that the next case starts with no block but its own.
        w->member(c.block) = Value();
    }
}

TEST_F(EventsDispatch, WithoutBlocksTheMessagesGetDefaultProcessing) {
    const rt::Ref<TWindow>& w = window_;
    // Calls HandleEvent directly because NIL, meaning not handled, must be told apart from a
    // handled 0.
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_MOVE})
        EXPECT_TRUE(rt::send(w->self_value(), "HandleEvent", {int(msg), 0, 0}).is_nil()) << msg;
    // A mouse move without bMMoved is handled: 0.
    EXPECT_EQ(rt::send(w->self_value(), "HandleEvent", {int(WM_MOUSEMOVE), 0, 0}).as_int(), 0);
}

TEST_F(EventsDispatch, OnClickTakesTheLeftButtonUpBeforeTheBlock) {
    const rt::Ref<TWindow>& w = window_;
    w->member(TWindow::k_bLButtonUp) = recording_block("block");
    w->member(TWindow::k_OnClick) = recording_block("onclick", 21);
    EXPECT_EQ(send(*w, WM_LBUTTONUP, 0, at(1, 2)), 21);
    // A single entry proves that bLButtonUp was skipped although its block was set; the 21 from
    // OnClick became the message's result.
    EXPECT_EQ(journal(), std::vector<std::string>{"onclick(2, 1, 0)"});
}

TEST_F(EventsDispatch, KeyDownBlockIsLeftToEditFields) {
    // The edit field class, or a stand-in while it does not exist; its own
    // KeyDown aside, the window's rule is what is tested.
    rt::Class* get = rt::Class::find("TGET");
    if (!get)
        get = &rt::Class::define("TGet", &TWindow::klass());
    const Value field(get->instantiate());
    auto* w = rt::object_cast<TWindow>(field);
    ASSERT_TRUE(w);
    w->member(TWindow::k_bKeyDown) = recording_block("b", 1);
    // The qualified name bypasses virtual dispatch, so a KeyDown override in the edit field class
    // cannot answer in place of the window's own.
    EXPECT_TRUE(w->TWindow::KeyDown({65, 0}).is_nil());
    EXPECT_TRUE(journal().empty());
}

TEST_F(EventsDispatch, KeySettingsRunBeforeTheKeyBlocks) {
    // SetKey bindings: F5 and 'k' always, F6 only while its condition holds.
    bool f6_on = false;
    rt::set_key({VK_F5, recording_block("setkey")});
    rt::set_key({'k', recording_block("setkey")});
    rt::set_key({VK_F6, recording_block("setkey"),
                 rt::make_block([&f6_on](rt::Args) { return Value(f6_on); })});
    const rt::Ref<TWindow>& w = window_;
    w->member(TWindow::k_bKeyDown) = recording_block("keydown", 1);
    w->member(TWindow::k_bKeyChar) = recording_block("keychar", 1);
    EXPECT_EQ(send(*w, WM_KEYDOWN, VK_F5, 0), 0);
    // A character uses its key setting only for an extended key.
    EXPECT_EQ(send(*w, WM_CHAR, 'k', 0), 1);
    // Bit 24 of lParam is the extended-key flag, so this 'k' runs its setting where the previous
    // one reached bKeyChar.
    send(*w, WM_CHAR, 'k', 0x01000000);
    // A binding whose condition says no leaves the key to the window.
    EXPECT_EQ(send(*w, WM_KEYDOWN, VK_F6, 0), 1);
    f6_on = true;
    EXPECT_EQ(send(*w, WM_KEYDOWN, VK_F6, 0), 0);
    // Five messages must leave five entries: a setting that takes the key keeps the window's block
    // from running as well, and a refused one records nothing itself.
    ASSERT_EQ(journal().size(), 5u);
    EXPECT_EQ(journal()[0].substr(0, 7), "setkey(");
    EXPECT_EQ(journal()[1], "keychar(107, 0)");
    EXPECT_EQ(journal()[2].substr(0, 7), "setkey(");
    EXPECT_EQ(journal()[3], "keydown(117, 0)");
    EXPECT_EQ(journal()[4].substr(0, 7), "setkey(");
    // The block gets the procedure name and line, then the window.
    EXPECT_NE(journal()[4].find("obj)"), std::string::npos) << journal()[4];
}

TEST_F(EventsDispatch, EditHooksAnswerTheirBlocks) {
    const rt::Ref<TWindow>& w = window_;
    const struct {
        const char* method;
        TWindow::Slot block;
        std::string call;
    } hooks[] = {
        {"Copy", TWindow::k_bCopy, "b(obj)"},           {"Cut", TWindow::k_bCut, "b()"},
        {"Paste", TWindow::k_bPaste, "b(obj)"},         {"UnDo", TWindow::k_bUnDo, "b(obj)"},
        {"Zip", TWindow::k_bZip, "b(\"x\")"},           {"UnZip", TWindow::k_bUnZip, "b(\"x\")"},
        {"SelectAll", TWindow::k_bSelectAll, "b(obj)"},
    };
    for (const auto& h : hooks) {
        SCOPED_TRACE(h.method);
        journal().clear();
        // Without a block the method answers NIL. The journal is not cleared before the second
        // call, so the final comparison also shows that this call recorded nothing.
        EXPECT_TRUE(rt::send(w->self_value(), h.method, {"x"}).is_nil());
        w->member(h.block) = recording_block("b", 3);
        EXPECT_EQ(rt::send(w->self_value(), h.method, {"x"}).as_int(), 3);
        EXPECT_EQ(journal(), std::vector<std::string>{h.call});
    }
}

TEST_F(EventsDispatch, MinMaxInfoTakesTheNumericEntries) {
    const rt::Ref<TWindow>& w = window_;
    MINMAXINFO mmi{};
    // These two values mark the fields whose array entries are NIL and a string; they must survive
    // the message unchanged.
    mmi.ptMaxPosition.x = -4;
    mmi.ptMaxTrackSize.x = 1234;
    EXPECT_TRUE(rt::send(w->self_value(), "GetMinMaxInfo",
                         {Value(static_cast<long long>(reinterpret_cast<std::intptr_t>(&mmi)))})
                    .is_nil());
    // Entries run in x, y pairs: maximum size, maximum position, minimum track size, maximum track
    // size. A skipped entry does not shift the later ones, so 10 still lands in ptMaxPosition.y.
    w->member(TWindow::k_aMinMaxInfo) = Value::array({800, 600, Value(), 10, 100, 50, "x", 900});
    EXPECT_EQ(send(*w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi)), 0);
    EXPECT_EQ(mmi.ptMaxSize.x, 800);
    EXPECT_EQ(mmi.ptMaxSize.y, 600);
    EXPECT_EQ(mmi.ptMaxPosition.x, -4); // NIL leaves the field
    EXPECT_EQ(mmi.ptMaxPosition.y, 10);
    EXPECT_EQ(mmi.ptMinTrackSize.x, 100);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 50);
    EXPECT_EQ(mmi.ptMaxTrackSize.x, 1234); // so does a string
    EXPECT_EQ(mmi.ptMaxTrackSize.y, 900);
}

TEST_F(EventsDispatch, DropInfoTravelsOnceToTheDropTarget) {
    const rt::Ref<TWindow>& w = window_;
    w->member(TWindow::k_bDropOver) = recording_block("over");
    rt::call_function("SETDROPINFO", {"ctl"});
    send(*w, UM_DROPOVER, 0, at(7, 9));
    send(*w, UM_DROPOVER, 0, at(7, 9));
    // The first drop consumes the stored info and the second finds NIL. Unlike the click blocks,
    // this one gets x before y, then the packed lParam. The extra parentheses keep the macro from
    // splitting the list at its comma.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"over(\"ctl\", 7, 9, 589831)", "over(NIL, 7, 9, 589831)"}));
    EXPECT_TRUE(rt::call_function("GETDROPINFO").is_nil());
}

} // namespace
} // namespace kestrel::window_test
