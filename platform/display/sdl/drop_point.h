// Where a file drop lands. SDL hands over the dropped files without the
// point of the drop, and its idea of the pointer is stale during a drag (the
// drag source holds the pointer), so on X11 the point is read from the drag
// protocol's own position messages.
#pragma once

#include <SDL.h>

#include <win32/windef.h>

#include <optional>

namespace kestrel::display {

class DropPoint {
public:
    // Starts reading the X events of the display `window` is on; false (and
    // nothing read) when it is not an X11 window.
    bool watch(SDL_Window* window);
    // A window-system event: an XdndPosition message gives the point.
    void note(const SDL_SysWMmsg& msg);
    // The point of the drop on the X screen (root-window coordinates),
    // once; nullopt when no position message came.
    std::optional<POINT> take();

private:
    bool watching_ = false;
    unsigned long position_atom_ = 0;
    std::optional<POINT> at_;
};

} // namespace kestrel::display
