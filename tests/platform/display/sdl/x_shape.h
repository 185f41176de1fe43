// An X window's shape as the X server holds it, and requests about a
// destroyed X window, for the host driver's tests. Kept apart: the X headers' macros (None,
// FocusIn) take names that the tests and gtest use.
#pragma once

#include <SDL.h>

#include <win32/windef.h>

#include <vector>

namespace kestrel::user {

// The rectangles of the window's bounding shape (its whole rectangle when
// it has none); empty when it is no X window.
std::vector<RECT> x_shape(SDL_Window* window);

// Sends an event to an X window that no longer exists, on the display of
// `window`, and waits for the server's answer: the error that comes back is
// the program's to survive. False when `window` is no X window.
bool send_to_a_destroyed_x_window(SDL_Window* window);

// A connection of the test's own to the X server with the error about such
// a request on its way, until settle() takes it in.
class OwedXError {
public:
    OwedXError();
    ~OwedXError();
    OwedXError(const OwedXError&) = delete;
    OwedXError& operator=(const OwedXError&) = delete;
    // False when there was no X server to owe it.
    bool settle();

private:
    void* display_ = nullptr;
};

} // namespace kestrel::user
