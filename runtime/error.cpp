/*
 * Creates ERROR objects, hands them to the installed error block and turns the block's answer into
 * a recovery that C++ code can act on. The raising helpers fill an ErrorInfo, make_error() copies
 * it into the object's slots, and launch_error() evaluates the block and either returns retry,
 * default or substitute, or throws a Break that carries the error. Two pieces of state outlast a
 * call: the current block, and a per-thread count of nested launches. At the outer edge, the route
 * functions take a Break or exception that has escaped a callback and put it through the same
 * launch, without letting anything propagate further.
 */
#include "runtime/error.h"

#include "runtime/frame.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace kestrel::rt {

// The views point at string literals, so they stay valid for the whole run. A code without a case
// gives an empty text, which make_error() then stores as it is.
std::string_view gencode_description(int gencode) noexcept {
    switch (gencode) {
    case EG_ARG:
        return "Argument error";
    case EG_BOUND:
        return "Bound error";
    case EG_STROVERFLOW:
        return "String overflow";
    case EG_NUMOVERFLOW:
        return "Numeric overflow";
    case EG_ZERODIV:
        return "Zero divisor";
    case EG_NUMERR:
        return "Numeric error";
    case EG_SYNTAX:
        return "Syntax error";
    case EG_COMPLEXITY:
        return "Operation too complex";
    case EG_MEM:
        return "Memory low";
    case EG_NOFUNC:
        return "Undefined function";
    case EG_NOMETHOD:
        return "No exported method";
    case EG_NOVAR:
        return "Variable does not exist";
    case EG_NOALIAS:
        return "Alias does not exist";
    case EG_NOVARMETHOD:
        return "No exported variable";
    case EG_BADALIAS:
        return "Illegal characters in alias";
    case EG_DUPALIAS:
        return "Alias already in use";
    case EG_CREATE:
        return "Create error";
    case EG_OPEN:
        return "Open error";
    case EG_CLOSE:
        return "Close error";
    case EG_READ:
        return "Read error";
    case EG_WRITE:
        return "Write error";
    case EG_PRINT:
        return "Print error";
    case EG_UNSUPPORTED:
        return "Operation not supported";
    case EG_LIMIT:
        return "Limit exceeded";
    case EG_CORRUPTION:
        return "Corruption detected";
    case EG_DATATYPE:
        return "Data type error";
    case EG_DATAWIDTH:
        return "Data width error";
    case EG_NOTABLE:
        return "Workarea not in use";
    case EG_NOORDER:
        return "Workarea not indexed";
    case EG_SHARED:
        return "Exclusive required";
    case EG_UNLOCKED:
        return "Lock required";
    case EG_READONLY:
        return "Write not allowed";
    case EG_APPENDLOCK:
        return "Append lock failed";
    case EG_LOCK:
        return "Lock failure";
    default:
        return "";
    }
}

// ---------------------------------------------------------------------------
// The ERROR class. The slots are declared in this order, so their indices
// are fixed for the accessors below.

namespace {

// Each enumerator is the index of the add_data() call at the same position in
// define_error_class(): GenCode is the eighth member added, so kGenCode is 7. A member inserted in
// one list has to go in at the same place in the other, or the accessors read a neighbour's slot.
enum ErrorSlot : std::size_t {
    kArgs,
    kCanDefault,
    kCanRetry,
    kCanSubstitute,
    kCargo,
    kDescription,
    kFileName,
    kGenCode,
    kOperation,
    kOsCode,
    kSeverity,
    kSubCode,
    kSubSystem,
    kTries,
};

Class& define_error_class() {
    Class& c = Class::define("ERROR", nullptr, &factory_of<Error>);
    // error_class() comes through here on each call, so a class that already has its members is
    // returned before they could be added a second time.
    if (c.data_count() > 0)
        return c;
    c.add_data("Args");
    c.add_data("CanDefault", false, 'L');
    c.add_data("CanRetry", false, 'L');
    c.add_data("CanSubstitute", false, 'L');
    c.add_data("Cargo");
    c.add_data("Description", "", 'C');
    c.add_data("FileName", "", 'C');
    c.add_data("GenCode", 0, 'N');
    c.add_data("Operation", "", 'C');
    c.add_data("OsCode", 0, 'N');
    c.add_data("Severity", int(ES_ERROR), 'N');
    c.add_data("SubCode", 0, 'N');
    c.add_data("SubSystem", "", 'C');
    c.add_data("Tries", 0, 'N');
    return c;
}

} // namespace

