// The error handler: the errors it settles without a word, the dialog it
// shows for the others (the stack list against the report, the buttons it
// offers and where they stand, what each answers), the report that cannot
// be written, and the ways it ends the program.
#include "framework/dialog/dialog_fixture.h"
#include "platform/kernel/temp_tree.h"

#include "runtime/frame.h"
#include "runtime/function.h"
#include "runtime/lib/dbf.h"
#include "source/function/errorsys.h"
#include "source/function/sysinfo.h"

#include <win32/winreg.h>

#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace kestrel {
namespace {

using dialog_test::DialogTest;
using rt::Value;

// What the test does once the error dialog is up and idle; each step runs
// once, and may set the next.
std::function<void(HWND)> g_on_idle;

LRESULT CALLBACK owner_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ENTERIDLE && wp == MSGF_DIALOGBOX && g_on_idle) {
        auto step = std::move(g_on_idle);
        g_on_idle = nullptr;
        step(reinterpret_cast<HWND>(lp));
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

std::string text_of(HWND h) {
    char buf[512];
    const int n = GetWindowTextA(h, buf, sizeof buf);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string class_of(HWND h) {
    char buf[64];
    const int n = GetClassNameA(h, buf, sizeof buf);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::vector<HWND> children(HWND dlg, const char* cls) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (strcasecmp(class_of(c).c_str(), cls) == 0)
            out.push_back(c);
    return out;
}

HWND child_titled(HWND dlg, const std::string& text) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (text_of(c) == text)
            return c;
    return nullptr;
}

// A push button of the dialog's bottom row: its caption, its left edge in
// the dialog's client pixels, and whether it is the default push button.
struct Placed {
    std::string caption;
    int x = 0;
    bool dflt = false;
};

std::vector<Placed> button_row(HWND dlg) {
    std::vector<Placed> row;
    for (HWND b : children(dlg, "BUTTON")) {
        const std::string caption = text_of(b);
        if (caption.rfind("See ", 0) == 0)
            continue;
        RECT r;
        GetWindowRect(b, &r);
        POINT p{r.left, r.top};
        ScreenToClient(dlg, &p);
        row.push_back({caption, static_cast<int>(p.x),
                       (GetWindowLongA(b, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON});
    }
    std::sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    return row;
}

// The row against the layout's columns, in control units of two pixels
// (give or take the rounding of dialog units).
bool row_is(const std::vector<Placed>& row, const std::vector<Placed>& want) {
    if (row.size() != want.size())
        return false;
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i].caption != want[i].caption || std::abs(row[i].x - 2 * want[i].x) > 1 ||
            row[i].dflt != want[i].dflt)
            return false;
    return true;
}

std::string describe(const std::vector<Placed>& row) {
    std::string out;
    for (const Placed& p : row)
        out += p.caption + "@" + std::to_string(p.x) + (p.dflt ? "* " : " ");
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The "Called from" lines of a report, without their CR LF.
std::vector<std::string> called_from_lines(const std::string& report) {
    std::vector<std::string> out;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("   Called from: ", 0) == 0)
            out.push_back(line.substr(0, line.size() - 1));
    return out;
}

class ErrorSysTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = u"TErrorOwner";
        RegisterClassW(&wc);
        owner_ = CreateWindowExW(0, u"TErrorOwner", u"Orders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // A dialog opened before any loop runs is owned by the application's
        // window.
        set_app_window(owner_);
        pump();
        previous_block_ = rt::error_block();
        error_sys();
        rt::dbf::set_net_err(false);
    }
    void TearDown() override {
        g_on_idle = nullptr;
        rt::set_error_block(previous_block_);
        DialogTest::TearDown();
    }

    // An open error as the tables raise it: it may be retried or defaulted.
    static rt::Ref<rt::Error> open_error(int oscode = 2) {
        return rt::make_error({.gencode = rt::EG_OPEN,
                               .subcode = 1001,
                               .subsystem = "DBFNTX",
                               .filename = "orders.dbf",
                               .oscode = oscode,
                               .can_retry = true,
                               .can_default = true});
    }

    // Raises `err` from two program frames, as an operation of the program
    // would.
    static rt::RecoveryResult raise(rt::Error& err) {
        rt::Frame main("MAIN", "main.prg", 12);
        rt::Frame open("OPENORDERS", "orders.prg", 40);
        return rt::launch_error(err);
    }

    static std::string report_path() { return (std::filesystem::current_path() / "Error.log"); }

    test::TempTree home_tree_;
    test::ScopedEnv home_{"KESTREL_HOME", home_tree_.path("home").c_str()};
    HWND owner_ = nullptr;

private:
    Value previous_block_;
};

