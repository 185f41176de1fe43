/*
 * Records what each present call asked to redraw and hands queued input to the caller in the order
 * it was injected, stamping zero times on the way in.
 */
#include "platform/user/display/headless.h"

namespace kestrel::user {

void HeadlessDriver::present(const gdi::Surface&, std::span<const RECT> dirty) {
    ++presents_;
    last_dirty_.assign(dirty.begin(), dirty.end());
}

void HeadlessDriver::poll(std::vector<RawInput>& out) {
    while (!queue_.empty()) {
        out.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
}

void HeadlessDriver::inject(RawInput input) {
    if (input.time == 0)
        input.time = now();
    queue_.push_back(std::move(input));
}

} // namespace kestrel::user
