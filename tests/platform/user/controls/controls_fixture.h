// A fresh window system per test with a parent window that records what
// its controls tell it (WM_COMMAND, the clicks that pass through them, WM_HSCROLL / WM_VSCROLL,
// the owner-draw messages, the list keys, the WM_CTLCOLOR* requests) and answers as told.
#pragma once

#include "platform/user/testing.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kestrel::user::test {

namespace t = kestrel::user::testing;

// Gives a control test a real parent window and records what the control sends it. parent_proc
// appends chosen messages to heard(), asks answer() for a reply and otherwise falls back to
// DefWindowProcW. Tests inject input through helpers that pump before returning, then read the log
// with of() or commands(). Log and answer are static, because a window procedure has no fixture
// object, so SetUp must clear both.
struct Heard {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

class Controls : public ::testing::Test {
protected:
    static constexpr POINT kParentAt{40, 30};
    static constexpr COLORREF kParentColor = RGB(250, 240, 200);

    void SetUp() override {
        t::reset();
        heard().clear();
        // Cleared before the parent exists, since creating it already sends messages through
        // parent_proc.
        answer() = nullptr;
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = parent_proc;
        wc.hbrBackground = CreateSolidBrush(kParentColor);
        wc.lpszClassName = u"CtlParent";
        ASSERT_TRUE(RegisterClassW(&wc));
        parent_ = CreateWindowExW(0, u"CtlParent", u"", WS_POPUP | WS_VISIBLE, kParentAt.x,
                                  kParentAt.y, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent_);
        t::pump();
    }
    void TearDown() override {
        // An answer may capture locals of the test body by reference; they are gone by now, so it
        // must not run for messages sent during shutdown.
        answer() = nullptr;
        t::shutdown();
    }

    HWND make(const char16_t* cls, DWORD style, const char16_t* text, RECT r, int id = 100) {
        // r is in the parent's client coordinates: {10, 10, 110, 200} gives a control 100 wide and
        // 190 high.
        HWND h =
            CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, parent_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        t::pump();
        return h;
    }

    // A point of a control's client area on the screen.
    static POINT screen(HWND h, int x, int y) {
        // With the parent at 40, 30 and a borderless control at 10, 10, the point 5, 5 becomes 55,
        // 45.
        POINT p{x, y};
        ClientToScreen(h, &p);
        return p;
    }
    static void click(HWND h, int x = 5, int y = 5) {
        t::click(screen(h, x, y));
        t::pump();
    }
    static void down(HWND h, int x, int y) {
        // The button stays held until up(), so a move() in between is a drag.
        t::mouse_button(screen(h, x, y), MouseButton::Left, true);
        t::pump();
    }
    static void up(HWND h, int x, int y) {
        t::mouse_button(screen(h, x, y), MouseButton::Left, false);
        t::pump();
    }
    static void move(HWND h, int x, int y) {
        t::mouse_move(screen(h, x, y));
        t::pump();
    }
    static void press(UINT vk) {
        t::key(vk, true);
        t::key(vk, false);
        t::pump();
    }
    static void advance(DWORD ms) {
        t::advance(ms);
        t::pump();
    }

    // What the parent heard of `msg`, in order.
    static std::vector<Heard> of(UINT msg) {
        std::vector<Heard> out;
        for (const Heard& h : heard())
            if (h.msg == msg)
                out.push_back(h);
        return out;
    }
    // The notification codes of WM_COMMAND, in order.
    static std::vector<WORD> commands() {
        std::vector<WORD> out;
        for (const Heard& h : of(WM_COMMAND))
            out.push_back(HIWORD(h.wp));
        return out;
    }

    static std::vector<Heard>& heard() {
        static std::vector<Heard> v;
        return v;
    }
    // The parent's answer to a message, when it has one.
    using Answer = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
    static Answer& answer() {
        static Answer a;
        return a;
    }

    HWND parent_ = nullptr;

private:
    static LRESULT CALLBACK parent_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
        case WM_COMMAND:
        case WM_LBUTTONDOWN:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_COMPAREITEM:
        case WM_DELETEITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORLISTBOX:
            // lp is kept as a bare number: a structure behind it, as for WM_DRAWITEM, is valid
            // only during the message, so an answer must copy what the test needs later.
            heard().push_back({msg, wp, lp});
            break;
        default:
            break;
        }
        LRESULT r = 0;
        // An answer that is set sees every message, recorded or not; when it returns false, r is
        // dropped and the default handling runs.
        if (answer() && answer()(h, msg, wp, lp, r))
            return r;
        return DefWindowProcW(h, msg, wp, lp);
    }
};

} // namespace kestrel::user::test
