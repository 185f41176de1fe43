// A program under test run in a child process of the test: it reports what
// it got as lines on a pipe, and the test reads them, waiting with a limit,
// so that a program that hangs fails its test instead of the suite.
#pragma once

#include "support/xscreen.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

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

// What the windows of the end-to-end scenes do alike: a top-level window
// paints itself yellow and a child blue, a click on a child is reported as
// "down x y", and a timer (set once the windows are up) reports "ready".
// True when the message was one of those.
inline bool scene_message(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const bool child = GetWindowLongW(h, GWL_STYLE) & WS_CHILD;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(child ? RGB(20, 40, 200) : RGB(230, 220, 40));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return true;
    }
    case WM_LBUTTONDOWN:
        if (child)
            report("down " + std::to_string(GET_X_LPARAM(lp)) + " " +
                   std::to_string(GET_Y_LPARAM(lp)));
        return true;
    case WM_TIMER:
        KillTimer(h, wp);
        report("ready");
        return true;
    default:
        return false;
    }
}

// The child's message loop, which gives up after `limit_ms` (exit code 1);
// once it ends, "quit <code>" is reported. The keys of a `dialog` go
// through IsDialogMessage while it exists.
inline void message_loop(UINT limit_ms, HWND dialog = nullptr) {
    SetTimer(nullptr, 0, limit_ms, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    report("quit " + std::to_string(m.wParam));
}

// Runs the program under test in the child on the display driver `mode`
// with a `screen` ("WxH") desktop: `build` makes its windows and answers
// the main one, which gets timer 1 after 300 ms (for saying "ready" once it
// is shown), then the message loop. With `dialog`, the main window is a
// dialog.
inline void run_scene(const char* mode, const char* screen, const std::function<HWND()>& build,
                      UINT limit_ms, bool dialog = false) {
    ::setenv("KESTREL_DISPLAY", mode, 1);
    ::setenv("KESTREL_SCREEN", screen, 1);
    HWND main = build();
    SetTimer(main, 1, 300, nullptr);
    message_loop(limit_ms, dialog ? main : nullptr);
}

class ChildProgram {
public:
    // Forks; the child runs `program` with report() writing to the pipe
    // and must not return. False when the fork or the pipe failed.
    bool start(const std::function<void()>& program) {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        pid_ = ::fork();
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            ::close(fds[0]);
            report_fd() = fds[1];
            program();
            ::_exit(0);
        }
        ::close(fds[1]);
        fd_ = fds[0];
        return true;
    }
    bool next(std::string& line, int ms = 10000) { return read_line(fd_, pending_, line, ms); }
    // Reads lines until one equal to `want`; false on a timeout.
    bool wait_for(const std::string& want, int ms = 10000) {
        std::string line;
        while (next(line, ms))
            if (line == want)
                return true;
        return false;
    }
    // Reads lines until one starts with `prefix`; false on a timeout.
    bool until(const std::string& prefix, std::string& line, int ms = 10000) {
        while (next(line, ms))
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // The same answering the line, or "" on a timeout.
    std::string until(const std::string& prefix) {
        std::string line;
        return until(prefix, line) ? line : std::string();
    }
    // Waits for the child; its exit status, or -1.
    int finish() {
        int status = -1;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status))
            status = WEXITSTATUS(status);
        else
            status = -1;
        if (fd_ >= 0)
            ::close(fd_);
        pid_ = -1;
        fd_ = -1;
        return status;
    }
    ~ChildProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            finish();
        }
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string pending_;
};

} // namespace kestrel::test
