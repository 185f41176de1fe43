// The lines a program under test writes to a pipe, for the end-to-end tests
// that run it in a child process and follow what it reports.
#pragma once

#include <win32/winuser.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace kestrel::test {

// Where the program under test writes what it got (-1: nowhere).
inline int& report_fd() {
    static int fd = -1;
    return fd;
}

inline void report(const std::string& line) {
    if (report_fd() < 0)
        return;
    std::string l = line + "\n";
    (void)!::write(report_fd(), l.data(), l.size());
}

// Runs the program under test in this (child) process on the sdl driver
// with a `screen` ("WxH") desktop, reporting to `fd`: `build` makes its
// windows and answers the main one, which gets timer 1 after 300 ms (for
// saying "ready" once it is shown); the loop ends after `limit_ms` at the
// latest, and "quit <code>" is the last line. With `dialog`, the main
// window is a dialog and its keys go through IsDialogMessage.
[[noreturn]] inline void run_program_on_sdl(int fd, const char* screen,
                                            const std::function<HWND()>& build, UINT limit_ms,
                                            bool dialog = false) {
    report_fd() = fd;
    ::setenv("KESTREL_DISPLAY", "sdl", 1);
    ::setenv("KESTREL_SCREEN", screen, 1);
    HWND main = build();
    SetTimer(main, 1, 300, nullptr);
    SetTimer(nullptr, 0, limit_ms, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (dialog && IsWindow(main) && IsDialogMessageW(main, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    report("quit " + std::to_string(m.wParam));
    ::close(fd);
    ::_exit(0);
}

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

// Reads the program's lines until one equal to `want`, waiting at most `ms`
// for each.
inline bool wait_for_line(int fd, std::string& pending, const std::string& want, int ms) {
    for (std::string line; read_line(fd, pending, line, ms);)
        if (line == want)
            return true;
    return false;
}

// Reads the program's lines until one that begins with `prefix`, waiting at
// most `ms` for each; the line, or "" when none came.
inline std::string line_starting(int fd, std::string& pending, const std::string& prefix, int ms) {
    for (std::string line; read_line(fd, pending, line, ms);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

// Starts a child process that runs `program` with the write end of a pipe;
// answers its pid (-1 when it could not start) and sets `from` to the read
// end.
inline pid_t start_reporting_child(int& from, const std::function<void(int fd)>& program) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        program(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    from = fds[0];
    return pid;
}

} // namespace kestrel::test
