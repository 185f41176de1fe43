// The cycle collector: reclaims groups of containers (arrays, hashes,
// blocks, objects) that only reference each other, which reference counting
// alone never frees.
//
// Counting stays the rule: a value whose last reference goes is destroyed at
// once. A collection finds the rest by trial deletion over the list of
// containers: from each container's count it subtracts the references that
// come from other containers; one with references left is held from outside
// (a C++ variable, a global, the window registry, a class) and keeps alive
// everything it reaches; what is not reached is garbage. The garbage is held
// while every reference inside it is cleared, then let go, so each C++
// destructor runs exactly once and sees its own members and its neighbours
// already emptied, never half destroyed.
//
// When it runs:
// - rt::collect() and the function HB_GCALL(), whenever they are called;
// - the framework's call after a modal dialog ends;
// - automatically once the number of containers has grown by the threshold
//   since the last collection: at that allocation when no runtime function,
//   method or block is running, otherwise at the next safe point (the
//   message loops call collect_if_due() between messages).
// A collection never starts inside another: what destructors do while the
// garbage is let go (make values, evaluate blocks) is ordinary work.
//
// The rule for C++ code that makes this safe: a raw pointer or reference to
// a container is valid only while a Value or Ref holds the container.
// Containers under construction or destruction (a count of 0) are left
// alone. GUI thread only, like the rest of the runtime.
#pragma once

#include "runtime/value.h"

#include <cstddef>

namespace kestrel::rt {

// Runs a collection now; answers how many containers it reclaimed (0 when a
// collection is already running).
std::size_t collect();
// Runs a collection if one is due; for the safe points of a loop.
std::size_t collect_if_due();

// Containers alive now, on the collector's list.
std::size_t tracked_count() noexcept;
// Whether a collection is running (destructors of garbage may ask).
bool collecting() noexcept;

// Growth that makes a collection due: the number of containers set here
// (10 000 unless changed), or a quarter of those alive after the last
// collection when that is more, so that the work stays in proportion to
// what is allocated. 0 turns automatic collection off.
void set_collect_threshold(std::size_t containers) noexcept;
std::size_t collect_threshold() noexcept;

// Instances of exactly this class that are alive (for tests and leak hunts;
// walks every container).
std::size_t live_instances(const Class& cls) noexcept;

} // namespace kestrel::rt
