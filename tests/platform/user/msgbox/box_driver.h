// Runs a system box (MessageBox, the About box, a common dialog) under an
// owner window and acts as its user: each time the box's loop goes idle the
// next step runs with the box's handle, and a box still open when the steps
// are spent is ended with -2 so no test hangs.
#pragma once

#include "platform/user/testing.h"

#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::user::test {

using BoxStep = std::function<void(HWND box)>;

class BoxDriver {
public:
    BoxDriver() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = u"TBoxOwner";
        RegisterClassW(&wc);
        owner_ = CreateWindowExW(0, u"TBoxOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                 30, 400, 300, nullptr, nullptr, nullptr, nullptr);
        current() = this;
        testing::pump();
    }
    ~BoxDriver() { current() = nullptr; }

    HWND owner() const { return owner_; }
    void steps(std::vector<BoxStep> s) {
        steps_ = std::move(s);
        next_ = 0;
    }
    // The box last seen idle.
    HWND box() const { return box_; }
    // The messages the owner got, by number.
    const std::vector<MSG>& owner_log() const { return log_; }

    // What the user does to the box.
    static void press(UINT vk, std::initializer_list<UINT> held = {}) {
        for (UINT k : held)
            testing::key(k, true);
        testing::key(vk, true);
        testing::key(vk, false);
        for (UINT k : held)
            testing::key(k, false);
    }
    static void click_item(HWND box, int id) {
        RECT r;
        GetWindowRect(GetDlgItem(box, id), &r);
        testing::click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    static std::u16string item_text(HWND box, int id) {
        char16_t buf[512] = {};
        GetDlgItemTextW(box, id, buf, 512);
        return buf;
    }

private:
    static BoxDriver*& current() {
        static BoxDriver* d = nullptr;
        return d;
    }
    static LRESULT CALLBACK owner_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        BoxDriver* d = current();
        if (d && h == d->owner_) {
            d->log_.push_back(MSG{h, msg, wp, lp, 0, {}});
            if (msg == WM_ENTERIDLE) {
                d->box_ = reinterpret_cast<HWND>(lp);
                if (d->next_ < d->steps_.size()) {
                    d->steps_[d->next_++](d->box_);
                    // The loop goes idle again once this is read, also
                    // after a step that gave it nothing to do.
                    PostMessageW(d->box_, WM_NULL, 0, 0);
                } else
                    EndDialog(d->box_, -2);
                return 0;
            }
        }
        return DefWindowProcW(h, msg, wp, lp);
    }

    HWND owner_ = nullptr;
    HWND box_ = nullptr;
    std::vector<BoxStep> steps_;
    std::size_t next_ = 0;
    std::vector<MSG> log_;
};

// A fresh window system on a 640 x 480 screen, and the driver.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::reset(SIZE{640, 480});
        driver_ = std::make_unique<BoxDriver>();
    }
    void TearDown() override {
        driver_.reset();
        testing::shutdown();
    }
    std::unique_ptr<BoxDriver> driver_;
};

} // namespace kestrel::user::test
