// The ready-made ways to tell the user something or ask a question: the
// message-box family on the system MessageBox, the About box, the beeps,
// Alert's row of buttons, MsgRun's progress window around a piece of work,
// and the two waits.
//
// Natives: VALTOCHAR, MSGINFO, MSGALERT, MSGWARNING, MSGSTOP, MSGYESNO,
// MSGYESNODEFNO, MSGNOYES, MSGRETRYCANCEL, MSGBOXTYPE, MSGABOUT,
// MSGABOUTICON, MSGBEEP, MESSAGEBEEP, ALERT, MSGRUN, MSGWAIT, WAITSECONDS,
// STOPUNTIL, XPADC, XPADR, XPADL.
//
// The family: MSGINFO( [xText], [xCaption] ) and the others show xText (any
// value, as VALTOCHAR writes it; "" with no argument) under the kind's own
// caption, which xCaption replaces only when exactly two arguments are
// given (a NIL one keeps it), owned by the active window. The questions
// answer whether their positive button (Yes, Retry) was pressed, the rest
// NIL.
//
// Alert( cMsg, aOptions, cTitle, nDefault, xIcon ) answers the number of
// the option pressed, 0 when the dialog was closed otherwise (Esc, the
// close box). The dialog is sized to its text (at most 500 x 400 pixels,
// scrolled beyond), its buttons in one centred row that widens the dialog
// when they need it; an nDefault outside 1..Len(aOptions) focuses the first
// button.
//
// MsgRun( cText, cTitle, bAction ) shows cText in a small window (with a
// caption only when there is a title) while bAction( oDlg ) runs, and closes
// it when the action returns or breaks out; the action may change
// oDlg:cMsg and repaint.
//
// WaitSeconds( nSeconds ) waits on the monotonic 64-bit tick clock in
// sleeping slices, running the messages that come meanwhile (SysRefresh);
// StopUntil( bCondition ) waits for messages and runs them until the block
// answers .T. (a condition that is no block holds at once). Both end early
// at WM_QUIT, which stays queued for the loop that ends on it.
#pragma once

#include "runtime/value.h"
#include "source/classes/options.h"

#include <win32/windef.h>

#include <string>

namespace kestrel {

// The message-box text of a value: NIL "nil", numbers as digits (reals
// with six decimals), dates by DToC, logicals ".T." / ".F.", text as it is,
// "Array" and "Object", and "ValtoChar not suported type yet" for blocks,
// hashes and pointers.
std::string msg_text(const rt::Value& v);

// The members of the family.
enum class MsgBoxKind { Info, Alert, Warning, Stop, YesNo, YesNoDefNo, NoYes, RetryCancel };

// MSGINFO and its siblings with the arguments as given by name.
rt::Value msg_box(MsgBoxKind kind, rt::Args args);

// The C++ face of the family: a NIL caption keeps the kind's own.
void msg_info(const rt::Value& text, const rt::Value& caption = {});
void msg_alert(const rt::Value& text, const rt::Value& caption = {});
void msg_stop(const rt::Value& text, const rt::Value& caption = {});
bool msg_yes_no(const rt::Value& text, const rt::Value& caption = {});

// MSGBEEP: the system sound of MB_OK.
void msg_beep();

// Alert's parameters, in order.
#define KESTREL_ALERT_PARAMS(X)                                                                    \
    X(Value, cMsg)                                                                                 \
    X(Value, aOptions)                                                                             \
    X(Value, cTitle)                                                                               \
    X(Number, nDefault)                                                                            \
    X(Value, xIcon)
KESTREL_OPTIONS(AlertOptions, KESTREL_ALERT_PARAMS);

// ALERT: the number of the chosen option, 0 for none.
int alert(rt::Args args);
inline int alert(const AlertOptions& o) {
    return alert(o.args());
}

// MSGRUN( cText, cTitle, bAction ) and MSGWAIT( cText, cTitle, nSeconds ).
void msg_run(const rt::Value& text = {}, const rt::Value& title = {}, const rt::Value& action = {});
void msg_wait(const rt::Value& text = {}, const rt::Value& title = {},
              const rt::Value& seconds = {});

// WAITSECONDS: false when it stopped at WM_QUIT.
bool wait_seconds(double seconds = 1);
// STOPUNTIL: true once the condition held, false when WM_QUIT came first.
bool stop_until(const rt::Value& condition);

// XPADC, XPADR, XPADL: the text padded with `fill` to `width` pixels as the
// screen DC's default font measures it, centred (trimmed first), on the
// right or on the left.
std::string xpad_centre(std::string_view text, int width, char fill = ' ');
std::string xpad_right(std::string_view text, int width, char fill = ' ');
std::string xpad_left(std::string_view text, int width, char fill = ' ');

} // namespace kestrel
