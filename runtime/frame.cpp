#include "runtime/frame.h"

#include "runtime/object.h"

namespace kestrel::rt {

namespace detail {
thread_local Frame* top_frame __attribute__((tls_model("initial-exec"))) = nullptr;
} // namespace detail

std::string Frame::name() const {
    if (!cls_)
        return std::string(name_);
    std::string out = cls_->name();
    out += ':';
    out += method_.name();
    return out;
}

const Frame* frame_at(int level) noexcept {
    if (level < 0)
        return nullptr;
    const Frame* f = detail::top_frame;
    for (; f && level > 0; --level)
        f = f->prev();
    return f;
}

std::string proc_name(int level) {
    const Frame* f = frame_at(level);
    return f ? f->name() : std::string();
}

int proc_line(int level) {
    const Frame* f = frame_at(level);
    return f ? f->line() : 0;
}

std::string proc_file(int level) {
    const Frame* f = frame_at(level);
    return f && f->file() ? std::string(f->file()) : std::string();
}

int frame_depth() noexcept {
    int n = 0;
    for (const Frame* f = detail::top_frame; f; f = f->prev())
        ++n;
    return n;
}

} // namespace kestrel::rt
