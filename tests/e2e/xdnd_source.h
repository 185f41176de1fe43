// A file drop onto an X window as a file manager makes it, by the XDND
// protocol (version 5): enter, one position, drop, then the file list handed
// over as text/uri-list when the target asks for the selection. The pointer
// is left where it is, as it would be under the grab of a real drag.
#pragma once

#include <string>
#include <vector>

namespace kestrel::test {

struct DropResult {
    bool status_accepted = false;   // the target's XdndStatus said it would take it
    bool finished = false;          // XdndFinished arrived
    bool finished_accepted = false; // ... and said the drop was taken
    std::string why;                // what went wrong, when something did
};

// Drops `paths` (absolute) at root-window point (x, y) onto the XDND-aware
// top-level window there; waits up to `timeout_ms` for the target to finish.
DropResult xdnd_drop(int x, int y, const std::vector<std::string>& paths, int timeout_ms = 5000);

} // namespace kestrel::test