TEST_F(ErrorSysTest, SilentPathsNeitherReportNorAsk) {
    struct Case {
        const char* name;
        int gencode, oscode;
        bool can_default;
        Value answer;
        bool net_err;
    };
    const Case cases[] = {
        {"zero divisor", rt::EG_ZERODIV, 0, false, Value(0), false},
        {"open shared elsewhere", rt::EG_OPEN, 32, true, Value(false), true},
        {"open denied", rt::EG_OPEN, 5, true, Value(false), true},
        {"append lock", rt::EG_APPENDLOCK, 0, true, Value(false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::dbf::set_net_err(false);
        rt::Ref<rt::Error> err = rt::make_error(
            {.gencode = c.gencode, .oscode = c.oscode, .can_default = c.can_default});
        const Value answer = rt::call_function("ERRORDIALOG", {err->self_value()});
        EXPECT_TRUE(answer == c.answer) << answer.valtype();
        EXPECT_EQ(rt::dbf::net_err(), c.net_err);
    }
    // A division in program code yields 0 through the installed block.
    EXPECT_EQ((Value(7) / Value(0)).as_int(), 0);
    EXPECT_FALSE(std::filesystem::exists(report_path()));
    EXPECT_TRUE(registry_state().modal.empty());
}

// The dialog's stack list is the report's "Called from" lines with the
// first selected; the viewer is asked for the report's absolute path
// (recorded, headless) and the dialog stays; Default answers the default.
TEST_F(ErrorSysTest, TheDialogListsTheReportsStackAndDefaultTakesTheDefault) {
    LoopRunningScope running;
    std::vector<std::string> listed, logged;
    LRESULT selected = -1;
    std::vector<Placed> row;
    g_on_idle = [&](HWND dlg) {
        row = button_row(dlg);
        const std::vector<HWND> lists = children(dlg, "LISTBOX");
        ASSERT_EQ(lists.size(), 1u);
        selected = SendMessageA(lists[0], LB_GETCURSEL, 0, 0);
        const auto n = SendMessageA(lists[0], LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char item[512] = {};
            SendMessageA(lists[0], LB_GETTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(item));
            listed.emplace_back(item);
        }
        logged = called_from_lines(read_file(report_path()));
        click_on(child_titled(dlg, "See Error.log file"));
        g_on_idle = [](HWND dlg) {
            EXPECT_TRUE(IsWindow(dlg)) << "the dialog closed on See Error.log file";
            click_on(child_titled(dlg, "&Default"));
        };
    };
    rt::Ref<rt::Error> err = open_error();
    const rt::RecoveryResult result = raise(*err);

    EXPECT_EQ(result.action, rt::Recovery::Default);
    EXPECT_TRUE(row_is(row, {{"&Retry", 22}, {"&Quit", 97, true}, {"&Default", 172}}))
        << describe(row);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "   Called from: orders.prg => OPENORDERS(40)");
    EXPECT_EQ(listed, logged);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(error_sys_state().viewer_requests, std::vector<std::string>{report_path()});
    struct stat st {};
    ASSERT_EQ(::stat(report_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(error_sys_state().in_handler);
}

TEST_F(ErrorSysTest, RetryAnswersRetryWhileALoopRuns) {
    LoopRunningScope running;
    g_on_idle = [](HWND dlg) { click_on(child_titled(dlg, "&Retry")); };
    rt::Ref<rt::Error> err = open_error();
    EXPECT_EQ(raise(*err).action, rt::Recovery::Retry);
}

// Before any message loop runs there is nothing to retry into: Retry is not
// offered, and Quit and Default share the two-button layout.
TEST_F(ErrorSysTest, RetryIsNotOfferedBeforeTheLoop) {
    ASSERT_FALSE(loop_running());
    std::vector<Placed> row;
    g_on_idle = [&](HWND dlg) {
        row = button_row(dlg);
        click_on(child_titled(dlg, "&Default"));
    };
    rt::Ref<rt::Error> err = open_error();
    EXPECT_EQ(raise(*err).action, rt::Recovery::Default);
    EXPECT_TRUE(row_is(row, {{"&Quit", 41}, {"&Default", 153}})) << describe(row);
}

// The layout's figures are in the control units of a dialog built in
// memory, two pixels each, while the dialog's own size is in pixels: so
// drawn, the list box spans the dialog, Quit stands at its centre, and
// every control lies inside the client area.
TEST_F(ErrorSysTest, TheLayoutFillsTheDialog) {
    LoopRunningScope running;
    std::vector<std::string> outside;
    RECT client{}, list{}, quit{};
    g_on_idle = [&](HWND dlg) {
        GetClientRect(dlg, &client);
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
            if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
                outside.push_back(text_of(c));
            if (class_of(c) == "ListBox")
                list = r;
            if (text_of(c) == "&Quit")
                quit = r;
        }
        click_on(child_titled(dlg, "&Default"));
    };
    rt::Ref<rt::Error> err = open_error();
    raise(*err);
    EXPECT_TRUE(outside.empty()) << (outside.empty() ? std::string() : outside.front());
    EXPECT_GE(list.right - list.left, 2 * 220);
    EXPECT_GE(2 * (list.right - list.left), client.right * 19 / 10);
    EXPECT_LE(std::abs((quit.left + quit.right) - client.right), 4);
}

TEST_F(ErrorSysTest, ButtonColumnsOfTheLayouts) {
    struct Case {
        bool retry, dflt;
        double retry_left, quit_left, default_left;
        bool quit_is_default;
    };
    const Case cases[] = {
        {false, false, 22.5, 97.5, 172.5, true},
        {true, false, 153.75, 41.25, 153.75, false},
        {true, true, 22.5, 97.5, 172.5, true},
        {false, true, 153.75, 41.25, 153.75, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.retry) + std::to_string(c.dflt));
        const ErrorButtons b = error_buttons(c.retry, c.dflt);
        EXPECT_DOUBLE_EQ(b.quit_left, c.quit_left);
        EXPECT_EQ(b.quit_is_default, c.quit_is_default);
        if (c.retry) {
            EXPECT_DOUBLE_EQ(b.retry_left, c.retry_left);
        }
        if (c.dflt) {
            EXPECT_DOUBLE_EQ(b.default_left, c.default_left);
        }
    }
}

// A report that cannot be written, because a folder stands in its place or
// because describing an argument raised an error of its own: the dialog
// still shows the error and its call stack, says so, and offers no report.
TEST_F(ErrorSysTest, AReportThatCannotBeWrittenIsSaidInTheDialog) {
    rt::Class& raising = rt::Class::define("TREPORTRAISES");
    raising.add_block_method(
        "cClassName", rt::make_block([](rt::Args) { return rt::raise_arg_error(1081, "+", {}); }));
    struct Case {
        const char* name;
        bool folder_in_the_way;
        Value arg;
    };
    const Case cases[] = {
        {"folder in the way", true, Value("orders")},
        {"argument that raises", false, Value(raising.instantiate())},
    };
    LoopRunningScope running;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(report_path());
        if (c.folder_in_the_way)
            std::filesystem::create_directory(report_path()); // no file can take its place
        std::string label;
        std::vector<std::string> listed;
        bool offers_old_report = true;
        g_on_idle = [&](HWND dlg) {
            for (HWND s : children(dlg, "STATIC"))
                if (text_of(s).find("Error description") != std::string::npos)
                    label = text_of(s);
            for (HWND list : children(dlg, "LISTBOX"))
                for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
                    char item[512] = {};
                    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(item));
                    listed.emplace_back(item);
                }
            offers_old_report = child_titled(dlg, "See Error.log file") != nullptr;
            click_on(child_titled(dlg, "&Default"));
        };
        rt::Ref<rt::Error> err = open_error();
        err->set_args({c.arg});
        EXPECT_EQ(raise(*err).action, rt::Recovery::Default);
        EXPECT_NE(label.find("DBFNTX/1001  Open error: orders.dbf"), std::string::npos) << label;
        EXPECT_NE(label.find("Error.log could not be written"), std::string::npos) << label;
        EXPECT_EQ(listed, (std::vector<std::string>{"   Called from: orders.prg => OPENORDERS(40)",
                                                    "   Called from: main.prg => MAIN(12)"}));
        EXPECT_FALSE(offers_old_report);
        EXPECT_FALSE(std::filesystem::is_regular_file(report_path()));
        EXPECT_FALSE(error_sys_state().in_handler);
    }
}

