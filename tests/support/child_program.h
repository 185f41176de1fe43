// A program under test run in a child process of the test: it reports what
// it got as lines on a pipe, and the test reads them, waiting with a limit,
// so that a program that hangs fails its test instead of the suite.
#pragma once

#include "support/report_pipe.h"
#include "support/xscreen.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kestrel::test {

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
// once it ends, "quit <code>" is reported.
inline void message_loop(UINT limit_ms) {
    SetTimer(nullptr, 0, limit_ms, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    report("quit " + std::to_string(m.wParam));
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
