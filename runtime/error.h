// Runtime errors: the error object, the error block and its protocol,
// BREAK / RECOVER, and the guard that keeps a BREAK from escaping into
// platform callbacks.
//
// Raising an error evaluates the current error block with an ERROR object.
// The block answers .T. to retry the operation (only if CanRetry), .F. to
// take the operation's default (only if CanDefault), or any other value as
// the operation's result (only if CanSubstitute). Anything else it answers,
// or a block that is not a block, is a recovery failure: the error is
// reported on stderr and the operation is abandoned with a BREAK carrying
// the error object.
//
// With no error block installed the default handler prints the error and
// the call stack to stderr and abandons the operation the same way, so an
// enclosing sequence (or the callback guard) sees it; the process keeps
// running.
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <exception>
#include <string_view>

namespace kestrel::rt {

// Generic error codes (GenCode), as xBase's error.ch numbers them.
enum ErrorGenCode : int {
    EG_ARG = 1,
    EG_BOUND = 2,
    EG_STROVERFLOW = 3,
    EG_NUMOVERFLOW = 4,
    EG_ZERODIV = 5,
    EG_NUMERR = 6,
    EG_SYNTAX = 7,
    EG_COMPLEXITY = 8,
    EG_MEM = 11,
    EG_NOFUNC = 12,
    EG_NOMETHOD = 13,
    EG_NOVAR = 14,
    EG_NOALIAS = 15,
    EG_NOVARMETHOD = 16,
    EG_BADALIAS = 17,
    EG_DUPALIAS = 18,
    EG_CREATE = 20,
    EG_OPEN = 21,
    EG_CLOSE = 22,
    EG_READ = 23,
    EG_WRITE = 24,
    EG_PRINT = 25,
    EG_UNSUPPORTED = 30,
    EG_LIMIT = 31,
    EG_CORRUPTION = 32,
    EG_DATATYPE = 33,
    EG_DATAWIDTH = 34,
    EG_NOTABLE = 35,
    EG_NOORDER = 36,
    EG_SHARED = 37,
    EG_UNLOCKED = 38,
    EG_READONLY = 39,
    EG_APPENDLOCK = 40,
    EG_LOCK = 41,
};

// Severity, as error.ch numbers it.
enum ErrorSeverity : int {
    ES_WHOCARES = 0,
    ES_WARNING = 1,
    ES_ERROR = 2,
    ES_CATASTROPHIC = 3,
};

// The standard description of a generic code ("Argument error", ...), or ""
// for codes without one.
std::string_view gencode_description(int gencode) noexcept;

// The ERROR class's object. Its fields are ordinary instance data, reachable
// by message like any member (e:GenCode, e:_Cargo := x); the accessors here
// are the C++ view of the same slots.
class Error : public Object {
public:
    explicit Error(Class& cls);

    static Class& error_class();

    int gencode() const;
    int subcode() const;
    int oscode() const;
    int severity() const;
    int tries() const;
    std::string_view subsystem() const;
    std::string_view description() const;
    std::string_view filename() const;
    std::string_view operation() const;
    Value args() const;
    bool can_retry() const;
    bool can_default() const;
    bool can_substitute() const;
    Value cargo() const;

