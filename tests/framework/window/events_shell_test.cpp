// What a window answers to the shell and to other programs: dropped files,
// the icon it is dragged as, DDE conversations it serves, and the help
// topic chain.
#include "tests/framework/window/events_support.h"

#include <win32/shellapi.h>
#include <win32/windows.h>
#include <win32/winuser.h>

#include <cstring>
#include <fstream>

namespace kestrel::window_test {
namespace {

using rt::Value;

// The DDE message numbers used below: the two requests a client sends to the window and the
// acknowledgement it gets back.
constexpr UINT kDdeInitiate = 0x03E0;
constexpr UINT kDdeAck = 0x03E4;
constexpr UINT kDdeExecute = 0x03E8;

class EventsShell : public EventsWindowTest {
protected:
    // Files dropped from the host on a point of the window's client area.
    void drop_files(int x, int y, std::vector<std::string> paths) {
        // The window must accept files, be shown and have handled its pending messages before the
        // drop is injected, because the drop is aimed at a screen point.
        DragAcceptFiles(window_->hwnd(), TRUE);
        ShowWindow(window_->hwnd(), SW_SHOW);
        pump();
        user::RawInput drop;
        drop.kind = user::RawInputKind::DropFiles;
        drop.pt = client_to_screen(window_->hwnd(), x, y);
        drop.paths = std::move(paths);
        // Injecting does not deliver the drop. The caller has to pump, or take WM_DROPFILES from
        // the queue itself.
        user::testing::inject(drop);
    }
};

// ---------------------------------------------------------------------------
// Files dropped from the host

TEST_F(EventsShell, DroppedFilesReachTheBlockWithThePointAndTheNames) {
    std::vector<Value> got;
    window_->member(TWindow::k_bDropFiles) = rt::make_block([&got](rt::Args a) {
        got.assign(a.begin(), a.end());
        return Value();
    });
    drop_files(15, 25, {"notes.txt", "beach.bmp"});
    pump();
    ASSERT_EQ(got.size(), 3u);
    // The block gets the row before the column: a drop at x 15, y 25 arrives as 25, 15, followed
    // by the array of names.
    EXPECT_EQ(got[0].as_int(), 25);
    EXPECT_EQ(got[1].as_int(), 15);
    EXPECT_EQ(text_of(got[2]), "{\"notes.txt\", \"beach.bmp\"}");
}

TEST_F(EventsShell, EveryDropIsFinishedWithOrWithoutABlock) {
    const struct {
        const char* name;
        Value block;
    } cases[] = {
        {"no block", Value()},
        {"a block", rt::make_block([] { return Value(); })},
        // A BREAK out of the block still gives the shell its memory back.
        {"a block that breaks", rt::make_block([]() -> Value { rt::do_break(Value(1)); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_->member(TWindow::k_bDropFiles) = c.block;
        drop_files(5, 5, {"a.txt"});
        MSG msg{};
        bool found = false;
        // The message is taken out of the queue without being dispatched, so the test holds the
        // drop handle and can query it before and after DropFiles. The loop gives up after 20
        // tries.
        for (int i = 0; i < 20 && !found; ++i)
            found = PeekMessageA(&msg, window_->hwnd(), WM_DROPFILES, WM_DROPFILES, PM_REMOVE);
        ASSERT_TRUE(found);
        const auto drop_handle = reinterpret_cast<HDROP>(msg.wParam);
        // Index 0xFFFFFFFF asks for the number of files. It is 1 while the drop is alive and 0
        // once DropFiles has finished it, which is checked again after the call.
        ASSERT_EQ(DragQueryFileA(drop_handle, 0xFFFFFFFF, nullptr, 0), 1u);
        bool broke = false;
        // Runs the first function and passes a BREAK raised in it to the second, so that the test
        // goes on and can still query the handle.
        rt::sequence(
            [&] {
                return rt::send(window_->self_value(), "DropFiles",
                                {Value(static_cast<long long>(msg.wParam))});
            },
            [&](const Value&) { broke = true; });
        // True for the third case alone, as the name of the second one ends in "block".
        EXPECT_EQ(broke, c.block.is_block() && std::string(c.name).ends_with("breaks"));
        EXPECT_EQ(DragQueryFileA(drop_handle, 0xFFFFFFFF, nullptr, 0), 0u);
    }
}

// ---------------------------------------------------------------------------
// The icon a minimized window is dragged as

// A 16 x 16 icon file of one 32-bit image.
void write_icon_file(const char* name) {
    std::vector<unsigned char> f;
    // The format is little-endian: u16(0x0120) appends 20 and then 01 in hexadecimal. u32 appends
    // the low word first, for the same reason.
    auto u16 = [&f](unsigned v) {
        f.push_back(v & 0xFF);
        f.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](unsigned v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Header, pixels and mask: 40 + 1024 + 64 = 1128 bytes. A mask row needs 16 bits, but rows are
    // padded to 4 bytes, hence 16 * 4.
    const unsigned image = 40 + 16 * 16 * 4 + 16 * 4;
    u16(0), u16(1), u16(1);                                           // icon directory
    f.push_back(16), f.push_back(16), f.push_back(0), f.push_back(0); // entry
    // The image starts at offset 22, after the 6 bytes of the directory and the 16 bytes of this
    // entry.
    u16(1), u16(32), u32(image), u32(22);
    // The bitmap header gives the height as 32, twice the icon's 16, because it counts the rows of
    // the pixels and of the mask together.
    u32(40), u32(16), u32(32), u16(1), u16(32), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
    for (int i = 0; i < 16 * 16; ++i)
        u32(0xFF2060A0);
    f.insert(f.end(), 16 * 4, 0); // AND mask: all shown
    // Binary mode keeps bytes equal to a newline from being translated. The temporary stream
    // closes the file at the end of the statement, so the icon can be read right afterwards.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

TEST_F(EventsShell, TheDefaultDragIconIsExtractedOnceAndKept) {
    // The default icon is read from a file of this name in the current directory, so it must exist
    // before the first query.
    write_icon_file("user.exe");
    const LRESULT first = send(*window_, WM_QUERYDRAGICON);
    ASSERT_NE(first, 0);
    EXPECT_EQ(send(*window_, WM_QUERYDRAGICON), first);
    EXPECT_EQ(reinterpret_cast<LRESULT>(default_window_icon()), first);
    // Kept: it no longer depends on the file.
    std::remove("user.exe");
    EXPECT_EQ(send(*window_, WM_QUERYDRAGICON), first);

    rt::Class& icon = recording_class("TRecIcon", {}, {"hIcon"});
    Value own = instance_of(icon);
    // The window's own icon takes precedence: 4242 is returned although the default one is already
    // loaded.
    own.object_ptr()->set("hIcon", 4242);
    window_->member(TWindow::k_oIcon) = own;
    EXPECT_EQ(send(*window_, WM_QUERYDRAGICON), 4242);
}

TEST_F(EventsShell, WithoutTheIconFileThereIsNoDefaultIcon) {
    // Expects 0, so an icon kept by another test must not be carried over into this one.
    EXPECT_EQ(send(*window_, WM_QUERYDRAGICON), 0);
    // A file that holds no icons answers "not an icon file", which is no icon either.
    std::ofstream("user.exe") << "not an icon";
    EXPECT_EQ(default_window_icon(), nullptr);
}

// ---------------------------------------------------------------------------
// DDE server

struct DdeClient {
    // Static because a window procedure is a plain function with no object to write to. The list
    // is therefore shared by the tests, and make() empties it.
    static inline std::vector<std::pair<WPARAM, LPARAM>> acks;
    static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == kDdeAck) {
            acks.emplace_back(wp, lp);
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    }
    static HWND make() {
        acks.clear();
        WNDCLASSA cls{};
        cls.lpfnWndProc = &proc;
        cls.lpszClassName = "DdeClient";
        RegisterClassA(&cls);
        return CreateWindowExA(0, "DdeClient", "client", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
    }
};

TEST_F(EventsShell, DdeInitiateAcknowledgesUnlessTheBlockRefuses) {
    HWND client = DdeClient::make();
    const ATOM app = GlobalAddAtomA("Sales");
    const ATOM topic = GlobalAddAtomA("Orders");
    // The application is in the low word and the topic in the high word. String atoms start at
    // 0xC000, so MAKELONG gives a negative LONG; the step through DWORD keeps 0xC001C000 from
    // widening to 0xFFFFFFFFC001C000, which would not equal the value in the acknowledgement.
    const auto names = static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(app, topic)));
    std::vector<Value> got;
    Value answer;
    // Captures by reference, so the loop below can change the answer while the block stays
    // installed.
    window_->member(TWindow::k_bDdeInit) = rt::make_block([&](rt::Args a) {
        got.assign(a.begin(), a.end());
        return answer;
    });
    const struct {
        Value answer;
        // Only a logical false refuses. Nil and the number 0 still count as consent, so a block
        // that returns nothing accepts the conversation.
        bool acknowledged;
    } cases[] = {{true, true}, {Value(), true}, {0, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(text_of(c.answer));
        DdeClient::acks.clear();
        answer = c.answer;
        SendMessageA(window_->hwnd(), kDdeInitiate, reinterpret_cast<WPARAM>(client), names);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(value_handle<HWND>(got[0]), client);
        EXPECT_EQ(got[1].str(), "Sales");
        EXPECT_EQ(got[2].str(), "Orders");
        // Checked without pumping: the acknowledgement of an initiate has to arrive before
        // SendMessageA returns.
        ASSERT_EQ(DdeClient::acks.size(), c.acknowledged ? 1u : 0u);
        if (c.acknowledged) {
            EXPECT_EQ(reinterpret_cast<HWND>(DdeClient::acks[0].first), window_->hwnd());
            EXPECT_EQ(DdeClient::acks[0].second, names);
        }
    }
    GlobalDeleteAtom(app);
    GlobalDeleteAtom(topic);
}

TEST_F(EventsShell, DdeExecuteRunsTheCommandAndAcknowledgesWithTheWholeHandle) {
    HWND client = DdeClient::make();
    // Seven bytes: the six characters of "[open]" and the closing zero, which memcpy takes along
    // from the literal.
    HGLOBAL command = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 7);
    std::memcpy(GlobalLock(command), "[open]", 7);
    GlobalUnlock(command);
    std::string text;
    window_->member(TWindow::k_bDdeExecute) = rt::make_block([&text](rt::Args a) {
        text = a[1].to_std_string();
        return Value();
    });
    SendMessageA(window_->hwnd(), kDdeExecute, reinterpret_cast<WPARAM>(client),
                 reinterpret_cast<LPARAM>(command));
    EXPECT_EQ(text, "[open]");
    // The acknowledgement is posted.
    EXPECT_TRUE(DdeClient::acks.empty());
    pump();
    ASSERT_EQ(DdeClient::acks.size(), 1u);
    // Widened to 64 bits without a sign, so that the shift by 32 below is valid and brings in no
    // sign bits.
    const auto lp = static_cast<std::uint64_t>(DdeClient::acks[0].second);
    EXPECT_EQ(reinterpret_cast<HWND>(DdeClient::acks[0].first), window_->hwnd());
    EXPECT_EQ(lp & 0x8000, 0x8000u) << "positive acknowledgement";
    // The handle comes back whole in the upper 32 bits. Packing it into a 16-bit word would lose
    // its upper part, and the client could not tell which command was acknowledged.
    EXPECT_EQ(lp >> 32, reinterpret_cast<std::uintptr_t>(command));
    // The block still belongs to the client after the acknowledgement, so it is freed here.
    GlobalFree(command);
}

// ---------------------------------------------------------------------------
// Help

TEST_F(EventsShell, HelpTopicPassesToTheParentOnceAndDoesNotComeBack) {
    // A parent of its own kind whose topic asks the child again.
    rt::Class& parent_class = rt::Class::define("TRecHelpParent");
    // The parent sends HelpTopic back to the window that asked it. If the window did not refuse a
    // request made while its own is running, the two would call each other without end.
    parent_class.add_block_method("HelpTopic", rt::make_block([this](rt::Args) {
                                      journal().push_back("parent");
                                      rt::send(window_->self_value(), "HelpTopic");
                                      return Value();
                                  }));
    window_->member(TWindow::k_oWnd) = instance_of(parent_class);
    send(*window_, WM_HELP, 0, 0);
    // The second request shows that the refusal ends with the first one; a guard left set would
    // leave a single entry.
    send(*window_, WM_HELP, 0, 0);
    // Once per request: the second round inside the first was refused.
    EXPECT_EQ(journal(), (std::vector<std::string>{"parent", "parent"}));
    window_->member(TWindow::k_oWnd) = Value();
}

// A parent of the window family that is not one of the classes that end
// the chain (a panel, say).
rt::Ref<TWindow> panel_parent() {
    // Derived from TWindow, so it takes part in the climb with its own nHelpId. The object is
    // instantiated without New, and so it serves as a parent through its members alone.
    rt::Class& panel = rt::Class::define("TRecHelpPanel", &TWindow::klass());
    rt::Ref<TWindow> p(rt::object_cast<TWindow>(Value(panel.instantiate())));
    made_windows().push_back(p);
    return p;
}

TEST_F(EventsShell, HelpTopicClimbsToTheFirstTopicOnTheWay) {
    KESTREL_RECORDING_NATIVE(HELPTOPIC, Value());
    KESTREL_RECORDING_NATIVE(HELPINDEX, Value());
    // Static so that the replacement native can return it without capturing anything; the loop
    // sets it for each case.
    static Value default_topic;
    NativeDouble get_topic("GETHELPTOPIC", [](rt::Args) { return default_topic; });
    // The nearest topic wins: with 5 on the window and 77 on the panel the answer is 5, and 77 is
    // used once the window has none. A default topic shows up as HELPTOPIC without arguments, and
    // HELPINDEX is the last resort.
    const struct {
        const char* name;
        Value own_id, panel_id, default_topic;
        bool in_panel;
        std::string expect;
    } cases[] = {
        {"own topic", 5, 77, "", true, "HELPTOPIC(5)"},
        {"the panel's topic", Value(), 77, "", true, "HELPTOPIC(77)"},
        {"no topic on the way, a default one", Value(), Value(), "intro", true, "HELPTOPIC()"},
        {"no topic anywhere", Value(), Value(), "", true, "HELPINDEX()"},
        {"a top-level window", Value(), Value(), "", false, "HELPINDEX()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal().clear();
        default_topic = c.default_topic;
        rt::Ref<TWindow> panel = panel_parent();
        panel->member(TWindow::k_nHelpId) = c.panel_id;
        window_->member(TWindow::k_nHelpId) = c.own_id;
        window_->member(TWindow::k_oWnd) = c.in_panel ? panel->self_value() : Value();
        send(*window_, WM_HELP, 0, 0);
        EXPECT_EQ(journal(), std::vector<std::string>{c.expect});
        // The flag that stops nested requests must be down again after each case, or the next
        // WM_HELP would be refused.
        EXPECT_FALSE(window_state().in_help_topic);
    }
    // The static outlives the test, so its value is released here.
    default_topic = Value();
    window_->member(TWindow::k_oWnd) = Value();
}

} // namespace
} // namespace kestrel::window_test
