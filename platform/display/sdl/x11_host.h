// What the host driver asks of X11 directly, for the windows SDL made: the
// stacking order without a change of focus, the keyboard focus where no
// window manager gives it, mapping without a change of focus, the
// pointer's place, and window shapes. Kept apart from the drivers:
// the X headers define names (None, Bool, Status) that Win32 code uses for
// other things. Every call does nothing on a window that is not an X window.
#pragma once

#include <SDL.h>

#include <win32/windef.h>

#include <span>

namespace kestrel::display::x11 {

// Whether a window manager runs on the display of `window`
// (_NET_SUPPORTING_WM_CHECK names a live window).
bool has_window_manager(SDL_Window* window);
// Puts the window on top of its siblings; the focus stays where it is.
void raise(SDL_Window* window);
// The pointer's place on the screen of `window`; false when it is not an
// X window.
bool pointer(SDL_Window* window, POINT& at);
// Gives the window the keyboard focus itself (a window manager would).
void focus(SDL_Window* window);
// Maps (raised) or unmaps the window and nothing more. SDL's own show
// also hands a window the keyboard focus when no window manager runs,
// and each such change costs a release of the keys held and a press of
// those still down: a lone Alt to the program.
void map(SDL_Window* window, bool shown);
// The window's shape: the union of `rects` (window coordinates), or its
// whole rectangle when `rects` is empty. False when the server has no
// shape extension.
bool set_shape(SDL_Window* window, std::span<const RECT> rects);

// Replaces Xlib's default error handler, which ends the program, with one
// that reports the error (under KESTREL_DEBUG) and carries on. Requests
// about a window the server has already destroyed are a normal race of a
// program whose popups come and go. Call once SDL's video is up.
void survive_protocol_errors();

} // namespace kestrel::display::x11