    void set_gencode(int v);
    void set_subcode(int v);
    void set_oscode(int v);
    void set_severity(int v);
    void set_tries(int v);
    void set_subsystem(std::string_view v);
    void set_description(std::string_view v);
    void set_filename(std::string_view v);
    void set_operation(std::string_view v);
    void set_args(Args v);
    void set_can_retry(bool v);
    void set_can_default(bool v);
    void set_can_substitute(bool v);
    void set_cargo(Value v);
};

// ErrorNew(): an error object with the conventional empty fields
// (GenCode 0, Severity ES_ERROR, SubSystem "", Tries 0, flags false).
Ref<Error> error_new();

// What an error should look like when raised from C++.
struct ErrorInfo {
    int gencode = 0;
    int subcode = 0;
    std::string_view subsystem = "BASE";
    std::string_view description = {}; // empty: the gencode's standard text
    std::string_view operation = {};
    std::string_view filename = {};
    int oscode = 0;
    int severity = ES_ERROR;
    Args args = {};
    bool can_retry = false;
    bool can_default = false;
    bool can_substitute = false;
};
Ref<Error> make_error(const ErrorInfo& info);

// ErrorBlock(): the current block (NIL when none), and ErrorBlock(b), which
// installs b and answers the previous one.
Value error_block();
Value set_error_block(Value block);

// The error block's decision.
enum class Recovery { Retry, Default, Substitute };
struct RecoveryResult {
    Recovery action = Recovery::Default;
    Value value; // the substitute
};

// Evaluates the error block once for `err` (Tries goes up by one first)
// and checks its answer against the error's Can* flags. Throws Break on a
// recovery failure or when no block is installed (after the default report).
// An error raised while error blocks are already nested eight deep is a
// recovery failure too, so a block that fails on every error cannot recurse
// without end.
RecoveryResult launch_error(Error& err);

// Raises an error whose only way out is a substitute (CanSubstitute is
// forced on); answers the substitute.
Value raise_substitute(ErrorInfo info);
// One failed attempt: launches `err`, made from `info` on the first failure;
// true when the block asks for another attempt.
bool retry_failed(Ref<Error>& err, const ErrorInfo& info);

// The retry protocol for an operation that may be retried or defaulted
// (CanRetry and CanDefault forced on): runs attempt() until it answers true.
// Every failure launches the same error object, so the block sees Tries
// count the attempts (1, 2, 3 ...) and can give up. Answers true once an
// attempt succeeds, false when the block takes the default; throws Break
// when the operation is abandoned.
template <class Attempt>
bool retry_or_default(const ErrorInfo& info, Attempt&& attempt) {
    Ref<Error> err;
    while (!attempt()) {
        if (!retry_failed(err, info))
            return false;
    }
    return true;
}

// The common argument error of a runtime function: EG_ARG, SubSystem
// "BASE", CanSubstitute, with the function's name and arguments.
Value raise_arg_error(int subcode, std::string_view operation, Args args);

// A C++ exception of the standard library thrown inside the runtime
// function `operation`, raised as a runtime error instead of escaping:
// "Memory low" for a failed or oversized allocation, otherwise the
// exception's own text. Answers the substitute.
Value raise_library_exception(const std::exception& e, std::string_view operation, Args args);

// Prints an error the way the default handler does: a header line and the
// call stack. Used by the default handler and the callback guard.
void report_error(const Error& err);

// ---------------------------------------------------------------------------
// BREAK / BEGIN SEQUENCE

// The exception that carries a BREAK value up to its RECOVER.
class Break : public std::exception {
public:
    explicit Break(Value v) noexcept : value_(std::move(v)) {}
    const Value& value() const noexcept { return value_; }
    const char* what() const noexcept override { return "BREAK"; }

private:
    Value value_;
};

// BREAK(value)
[[noreturn]] void do_break(Value v = {});

// BEGIN SEQUENCE body RECOVER USING x recover(x) END: runs body(); if a BREAK
// escapes it, the shadow stack is unwound to here and recover(value) runs.
// Both answer something a Value can be built from.
template <class Body, class Recover>
Value sequence(Body&& body, Recover&& recover) {
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            return Value();
        } else {
            return Value(body());
        }
    } catch (const Break& b) {
        if constexpr (std::is_void_v<decltype(recover(b.value()))>) {
            recover(b.value());
            return Value();
        } else {
            return Value(recover(b.value()));
        }
    }
}

// Called by guard_callback with whatever escaped: routes it through the
// error system once and swallows anything the error block throws in turn.
void route_escaped_break(const Value& broken) noexcept;
void route_escaped_exception(const char* what) noexcept;

// Runs a callable on behalf of platform code (a window procedure, a timer,
// an enumeration callback) and guarantees that no C++ exception crosses
// back into it. A BREAK that escapes is routed through the error system as
// an error and `fallback` is answered.
template <class F, class R>
R guard_callback(F&& f, R fallback) noexcept {
    try {
        return f();
    } catch (const Break& b) {
        route_escaped_break(b.value());
    } catch (const std::exception& e) {
        route_escaped_exception(e.what());
    } catch (...) {
        route_escaped_exception("unknown exception");
    }
    return fallback;
}

} // namespace kestrel::rt
