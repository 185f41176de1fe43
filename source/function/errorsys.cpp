#include "source/function/errorsys.h"

#include "platform/user/wm.h"
#include "runtime/frame.h"
#include "runtime/function.h"
#include "runtime/lib/dbf.h"
#include "source/classes/button.h"
#include "source/classes/dialog.h"
#include "source/classes/listbox.h"
#include "source/classes/say.h"
#include "source/function/blocks.h"
#include "source/function/error_report.h"
#include "source/function/errors.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/draw.h"
#include "source/winapi/handles.h"
#include "source/winapi/menus.h"
#include "source/winapi/resources.h"

#include <win32/windows.h>
#include <win32/winnls.h>
#include <win32/winuser.h>
#include <win32/winuser_ctl.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kestrel {

using rt::Args;
using rt::Captures;
using rt::Value;

namespace {

constexpr const char* kReportName = "Error.log";
constexpr int kDialogWidth = 450;
constexpr int kButtonWidth = 30;
constexpr int kButtonHeight = 11;

// The dialog's layout is drawn in the control units of a dialog built in
// memory, two pixels each (the dialog's own size is in pixels): the column
// of Quit, 97.5, centres it in the 450 pixels of the dialog.
constexpr int kPixelsPerUnit = 2;
double px(double units) {
    return units * kPixelsPerUnit;
}

// The handler's way out: the framework's resources go, the exit code is 1,
// and the program ends where it stands (no window, loop or destructor of
// the failed program runs again).
[[noreturn]] void end_program() {
    free_resources();
    PostQuitMessage(0);
    std::fflush(nullptr);
    std::_Exit(1);
}

struct HandlerScope {
    HandlerScope() { error_sys_state().in_handler = true; }
    ~HandlerScope() { error_sys_state().in_handler = false; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// The errors settled without a report; nullopt for the others.
std::optional<Value> settled_silently(const rt::Error& err) {
    const int gencode = err.gencode();
    if (gencode == rt::EG_ZERODIV)
        return Value(0);
    const bool refused = gencode == rt::EG_OPEN && (err.oscode() == ERROR_SHARING_VIOLATION ||
                                                    err.oscode() == ERROR_ACCESS_DENIED);
    if ((refused || gencode == rt::EG_APPENDLOCK) && err.can_default()) {
        rt::dbf::set_net_err(true);
        return Value(false);
    }
    return std::nullopt;
}

std::string report_path() {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return kReportName;
    return std::string(cwd) + "/" + kReportName;
}

// Runs `body` under the error block {|| DoBreak()}, so that an error raised
// in it ends the body instead of coming back here. Answers what the body
// answered, false when an error ended it.
template <class Body>
bool under_do_break(Body&& body) {
    const Value previous =
        rt::set_error_block(rt::make_block([](Args) { return rt::call_function("DOBREAK"); }));
    bool done = false;
    rt::sequence([&] { done = body(); }, [](const Value&) {});
    rt::set_error_block(previous);
    return done;
}

std::string oem_to_ansi(std::string text) {
    OemToCharA(text.c_str(), text.data());
    return text;
}

// A block that answers `text`, as a say's text block.
Value text_block(std::string_view text) {
    return rt::make_block([](Args, Captures c) { return c[0]; }, Value(text));
}

// A button's action: stores `answer` in the choice and ends the dialog.
Value choose(const Value& dialog, const Value& choice, const Value& answer) {
    return rt::make_block(
        [](Args, Captures c) {
            rt::assign_ref(c[1], c[2]);
            rt::send(c[0], "End");
            return Value();
        },
        dialog, choice, answer);
}

void add_button(const rt::Ref<TDialog>& dlg, int top, double left, const char* caption,
                const Value& action, bool is_default) {
    TButton::make({.nRow = px(top),
                   .nCol = px(left),
                   .cCaption = caption,
                   .oWnd = dlg,
                   .bAction = action,
                   .nWidth = px(kButtonWidth),
                   .nHeight = px(kButtonHeight),
                   .lDefault = is_default,
                   .lPixel = true});
}

// The dialog of the error (in memory, modal); answers what the user chose:
// .T., .F. or NIL.
Value run_error_dialog(const Report& report, const ErrorButtons& buttons, bool written,
                       const std::string& path) {
    const int height = is_win_nt() ? 350 : 300;
    const int button_top = height / 2 - 11 - 2;
    rt::Ref<TDialog> dlg = TDialog::make(
        {.cCaption = "Kestrel for Harbour", .nWidth = kDialogWidth, .nHeight = height});
    const Value dialog = dlg->self_value();

    std::string message = report.description_line;
    if (!written)
        message += std::string(kReportName) + " could not be written";
    rt::Ref<TSay> label = TSay::make({.nRow = 0,
                                      .nCol = px(20),
                                      .bText = text_block(oem_to_ansi(message)),
                                      .oWnd = dlg,
                                      .lCentered = true,
                                      .lPixel = true,
                                      .nWidth = px(400),
                                      .nHeight = px(20)});
    Value& style = label->member(TWindow::k_nStyle);
    style = Value::integer(style.as_int() | SS_NOPREFIX);
    label->member(TWindow::k_nTop) = Value(3 * kPixelsPerUnit);
    label->member(TWindow::k_nLeft) = Value(52 * kPixelsPerUnit);
    label->member(TWindow::k_nBottom) = Value(25 * kPixelsPerUnit);
    label->member(TWindow::k_nRight) = Value(168 * kPixelsPerUnit);

    TSay::make({.nRow = px(24),
                .nCol = px(6),
                .bText = text_block("&Stack List"),
                .oWnd = dlg,
                .lPixel = true});

    Value items = Value::array();
    for (const std::string& line : report.stack)
        items.array_ptr()->push_back(Value(line));
    Value selected(report.stack.empty() ? std::string() : report.stack.front());
    TListBox::make({.nRow = px(33),
                    .nCol = px(3),
                    .bSetGet = setget(selected),
                    .aItems = items,
                    .nWidth = px(220),
                    .nHeight = px(button_top - 33 - 2),
                    .oWnd = dlg,
                    .lPixel = true});

    const Value choice = rt::make_reference();
    if (buttons.retry)
        add_button(dlg, button_top, buttons.retry_left, "&Retry", choose(dialog, choice, true),
                   false);
    add_button(dlg, button_top, buttons.quit_left, "&Quit", choose(dialog, choice, Value()),
               buttons.quit_is_default);
    if (buttons.dflt)
        add_button(dlg, button_top, buttons.default_left, "&Default", choose(dialog, choice, false),
                   false);
    if (written)
        TButton::make({.nRow = px(21),
                       .nCol = px(175),
                       .cCaption = "See Error.log file",
                       .oWnd = dlg,
                       .bAction = rt::make_block(
                           [](Args, Captures c) {
                               open_report(c[0].to_std_string());
                               return Value();
                           },
                           Value(path)),
                       .nWidth = px(46),
                       .nHeight = px(10),
                       .lPixel = true});

    HDC screen = GetDC(nullptr);
    HBITMAP logo = ks_bitmap(screen);
    ReleaseDC(nullptr, screen);
    dlg->Activate({.bPainted = block(
                       [](HDC dc, Captures c) {
                           draw_bitmap(dc, value_handle<HBITMAP>(c[0]), 6, 6, 0, 0, 0);
                       },
                       handle_value(logo)),
                   .lCentered = true,
                   .lModal = true});
    if (logo)
        delete_object(logo);
    return choice.deref();
}

} // namespace

ErrorSysState& error_sys_state() {
    static ErrorSysState state;
    return state;
}

ErrorButtons error_buttons(bool retry, bool dflt) {
    ErrorButtons b{.retry = retry, .dflt = dflt};
    const int n = 1 + (retry ? 1 : 0) + (dflt ? 1 : 0);
    const double w = kDialogWidth;
    if (n == 2) {
        b.quit_left = w / (4 * n) - kButtonWidth / 2.0;
        b.retry_left = (1.5 * w - n * kButtonWidth) / (2 * n);
        // Default beside Quit takes the column Retry would have.
        b.default_left = b.retry_left;
    } else {
        b.quit_left = w / 4 - kButtonWidth / 2.0;
        b.quit_is_default = true;
        b.retry_left = w / 12 - kButtonWidth / 2.0;
        b.default_left = w / 3 + b.retry_left;
    }
    return b;
}

void open_report(const std::string& absolute_path) {
    // The platform's own driver says whether anything shows on a screen.
    if (user::driver().name() == "headless") {
        error_sys_state().viewer_requests.push_back(absolute_path);
        return;
    }
    std::string program = "xdg-open";
    std::string file = absolute_path;
    char* argv[] = {program.data(), file.data(), nullptr};
    // Started twice removed, so the viewer is nobody's child here and leaves
    // no zombie behind; the middle process only starts it.
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0) {
            ::execvp(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    if (middle > 0)
        ::waitpid(middle, nullptr, 0);
}

rt::Value error_dialog(rt::Error& err) {
    rt::Ref<rt::Error> keep(&err);
    if (std::optional<Value> settled = settled_silently(err))
        return *settled;
    if (error_sys_state().in_handler) {
        std::fprintf(stderr, "Error inside the error handler: %s\n", error_message(err).c_str());
        end_program();
    }
    HandlerScope inside;

    // Level 0 is ErrorDialog, level 1 the error block. Describing a value
    // may run the program's own code (an object's cClassName); an error
    // raised there, or while writing, costs the report, not the dialog,
    // which then shows the error and its call stack alone.
    const std::string path = report_path();
    Report report;
    const bool written = under_do_break([&] {
        report = format_report(err, gather_report_facts(2));
        return write_report(path, report.text);
    });
    if (report.description_line.empty())
        report = {.text = {},
                  .description_line = description_line(err),
                  .stack = stack_lines(gather_frames(2))};
    // A retry goes back to the operation, which needs a loop to go back to.
    const ErrorButtons buttons =
        error_buttons(err.can_retry() && loop_running(), err.can_default());

    Value choice = run_error_dialog(report, buttons, written, path);
    if (choice.is_nil() || (choice.is_logical() && choice.logical() && !loop_running()))
        end_program();
    return choice;
}

void error_sys() {
    KESTREL_FRAME("ERRORSYS");
    rt::set_error_block(rt::make_block([](Args a) { return rt::call_function("ERRORDIALOG", a); }));
}

namespace {

Value ERRORSYS(Args) {
    error_sys();
    return {};
}
Value ERRORLINK(Args) {
    return {};
}
Value ERRORDIALOG(Args a) {
    rt::Error* err = rt::object_cast<rt::Error>(a[0]);
    return err ? error_dialog(*err) : Value();
}
Value DOBREAK(Args) {
    rt::do_break();
}
Value LOWMEMERROR(Args) {
    rt::Ref<rt::Error> err = ks_gen_error(KS_ERR_LOW_MEMORY, "");
    const Value block = rt::error_block();
    return block.is_block() ? block.eval({err->self_value()}) : Value();
}
Value NOTHING(Args) {
    return {};
}

const rt::FunctionRegistrar r1("ERRORSYS", &ERRORSYS);
const rt::FunctionRegistrar r2("ERRORLINK", &ERRORLINK);
const rt::FunctionRegistrar r3("ERRORDIALOG", &ERRORDIALOG);
const rt::FunctionRegistrar r4("DOBREAK", &DOBREAK);
const rt::FunctionRegistrar r5("__LOWMEMERROR", &LOWMEMERROR);
const rt::FunctionRegistrar r6("HB_GTSYS", &NOTHING);
const rt::FunctionRegistrar r7("KS_GT", &NOTHING);

// The start-up: the handler is in place before the program's main runs.
[[maybe_unused]] const bool installed = (error_sys(), true);

} // namespace

} // namespace kestrel
