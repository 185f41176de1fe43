// A DDE conversation inside one program: TDde as the client of a framework
// window serving it, and of a hand-written server that answers negatively,
// keeps silent or ends first; the terminate handshake on both sides; and
// the command blocks and atoms of the natives.
#include "tests/framework/window/events_support.h"

#include "source/classes/dde.h"
#include "source/winapi/dde.h"
#include "source/winapi/memory.h"
#include "support/options_cases.h"

#include <win32/winuser.h>

#include <string>

namespace kestrel::window_test {
namespace {

using rt::Value;

// A server written on the API alone: it takes service "Raw", answers each
// command as told and writes down what it gets.
struct RawServer {
    // Positive and Negative both acknowledge a command and differ only in the status; Silent
    // records the command and posts nothing.
    enum class Answer { Positive, Negative, Silent };
    // The window procedure has no object to work on, so the state is static and shared by every
    // RawServer window. make() resets it, even for a second server in the same test.
    static inline Answer answer = Answer::Positive;
    static inline std::vector<HGLOBAL> commands;
    static inline int terminates = 0;

    static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        const auto client = reinterpret_cast<HWND>(wp);
        switch (msg) {
        case WM_DDE_INITIATE:
            // Only the service in the low word is compared, so any topic is accepted. The
            // acknowledgement is sent, not posted, so the client has it before its own sent
            // initiate returns.
            if (atom_name(LOWORD(lp)) == "Raw")
                SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(h), lp);
            return 0;
        case WM_DDE_EXECUTE: {
            // The block is recorded but not freed here. Freeing it is the client's part once the
            // acknowledgement arrives, and the tests check that through this handle.
            auto block = reinterpret_cast<HGLOBAL>(lp);
            commands.push_back(block);
            // The acknowledgement carries the block along with the status, which lets the client
            // tell which command is being answered. A status of 0 is a refusal.
            if (answer != Answer::Silent)
                PostMessageA(
                    client, WM_DDE_ACK, reinterpret_cast<WPARAM>(h),
                    dde_ack_lparam(answer == Answer::Positive ? kDdeAckPositive : 0, block));
            return 0;
        }
        case WM_DDE_TERMINATE:
            // Counted but not answered, so a test sees exactly how many terminates the client
            // sent.
            ++terminates;
            return 0;
        default:
            return DefWindowProcA(h, msg, wp, lp);
        }
    }
    static HWND make() {
        answer = Answer::Positive;
        commands.clear();
        terminates = 0;
        WNDCLASSA cls{};
        cls.lpfnWndProc = &proc;
        cls.lpszClassName = "RawDdeServer";
        // If the class is still registered from an earlier call, this fails and CreateWindowExA
        // uses the existing one.
        RegisterClassA(&cls);
        return CreateWindowExA(0, "RawDdeServer", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    }
};

// Client and servers share one thread, so posted messages move only while something runs the
// queue: settle(), pump() or the wait inside Execute.
class DdeTest : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        client_ = framework_window(10, 10, 100, 100);
        // TDde is given no window of its own; the application window becomes the client end, and
        // the tests post server messages to it.
        set_app_window(client_->hwnd());
        server_ = framework_window(10, 200, 100, 300);
        // The framework server takes service "Sales" only.
        server_->member(TWindow::k_bDdeInit) =
            rt::make_block([](rt::Args a) { return Value(a[1].str() == "Sales"); });
        server_->member(TWindow::k_bDdeExecute) = recording_block("execute");
    }

    // Activate may find no server, so a test that needs an open conversation checks lActive
    // itself.
    static rt::Ref<TDde> conversation(const char* service) {
        rt::Ref<TDde> dde = TDde::make({.cService = service,
                                        .cTopic = "Orders",
                                        .cItem = "Total",
                                        .bEnd = recording_block("end")});
        rt::send(dde->self_value(), "Activate");
        return dde;
    }
    // Execute waits for the acknowledgement, at most execute_timeout_ms, and answers true only for
    // a positive one.
    static bool execute(TDde& dde, const char* command) {
        return rt::send(dde.self_value(), "Execute", {command}).logical();
    }
    // Runs the queue; a terminate bouncing between two windows would never end.
    static void settle() { ASSERT_LT(user::testing::pump(200), 200); }

    rt::Ref<TWindow> client_;
    rt::Ref<TWindow> server_;
};

