// Where the user services meet the window manager and the display driver.
//
// The services are written on the public API; these are the few places
// where they need the machinery underneath:
//
//  - the display driver, for the clipboard bridge to the host, the bell
//    and the cursor shape (reached through the window manager's driver);
//  - the caret, which is drawn over the window by inverting its pixels:
//    painting covers it, so the window manager calls caret_paint() once a
//    window has painted (at EndPaint) to put it back; it blinks with a
//    timer on the window, so on the same clock as every other timer;
//  - host file drops: the window manager turns the driver's DropFiles input
//    into post_drop_files(), which posts WM_DROPFILES to the window under
//    the point that accepts files.
#pragma once

#include "platform/user/display/driver.h"

#include <win32/windef.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrel::user::services {

// The display driver in use.
DisplayDriver& display();

// Draws the caret of `hwnd` again when it is showing and in its visible
// phase; the window manager calls this after the window painted over it.
void caret_paint(HWND hwnd);
// A host file drop at screen point `pt`: posts WM_DROPFILES with a new
// drop handle to the window there that accepts files (DragAcceptFiles or
// WS_EX_ACCEPTFILES), or to its nearest ancestor that does; failing both,
// to the active or the topmost visible window that accepts files, since the
// host has already told the drag source the drop was taken. Answers whether
// a window took it.
bool post_drop_files(POINT pt, const std::vector<std::string>& utf8_paths);

// The cursor shape a cursor handle shows as on the host (the built-in
// shapes map one to one; others show as the arrow).
CursorShape cursor_shape(HCURSOR cursor);
// The picture of a cursor made by the program (nothing for the built-in
// shapes and for handles that are no cursor), for drivers to show.
std::optional<CursorImage> cursor_image(HCURSOR cursor);
// Whether a handle is a live cursor or icon (the built-in ones included);
// false after ERROR_INVALID_CURSOR_HANDLE.
bool is_cursor_handle(HCURSOR cursor);
// Shows a cursor on the host: a built-in shape, the program's own picture,
// or nothing for a null cursor.
void show_cursor_on_host(HCURSOR cursor);

// How many times the bell rang through Beep (MessageBeep is counted by the
// driver itself).
int beep_count();

// Registers the classes the system has from the start (the dialog class),
// so that a program can look them up or superclass them before it makes
// any window of theirs. The window manager calls it when it starts.
void register_service_classes();

// Forgets every service's state: the clipboard, the caret, drops,
// accelerator tables, icons and the dialog manager's records. The window
// manager calls it when it starts afresh (tests, between cases).
void reset_services();

} // namespace kestrel::user::services
