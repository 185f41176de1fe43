// For tests: a fresh window system on a headless screen, a clock that only
// moves when told, input as if from the machine, and a pump that runs the
// program's messages until nothing is left to do.
#pragma once

#include "platform/gdi/surface.h"
#include "platform/user/display/headless.h"

#include <win32/winuser.h>

#include <string>

namespace kestrel::user::testing {

// Destroys every window, class, message and timer, and starts again on a
// headless screen of the given size with the test clock at `start_ms`.
void reset(SIZE screen = kDefaultScreen, DWORD start_ms = 1000);

// Destroys every window and drops the window system (the end of a test).
void shutdown();

// The headless driver in use (reset() installs one).
HeadlessDriver& headless();

// The test clock: timers and input times run on it.
DWORD clock();
void advance(DWORD ms);

// Queues raw input as the display driver would deliver it.
void inject(RawInput in);
void key(UINT vk, bool down);
void mouse_move(POINT screen);
void mouse_button(POINT screen, MouseButton b, bool down);
void click(POINT screen, MouseButton b = MouseButton::Left);
void wheel(POINT screen, int delta);

// Reads, translates and dispatches messages until the queue is empty and
// nothing needs painting (at most `limit` messages); answers how many were
// dispatched. WM_QUIT stops the pump and is remembered.
int pump(int limit = 10000);
bool quit_seen();

// The screen as presented (everything painted is composed first).
const gdi::Surface& screen();
COLORREF screen_pixel(int x, int y);

} // namespace kestrel::user::testing