TEST_F(DdeTest, AFrameworkServerRunsTheCommandAndBothEndsTerminateOnce) {
    rt::Ref<TDde> dde = conversation("Sales");
    ASSERT_TRUE(dde->get("lActive").logical());
    EXPECT_EQ(dde->server(), server_->hwnd());
    EXPECT_EQ(dde_state().state, kDdeAcknowledged);

    EXPECT_TRUE(execute(*dde, "[open(\"x\")]"));
    // The journal holds the client's window handle as a number, then the command in quotes; the
    // command's own quotes are not escaped.
    EXPECT_EQ(journal(), std::vector<std::string>{
                             "execute(" + std::to_string(handle_value(client_->hwnd()).as_int()) +
                             ", \"[open(\"x\")]\")"});
    EXPECT_TRUE(dde_state().executions.empty());

    journal().clear();
    rt::send(dde->self_value(), "End");
    // The second End must find nothing left to do: no second run of bEnd, no second terminate and
    // no second deletion of the atoms.
    rt::send(dde->self_value(), "End");
    settle();
    EXPECT_EQ(journal(), std::vector<std::string>{"end(NIL)"});
    EXPECT_FALSE(dde->get("lActive").logical());
    EXPECT_EQ(dde->get("nService").as_int(), 0) << "atoms deleted once";
    EXPECT_TRUE(dde_state().objects.empty());
    EXPECT_TRUE(dde_state().conversations.empty());
    EXPECT_TRUE(dde_state().terminating.empty());
}

TEST_F(DdeTest, TheAcknowledgementsStatusDecidesAndItsBlockIsFreed) {
    RawServer::make();
    rt::Ref<TDde> dde = conversation("Raw");
    ASSERT_TRUE(dde->get("lActive").logical());

    const struct {
        RawServer::Answer answer;
        bool result;
    } cases[] = {{RawServer::Answer::Positive, true}, {RawServer::Answer::Negative, false}};
    for (const auto& c : cases) {
        RawServer::answer = c.answer;
        // Cleared for each case, so that commands[0] is the block of this case and not of the one
        // before.
        RawServer::commands.clear();
        EXPECT_EQ(execute(*dde, "[run]"), c.result);
        ASSERT_EQ(RawServer::commands.size(), 1u);
        // GlobalSize answers 0 for a handle that has been freed. A refusal must free the block
        // just as an acceptance does.
        EXPECT_EQ(GlobalSize(RawServer::commands[0]), 0u) << "the block is freed";
    }
    rt::send(dde->self_value(), "End");
}

TEST_F(DdeTest, ASilentServerTimesOutAndItsLateAcknowledgementIsStillFreed) {
    HWND raw = RawServer::make();
    dde_state().execute_timeout_ms = 200;
    rt::Ref<TDde> dde = conversation("Raw");
    // Set after make(), which puts the answer back to Positive.
    RawServer::answer = RawServer::Answer::Silent;
    const DWORD before = GetTickCount();
    EXPECT_FALSE(execute(*dde, "[wait]"));
    EXPECT_GE(GetTickCount() - before, 200u);
    ASSERT_EQ(RawServer::commands.size(), 1u);
    // Kept in a local because the second make() below clears the command list.
    HGLOBAL block = RawServer::commands[0];
    // The timeout must not free the block: the server has not acknowledged it and may still be
    // reading it.
    EXPECT_EQ(block_text(block), "[wait]");

    // An acknowledgement from another window is no answer to it.
    HWND stranger = RawServer::make();
    // The block is right but the sender is wrong. A client that matched on the block alone would
    // free it here.
    PostMessageA(client_->hwnd(), WM_DDE_ACK, reinterpret_cast<WPARAM>(stranger),
                 dde_ack_lparam(kDdeAckPositive, block));
    pump();
    EXPECT_NE(GlobalSize(block), 0u);
    PostMessageA(client_->hwnd(), WM_DDE_ACK, reinterpret_cast<WPARAM>(raw),
                 dde_ack_lparam(kDdeAckPositive, block));
    pump();
    EXPECT_EQ(GlobalSize(block), 0u);
    // The entry for the command outlives the timeout, so that the late acknowledgement can be
    // matched, and goes when the block is freed.
    EXPECT_TRUE(dde_state().executions.empty());
    rt::send(dde->self_value(), "End");
}

TEST_F(DdeTest, AServerThatEndsFirstEndsTheClientWhichAnswersOnce) {
    HWND raw = RawServer::make();
    rt::Ref<TDde> dde = conversation("Raw");
    // Stands in for the server ending the conversation. The client has to answer with one
    // terminate and run bEnd, just as when it ends the conversation itself.
    PostMessageA(client_->hwnd(), WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(raw), 0);
    settle();
    EXPECT_EQ(RawServer::terminates, 1);
    EXPECT_EQ(journal(), std::vector<std::string>{"end(NIL)"});
    EXPECT_FALSE(dde->get("lActive").logical());
    EXPECT_TRUE(dde_state().objects.empty());

    // A terminate of no conversation gets no answer.
    PostMessageA(client_->hwnd(), WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(raw), 0);
    settle();
    EXPECT_EQ(RawServer::terminates, 1);
}

