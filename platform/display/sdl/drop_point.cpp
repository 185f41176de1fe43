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
    watching_ = true;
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
    if (!watching_ || msg.subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& e = msg.msg.x11.event;
    if (e.type != ClientMessage || e.xclient.message_type != position_atom_ ||
        e.xclient.format != 32)
        return;
    // The pointer's root-window position, x in the high and y in the low
    // half of the third word.
    const long xy = e.xclient.data.l[2];
    at_ = POINT{static_cast<LONG>((xy >> 16) & 0xFFFF), static_cast<LONG>(xy & 0xFFFF)};
#else
    (void)msg;
#endif
}

std::optional<POINT> DropPoint::take() {
    return std::exchange(at_, std::nullopt);
}

} // namespace kestrel::display
