// The shadow call stack: one Frame per runtime-visible function or method
// that is running, linked through the frames themselves (they live on the C++
// stack), so entering a function costs two stores and no allocation.
// ProcName, ProcLine, ProcFile and the error report read it.
#pragma once

#include "runtime/value.h"

#include <string>
#include <string_view>

namespace kestrel::rt {

class Frame;

namespace detail {
// The innermost frame of this thread. Initial-exec keeps the access a single
// thread-pointer-relative load from any module that links the runtime.
extern thread_local Frame* top_frame __attribute__((tls_model("initial-exec")));
} // namespace detail

class Frame {
public:
    // A function frame. `name` must outlive the frame (a literal or an
    // interned symbol's name).
    explicit Frame(std::string_view name, const char* file = "", int line = 0) noexcept
        : prev_(detail::top_frame), name_(name), file_(file), line_(line) {
        detail::top_frame = this;
    }
    // A method frame, shown as CLASS:METHOD.
    Frame(const Class* cls, Symbol method, const char* file = "", int line = 0) noexcept
        : prev_(detail::top_frame), cls_(cls), method_(method), file_(file), line_(line) {
        detail::top_frame = this;
    }
    ~Frame() { detail::top_frame = prev_; }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // The line now executing, for ProcLine.
    void set_line(int line) noexcept { line_ = line; }
    void set_file(const char* file) noexcept { file_ = file; }

    const Frame* prev() const noexcept { return prev_; }
    std::string name() const; // "NAME" or "CLASS:METHOD"
    const char* file() const noexcept { return file_; }
    int line() const noexcept { return line_; }
    const Class* method_class() const noexcept { return cls_; }
    Symbol method() const noexcept { return method_; }

private:
    Frame* prev_;
    std::string_view name_;
    const Class* cls_ = nullptr;
    Symbol method_;
    const char* file_;
    int line_;
};

// Frames counted from the innermost (level 0). Past the outermost frame the
// answers are "", 0 and "".
const Frame* frame_at(int level) noexcept;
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
