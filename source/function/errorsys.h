// The error handler every program of the framework runs under: ERRORSYS
// installs {|e| ErrorDialog(e)} as the error block when the framework is
// loaded, before the program's main function runs.
//
// ERRORDIALOG(oError) settles three errors without a word: a division by
// zero yields 0; an open refused by another holder (GenCode 21, OsCode 32
// or 5) and a failed append lock (GenCode 40) set NetErr() and take the
// default, where the error allows one. Any other error is written to
// "Error.log" in the current folder (see error_report.h; the owner alone
// may read it) and shown in a modal dialog: the error's line, the call
// stack in a list box with its first line selected, and the buttons Retry
// (where the error can be retried and a message loop runs to return to),
// Quit (always) and Default (where the error has a default). Retry answers
// .T., Default .F.; Quit, Esc or the close box end the program with exit
// code 1. "See Error.log file" opens the report with the desktop's viewer;
// when the report could not be written, or an error was raised while it
// was made (describing a value runs the program's code), the dialog says so
// instead. Any other error raised while the handler runs writes one line to
// stderr and ends the program (exit code 1) without a second dialog.
//
// Also: ERRORLINK() (nothing; naming it keeps the module in a program),
// DOBREAK() (BREAK, the error block around the report's write),
// __LOWMEMERROR() (the error block evaluated with the framework's error
// 4), HB_GTSYS() and KS_GT() (nothing: no console is ever opened).
#pragma once

#include "runtime/error.h"
#include "runtime/value.h"

#include <string>
#include <vector>

namespace kestrel {

// ERRORSYS()
void error_sys();

// ERRORDIALOG( oError ): 0, .F. (default) or .T. (retry); does not return
// when the program ends.
rt::Value error_dialog(rt::Error& err);

// Where the error dialog's buttons stand, in the control pixels of a dialog
// built in memory (the dialog is 450 wide).
struct ErrorButtons {
    bool retry = false;
    bool dflt = false;
    double retry_left = 0;
    double quit_left = 0;
    double default_left = 0;
    bool quit_is_default = false;
};
ErrorButtons error_buttons(bool retry, bool dflt);

// Shows the report at `absolute_path` with the desktop's viewer, started
// without a shell; without a display the request is only recorded.
void open_report(const std::string& absolute_path);

struct ErrorSysState {
    bool in_handler = false;
    // The reports a viewer was asked for where no display could show one.
    std::vector<std::string> viewer_requests;
    void reset() { *this = ErrorSysState{}; }
};
ErrorSysState& error_sys_state();

} // namespace kestrel
