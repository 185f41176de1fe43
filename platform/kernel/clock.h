// The tick clock behind GetTickCount, Sleep, USER's timers and the caret.
// Tests install a manual source so that time moves only when they say so.
#pragma once

#include <condition_variable>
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
    // What a timed wait does while nothing wakes it: blocks on `cv` (with
    // `lock` held) for at most `ms` of this clock's time.
    virtual void wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      std::uint32_t ms);
};

// A clock that stands still until advanced; Sleep advances it at once, and
// so does a timed wait that is not satisfied when it starts: a wait on this
// clock never blocks for real unless it is INFINITE.
class ManualTickSource : public TickSource {
public:
    explicit ManualTickSource(std::uint64_t start_ms = 0) : now_(start_ms) {}
    std::uint64_t now_ms() override;
    void sleep_ms(std::uint32_t ms) override { advance(ms); }
    void wait(std::condition_variable&, std::unique_lock<std::mutex>&, std::uint32_t ms) override {
        advance(ms);
    }
    void advance(std::uint64_t ms);

private:
    std::mutex mutex_;
    std::uint64_t now_;
};

// Installs a clock (nullptr restores the monotonic system clock) and
// answers the one it replaces.
std::shared_ptr<TickSource> set_tick_source(std::shared_ptr<TickSource> source);
std::uint64_t tick_count_ms();
std::shared_ptr<TickSource> tick_source();

} // namespace kestrel::kernel
