// Trial deletion over the collector's list of containers, the threshold that
// makes a collection due, and HB_GCALL().
#include "runtime/collector.h"

#include "runtime/frame.h"
#include "runtime/function.h"
#include "runtime/object.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrel::rt {

namespace {
constexpr std::size_t kDefaultThreshold = 10000;
} // namespace

namespace detail {
constinit std::uintptr_t gc_first = ~std::uintptr_t(0); // no container
constinit std::size_t gc_tracked = 0;
constinit std::size_t gc_due = kDefaultThreshold;
} // namespace detail

struct Collector {
    static inline bool running = false;
    static inline std::size_t threshold = kDefaultThreshold;

    static constexpr std::uint32_t kAlive = GcVisitor::kAlive;

    static Container* first() noexcept { return detail::gc_unhide(detail::gc_first); }

    static void schedule() noexcept {
        detail::gc_due = threshold == 0
                             ? std::numeric_limits<std::size_t>::max()
                             : detail::gc_tracked + std::max(threshold, detail::gc_tracked / 4);
    }

    // Every count starts as the container's reference count; a container
    // with none is being built or destroyed and is neither looked into nor
    // collected.
    static void take_counts() noexcept {
        for (Container* c = first(); c; c = c->gc_next()) {
            const std::uint32_t n = c->ref_count();
            c->gc_refs_ = n ? n : kAlive;
        }
    }

    // Takes away the references that come from containers: what is left is
    // the number of references from outside.
    static void subtract_inner_references() noexcept {
        GcVisitor subtract(GcVisitor::Pass::Subtract, nullptr);
        for (Container* c = first(); c; c = c->gc_next())
            if (c->gc_refs_ != kAlive)
                c->gc_traverse(subtract);
    }

    // Everything a container held from outside reaches is alive.
    static void mark_reachable(std::vector<Container*>& stack) noexcept {
        GcVisitor mark(GcVisitor::Pass::Mark, &stack);
        for (Container* c = first(); c; c = c->gc_next()) {
            if (c->gc_refs_ == 0 || c->gc_refs_ == kAlive)
                continue;
            c->gc_refs_ = kAlive;
            c->gc_traverse(mark);
            while (!stack.empty()) {
                Container* reached = stack.back();
                stack.pop_back();
                reached->gc_traverse(mark);
            }
        }
    }

    // Holds the garbage, empties it, then lets it go: the last release of
    // each runs its destructor, once, on a container whose references are
    // already gone.
    static void reclaim(const std::vector<Container*>& garbage) noexcept {
        for (Container* g : garbage)
            g->retain();
        for (Container* g : garbage)
            g->gc_clear();
        for (Container* g : garbage)
            g->release();
    }

    static std::size_t instances(const Class& cls) noexcept {
        std::size_t n = 0;
        for (Container* c = first(); c; c = c->gc_next()) {
            const auto* o = c->ref_count() ? dynamic_cast<const Object*>(c) : nullptr;
            if (o && &o->cls() == &cls)
                ++n;
        }
        return n;
    }

    static std::size_t run() {
        if (running)
            return 0;
        struct Running {
            Running() { running = true; }
            ~Running() {
                running = false;
                schedule();
            }
        } scope;
        take_counts();
        subtract_inner_references();
        std::vector<Container*> work;
        mark_reachable(work);
        for (Container* c = first(); c; c = c->gc_next())
            if (c->gc_refs_ == 0)
                work.push_back(c);
        reclaim(work);
        return work.size();
    }
};

namespace detail {

void gc_threshold_passed() noexcept {
    // Inside a running function, method or block the caller may hold what it
    // works on by raw pointer; the collection waits for a safe point.
    if (Collector::running || top_frame)
        return;
    Collector::run();
}

} // namespace detail

std::size_t collect() {
    return Collector::run();
}

std::size_t collect_if_due() {
    return detail::gc_tracked >= detail::gc_due ? Collector::run() : 0;
}

std::size_t tracked_count() noexcept {
    return detail::gc_tracked;
}

bool collecting() noexcept {
    return Collector::running;
}

void set_collect_threshold(std::size_t containers) noexcept {
    Collector::threshold = containers;
    Collector::schedule();
}

std::size_t collect_threshold() noexcept {
    return Collector::threshold;
}

std::size_t live_instances(const Class& cls) noexcept {
    return Collector::instances(cls);
}

namespace {

Value fn_gcall(Args) {
    collect();
    return {};
}

const FunctionRegistrar reg_gcall("HB_GCALL", &fn_gcall);

} // namespace

} // namespace kestrel::rt
