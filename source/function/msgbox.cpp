// The message-box family, the About box, the beeps, the pixel padding of
// text and the two waits.
#include "source/function/msgbox.h"

#include "runtime/function.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/text.h"
#include "source/function/valtochar.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <win32/shellapi.h>
#include <win32/windows.h>
#include <win32/winuser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace kestrel {

// Turns runtime values into text and shows them in message boxes, pads text to a width in pixels,
// and waits while messages keep being handled. The MSG family meets in msg_box, which takes
// caption, buttons and the meaning of the answer from one table; MSGBOXTYPE and the About natives
// call the system themselves. Padding measures text on the screen's DC instead of counting
// characters. Both waits take turns between sleeping until a message comes and calling
// sys_refresh, and give up when that answers false. The registrars at the end bind the native
// names.
std::string msg_text(const rt::Value& v) {
    switch (v.type()) {
    case rt::Type::Nil:
        return "nil";
    case rt::Type::String:
        return v.to_std_string();
    case rt::Type::Number: {
        // Integers are written without decimals, other numbers with six: 5 gives "5" and 2.5 gives
        // "2.500000".
        if (v.is_int())
            return std::to_string(v.as_int());
        // "%f" writes the largest double with 309 digits before the point; with sign, point, six
        // decimals and the closing NUL that is 318 characters, so the buffer holds any double.
        char text[512];
        std::snprintf(text, sizeof text, "%f", v.as_double());
        return text;
    }
    case rt::Type::Date:
        return rt::dtoc(v);
    case rt::Type::Logical:
        return v.logical() ? ".T." : ".F.";
    case rt::Type::Array:
        return "Array";
    case rt::Type::Object:
        return "Object";
    case rt::Type::Reference:
        // A reference shows what it refers to, so one to an array reads "Array".
        return msg_text(v.deref());
    default:
        return "ValtoChar not suported type yet";
    }
}

namespace {

// What one kind of box shows and how its answer is read; the caption serves when the caller gives
// none.
struct BoxRow {
    const char* caption;
    UINT flags;
    int positive; // the button whose press answers .T.; 0: the box answers NIL
};

// msg_box uses the kind's numeric value as the index, so the rows must stay in the order of
// MsgBoxKind, and a new kind needs its row at the same place. MB_DEFBUTTON2 makes No the button
// that Enter presses.
constexpr std::array<BoxRow, 8> kBoxes{{
    {"Information", MB_ICONINFORMATION, 0},
    {"Alert", MB_ICONWARNING, 0},
    {"Alert", MB_ICONWARNING, 0},
    {"Stop", MB_ICONERROR, 0},
    {"Select an option", MB_ICONQUESTION | MB_YESNO, IDYES},
    {"Select an option", MB_DEFBUTTON2 | MB_ICONQUESTION | MB_YESNO, IDYES},
    {"Select an option", MB_DEFBUTTON2 | MB_ICONQUESTION | MB_YESNO, IDYES},
    {"Select an option", MB_ICONQUESTION | MB_RETRYCANCEL, IDRETRY},
}};

} // namespace

rt::Value msg_box(MsgBoxKind kind, rt::Args args) {
    const BoxRow& row = kBoxes[static_cast<std::size_t>(kind)];
    // No argument at all gives an empty box, but an explicit NIL is shown as "nil".
    const std::string text = args.size() == 0 ? std::string() : msg_text(args[0]);
    // The second argument counts only when exactly two came; when it is NIL the row's caption is
    // used.
    const std::string caption =
        args.size() == 2 && !args[1].is_nil() ? msg_text(args[1]) : std::string(row.caption);
    const int pressed = MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), row.flags);
    if (!row.positive)
        return {};
    // Any other outcome is .F., including Cancel and the 0 that MessageBoxA answers when it fails.
    return rt::Value(pressed == row.positive);
}

namespace {

rt::Value box_of(MsgBoxKind kind, const rt::Value& text, const rt::Value& caption) {
    // A NIL caption is left out of the arguments, so msg_box sees one argument and takes the
    // caption from its table.
    if (caption.is_nil())
        return msg_box(kind, {text});
    return msg_box(kind, {text, caption});
}

} // namespace

void msg_info(const rt::Value& text, const rt::Value& caption) {
    box_of(MsgBoxKind::Info, text, caption);
}
void msg_alert(const rt::Value& text, const rt::Value& caption) {
    box_of(MsgBoxKind::Alert, text, caption);
}
void msg_stop(const rt::Value& text, const rt::Value& caption) {
    box_of(MsgBoxKind::Stop, text, caption);
}
bool msg_yes_no(const rt::Value& text, const rt::Value& caption) {
    // The YesNo row names a positive button, so msg_box answers a logical here and never NIL.
    return box_of(MsgBoxKind::YesNo, text, caption).logical();
}

