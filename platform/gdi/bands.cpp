#include "platform/gdi/bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sched.h>

namespace kestrel::gdi {

namespace {

// Below this a picture converts faster than helpers wake up; above it each
// thread gets at least this much to write.
constexpr std::size_t kBytesPerThread = std::size_t{512} << 10;
// Decoding is bound by memory bandwidth: past a dozen threads more cores
// bring little.
constexpr int kMaxThreads = 12;

// The processors this process may run on (a container or taskset may allow
// fewer than the machine has), else the machine's count.
int usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

int max_threads() {
    static const int n = std::clamp(usable_processors(), 1, kMaxThreads);
    return n;
}

// Helper threads started with the first large picture and parked between
// pictures: starting threads costs as much as decoding a picture, and more on
// a busy machine. A job is one call of for_each_band; the caller works on it
// too and returns only once every helper that took it has let it go, so no
// work outlives the call.
class HelperPool {
public:
    // Never destroyed: at exit the helpers are parked and simply end with
    // the process, and a child of fork(), which has none of them, has none
    // to join either.
    static HelperPool& get() {
        static HelperPool* const pool = new HelperPool;
        return *pool;
    }

    // Runs `job` on the calling thread and on up to `helpers` pool threads.
    void run(int helpers, const std::function<void()>& job) {
        std::lock_guard one_at_a_time(run_);
        {
            std::lock_guard lock(m_);
            job_ = &job;
            wanted_ = std::min(helpers, helpers_);
        }
        wake_.notify_all();
        job();
        std::unique_lock lock(m_);
        // The caller ran out of work, so helpers that have not started yet
        // would find none: they are not waited for.
        wanted_ = 0;
        idle_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    HelperPool() {
        for (int i = 1; i < max_threads(); ++i) {
            try {
                std::thread([this] { serve(); }).detach();
                ++helpers_;
            } catch (const std::exception&) {
                break; // fewer helpers; the callers carry the rest
            }
        }
    }

    void serve() {
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, [this] { return wanted_ > 0; });
            --wanted_;
            ++busy_;
            const std::function<void()>* job = job_;
            lock.unlock();
            (*job)();
            lock.lock();
            if (--busy_ == 0)
                idle_.notify_all();
        }
    }

    std::mutex run_; // one job at a time
    std::mutex m_;
    std::condition_variable wake_, idle_;
    const std::function<void()>* job_ = nullptr;
    int wanted_ = 0;  // helpers still to take the job
    int busy_ = 0;    // helpers working on it
    int helpers_ = 0; // started, all parked between jobs
};

} // namespace

int band_threads(std::size_t bytes) {
    const auto wanted = static_cast<int>(std::min<std::size_t>(bytes / kBytesPerThread, 64));
    return std::clamp(wanted, 1, max_threads());
}

bool for_each_band(int rows, int band, std::size_t scratch_bytes, int threads,
                   const BandWork& work) {
    if (rows <= 0)
        return true;
    band = std::max(band, 1);
    const int bands = (rows + band - 1) / band;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // Answers false when this thread could not start for want of memory.
    auto take_bands = [&]() -> bool {
        std::unique_ptr<std::uint8_t[]> scratch;
        if (scratch_bytes) {
            scratch.reset(new (std::nothrow) std::uint8_t[scratch_bytes]);
            if (!scratch)
                return false;
        }
        for (int i; !failed.load(std::memory_order_relaxed) &&
                    (i = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            const int first = i * band;
            if (!work(first, std::min(band, rows - first), scratch.get()))
                failed.store(true, std::memory_order_relaxed);
        }
        return true;
    };
    const int total = std::clamp(threads, 1, bands);
    if (total == 1)
        return take_bands() && !failed.load();
    // A helper without scratch leaves its share to the others; the caller
    // without scratch fails the run.
    const auto caller = std::this_thread::get_id();
    bool caller_started = true;
    const std::function<void()> job = [&] {
        if (std::this_thread::get_id() == caller)
            caller_started = take_bands();
        else
            take_bands();
    };
    HelperPool::get().run(total - 1, job);
    return caller_started && !failed.load();
}

} // namespace kestrel::gdi