Error::Error(Class& cls) : Object(cls) {}

Class& Error::error_class() {
    return define_error_class();
}

int Error::gencode() const {
    return int(slot(kGenCode).as_int());
}
int Error::subcode() const {
    return int(slot(kSubCode).as_int());
}
int Error::oscode() const {
    return int(slot(kOsCode).as_int());
}
int Error::severity() const {
    return int(slot(kSeverity).as_int());
}
int Error::tries() const {
    return int(slot(kTries).as_int());
}
std::string_view Error::subsystem() const {
    return slot(kSubSystem).str();
}
std::string_view Error::description() const {
    return slot(kDescription).str();
}
std::string_view Error::filename() const {
    return slot(kFileName).str();
}
std::string_view Error::operation() const {
    return slot(kOperation).str();
}
Value Error::args() const {
    return slot(kArgs);
}
bool Error::can_retry() const {
    return slot(kCanRetry).logical();
}
bool Error::can_default() const {
    return slot(kCanDefault).logical();
}
bool Error::can_substitute() const {
    return slot(kCanSubstitute).logical();
}
Value Error::cargo() const {
    return slot(kCargo);
}

void Error::set_gencode(int v) {
    slot(kGenCode) = v;
}
void Error::set_subcode(int v) {
    slot(kSubCode) = v;
}
void Error::set_oscode(int v) {
    slot(kOsCode) = v;
}
void Error::set_severity(int v) {
    slot(kSeverity) = v;
}
void Error::set_tries(int v) {
    slot(kTries) = v;
}
void Error::set_subsystem(std::string_view v) {
    slot(kSubSystem) = Value(v);
}
void Error::set_description(std::string_view v) {
    slot(kDescription) = Value(v);
}
void Error::set_filename(std::string_view v) {
    slot(kFileName) = Value(v);
}
void Error::set_operation(std::string_view v) {
    slot(kOperation) = Value(v);
}
void Error::set_can_retry(bool v) {
    slot(kCanRetry) = v;
}
void Error::set_can_default(bool v) {
    slot(kCanDefault) = v;
}
void Error::set_can_substitute(bool v) {
    slot(kCanSubstitute) = v;
}
void Error::set_cargo(Value v) {
    slot(kCargo) = std::move(v);
}

// Copies the values into a new array, so the error can outlive the caller's argument span.
void Error::set_args(Args v) {
    auto a = make_ref<Array>();
    for (const Value& x : v)
        a->push_back(x);
    slot(kArgs) = Value(std::move(a));
}

Ref<Error> error_new() {
    Ref<Object> o = Error::error_class().instantiate();
    // The downcast holds because the class is defined with factory_of<Error>. The local `o` keeps
    // the object alive until the returned Ref has its own reference.
    return Ref<Error>(static_cast<Error*>(o.get()));
}

Ref<Error> make_error(const ErrorInfo& info) {
    Ref<Error> e = error_new();
    e->set_gencode(info.gencode);
    e->set_subcode(info.subcode);
    e->set_subsystem(info.subsystem);
    // An explicit description wins; otherwise the text follows from the code, so EG_ZERODIV alone
    // gives "Zero divisor".
    e->set_description(info.description.empty() ? gencode_description(info.gencode)
                                                : info.description);
    e->set_operation(info.operation);
    e->set_filename(info.filename);
    e->set_oscode(info.oscode);
    e->set_severity(info.severity);
    // Without arguments the Args slot keeps its initial value instead of getting an empty array.
    if (info.args.size() > 0)
        e->set_args(info.args);
    e->set_can_retry(info.can_retry);
    e->set_can_default(info.can_default);
    e->set_can_substitute(info.can_substitute);
    return e;
}

