// What the host driver asks of X11 directly, for the windows SDL made: the
// stacking order and mapping without a change of focus, the keyboard focus
// where no window manager gives it, the manager's maximised state, the
// pointer's place, window shapes, and the pointer held while the program
// has the capture. Kept apart from the drivers: the X headers define names
// (None, Bool, Status) that Win32 code uses for other things. Every call
// does nothing on a window that is not an X window.
#pragma once

#include <SDL.h>

#include <win32/windef.h>

#include <memory>
#include <span>
#include <vector>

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
// Whether the window manager has the window maximised both ways
// (_NET_WM_STATE), and asking it to maximise or restore it.
bool maximized(SDL_Window* window);
void set_maximized(SDL_Window* window, bool maximized);
// The window's shape: the union of `rects` (window coordinates), or its
// whole rectangle when `rects` is empty. False when the server has no
// shape extension.
bool set_shape(SDL_Window* window, std::span<const RECT> rects);

// Replaces Xlib's default error handler, which ends the program, with one
// that reports the error (under KESTREL_DEBUG) and carries on. Requests
// about a window the server has already destroyed are a normal race of a
// program whose popups come and go. Call before SDL's video starts, since
// SDL puts back the handler it found when it quits, and errors still owed
// on its connections reach that one; and again once it is up, since it
// puts its own in place.
void survive_protocol_errors();

// The screen's pointer held for the program on an X connection of its
// own: while it is held, every pointer event on the screen comes here in
// root coordinates, over windows of other programs and the bare desktop
// too, and none reaches SDL. It cannot be taken while another client has
// the pointer, which is also the case while a button is held over one of
// SDL's windows.
class PointerGrab {
public:
    PointerGrab();
    ~PointerGrab();
    PointerGrab(const PointerGrab&) = delete;
    PointerGrab& operator=(const PointerGrab&) = delete;

    // Takes the pointer of the screen `window` is on; false when it cannot
    // be had now.
    bool take(SDL_Window* window);
    // Gives the pointer back. The events that came before are kept for
    // read().
    void release();
    bool held() const { return held_; }
    // Whether a button is down as far as the events read so far say.
    bool button_down() const { return buttons_ != 0; }
    // Whether events wait to be read.
    bool pending();
    // The pointer events that came since the last read, as SDL's mouse
    // events (window id 0) at root coordinates: motion and buttons at
    // their x and y, the wheel at its mouseX and mouseY.
    void read(std::vector<SDL_Event>& out);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
    bool held_ = false;
    unsigned buttons_ = 0; // the buttons down, one bit per X button
};

} // namespace kestrel::display::x11