TEST_F(DdeTest, WithoutAServerExecuteAlertsAndEndIsHarmless) {
    // Static because the replacement for MSGALERT captures nothing and needs somewhere to leave
    // the text.
    static std::string alert;
    NativeDouble msg_alert("MSGALERT", [](rt::Args a) {
        alert = a[0].to_std_string();
        return Value();
    });
    // server_ refuses every service but "Sales" and no raw server exists, so nobody answers the
    // initiate.
    rt::Ref<TDde> dde = conversation("Nobody");
    EXPECT_FALSE(dde->get("lActive").logical());
    EXPECT_FALSE(execute(*dde, "[x]"));
    EXPECT_EQ(alert, "DDE Object not properly initialized!");
    rt::send(dde->self_value(), "End");
    settle();
    EXPECT_TRUE(journal().empty()) << "bEnd belongs to an active conversation";
    EXPECT_TRUE(dde_state().objects.empty());
}

TEST_F(DdeTest, AnEndBlockThatEndsAgainTerminatesOnce) {
    HWND raw = RawServer::make();
    rt::Ref<TDde> dde = conversation("Raw");
    ASSERT_EQ(dde->server(), raw);
    // Set after activation, since the block needs the object it belongs to. End runs the block,
    // which calls End again; that inner call must neither run the block nor send a terminate
    // again.
    dde->set("bEnd", rt::make_block(
                         [](rt::Args, rt::Captures c) {
                             journal().push_back("end");
                             return rt::send(c[0], "End");
                         },
                         dde->self_value()));
    rt::send(dde->self_value(), "End");
    settle();
    EXPECT_EQ(RawServer::terminates, 1);
    EXPECT_EQ(journal(), std::vector<std::string>{"end"});
}

TEST_F(DdeTest, AProgramCanServeItself) {
    client_->member(TWindow::k_bDdeInit) = rt::make_block([] { return Value(true); });
    client_->member(TWindow::k_bDdeExecute) = recording_block("self");
    // Leaves client_ as the one window set up to accept, so it is at both ends and every message
    // of the conversation goes to the window that sent it.
    server_->member(TWindow::k_bDdeInit) = Value();
    rt::Ref<TDde> dde = conversation("Me");
    EXPECT_EQ(dde->server(), client_->hwnd());
    EXPECT_TRUE(execute(*dde, "[me]"));
    ASSERT_EQ(journal().size(), 1u);
    rt::send(dde->self_value(), "End");
    settle();
    EXPECT_TRUE(dde_state().terminating.empty());
    EXPECT_TRUE(dde_state().conversations.empty());
}

TEST_F(DdeTest, NewByNameOfParameterMakesWhatThePositionalCallMakes) {
    const Value action = recording_block("action");
    const Value end = recording_block("end");
    // In the "some" row, positions count from 0 and the rest stay NIL: 1 is cTopic and 4 is bEnd.
    // Neither object is activated, so only what New sets is compared.
    const struct {
        const char* name;
        TDde::NewOptions named;
        std::vector<Value> positional;
    } cases[] = {
        {"all",
         {.cService = "Sales",
          .cTopic = "Orders",
          .cItem = "Total",
          .bAction = action,
          .bEnd = end},
         {"Sales", "Orders", "Total", action, end}},
        {"some", {.cTopic = "Orders", .bEnd = end}, testing::at(5, {{1, "Orders"}, {4, end}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Ref<TDde> named = TDde::make(c.named);
        rt::Ref<TDde> positional = TDde::make(rt::Args(c.positional));
        EXPECT_TRUE(testing::equal_members(*named, *positional));
        rt::send(named->self_value(), "End");
        rt::send(positional->self_value(), "End");
    }
}

TEST(DdeNatives, CommandBlocksHoldTheWholeTextAndAtomsRoundTrip) {
    // The last length, 65546, does not fit in 16 bits: a length cut to a word would keep only 10
    // characters. Length 0 still needs a one-byte block for the NUL.
    for (std::size_t n : {std::size_t{0}, std::size_t{5}, std::size_t{65536 + 10}}) {
        const std::string text(n, 'c');
        const Value h = rt::call_function("DDECOMMAND", {Value(text)});
        auto block = value_handle<HGLOBAL>(h);
        ASSERT_NE(block, nullptr) << n;
        EXPECT_EQ(GlobalSize(block), n + 1);
        EXPECT_EQ(rt::call_function("DDEGETCOMMAND", {h}).to_std_string(), text);
        // DDEGETCOMMAND only reads the block, so the test frees it.
        GlobalFree(block);
    }
    const Value atom = rt::call_function("GLOBALADDATOM", {"Kestrel.Orders"});
    ASSERT_NE(atom.as_int(), 0);
    EXPECT_EQ(rt::call_function("GLOBALGETATOMNAME", {atom}).to_std_string(), "Kestrel.Orders");
    // GlobalDeleteAtom returns 0 on success. Atoms are reference counted, so this one delete
    // matches the one add, and the name is then gone.
    EXPECT_EQ(rt::call_function("GLOBALDELATOM", {atom}).as_int(), 0);
    EXPECT_EQ(rt::call_function("GLOBALGETATOMNAME", {atom}).to_std_string(), "");
}

} // namespace
} // namespace kestrel::window_test
