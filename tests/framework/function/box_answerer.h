// Acts as the user of the modal boxes and dialogs a test opens: a timer on
// the test clock looks at the active window, and each new dialog it finds
// there gets the next step (keys, a click) and is noted with its caption
// and text. A dialog still open when the steps are spent is ended with -2,
// so a wrong path fails instead of hanging.
#pragma once

#include "platform/user/testing.h"

#include <win32/windows.h>
#include <win32/winuser.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::test {

class BoxAnswerer {
public:
    using Step = std::function<void(HWND box)>;

    // A box as it showed itself to the answerer.
    struct Seen {
        std::string caption;
        std::string text; // the message box's text, "" for other dialogs
    };

    explicit BoxAnswerer(std::vector<Step> steps = {}) : steps_(std::move(steps)) {
        current() = this;
        timer_ = SetTimer(nullptr, 0, 10, &tick);
    }
    ~BoxAnswerer() {
        KillTimer(nullptr, timer_);
        current() = nullptr;
    }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    const std::vector<Seen>& seen() const { return seen_; }

    // Steps.
    static Step press(UINT vk) {
        return [vk](HWND) { tap(vk); };
    }
    static Step click_item(int id) {
        return [id](HWND box) { click_window(GetDlgItem(box, id)); };
    }
    // Clicks the n-th (from 1) push button of the dialog, in child order.
    static Step click_button(int n) {
        return [n](HWND box) { click_window(nth_button(box, n)); };
    }

    static void tap(UINT vk) {
        user::testing::key(vk, true);
        user::testing::key(vk, false);
    }
    static void click_window(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        user::testing::click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    static std::string class_of(HWND h) {
        char name[64] = {};
        GetClassNameA(h, name, sizeof name);
        return name;
    }
    static std::vector<HWND> buttons_of(HWND box) {
        std::vector<HWND> out;
        for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (class_of(h) == "Button")
                out.push_back(h);
        return out;
    }
    static HWND nth_button(HWND box, int n) {
        const std::vector<HWND> all = buttons_of(box);
        return n >= 1 && static_cast<std::size_t>(n) <= all.size() ? all[n - 1] : nullptr;
    }

private:
    static BoxAnswerer*& current() {
        static BoxAnswerer* a = nullptr;
        return a;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        BoxAnswerer* a = current();
        HWND box = GetActiveWindow();
        if (!a || !box || box == a->last_ || class_of(box) != "#32770")
            return;
        a->last_ = box;
        char caption[256] = {};
        GetWindowTextA(box, caption, sizeof caption);
        char text[1024] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        a->seen_.push_back({caption, text});
        if (a->next_ < a->steps_.size())
            a->steps_[a->next_++](box);
        else
            EndDialog(box, -2);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    HWND last_ = nullptr;
    std::vector<Seen> seen_;
    UINT_PTR timer_ = 0;
};

} // namespace kestrel::test
