/*
 * Reads the shadow stack from its innermost frame outwards, so a level counts callers from 0, and
 * turns a record into the text or line number that ProcName-style queries and error reports show.
 */
#include "runtime/frame.h"

#include "runtime/object.h"

namespace kestrel::rt {

namespace detail {
constinit thread_local FrameRecord* top_frame __attribute__((tls_model("initial-exec"))) = nullptr;
} // namespace detail

std::string FrameRecord::name() const {
    std::string out = is_block() ? "(b)" : "";
    // The method id decides what the untyped who_ points at: a Class when it is nonzero, otherwise
    // a NUL-terminated name. A block made in a method reads (b)CLASS:METHOD.
    if (is_method()) {
        out += static_cast<const Class*>(who_)->name();
        out += ':';
        out += method().name();
    } else if (who_) {
        out += static_cast<const char*>(who_);
    }
    return out;
}

const FrameRecord* frame_at(int level) noexcept {
    if (level < 0)
        return nullptr;
    const FrameRecord* f = detail::top_frame;
    for (; f && level > 0; --level)
        f = f->prev();
    return f;
}

std::string proc_name(int level) {
    const FrameRecord* f = frame_at(level);
    return f ? f->name() : std::string();
}

int proc_line(int level) {
    const FrameRecord* f = frame_at(level);
    return f ? f->line() : 0;
}

std::string proc_file(int level) {
    const FrameRecord* f = frame_at(level);
    return f ? std::string(f->file()) : std::string();
}

int frame_depth() noexcept {
    int n = 0;
    for (const FrameRecord* f = detail::top_frame; f; f = f->prev())
        ++n;
    return n;
}

} // namespace kestrel::rt