// Memory Low is a warning with a default: the block sees it and its answer
// comes back.
TEST_F(ErrorSysTest, LowMemoryEvaluatesTheBlockWithErrorFour) {
    std::string seen;
    rt::set_error_block(rt::make_block([&seen](rt::Args a) {
        rt::Error* err = rt::object_cast<rt::Error>(a[0]);
        seen = std::string(err->subsystem()) + "/" + std::to_string(err->subcode()) + " " +
               std::string(err->description()) + (err->can_default() ? " default" : "");
        return Value(false);
    }));
    const Value answer = rt::call_function("__LOWMEMERROR");
    EXPECT_EQ(seen, "BASE/5300 Memory Low default");
    EXPECT_TRUE(answer.is_logical() && !answer.logical());
}

using ErrorSysDeathTest = ErrorSysTest;

// An error that allows neither retry nor default offers Quit alone, as the
// default button; Quit ends the program with exit code 1.
TEST_F(ErrorSysDeathTest, QuitEndsTheProgramWithExitCode1) {
    EXPECT_EXIT(
        {
            g_on_idle = [](HWND dlg) {
                if (!row_is(button_row(dlg), {{"&Quit", 97, true}}))
                    std::_Exit(2);
                click_on(child_titled(dlg, "&Quit"));
            };
            rt::Ref<rt::Error> err = rt::make_error({.gencode = rt::EG_ARG, .subcode = 1081});
            raise(*err);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "");
}

// An error raised inside the handler's own dialog: one line on stderr and
// the end of the program, never a second dialog.
TEST_F(ErrorSysDeathTest, AnErrorInsideTheHandlerEndsTheProgram) {
    EXPECT_EXIT(
        {
            g_on_idle = [](HWND) {
                g_on_idle = [](HWND) { std::_Exit(4); }; // a second dialog came up
                rt::raise_arg_error(1081, "+", {});
            };
            rt::Ref<rt::Error> err = open_error();
            raise(*err);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "Error inside the error handler: Error BASE/1081");
}

TEST_F(ErrorSysTest, TheProcessorIsNamedByTheRegistryElseByTheHost) {
    const char* key = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    const char name[] = "Registry CPU";
    RegSetValueExA(h, "ProcessorNameString", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                   sizeof name);
    RegCloseKey(h);
    EXPECT_EQ(get_cpu(), "Registry CPU");

    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    const std::string host = get_cpu();
    EXPECT_FALSE(host.empty());
    EXPECT_NE(host, "Registry CPU");
    EXPECT_GE(get_cpu_speed(), 50);
}

} // namespace
} // namespace kestrel
