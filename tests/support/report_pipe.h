// The lines a program under test writes to a pipe, for the end-to-end tests
// that run it in a child process and follow what it reports.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

namespace kestrel::test {

// The next line from `fd`, waiting at most `ms` for it; `pending` keeps
// what was read beyond it.
inline bool read_line(int fd, std::string& pending, std::string& line, int ms) {
    for (;;) {
        auto nl = pending.find('\n');
        if (nl != std::string::npos) {
            line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        pending.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace kestrel::test
