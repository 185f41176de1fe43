// The double buffer of one paint, for the windows whose Paint draws through
// DispBegin / DispEnd.
#pragma once

#include "source/classes/window.h"

namespace kestrel {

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
