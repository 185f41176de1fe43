// The headless display driver: a screen that exists only in memory. It is
// the default for tests and whenever no display is there. Input comes only
// from inject(); what was presented, beeped and copied is kept so that tests
// can look at it.
#pragma once

#include "platform/user/display/driver.h"

#include <deque>

namespace kestrel::user {

class HeadlessDriver final : public DisplayDriver {
public:
    explicit HeadlessDriver(SIZE screen = kDefaultScreen) : screen_(screen) {}

    std::string_view name() const override { return "headless"; }
    SIZE screen_size() const override { return screen_; }

    void present(const gdi::Surface& frame, std::span<const RECT> dirty) override;
    void poll(std::vector<RawInput>& out) override;
    void wait(int) override {}
    void beep(UINT type) override { beeps_.push_back(type); }
    void set_clipboard_text(std::u16string_view text) override {
        clipboard_ = std::u16string(text);
    }
    std::optional<std::u16string> clipboard_text() override { return clipboard_; }
    void set_cursor(CursorShape shape) override {
        cursor_ = shape;
        cursor_image_.reset();
    }
    void set_cursor_image(const CursorImage& image) override {
        cursor_ = CursorShape::Arrow;
        cursor_image_ = image;
    }

    // Queues input as if the host had delivered it; the time is stamped from
    // the driver's clock when `input.time` is 0.
    void inject(RawInput input);

    // What the tests look at.
    std::size_t present_count() const { return presents_; }
    const std::vector<RECT>& last_dirty() const { return last_dirty_; }
    const std::vector<UINT>& beeps() const { return beeps_; }
    CursorShape cursor() const { return cursor_; }
    // The program's own cursor picture, while one is showing.
    const std::optional<CursorImage>& cursor_image() const { return cursor_image_; }

private:
    SIZE screen_;
    std::deque<RawInput> queue_;
    std::size_t presents_ = 0;
    std::vector<RECT> last_dirty_;
    std::vector<UINT> beeps_;
    std::optional<std::u16string> clipboard_;
    CursorShape cursor_ = CursorShape::Arrow;
    std::optional<CursorImage> cursor_image_;
};

} // namespace kestrel::user