void msg_beep() {
    MessageBeep(MB_OK);
}

// ---------------------------------------------------------------------------
// Pixel padding

namespace {

// The width of the text on the screen DC in its default font.
int screen_width(std::string_view text) {
    WindowDC dc(nullptr, nullptr);
    // Starts at zero, so a failed measurement reads as no width, which the padding functions treat
    // as a fill that takes no room. The length is passed along because a view need not end in a
    // NUL.
    SIZE size{};
    GetTextExtentPoint32A(dc.get(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Adds the fill character on one side until the text is `width` wide. A
// fill character that takes no room would never get there.
std::string pad_to(std::string text, int width, char fill, bool on_right) {
    const int step = screen_width(std::string_view(&fill, 1));
    if (step <= 0)
        return text;
    // The text is measured once and each fill adds its own width. The result may pass `width` by
    // less than one fill: from 90 to 100 with a fill of 4 goes 94, 98, 102. Text that is already
    // wide enough is not cut.
    int have = screen_width(text);
    while (have < width) {
        if (on_right)
            text += fill;
        else
            text.insert(text.begin(), fill);
        have += step;
    }
    return text;
}

} // namespace

std::string xpad_centre(std::string_view text, int width, char fill) {
    std::string trimmed = rt::lib::alltrim(text);
    const int have = screen_width(trimmed);
    const int step = screen_width(std::string_view(&fill, 1));
    // The blanks around the text are gone even when no padding is added, unlike in the other two
    // padding functions.
    if (have >= width || step <= 0)
        return trimmed;
    // The count is rounded down, so the result stays within `width` by this reckoning. With width
    // 100, text 63 and fill 4, 37 / 4 gives 9 fills: 4 go before and 5 after, the odd one to the
    // right.
    const std::size_t length = trimmed.size() + static_cast<std::size_t>((width - have) / step);
    const std::size_t before = (length - trimmed.size()) / 2;
    return std::string(before, fill) + trimmed +
           std::string(length - trimmed.size() - before, fill);
}

std::string xpad_right(std::string_view text, int width, char fill) {
    return pad_to(std::string(text), width, fill, true);
}

std::string xpad_left(std::string_view text, int width, char fill) {
    return pad_to(std::string(text), width, fill, false);
}

// ---------------------------------------------------------------------------
// Waiting

namespace {

// How long one sleep of WaitSeconds lasts at most: messages that come
// meanwhile wake it sooner.
constexpr DWORD kWaitSlice = 50;

} // namespace

bool wait_seconds(double seconds) {
    const ULONGLONG start = GetTickCount64();
    // A negative, infinite or NaN time becomes 0, so an infinite one does not wait for ever.
    const double ms = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    // Far beyond any wait a program means; the sum cannot overflow.
    const auto wanted = static_cast<ULONGLONG>(std::min(ms, 1e15));
    const ULONGLONG end = start + wanted;
    for (;;) {
        // Messages are handled before the clock is read, so even a wait of 0 seconds handles them
        // once.
        if (!sys_refresh())
            return false;
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return true;
        // `now` is below `end` here, so the unsigned difference cannot wrap and the slice is at
        // least 1. With 120 ms left and no messages, the sleeps are about 50, 50 and 20.
        const DWORD slice = static_cast<DWORD>(std::min<ULONGLONG>(end - now, kWaitSlice));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
    }
}

bool stop_until(const rt::Value& condition) {
    // Without a block there is nothing to wait for, and the call ends at once as if the condition
    // held.
    if (!condition.is_block())
        return true;
    for (;;) {
        // Tested before the first sleep, so a condition that already holds returns without needing
        // a message.
        if (condition.eval().logical())
            return true;
        // This sleep has no time limit: the condition is tested again only after a message has
        // arrived, so it must be one that messages bring about.
        WaitMessage();
        if (!sys_refresh())
            return false;
    }
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

// The kind is a template argument because a registered native receives nothing but its arguments;
// each kind so gets a function of its own.
template <MsgBoxKind Kind>
rt::Value family(rt::Args a) {
    return msg_box(Kind, a);
}

rt::Value VALTOCHAR(rt::Args a) {
    return rt::Value(msg_text(a[0]));
}

// MSGBOXTYPE( hWnd, cText, cCaption, nFlags ): a NIL caption is MessageBox's
// own.
rt::Value MSGBOXTYPE(rt::Args a) {
    const std::string text = a[1].is_nil() ? std::string() : msg_text(a[1]);
    // Made even for a NIL caption, since the text must outlive the call; the "nil" it then holds
    // is not shown, because a null pointer is passed instead.
    const std::string caption = msg_text(a[2]);
    return int_value(MessageBoxA(value_handle<HWND>(a[0]), text.c_str(),
                                 a[2].is_nil() ? nullptr : caption.c_str(),
                                 static_cast<UINT>(a[3].as_int())));
}

// MSGABOUT( [xApp], [xOther] )
rt::Value MSGABOUT(rt::Args a) {
    const std::string app = a.size() == 0 ? std::string() : msg_text(a[0]);
    // As in msg_box, the second text counts only when exactly two arguments came.
    const std::string other = a.size() == 2 ? msg_text(a[1]) : std::string("About");
    ShellAboutA(GetActiveWindow(), app.c_str(), other.c_str(), nullptr);
    return {};
}

// MSGABOUTICON( xApp, xOther, hIcon )
rt::Value MSGABOUTICON(rt::Args a) {
    // NIL gives an empty text here, whereas MSGABOUT would show it as "nil".
    const std::string app = a[0].is_nil() ? std::string() : msg_text(a[0]);
    const std::string other = a[1].is_nil() ? std::string() : msg_text(a[1]);
    return int_value(
        ShellAboutA(GetActiveWindow(), app.c_str(), other.c_str(), value_handle<HICON>(a[2])));
}

rt::Value MSGBEEP(rt::Args) {
    msg_beep();
    return {};
}

rt::Value MESSAGEBEEP(rt::Args a) {
    return rt::Value(MessageBeep(static_cast<UINT>(a[0].as_int())) != FALSE);
}

rt::Value WAITSECONDS(rt::Args a) {
    // Anything but a number waits one second. The native answers NIL whether the time ran out or
    // the wait was broken off.
    wait_seconds(a[0].is_number() ? a[0].as_double() : 1.0);
    return {};
}

rt::Value STOPUNTIL(rt::Args a) {
    stop_until(a[0]);
    return {};
}

// XPADC / XPADR / XPADL( cText, nPixels, [cFill] )
template <std::string (*Pad)(std::string_view, int, char)>
rt::Value pad(rt::Args a) {
    // Only the first character of cFill is used; an empty or non-text one means a blank.
    const char fill = a[2].is_string() && a[2].len() > 0 ? a[2].str()[0] : ' ';
    return rt::Value(Pad(a[0].str(), coord_arg(a[1]), fill));
}

// VALTOCHAR is msg_text itself, so a program gets the same text that a box would show for the
// value.
const rt::FunctionRegistrar r1("VALTOCHAR", &VALTOCHAR);
const rt::FunctionRegistrar r2("MSGINFO", &family<MsgBoxKind::Info>);
const rt::FunctionRegistrar r3("MSGALERT", &family<MsgBoxKind::Alert>);
const rt::FunctionRegistrar r4("MSGWARNING", &family<MsgBoxKind::Warning>);
const rt::FunctionRegistrar r5("MSGSTOP", &family<MsgBoxKind::Stop>);
const rt::FunctionRegistrar r6("MSGYESNO", &family<MsgBoxKind::YesNo>);
const rt::FunctionRegistrar r7("MSGYESNODEFNO", &family<MsgBoxKind::YesNoDefNo>);
const rt::FunctionRegistrar r8("MSGNOYES", &family<MsgBoxKind::NoYes>);
const rt::FunctionRegistrar r9("MSGRETRYCANCEL", &family<MsgBoxKind::RetryCancel>);
const rt::FunctionRegistrar r10("MSGBOXTYPE", &MSGBOXTYPE);
const rt::FunctionRegistrar r11("MSGABOUT", &MSGABOUT);
const rt::FunctionRegistrar r12("MSGABOUTICON", &MSGABOUTICON);
const rt::FunctionRegistrar r13("MSGBEEP", &MSGBEEP);
const rt::FunctionRegistrar r14("MESSAGEBEEP", &MESSAGEBEEP);
const rt::FunctionRegistrar r15("WAITSECONDS", &WAITSECONDS);
const rt::FunctionRegistrar r16("STOPUNTIL", &STOPUNTIL);
const rt::FunctionRegistrar r17("XPADC", &pad<&xpad_centre>);
const rt::FunctionRegistrar r18("XPADR", &pad<&xpad_right>);
const rt::FunctionRegistrar r19("XPADL", &pad<&xpad_left>);

} // namespace

} // namespace kestrel
