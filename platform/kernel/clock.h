// The tick clock behind GetTickCount, Sleep, USER's timers and the caret.
// Tests install a manual source so that time moves only when they say so.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace kestrel::kernel {

class TickSource {
public:
    virtual ~TickSource() = default;
    // Milliseconds since an arbitrary start.
    virtual std::uint64_t now_ms() = 0;
    // What Sleep does on this clock.
    virtual void sleep_ms(std::uint32_t ms) = 0;
};

// A clock that stands still until advanced; Sleep advances it at once.
class ManualTickSource : public TickSource {
public:
    explicit ManualTickSource(std::uint64_t start_ms = 0) : now_(start_ms) {}
    std::uint64_t now_ms() override;
    void sleep_ms(std::uint32_t ms) override { advance(ms); }
    void advance(std::uint64_t ms);

private:
    std::mutex mutex_;
    std::uint64_t now_;
};

// Installs a clock (nullptr restores the monotonic system clock) and
// answers the one it replaces.
std::shared_ptr<TickSource> set_tick_source(std::shared_ptr<TickSource> source);
std::uint64_t tick_count_ms();

} // namespace kestrel::kernel
