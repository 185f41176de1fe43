// Answers modal common dialogs through real input: the owner runs one step
// of a script each time the modal loop goes idle (the dialog in front is
// passed to the step), as a user acts once the screen has settled.
#pragma once

#include "platform/gdi/surface.h"
#include "platform/user/testing.h"

#include <win32/winuser.h>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::comdlg::test {

namespace t = kestrel::user::testing;

using Step = std::function<void(HWND dialog)>;

class DialogScript : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The steps the next dialog is answered with; once they run out the
    // script presses Esc until the dialogs are gone, and the test fails.
    void script(std::vector<Step> steps);
    bool script_done() const { return next_ >= steps_.size(); }
    // The texts of the dialogs the steps were given, in order (the prompts
    // show up here with their caption and message).
    const std::vector<std::u16string>& seen() const { return seen_; }

    HWND owner() const { return owner_; }

    // Input as a user gives it.
    static void press(UINT vk);
    static void type(std::u16string_view s);
    static void chord(UINT held, UINT vk);
    static void click(HWND control);
    static void double_click(HWND control, POINT client);
    // The items of a list box, or of a combo box's list.
    static std::vector<std::u16string> items_of(HWND list_or_combo);
    // The text of a window, and the static text of a prompt.
    static std::u16string text_of(HWND h);
    static std::u16string prompt_text(HWND dialog);

    // A window's pixels as the screen shows them, and a check of them
    // against the committed picture `name` under the test data (written
    // there instead with KESTREL_UPDATE_PICTURES set).
    static std::shared_ptr<gdi::Surface> capture(HWND h);
    static void expect_picture(const gdi::Surface& got, const std::string& name);

private:
    static LRESULT CALLBACK owner_proc(HWND, UINT, WPARAM, LPARAM);
    void idle(HWND dialog);

    HWND owner_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<std::u16string> seen_;
    int extra_escapes_ = 0;
};

} // namespace kestrel::comdlg::test
