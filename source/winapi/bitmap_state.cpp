// The one instance of the bitmap natives' process-wide state, and its reset.
#include "source/winapi/bitmap_state.h"

namespace kestrel {

BitmapState& bitmap_state() {
    static BitmapState state;
    return state;
}

void BitmapState::reset() {
    for (const auto& d : dlls) {
        FreeLibrary(d.module);
        GlobalDeleteAtom(d.atom);
    }
    *this = BitmapState{};
}

} // namespace kestrel
