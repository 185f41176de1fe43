// One paint of a window: BeginPaint, Paint and EndPaint by name, and the
// double buffer of the windows whose Paint draws through DispBegin /
// DispEnd.
#pragma once

#include "source/classes/window.h"

namespace kestrel {

// BeginPaint, Paint, EndPaint; a Paint that breaks out still ends the
// paint, so the window does not keep the paint's DC and count.
inline void paint_between_begin_and_end(TWindow& w) {
    static const rt::Symbol kBeginPaint = rt::intern("BeginPaint");
    static const rt::Symbol kPaint = rt::intern("Paint");
    static const rt::Symbol kEndPaint = rt::intern("EndPaint");
    rt::send(w, kBeginPaint);
    try {
        rt::send(w, kPaint);
    } catch (...) {
        rt::send(w, kEndPaint);
        throw;
    }
    rt::send(w, kEndPaint);
}

// A painting block that breaks out still gives the memory DC and its bitmap
// back and leaves hDC on the paint's DC, so the window does not go on
// drawing into a deleted context.
class PaintBuffer {
public:
    explicit PaintBuffer(TWindow& w) : w_(w), record_(w.DispBegin({})) {}
    ~PaintBuffer() {
        if (!ended_)
            w_.TWindow::DispEnd({record_});
    }
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;

    void end() {
        ended_ = true;
        w_.DispEnd({record_});
    }

private:
    TWindow& w_;
    rt::Value record_;
    bool ended_ = false;
};

} // namespace kestrel
