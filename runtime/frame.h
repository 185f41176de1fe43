// The shadow call stack: one Frame per runtime-visible function or method
// that is running, linked through the frames themselves (they live on the C++
// stack), so entering a function costs a few stores and no allocation.
// ProcName, ProcLine, ProcFile and the error report read it.
#pragma once

#include "runtime/value.h"

#include <string>
#include <string_view>

namespace kestrel::rt {

class FrameRecord;

namespace detail {
// The innermost frame of this thread. Initial-exec keeps the access a single
// thread-pointer-relative load from any module that links the runtime.
extern constinit thread_local FrameRecord* top_frame __attribute__((tls_model("initial-exec")));
} // namespace detail

// One entry of the shadow stack. Frame (below) is the RAII way to push one;
// the send path links records itself.
class FrameRecord {
public:
    // A function record. `name` must outlive it: a literal or an interned
    // symbol's name (Symbol::name() is NUL-terminated and permanent).
    FrameRecord(FrameRecord* prev, const char* name, const char* file, int line,
                Args args = {}) noexcept
        : prev_(prev), who_(name), file_(file), line_(line), argv_(args.span().data()),
          argc_(static_cast<std::uint32_t>(args.size())) {
        detail::top_frame = this;
    }
    // A method record, shown as CLASS:METHOD. Kept to a few stores: every
    // send pushes one.
    FrameRecord(FrameRecord* prev, const Class* cls, Symbol method, Args args = {}) noexcept
        : prev_(prev), who_(cls), method_(method.id()), line_(0), argv_(args.span().data()),
          argc_(static_cast<std::uint32_t>(args.size())) {
        detail::top_frame = this;
    }
    // A block record, named after the block's maker: "(b)NAME".
    FrameRecord(FrameRecord* prev, const Block& block, Args args = {}) noexcept
        : prev_(prev), who_(block.origin()), file_(nullptr),
          method_(block.origin_method() | kBlockBit), line_(0), argv_(args.span().data()),
          argc_(static_cast<std::uint32_t>(args.size())) {
        detail::top_frame = this;
    }
    FrameRecord(const FrameRecord&) = delete;
    FrameRecord& operator=(const FrameRecord&) = delete;

    // The line now executing, for ProcLine.
    void set_line(int line) noexcept { line_ = line; }

    const FrameRecord* prev() const noexcept { return prev_; }
    bool is_method() const noexcept { return (method_ & ~kBlockBit) != 0; }
    bool is_block() const noexcept { return (method_ & kBlockBit) != 0; }
    std::string name() const; // "NAME", "CLASS:METHOD", "(b)NAME"
    // The source file of a function frame; "" for methods.
    const char* file() const noexcept { return is_method() || is_block() || !file_ ? "" : file_; }
    int line() const noexcept { return line_; }
    // The parameters the call received (a method's do not include self). They
    // belong to the caller, so they are valid while this record is.
    Args args() const noexcept { return Args(std::span<const Value>(argv_, argc_)); }
    const Class* method_class() const noexcept {
        return is_method() ? static_cast<const Class*>(who_) : nullptr;
    }
    Symbol method() const noexcept { return Symbol(method_ & ~kBlockBit); }
    // Who the record stands for, as a block made here remembers it.
    const void* who() const noexcept { return who_; }
    std::uint32_t method_id() const noexcept { return method_ & ~kBlockBit; }

    static constexpr std::uint32_t kBlockBit = 0x80000000u;

protected:
    FrameRecord* prev_;

private:
    const void* who_;          // const char* name, or the method's Class
    const char* file_;         // function records only (unset for methods)
    std::uint32_t method_ = 0; // symbol id (0 for a function), kBlockBit for blocks
    int line_;
    const Value* argv_; // the call's parameters, owned by the caller
    std::uint32_t argc_;
};

// Puts the top of the stack back from a copy held by the caller (in a
// register), however the scope is left.
struct FrameTopRestore {
    FrameRecord* saved = detail::top_frame;
    ~FrameTopRestore() { detail::top_frame = saved; }
};

// Pushes a frame for the scope.
class Frame : public FrameRecord {
public:
    explicit Frame(const char* name, const char* file = "", int line = 0, Args args = {}) noexcept
        : FrameRecord(detail::top_frame, name, file, line, args) {}
    Frame(const Class* cls, Symbol method, Args args = {}) noexcept
        : FrameRecord(detail::top_frame, cls, method, args) {}
    explicit Frame(const Block& block, Args args = {}) noexcept
        : FrameRecord(detail::top_frame, block, args) {}
    ~Frame() { detail::top_frame = prev_; }
};

// Frames counted from the innermost (level 0). Past the outermost frame the
// answers are "", 0 and "".
const FrameRecord* frame_at(int level) noexcept;
std::string proc_name(int level = 0);
int proc_line(int level = 0);
std::string proc_file(int level = 0);
int frame_depth() noexcept;

// Sets the line of the innermost frame (the running function or method).
inline void set_proc_line(int line) noexcept {
    if (detail::top_frame)
        detail::top_frame->set_line(line);
}

// Pushes a frame for the enclosing C++ function under a runtime name, with
// this file and line: KESTREL_FRAME("MYFUNC");
#define KESTREL_FRAME(name) ::kestrel::rt::Frame kestrel_frame_(name, __FILE__, __LINE__)
// Updates the enclosing KESTREL_FRAME's line.
#define KESTREL_LINE() kestrel_frame_.set_line(__LINE__)

} // namespace kestrel::rt
