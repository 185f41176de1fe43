// A window with a menu bar for the menu tests, a script of input that runs
// one step each time the menu loop goes idle, and the menu messages the
// window was sent written as short lines.
#pragma once

#include "platform/user/wm/recorder.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel::user::test {

// The bar: &File (&New\tCtrl+N 101, &Open... 102, separator, E&xit 103),
// &Edit (&Undo 201 grayed, &Copy 202, &More: &Alpha 301, &Beta 302) and
// &Help 401, a command on the bar itself.
struct MenuWindow {
    HWND hwnd = nullptr;
    HMENU bar = nullptr;
    HMENU file = nullptr;
    HMENU edit = nullptr;
    HMENU more = nullptr;
};

class MenuTest : public UserTest {
public:
    static void press(UINT vk);
    static void chord(UINT modifier, UINT vk);
    // The middle of an item of an open popup or of the window's bar.
    static POINT item_point(HWND hwnd, HMENU m, int index);
    // The popup menu windows ("#32768") on the screen, of one owner or all,
    // top of the Z order first.
    static std::vector<HWND> popups(HWND owner = nullptr);

protected:
    void SetUp() override;
    void TearDown() override;

    MenuWindow make_menu_window(RECT r = RECT{20, 20, 320, 220});
    void name(HMENU m, std::string n) { names_[m] = std::move(n); }

    // Steps run at WM_ENTERIDLE, one each time; with none left the menu
    // is ended, so a test never waits for ever.
    void script(std::vector<std::function<void()>> steps);
    // An answer to a message sent to the window (WM_MENUCHAR and the like).
    void answer(UINT msg, LRESULT result);

    // The menu messages from the first WM_ENTERMENULOOP on.
    std::vector<std::string> menu_log() const;

private:
    std::string describe(const Sent& s) const;
    std::map<HMENU, std::string> names_;
    std::deque<std::function<void()>> steps_;
    std::map<UINT, LRESULT> answers_;
};

} // namespace kestrel::user::test
