/*
 * Tests what happens to a window object when its window closes or is destroyed, and how a window
 * is saved as a bitmap file. End asks the valid block and posts WM_CLOSE, the close destroys the
 * window, and Destroy releases what the object owned, clears its state and posts the quit if it
 * was the application window. The window object outlives its handle here, because the tests hold a
 * reference and read its members afterwards. Probe objects put into the window's slots write to
 * one shared log, which gives the order of release.
 */
#include "paint_windows.h"

#include "source/classes/brush.h"
#include "source/winapi/dib.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/geometry.h"

#include <win32/wingdi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Args;
using rt::Value;

class WindowLifetime : public WindowTest {};

bool exists(HWND h) {
    return IsWindow(h) != FALSE;
}

// End destroys nothing itself: it answers whether the window may close and leaves a WM_CLOSE in
// the queue. The window goes only when pump() handles that message, so the queue is checked before
// the pump and the window after it.
TEST_F(WindowLifetime, EndClosesTheWindowOnlyWhenItsValidBlockAgrees) {
    struct Case {
        const char* name;
        Value valid; // NIL: no block
        bool closes;
    };
    const Case cases[] = {
        {"no valid block", Value(), true},
        {"valid block says .T.", Value(true), true},
        {"valid block says .F.", Value(false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = top_window({10, 10, 100, 80});
        // Copied now because the object's own hWnd is set to 0 on destruction, and exists() must
        // still be asked about the old handle.
        const HWND h = w->hwnd();
        Value seen;
        if (!c.valid.is_nil())
            w->member(TWindow::k_bValid) = rt::make_block([&](Args a) {
                // The block gets the window itself as its first argument. Without a block, seen
                // stays NIL and isn't checked.
                seen = a[0];
                return c.valid;
            });
        EXPECT_EQ(w->End({}).logical(), c.closes);
        if (!c.valid.is_nil()) {
            EXPECT_EQ(seen.object_ptr(), w.get());
        }
        MSG msg{};
        // PM_NOREMOVE leaves the message in the queue. Taking it out here would keep pump() from
        // closing the window, and the last check would fail for the closing cases.
        EXPECT_EQ(PeekMessageA(&msg, h, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE, c.closes);
        pump();
        EXPECT_EQ(exists(h), !c.closes);
    }
}

// Objects that note the messages they get, in order, in one shared log.
std::vector<std::string>& log() {
    // The list lives as long as the process and keeps entries from earlier tests, so a test must
    // clear it before the steps it wants to read back.
    static std::vector<std::string> entries;
    return entries;
}

// Writes an entry such as "oIcon:End", made from the probe's cName and the message, and answers
// NIL as the result of the message.
Value note(rt::Object& self, const char* message) {
    log().push_back(std::string(rt::send(self.self_value(), "cName").str()) + ":" + message);
    return Value();
}

rt::Class& probe_class() {
    // The static initialiser runs once, so the class is defined a single time however many probes
    // are made.
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TPaintTestProbe");
        c.add_data("cName");
        c.add_method("End", [](rt::Object& self, Args) { return note(self, "End"); });
        c.add_method("Destroy", [](rt::Object& self, Args) { return note(self, "Destroy"); });
        return c;
    }();
    return c;
}

Value probe(const char* name) {
    Value p(probe_class().instantiate());
    // The message with the leading underscore assigns the data that "cName" reads back in note(),
    // so the name has to be set before the probe can log anything.
    rt::send(p, "_cName", {Value(name)});
    return p;
}

TEST_F(WindowLifetime, DestroyReleasesEverythingInOrderAndClearsTheMembers) {
    log().clear();
    auto w = top_window({10, 10, 100, 80});
    const HWND h = w->hwnd();
    // Each slot gets a probe named after it, so a log entry tells which member was released. The
    // rows stand in the order the releases are expected.
    const struct {
        TWindow::Slot slot;
        const char* name;
    } owned[] = {
        {TWindow::k_oBrush, "oBrush"},
        {TWindow::k_oCursor, "oCursor"},
        {TWindow::k_oDragCursor, "oDragCursor"},
        {TWindow::k_oIcon, "oIcon"},
        {TWindow::k_oFont, "oFont"},
        {TWindow::k_oMenu, "oMenu"},
        {TWindow::k_oSysMenu, "oSysMenu"},
        {TWindow::k_oVScroll, "oVScroll"},
        {TWindow::k_oHScroll, "oHScroll"},
    };
    for (const auto& o : owned)
        w->member(o.slot) = probe(o.name);
    // Being the application window is what makes its destruction post the quit checked at the end.
    set_app_window(h);
    registry_state().default_window = w->self_value();

    // Starts as true, so the check below also fails if the block never runs.
    bool linked_at_exit = true;
    Value hwnd_at_exit;
    Value default_at_exit;
    w->member(TWindow::k_bOnExit) = rt::make_block([&](Args a) {
        log().push_back("bOnExit");
        EXPECT_EQ(a.pcount(), 0u);
        linked_at_exit = slot_of(*w) != 0;
        hwnd_at_exit = w->member(TWindow::k_hWnd);
        default_at_exit = registry_state().default_window;
        return Value();
    });

    // Destroys through Windows instead of calling w->Destroy, so the cleanup must also run when
    // the window goes without the program asking its object.
    DestroyWindow(h);
    // The menu and both scroll bars are sent Destroy, the other objects End. bOnExit comes last,
    // when the members are already released.
    const std::vector<std::string> expected = {
        "oBrush:End",    "oCursor:End",  "oDragCursor:End",  "oIcon:End",        "oFont:End",
        "oMenu:Destroy", "oSysMenu:End", "oVScroll:Destroy", "oHScroll:Destroy", "bOnExit",
    };
    EXPECT_EQ(log(), expected);
    EXPECT_FALSE(linked_at_exit);
    EXPECT_EQ(hwnd_at_exit.as_int(), 0);
    // Tells a real 0 from the NIL that hwnd_at_exit holds before the block sets it.
    EXPECT_TRUE(hwnd_at_exit.is_number());
    EXPECT_TRUE(default_at_exit.is_nil());
    // What was given up is gone from the object, the destroyed menu too
    // (whose oWnd would otherwise hold the window in a cycle).
    for (const auto& o : owned) {
        SCOPED_TRACE(o.name);
        EXPECT_TRUE(w->member(o.slot).is_nil());
    }
    pump();
    EXPECT_TRUE(user::testing::quit_seen());

    // A second Destroy finds no window and does nothing.
    log().clear();
    w->Destroy({});
    EXPECT_TRUE(log().empty());
}

// An object that breaks out of its End does not leave the window's object
// in the registry, or the default window, for a window that is gone.
TEST_F(WindowLifetime, DestroyForgetsTheWindowEvenWhenAnOwnedObjectBreaksOut) {
    static rt::Class& breaking = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TPaintTestBreaking");
        // do_break leaves by throwing rt::Break, so the lambda has no value to return and needs
        // its return type spelled out.
        c.add_method("End", [](rt::Object&, Args) -> Value { rt::do_break(Value(1)); });
        return c;
    }();
    auto w = top_window({10, 10, 100, 80});
    w->member(TWindow::k_oFont) = Value(breaking.instantiate());
    // The icon is released before the font, so its End is logged before the font's End breaks out.
    w->member(TWindow::k_oIcon) = probe("oIcon");
    registry_state().default_window = w->self_value();
    bool exited = false;
    w->member(TWindow::k_bOnExit) = rt::make_block([&] {
        exited = true;
        return Value();
    });
    log().clear();
    // Called on the object directly, so the break comes straight out to this check. The clearing
    // must be done by the time it leaves Destroy.
    EXPECT_THROW(w->Destroy({}), rt::Break);
    EXPECT_EQ(log(), std::vector<std::string>{"oIcon:End"});
    EXPECT_EQ(slot_of(*w), 0);
    EXPECT_EQ(w->member(TWindow::k_hWnd).as_int(), 0);
    EXPECT_TRUE(registry_state().default_window.is_nil());
    EXPECT_TRUE(w->member(TWindow::k_oFont).is_nil());
    // bOnExit runs after the releases, so a break during them skips it.
    EXPECT_FALSE(exited);
}

TEST_F(WindowLifetime, DestroyOfAnotherWindowPostsNoQuitAndKeepsTheDefaultWindow) {
    auto app = top_window({10, 10, 100, 80});
    auto other = top_window({200, 10, 100, 80});
    set_app_window(app->hwnd());
    registry_state().default_window = app->self_value();
    // One use for the window, one for the test.
    auto brush = TBrush::make({Value(), Value(12345)});
    // Asking again with the same arguments gives the same brush object and counts one more use.
    ASSERT_EQ(TBrush::make({Value(), Value(12345)}).get(), brush.get());
    other->member(TWindow::k_oBrush) = Value(brush);
    ASSERT_EQ(brush->count(), 2);
    DestroyWindow(other->hwnd());
    // Destroying the window gives up one use, from 2 to 1, and leaves the test's own.
    EXPECT_EQ(brush->count(), 1);
    EXPECT_EQ(registry_state().default_window.object_ptr(), app.get());
    pump();
    EXPECT_FALSE(user::testing::quit_seen());
}

// A control and its window point at each other (aControls down, oWnd up);
// the control lets go of its window when it is destroyed, so the pair goes
// when the program lets go of the window.
TEST_F(WindowLifetime, ADestroyedControlLetsGoOfItsWindow) {
    auto parent = TWindow::make();
    // The positional form of make: 0 to 3 are top, left, bottom and right, here in cells because
    // position 20 stays NIL, and 9 is the parent window.
    std::vector<Value> args(21);
    args[0] = 1;
    args[1] = 1;
    args[2] = 3;
    args[3] = 10;
    args[9] = parent->self_value();
    auto child = TWindow::make(args);
    // args[9] holds a counted reference to the parent, which would spoil the count at the end.
    args.clear();
    ASSERT_TRUE(IsChild(parent->hwnd(), child->hwnd()));
    parent->AddControl({child->self_value()});
    Value seen_parent;
    child->member(TWindow::k_bOnExit) =
        rt::make_block([&](Args) { return seen_parent = child->member(TWindow::k_oWnd); });
    // Windows destroys child windows along with their parent, so this ends the control too.
    DestroyWindow(parent->hwnd());
    // bOnExit still sees the window it belonged to.
    EXPECT_EQ(seen_parent.object_ptr(), parent.get());
    EXPECT_TRUE(child->member(TWindow::k_oWnd).is_nil());
    // seen_parent also holds a reference to the parent and must be dropped before the counts are
    // read.
    seen_parent = Value();
    child->member(TWindow::k_bOnExit) = Value();
    // Only the test holds the window now: its control list holds the control.
    EXPECT_EQ(parent->ref_count(), 1u);
    EXPECT_EQ(child->ref_count(), 2u);
}

// The whole road: the application window's bInit ends it, the close
// destroys it, Destroy posts WM_QUIT, the loop returns and so does Activate.
TEST_F(WindowLifetime, DestroyingTheApplicationWindowEndsItsLoopAndActivateReturns) {
    std::vector<Value> args(21);
    args[0] = 10;
    args[1] = 10;
    args[2] = 200;
    args[3] = 300;
    args[20] = true;
    auto w = TWindow::make(args);
    ASSERT_TRUE(w);
    const HWND h = w->hwnd();
    bool exited = false;
    w->member(TWindow::k_bOnExit) = rt::make_block([&] {
        exited = true;
        return Value();
    });
    // The End sent here only posts the close, so the loop that Activate runs is what handles it.
    w->member(TWindow::k_bInit) = rt::make_block([&](Args a) { return rt::send(a[0], "End"); });
    // Returns only once the loop has seen the quit. If Destroy posted none, the test would hang
    // here instead of failing a check.
    w->Activate();
    EXPECT_TRUE(exited);
    EXPECT_FALSE(exists(h));
    EXPECT_EQ(w->member(TWindow::k_hWnd).as_int(), 0);
    EXPECT_FALSE(w->member(TWindow::k_lVisible).logical());
}

// Reads one pixel, with y counted from the top whichever way the rows are stored. Needs at least 3
// bytes a pixel and a point inside the picture; neither is checked here.
COLORREF bmp_pixel(const DibView& dib, int x, int y) {
    const int bytes = dib.bpp / 8;
    // Rows are padded to a multiple of 4 bytes. At 24 bits, 5 pixels take 15 bytes and the stride
    // is (120 + 31) / 32 * 4 = 16; 160 pixels give exactly 480.
    const std::size_t stride = ((static_cast<std::size_t>(dib.width) * dib.bpp + 31) / 32) * 4;
    // A bottom-up bitmap stores its last row first, so with a height of 120, y = 0 is found in row
    // 119.
    const int row = dib.top_down ? y : dib.height - 1 - y;
    const BYTE* p =
        dib.bits + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * bytes;
    // The bytes of a pixel are stored blue, green, red, the reverse of the order RGB takes.
    return RGB(p[2], p[1], p[0]);
}

TEST_F(WindowLifetime, SaveToBmpWritesTheWholeWindowAsItIsOnTheScreen) {
    auto w = top_window({30, 30, 160, 120});
    auto brush = TBrush::make({Value(), Value(static_cast<int>(RGB(0, 128, 255)))});
    w->member(TWindow::k_oBrush) = Value(brush);
    // TRUE asks for the background to be erased, so pump() paints the client area with the new
    // brush before the picture is taken.
    InvalidateRect(w->hwnd(), nullptr, TRUE);
    pump();
    ASSERT_TRUE(w->SaveToBmp({Value("shot.bmp")}).logical());

    auto file = read_file_bytes("shot.bmp");
    ASSERT_TRUE(file);
    auto dib = check_bmp_file(file->data.get(), file->size);
    ASSERT_TRUE(dib);
    // bmp_pixel reads three bytes a pixel and would misread a bitmap with a palette or 16 bits.
    ASSERT_GE(dib->bpp, 24);
    EXPECT_EQ(dib->width, 160);
    EXPECT_EQ(dib->height, 120);
    const RECT outer = window_rect(w->hwnd());
    // Two opposite corners of the window and a point inside its client area. Point (0, 0) of the
    // picture is the outer corner of the window, hence the offset by outer.
    for (POINT at : {POINT{0, 0}, POINT{159, 119}, POINT{80, 60}}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        EXPECT_EQ(bmp_pixel(*dib, at.x, at.y), screen_pixel(outer.left + at.x, outer.top + at.y));
    }
    EXPECT_EQ(bmp_pixel(*dib, 80, 60), RGB(0, 128, 255));
    // The corner belongs to the frame, so finding the brush's colour there would mean that only
    // the client area was saved.
    EXPECT_NE(bmp_pixel(*dib, 0, 0), RGB(0, 128, 255));
}

// The answer is about this write: an older file of the name does not make a
// failed write a success, and is left as it was.
TEST_F(WindowLifetime, SaveToBmpAnswersFalseWhenTheWriteFailsWhateverIsThere) {
    auto w = top_window({30, 30, 100, 80});
    pump();
    const std::string old_bytes = "an older picture";
    auto write_old = [&](const std::string& name) {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before anything reads it.
        std::ofstream(name, std::ios::binary) << old_bytes;
    };
    auto read = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    write_old("old.bmp");
    std::filesystem::create_directory("folder.bmp");
    // Longer than the 260 characters of MAX_PATH.
    const std::string too_long(400, 'x');

    // The object stays usable after its window is destroyed, which gives a case where the file
    // name is good and only the window is missing.
    auto gone = top_window({30, 30, 100, 80});
    DestroyWindow(gone->hwnd());

    struct Case {
        const char* name;
        TWindow* window;
        std::string file;
    };
    const Case cases[] = {
        {"the window is gone", gone.get(), "old.bmp"},
        {"the name is a folder", w.get(), "folder.bmp"},
        {"the name is too long", w.get(), too_long + ".bmp"},
        {"the folder does not exist", w.get(), "missing/old.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.window->SaveToBmp({Value(c.file)}).logical());
    }
    EXPECT_EQ(read("old.bmp"), old_bytes);
    EXPECT_TRUE(std::filesystem::is_directory("folder.bmp"));
    // Nothing half-written is left beside them.
    std::size_t entries = 0;
    // Counts everything in the current directory, so the test has to start in an empty one. The
    // two entries are old.bmp and folder.bmp.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("."))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

} // namespace
} // namespace kestrel::window_test
