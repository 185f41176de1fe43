// A display driver that shows each top-level window on its own, in memory:
// it keeps what it was last handed, and input comes from inject(), so tests
// can play the host's part.
#pragma once

#include "platform/user/display/driver.h"

#include <deque>
#include <map>
#include <vector>

namespace kestrel::test {

class WindowDriver final : public user::DisplayDriver {
public:
    explicit WindowDriver(SIZE screen, RECT work = {}) : screen_(screen), work_(work) {}

    std::string_view name() const override { return "windows"; }
    SIZE screen_size() const override { return screen_; }
    RECT work_area() const override {
        return work_.right > work_.left ? work_ : user::DisplayDriver::work_area();
    }
    void present(const gdi::Surface&, std::span<const RECT>) override { ++frames; }
    bool per_window() const override { return true; }
    void present_windows(std::span<const user::Layer> layers,
                         std::span<const std::vector<RECT>> dirty) override {
        ++presents;
        this->layers.assign(layers.begin(), layers.end());
        this->dirty.clear();
        for (std::size_t i = 0; i < layers.size(); ++i)
            this->dirty[layers[i].key] = dirty[i];
    }
    void poll(std::vector<user::RawInput>& out) override {
        while (!queue_.empty()) {
            out.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
    }
    void wait(int) override {}
    void beep(UINT) override {}
    void set_clipboard_text(std::u16string_view) override {}
    std::optional<std::u16string> clipboard_text() override { return std::nullopt; }
    void set_cursor(user::CursorShape) override {}

    void inject(user::RawInput in) { queue_.push_back(std::move(in)); }
    const user::Layer* layer(user::LayerKey key) const {
        for (const user::Layer& l : layers)
            if (l.key == key)
                return &l;
        return nullptr;
    }

    // What the driver was last handed.
    int presents = 0;
    int frames = 0; // whole-screen presents, which it should never get
    std::vector<user::Layer> layers;
    std::map<user::LayerKey, std::vector<RECT>> dirty;

private:
    SIZE screen_;
    RECT work_;
    std::deque<user::RawInput> queue_;
};

} // namespace kestrel::test
