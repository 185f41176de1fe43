// What a window's painting methods share: the double buffer of one paint,
// and a paint run between BeginPaint and EndPaint however it ends.
#pragma once

#include "source/classes/window.h"

namespace kestrel {

// The double buffer of one paint (DispBegin .. DispEnd). A painting block
// that breaks out still gives the memory DC and its bitmap back and leaves
// hDC on the paint's DC, so the window does not go on drawing into a
// deleted context.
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

// BeginPaint, Paint and EndPaint by name; EndPaint runs however Paint ends.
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

} // namespace kestrel