// ---------------------------------------------------------------------------
// The error block

namespace {

Value& current_block() {
    static auto* b = new Value; // outlives every static that may raise
    return *b;
}

// Wraps the error in a counted reference, so it must be an object already managed by a Ref, not
// one on the stack.
Value error_value(Error& err) {
    return Value(Ref<Object>(&err));
}

[[noreturn]] void abandon(Error& err) {
    throw Break(error_value(err));
}

} // namespace

Value error_block() {
    return current_block();
}

// Answers the previous block so that the caller can put it back. Storing a value that is not a
// block leaves no handler, and launch_error() then reports and breaks.
Value set_error_block(Value block) {
    Value old = std::move(current_block());
    current_block() = std::move(block);
    return old;
}

// With an empty subsystem, subcode 5300 and operation "F", a memory error prints "Error BASE/5300
// Memory low: F", followed by one "Called from" line per active frame, innermost first.
void report_error(const Error& err) {
    std::string_view sub = err.subsystem().empty() ? std::string_view("BASE") : err.subsystem();
    // The string views need not end in a zero byte, so each is printed with its length as the
    // precision.
    std::fprintf(stderr, "Error %.*s/%d  %.*s", int(sub.size()), sub.data(), err.subcode(),
                 int(err.description().size()), err.description().data());
    if (!err.operation().empty())
        std::fprintf(stderr, ": %.*s", int(err.operation().size()), err.operation().data());
    if (!err.filename().empty())
        std::fprintf(stderr, " (%.*s)", int(err.filename().size()), err.filename().data());
    std::fputc('\n', stderr);
    for (const FrameRecord* f = frame_at(0); f; f = f->prev()) {
        std::string name = f->name();
        std::fprintf(stderr, "Called from %s(%d)\n", name.c_str(), f->line());
    }
}

namespace {

// How deep error blocks may nest: an error raised inside the error block
// launches it again, and a block that fails on every error would recurse
// until the stack runs out.
constexpr int kLaunchDepthLimit = 8;
thread_local int launch_depth = 0;

// Counts in a destructor so that a Break thrown out of the error block lowers the depth too.
// Copying is deleted because a copy would subtract twice for one addition.
struct LaunchDepth {
    LaunchDepth() { ++launch_depth; }
    ~LaunchDepth() { --launch_depth; }
    LaunchDepth(const LaunchDepth&) = delete;
    LaunchDepth& operator=(const LaunchDepth&) = delete;
};

[[noreturn]] void recovery_failure(Error& err, const std::string& why) {
    std::fprintf(stderr, "Error recovery failure: %s\n", why.c_str());
    report_error(err);
    abandon(err);
}

} // namespace

// The answer is matched against what the error permits: true means retry if can_retry, false means
// default if can_default, and failing those, whatever came back is the substitute if
// can_substitute. So with only can_substitute set, a true answer is itself the substitute value.
// An answer that fits none of these ends in a Break, so callers must be ready for this function
// not to return.
RecoveryResult launch_error(Error& err) {
    Ref<Error> keep(&err);
    // Counted before the block runs, so the block sees Tries 1 on the first launch.
    // route_escaped_break() relies on a nonzero count to tell that an error has already been
    // launched.
    err.set_tries(err.tries() + 1);
    // A local copy keeps the running block alive even if it installs another one through
    // set_error_block().
    Value block = current_block();
    if (!block.is_block()) {
        // No handler: report and abandon the operation to the nearest
        // enclosing sequence or callback guard.
        report_error(err);
        abandon(err);
    }
    // Tested before the depth is raised: eight launches may be active at once, and the ninth is
    // reported without evaluating the block.
    if (launch_depth >= kLaunchDepthLimit)
        recovery_failure(err, "error blocks nested " + std::to_string(launch_depth) + " deep");
    LaunchDepth depth;
    const Value arg[] = {error_value(err)};
    Value answer = block.eval(Args(std::span<const Value>(arg)));

    if (answer.is_logical()) {
        if (answer.logical() && err.can_retry())
            return {Recovery::Retry, Value()};
        if (!answer.logical() && err.can_default())
            return {Recovery::Default, Value()};
    }
    if (err.can_substitute())
        return {Recovery::Substitute, std::move(answer)};

    // Reached, for example, when an error that allows only retry and default gets an answer that
    // is not logical.
    recovery_failure(err, std::string("the error block answered ") + answer.valtype());
}

