// What a window manager asks of a client's window, sent as the manager
// would send it: WM_DELETE_WINDOW, the close box of its frame.
#pragma once

#include <string>

namespace kestrel::test {

// Asks the X window `id` (as xdotool prints it) to close; false when the
// display or the window's protocols could not be reached.
bool ask_window_to_close(const std::string& id);

} // namespace kestrel::test
