// MsgRun and MsgWait: a small modal window showing a line of text while a
// piece of work runs in its start block, closing itself when the work ends.
#include "source/function/msgbox.h"

#include "runtime/function.h"
#include "source/classes/dialog.h"
#include "source/function/blocks.h"
#include "source/function/valtochar.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/kit.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <algorithm>
#include <string>

namespace kestrel {
namespace {

using rt::Value;

// Where the text is written, in pixels of the client area.
constexpr int kTextRow = 11;

std::string text_or(const Value& v, const char* fallback) {
    return v.is_nil() ? std::string(fallback) : val_to_char(v);
}

} // namespace

void msg_run(const Value& text_value, const Value& title, const Value& action) {
    const std::string text = text_or(text_value, "Please, wait...");
    const bool titled = !title.is_nil();
    const std::string caption = titled ? text_or(title, "") : std::string();
    // Cells: three rows without a caption, four with one; the width holds
    // the longer of the text and the title.
    const auto columns = static_cast<std::int64_t>(std::max(text.size(), caption.size()) + 4);
    const rt::Ref<TDialog> dlg =
        titled ? TDialog::make({.nTop = 0,
                                .nLeft = 0,
                                .nBottom = 4,
                                .nRight = columns,
                                .cCaption = caption,
                                .nStyle = static_cast<std::int64_t>(DS_MODALFRAME)})
               : TDialog::make({.nTop = 0,
                                .nLeft = 0,
                                .nBottom = 3,
                                .nRight = static_cast<std::int64_t>(text.size() + 4),
                                .nStyle = static_cast<std::int64_t>(DS_MODALFRAME | WS_POPUP)});
    dlg->member(TWindow::k_cMsg) = Value(text);
    const Value width =
        int_value(dlg->member(TWindow::k_nRight).as_int() - dlg->member(TWindow::k_nLeft).as_int());

    const Value work = action.is_block() ? action : block([](const Value&) { wait_seconds(1); });
    dlg->member(TDialog::k_bStart) = block(
        [](rt::Captures c) {
            // The window closes however the work ends, a BREAK out of it
            // included.
            try {
                c[1].eval({c[0]});
            } catch (...) {
                rt::send(c[0], "End");
                throw;
            }
            rt::send(c[0], "End");
            sys_refresh();
        },
        dlg->self_value(), work);

    const Value painted = block(
        [](const Value&, const Value&, const Value& self, rt::Captures c) {
            auto* d = rt::object_cast<TDialog>(self);
            if (!d)
                return;
            const std::string shown = val_to_char(d->member(TWindow::k_cMsg));
            d->Say(TWindow::SayOptions{.nRow = kTextRow,
                                       .nCol = 0,
                                       .xText = Value(xpad_centre(shown, int_arg(c[0]))),
                                       .xClrFore = d->member(TWindow::k_nClrText),
                                       .nClrBack = d->member(TWindow::k_nClrPane).as_int(),
                                       .lPixel = true});
        },
        width);
    dlg->Activate({.bPainted = painted, .lCentered = true, .lModal = true});
}

void msg_wait(const Value& text, const Value& title, const Value& seconds) {
    const double wait = seconds.is_number() ? seconds.as_double() : 4.0;
    msg_run(
        text, title,
        block([](const Value&, rt::Captures c) { wait_seconds(c[0].as_double()); }, Value(wait)));
}

namespace {

rt::Value MSGRUN(rt::Args a) {
    msg_run(a[0], a[1], a[2]);
    return {};
}

rt::Value MSGWAIT(rt::Args a) {
    msg_wait(a[0], a[1], a[2]);
    return {};
}

const rt::FunctionRegistrar r1("MSGRUN", &MSGRUN);
const rt::FunctionRegistrar r2("MSGWAIT", &MSGWAIT);

} // namespace

} // namespace kestrel
