// Work on a picture a band of scan lines at a time, spread over a few threads
// when the picture is large enough to pay for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kestrel::gdi {

// One band: scan lines [first, first + count). `scratch` is a buffer of the
// size given to for_each_band that belongs to the calling thread (null when
// none was asked for). False stops the run.
using BandWork = std::function<bool(int first, int count, std::uint8_t* scratch)>;

// Runs `work` once for every band of `band` scan lines in [0, rows), on the
// calling thread and up to `threads - 1` more, all joined before it returns.
// Bands are handed out one at a time, so a thread the rest of the machine
// slows down takes fewer. The work touches memory only: no USER or GDI call
// is allowed off the GUI thread. False when a band failed (others may be
// done or not) or the calling thread's scratch could not be had.
bool for_each_band(int rows, int band, std::size_t scratch_bytes, int threads,
                   const BandWork& work);

// The threads a picture writing `bytes` of pixels deserves: one below a
// megabyte, where waking helpers costs more than they bring, then one per
// half megabyte, never more than the machine has nor more than a dozen.
int band_threads(std::size_t bytes);

} // namespace kestrel::gdi
