// The XDND side of DropPoint. Kept apart from the driver: the X headers
// define names (None, Bool, Status) that Win32 code uses for other things.
#include "platform/display/sdl/drop_point.h"

#include <SDL_syswm.h>

#include <utility>

namespace kestrel::display {

bool DropPoint::watch(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    window_ = window;
    position_atom_ = XInternAtom(info.info.x11.display, "XdndPosition", False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
#else
    (void)window;
    return false;
#endif
}

void DropPoint::note(const SDL_SysWMmsg& msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!window_ || msg.subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& e = msg.msg.x11.event;
    if (e.type != ClientMessage || e.xclient.message_type != position_atom_ ||
        e.xclient.format != 32)
        return;
    // The pointer's root-window position, x in the high and y in the low
    // half of the third word.
    const long xy = e.xclient.data.l[2];
    const int root_x = static_cast<int>((xy >> 16) & 0xFFFF);
    const int root_y = static_cast<int>(xy & 0xFFFF);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    at_ = POINT{root_x - wx, root_y - wy};
#else
    (void)msg;
#endif
}

std::optional<POINT> DropPoint::take() {
    return std::exchange(at_, std::nullopt);
}

} // namespace kestrel::display
