// The other X clients the end-to-end tests play: a window manager asking a
// window to close, a user asking the manager to maximise one, and another
// program's window to give the focus to.
#pragma once

#include <memory>
#include <string>

namespace kestrel::test {

// Asks the X window `id` (as xdotool prints it) to close, with
// WM_DELETE_WINDOW as a window manager's close box does; false when the
// display or the window's protocols could not be reached.
bool ask_window_to_close(const std::string& id);

// Asks the window manager to maximise the X window `id` both ways, or to
// restore it, as its title bar's button does (_NET_WM_STATE).
bool ask_to_maximize(const std::string& id, bool maximize);

// A plain window of another X client, mapped at a place, until destroyed.
class OtherClientWindow {
public:
    OtherClientWindow(const std::string& title, int x, int y, int width, int height);
    ~OtherClientWindow();
    // Its id as xdotool prints it, or "" when it could not be made.
    std::string id() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrel::test