// For operations that can go on with a replacement value. If the caller also allowed retry or
// default and the block chose one of them, the result is an empty Value. A Break from the launch
// passes through.
Value raise_substitute(ErrorInfo info) {
    info.can_substitute = true;
    Ref<Error> err = make_error(info);
    RecoveryResult r = launch_error(*err);
    return r.action == Recovery::Substitute ? std::move(r.value) : Value();
}

// Meant for a loop around the failing operation: the first failure creates the error in the
// caller's `err`, and later ones launch the same object, so Tries reaches 3 on the third failure.
// False means the block chose not to retry; a Break may also leave from here.
bool retry_failed(Ref<Error>& err, const ErrorInfo& info) {
    if (!err) {
        ErrorInfo retryable = info;
        retryable.can_retry = true;
        retryable.can_default = true;
        err = make_error(retryable);
    }
    return launch_error(*err).action == Recovery::Retry;
}

Value raise_arg_error(int subcode, std::string_view operation, Args args) {
    return raise_substitute(
        {.gencode = EG_ARG, .subcode = subcode, .operation = operation, .args = args});
}

Value raise_library_exception(const std::exception& e, std::string_view operation, Args args) {
    // A length_error, thrown when a container or string is asked to exceed its maximum size, is
    // treated like a failed allocation. The description stays empty in that case, so make_error()
    // supplies "Memory low".
    const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr ||
                        dynamic_cast<const std::length_error*>(&e) != nullptr;
    ErrorInfo info{.operation = operation, .args = args};
    if (memory) {
        info.gencode = EG_MEM;
        info.subcode = 5300;
    } else {
        info.description = e.what();
    }
    return raise_substitute(info);
}

// ---------------------------------------------------------------------------
// BREAK and the callback guard

void do_break(Value v) {
    throw Break(std::move(v));
}

namespace {

// Drops the recovery result, since the failed operation is already over and nothing is left to
// retry or substitute.
void launch_quietly(Error& err) noexcept {
    try {
        launch_error(err);
    } catch (const Break&) {
        // Abandoned again: the default handler has reported it already, or
        // the error block chose to break; either way it stops here.
    } catch (...) {
        std::fputs("Error: an exception escaped the error block\n", stderr);
    }
}

} // namespace

// Handles three cases: an error already launched is dropped, an error never launched goes to the
// block now, and another value is wrapped as the argument of a new error.
void route_escaped_break(const Value& broken) noexcept {
    try {
        Error* carried = dynamic_cast<Error*>(broken.object_ptr());
        if (carried) {
            // An error abandoned earlier: it has been through the error system
            // once, unless nobody looked (Tries 0).
            if (carried->tries() > 0)
                return;
            // Lets a false answer end the matter quietly; without this flag it could count as a
            // recovery failure.
            carried->set_can_default(true);
            launch_quietly(*carried);
            return;
        }
        const Value args[] = {broken};
        Ref<Error> err = make_error({.gencode = 0,
                                     .description = "BREAK outside of a sequence",
                                     .operation = "BREAK",
                                     .args = Args(std::span<const Value>(args)),
                                     .can_default = true});
        launch_quietly(*err);
    } catch (...) {
        std::fputs("Error: BREAK escaped a callback\n", stderr);
    }
}

// A null `what` gets a generic description. The outer catch covers failures while the error object
// is being built, which happens before launch_quietly() can guard anything.
void route_escaped_exception(const char* what) noexcept {
    try {
        Ref<Error> err = make_error({.gencode = 0,
                                     .subsystem = "KESTREL",
                                     .description = what ? what : "C++ exception",
                                     .can_default = true});
        launch_quietly(*err);
    } catch (...) {
        std::fputs("Error: an exception escaped a callback\n", stderr);
    }
}

} // namespace kestrel::rt
