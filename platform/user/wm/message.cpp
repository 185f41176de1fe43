// Messages: sending (synchronous, re-entrant), posting, the queue and its
// readers, dispatching, timers and registered messages.
#include "platform/kernel/clock.h"
#include "platform/user/wm.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

#include <unistd.h>

namespace kestrel::user {

namespace {

// --- Character set translation -----------------------------------------------

template <class CS>
struct CreateCopy {
    CS cs;
};

LRESULT call_raw(LONG_PTR proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto fn = reinterpret_cast<WNDPROC>(proc);
    if (!fn)
        return 0;
    return fn(h, msg, wp, lp);
}

WPARAM convert_char(WPARAM wp, bool to_unicode) {
    if (to_unicode) {
        // No ANSI byte is above 0xFF: such a value is UTF-16 already (a
        // character the code page has no single byte for).
        if (wp > 0xff)
            return wp;
        char c = static_cast<char>(wp & 0xff);
        std::u16string w = ansi_to_wide(std::string_view(&c, 1));
        return w.empty() ? wp : static_cast<WPARAM>(w[0]);
    }
    // A character without a byte of its own in the code page stays UTF-16
    // rather than turning into '?', so it still reaches a Unicode window.
    char16_t c = static_cast<char16_t>(wp & 0xffff);
    std::string a = wide_to_ansi(std::u16string_view(&c, 1));
    if (a.size() != 1 || ansi_to_wide(a) != std::u16string_view(&c, 1))
        return wp;
    return static_cast<WPARAM>(static_cast<unsigned char>(a[0]));
}

bool is_char_message(UINT msg) {
    return msg == WM_CHAR || msg == WM_SYSCHAR || msg == WM_DEADCHAR || msg == WM_SYSDEADCHAR;
}

// The queue holds characters in UTF-16; an "A" reader sees them in the
// ANSI code page, as DispatchMessageA expects them back.
void chars_to_ansi(LPMSG m) {
    if (m && is_char_message(m->message))
        m->wParam = convert_char(m->wParam, false);
}

LRESULT call_translated(LONG_PTR proc, bool proc_unicode, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case EM_REPLACESEL:
    case WM_SETTEXT:
        if (!lp)
            return call_raw(proc, h, msg, wp, lp);
        if (proc_unicode) {
            std::u16string w = ansi_to_wide(reinterpret_cast<LPCSTR>(lp));
            return call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(w.c_str()));
        } else {
            std::string a = wide_to_ansi(reinterpret_cast<LPCWSTR>(lp));
            return call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(a.c_str()));
        }
    case WM_GETTEXT: {
        if (!lp || wp == 0)
            return call_raw(proc, h, msg, wp, lp);
        // A generous buffer in the procedure's set, then as much as fits in
        // the caller's.
        std::size_t cap = static_cast<std::size_t>(wp) * 2 + 2;
        if (proc_unicode) {
            std::u16string buf(cap, u'\0');
            call_raw(proc, h, msg, cap, reinterpret_cast<LPARAM>(buf.data()));
            buf.resize(std::char_traits<char16_t>::length(buf.c_str()));
            std::string a = wide_to_ansi(buf);
            std::size_t n = std::min(a.size(), static_cast<std::size_t>(wp) - 1);
            std::memcpy(reinterpret_cast<char*>(lp), a.data(), n);
            reinterpret_cast<char*>(lp)[n] = 0;
            return static_cast<LRESULT>(n);
        }
        std::string buf(cap, '\0');
        call_raw(proc, h, msg, cap, reinterpret_cast<LPARAM>(buf.data()));
        buf.resize(std::strlen(buf.c_str()));
        std::u16string w = ansi_to_wide(buf);
        std::size_t n = std::min(w.size(), static_cast<std::size_t>(wp) - 1);
        std::memcpy(reinterpret_cast<char16_t*>(lp), w.data(), n * sizeof(char16_t));
        reinterpret_cast<char16_t*>(lp)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case EM_GETLINE: {
        // The first WORD of the buffer holds its size in the caller's
        // characters; the line comes back without a terminator.
        if (!lp)
            return call_raw(proc, h, msg, wp, lp);
        WORD cap;
        std::memcpy(&cap, reinterpret_cast<void*>(lp), sizeof cap);
        const std::size_t room = std::max<std::size_t>(cap, 1) * 2 + 2;
        if (proc_unicode) {
            std::u16string buf(room, u'\0');
            const auto ask = static_cast<WORD>(std::min<std::size_t>(room - 1, 0xFFFF));
            std::memcpy(buf.data(), &ask, sizeof ask);
            const auto got = static_cast<std::size_t>(std::max<LRESULT>(
                0, call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(buf.data()))));
            const std::string a = wide_to_ansi(std::u16string_view(buf.data(), got));
            const std::size_t n = std::min<std::size_t>(a.size(), cap);
            std::memcpy(reinterpret_cast<char*>(lp), a.data(), n);
            return static_cast<LRESULT>(n);
        }
        std::string buf(room, '\0');
        const auto ask = static_cast<WORD>(std::min<std::size_t>(room - 1, 0xFFFF));
        std::memcpy(buf.data(), &ask, sizeof ask);
        const auto got = static_cast<std::size_t>(
            std::max<LRESULT>(0, call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(buf.data()))));
        const std::u16string w = ansi_to_wide(std::string_view(buf.data(), got));
        const std::size_t n = std::min<std::size_t>(w.size(), cap);
        std::memcpy(reinterpret_cast<char16_t*>(lp), w.data(), n * sizeof(char16_t));
        return static_cast<LRESULT>(n);
    }
    case EM_SETPASSWORDCHAR:
        return call_raw(proc, h, msg, wp ? convert_char(wp, proc_unicode) : 0, lp);
    case EM_GETPASSWORDCHAR: {
        const LRESULT c = call_raw(proc, h, msg, wp, lp);
        return c ? static_cast<LRESULT>(convert_char(static_cast<WPARAM>(c), !proc_unicode)) : 0;
    }
    case WM_NCCREATE:
    case WM_CREATE: {
        if (!lp)
            return call_raw(proc, h, msg, wp, lp);
        if (proc_unicode) {
            auto* in = reinterpret_cast<CREATESTRUCTA*>(lp);
            CREATESTRUCTW cs;
            std::memcpy(&cs, in, sizeof cs);
            std::u16string name = in->lpszName ? ansi_to_wide(in->lpszName) : std::u16string();
            std::u16string cls =
                IS_INTRESOURCE(in->lpszClass) ? std::u16string() : ansi_to_wide(in->lpszClass);
            cs.lpszName = in->lpszName ? name.c_str() : nullptr;
            cs.lpszClass = IS_INTRESOURCE(in->lpszClass) ? reinterpret_cast<LPCWSTR>(in->lpszClass)
                                                         : cls.c_str();
            LRESULT r = call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(&cs));
            in->x = cs.x, in->y = cs.y, in->cx = cs.cx, in->cy = cs.cy;
            return r;
        }
        auto* in = reinterpret_cast<CREATESTRUCTW*>(lp);
        CREATESTRUCTA cs;
        std::memcpy(&cs, in, sizeof cs);
        std::string name = in->lpszName ? wide_to_ansi(in->lpszName) : std::string();
        std::string cls =
            IS_INTRESOURCE(in->lpszClass) ? std::string() : wide_to_ansi(in->lpszClass);
        cs.lpszName = in->lpszName ? name.c_str() : nullptr;
        cs.lpszClass =
            IS_INTRESOURCE(in->lpszClass) ? reinterpret_cast<LPCSTR>(in->lpszClass) : cls.c_str();
        LRESULT r = call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(&cs));
        in->x = cs.x, in->y = cs.y, in->cx = cs.cx, in->cy = cs.cy;
        return r;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        return call_raw(proc, h, msg, convert_char(wp, proc_unicode), lp);
    default:
        return call_list_text(proc, proc_unicode, h, msg, wp, lp);
    }
}

// --- Queue ---------------------------------------------------------------------

bool in_range(UINT msg, UINT lo, UINT hi) {
    if (lo == 0 && hi == 0)
        return true;
    if (lo <= hi)
        return msg >= lo && msg <= hi;
    // An inverted range matches everything outside it.
    return msg >= lo || msg <= hi;
}

bool window_matches(HWND msg_hwnd, HWND filter) {
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return msg_hwnd == nullptr;
    return msg_hwnd == filter || IsChild(filter, msg_hwnd);
}

void stamp(MSG& m) {
    m.time = now();
    m.pt = user_state().cursor;
}

std::optional<MSG> take_queued(HWND filter, UINT lo, UINT hi, bool remove, bool input) {
    auto& q = user_state().queue;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->input != input)
            continue;
        if (!window_matches(it->msg.hwnd, filter) || !in_range(it->msg.message, lo, hi))
            continue;
        MSG m = it->msg;
        if (remove)
            q.erase(it);
        return m;
    }
    return std::nullopt;
}

std::optional<MSG> take_timer(HWND filter, UINT lo, UINT hi, bool remove) {
    if (!in_range(WM_TIMER, lo, hi))
        return std::nullopt;
    DWORD t = now();
    Timer* best = nullptr;
    for (auto& tm : user_state().timers) {
        if (static_cast<LONG>(t - tm.due) < 0)
            continue;
        if (!window_matches(tm.hwnd, filter))
            continue;
        if (!best || static_cast<LONG>(tm.due - best->due) < 0)
            best = &tm;
    }
    if (!best)
        return std::nullopt;
    MSG m{};
    m.hwnd = best->hwnd;
    m.message = WM_TIMER;
    m.wParam = best->id;
    m.lParam = reinterpret_cast<LPARAM>(best->proc);
    m.time = t;
    m.pt = user_state().cursor;
    if (remove)
        best->due = t + best->elapse;
    return m;
}

std::optional<MSG> take_paint(HWND filter, UINT lo, UINT hi) {
    if (!in_range(WM_PAINT, lo, hi) || filter == reinterpret_cast<HWND>(-1))
        return std::nullopt;
    HWND h = nullptr;
    // A window whose frame alone is due gets its WM_NCPAINT here: there is
    // nothing for a WM_PAINT to do.
    for (int guard = 0; guard < 1000; ++guard) {
        h = next_paint_window(filter);
        Window* w = lookup_window(h);
        if (!w || !w->update.empty() || w->internal_paint)
            break;
        w->nc_pending = false;
        send(h, WM_NCPAINT, 1, 0);
        h = nullptr;
    }
    if (!h)
        return std::nullopt;
    MSG m{};
    m.hwnd = h;
    m.message = WM_PAINT;
    stamp(m);
    return m;
}

std::optional<MSG> find_message(HWND filter, UINT lo, UINT hi, bool remove) {
    process_raw_input();
    if (auto m = take_queued(filter, lo, hi, remove, false))
        return m;
    if (user_state().quit_pending && in_range(WM_QUIT, lo, hi)) {
        MSG m{};
        m.message = WM_QUIT;
        m.wParam = static_cast<WPARAM>(user_state().quit_code);
        stamp(m);
        if (remove)
            user_state().quit_pending = false;
        return m;
    }
    if (auto m = take_queued(filter, lo, hi, remove, true)) {
        if (remove)
            update_key_state(*m);
        return m;
    }
    if (auto m = take_paint(filter, lo, hi))
        return m;
    if (check_hover() < 0 && !user_state().queue.empty())
        if (auto m = take_queued(filter, lo, hi, remove, true))
            return m;
    if (auto m = take_timer(filter, lo, hi, remove))
        return m;
    return std::nullopt;
}

// How long the reader may sleep before a timer is due (-1: no timer).
int next_timer_wait() {
    DWORD t = now();
    long best = check_hover();
    for (auto& tm : user_state().timers) {
        long left = static_cast<LONG>(tm.due - t);
        if (left < 0)
            left = 0;
        if (best < 0 || left < best)
            best = left;
    }
    return static_cast<int>(best);
}

// Once nothing is left to do: the screen is brought up to date, then the
// reader sleeps until input or a timer may be there.
void idle_wait() {
    present_screen();
    int timeout = next_timer_wait();
    DisplayDriver& d = driver();
    d.wait(timeout);
    if (d.name() == "headless" && !input_waiting()) {
        // Nothing outside can wake a headless screen: sleep on the tick
        // clock until the next timer (a test's clock moves there at once).
        int ms = timeout < 0 ? 10 : std::min(timeout, 10);
        Sleep(static_cast<DWORD>(std::max(ms, 1)));
    }
}

bool valid_filter(HWND filter) {
    if (!filter || filter == reinterpret_cast<HWND>(-1))
        return true;
    return checked_window(filter) != nullptr;
}

BOOL peek(LPMSG out, HWND filter, UINT lo, UINT hi, UINT flags) {
    if (!valid_filter(filter))
        return FALSE;
    auto m = find_message(filter, lo, hi, (flags & PM_REMOVE) != 0);
    if (!m) {
        present_screen();
        return FALSE;
    }
    if (flags & PM_REMOVE) {
        user_state().msg_time = m->time;
        user_state().msg_pos = m->pt;
    }
    if (out)
        *out = *m;
    return TRUE;
}

BOOL get(LPMSG out, HWND filter, UINT lo, UINT hi) {
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!valid_filter(filter))
        return -1;
    for (;;) {
        if (auto m = find_message(filter, lo, hi, true)) {
            user_state().msg_time = m->time;
            user_state().msg_pos = m->pt;
            *out = *m;
            return m->message != WM_QUIT;
        }
        idle_wait();
    }
}

LRESULT dispatch(const MSG* m, bool unicode) {
    if (!m) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (m->message == WM_TIMER && m->lParam) {
        // A timer with a callback: the callback runs instead of the window
        // procedure, and only while the timer still exists.
        bool live =
            std::any_of(user_state().timers.begin(), user_state().timers.end(),
                        [&](const Timer& t) { return t.hwnd == m->hwnd && t.id == m->wParam; });
        if (!live)
            return 0;
        auto fn = reinterpret_cast<TIMERPROC>(m->lParam);
        fn(m->hwnd, WM_TIMER, m->wParam, now());
        return 0;
    }
    if (!m->hwnd)
        return 0;
    Window* w = checked_window(m->hwnd);
    if (!w)
        return 0;
    auto keep = share_window(m->hwnd);
    LRESULT r = call_proc(w->proc, w->unicode, m->hwnd, m->message, m->wParam, m->lParam, unicode);
    if (m->message == WM_PAINT) {
        // A procedure that did not paint keeps its update region, so the
        // WM_PAINT would come back at once; the internal-paint flag at least
        // goes, as documented.
        if (Window* cur = lookup_window(m->hwnd))
            cur->internal_paint = false;
    }
    return r;
}

UINT register_message(std::u16string name) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& map = user_state().registered_messages;
    for (auto& [k, v] : map)
        if (equal_nocase(k, name))
            return v;
    if (user_state().next_registered == 0xFFFF + 1) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT id = user_state().next_registered++;
    map.emplace(std::move(name), id);
    return id;
}

std::vector<HWND> broadcast_targets() {
    std::vector<HWND> out;
    for (HWND h : lookup_window(user_state().desktop)->children)
        out.push_back(h);
    return out;
}

} // namespace

DWORD now() {
    return static_cast<DWORD>(kernel::tick_count_ms());
}

namespace {
std::unordered_map<LONG_PTR, bool>& proc_sets() {
    static std::unordered_map<LONG_PTR, bool> sets{
        {reinterpret_cast<LONG_PTR>(&DefWindowProcA), false},
        {reinterpret_cast<LONG_PTR>(&DefWindowProcW), true}};
    return sets;
}
} // namespace

void remember_proc(LONG_PTR proc, bool unicode) {
    if (proc)
        proc_sets()[proc] = unicode;
}

bool proc_is_unicode(WNDPROC proc, bool fallback) {
    auto it = proc_sets().find(reinterpret_cast<LONG_PTR>(proc));
    return it == proc_sets().end() ? fallback : it->second;
}

LRESULT call_proc(LONG_PTR proc, bool proc_unicode, HWND h, UINT msg, WPARAM wp, LPARAM lp,
                  bool caller_unicode) {
    ++user_state().send_depth;
    LRESULT r = proc_unicode == caller_unicode
                    ? call_raw(proc, h, msg, wp, lp)
                    : call_translated(proc, proc_unicode, h, msg, wp, lp);
    UserState& s = user_state();
    if (--s.send_depth == 0 && !s.graveyard.empty())
        s.graveyard.clear();
    return r;
}

LRESULT send(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool unicode) {
    if (h == HWND_BROADCAST) {
        for (HWND t : broadcast_targets())
            if (lookup_window(t))
                send(t, msg, wp, lp, unicode);
        return 0;
    }
    // No reference is taken: a window destroyed while a message is being
    // sent to it is kept until the outermost send returns (see call_proc).
    Window* w = lookup_window(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return call_proc(w->proc, w->unicode, h, msg, wp, lp, unicode);
}

bool post(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool input) {
    if (h == HWND_BROADCAST) {
        for (HWND t : broadcast_targets())
            post(t, msg, wp, lp, input);
        return true;
    }
    if (h && !checked_window(h))
        return false;
    QueuedMessage q;
    q.msg.hwnd = h;
    q.msg.message = msg;
    q.msg.wParam = wp;
    q.msg.lParam = lp;
    stamp(q.msg);
    q.input = input;
    user_state().queue.push_back(q);
    return true;
}

void purge_window_messages(HWND h) {
    auto& q = user_state().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [&](auto& m) { return m.msg.hwnd == h; }), q.end());
    auto& t = user_state().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](auto& tm) { return tm.hwnd == h; }), t.end());
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

namespace {
// The common case in one piece: a live window and a procedure of the
// caller's character set.
inline LRESULT send_direct(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool unicode) {
    UserState& s = user_state();
    Window* w = s.windows.get(kernel::to_value(h));
    if (!w || w->unicode != unicode)
        return send(h, msg, wp, lp, unicode);
    auto fn = reinterpret_cast<WNDPROC>(w->proc);
    ++s.send_depth;
    LRESULT r = fn ? fn(h, msg, wp, lp) : 0;
    if (--s.send_depth == 0 && !s.graveyard.empty())
        s.graveyard.clear();
    return r;
}
} // namespace

LRESULT WINAPI SendMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("SendMessageA"))
        return 0;
    return send_direct(h, msg, wp, lp, false);
}

LRESULT WINAPI SendMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("SendMessageW"))
        return 0;
    return send_direct(h, msg, wp, lp, true);
}

namespace {
LRESULT send_timeout(HWND h, UINT msg, WPARAM wp, LPARAM lp, PDWORD_PTR result, bool unicode) {
    // One thread: the receiver runs now, so there is nothing to time out.
    if (h != HWND_BROADCAST && !checked_window(h))
        return 0;
    LRESULT r = send(h, msg, wp, lp, unicode);
    if (result)
        *result = static_cast<DWORD_PTR>(r);
    return 1;
}
} // namespace

LRESULT WINAPI SendMessageTimeoutA(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT, UINT,
                                   PDWORD_PTR result) {
    if (!kernel::gui_thread_check("SendMessageTimeoutA"))
        return 0;
    return send_timeout(h, msg, wp, lp, result, false);
}

LRESULT WINAPI SendMessageTimeoutW(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT, UINT,
                                   PDWORD_PTR result) {
    if (!kernel::gui_thread_check("SendMessageTimeoutW"))
        return 0;
    return send_timeout(h, msg, wp, lp, result, true);
}

BOOL WINAPI SendNotifyMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("SendNotifyMessageA"))
        return FALSE;
    if (h != HWND_BROADCAST && !checked_window(h))
        return FALSE;
    send(h, msg, wp, lp, false);
    return TRUE;
}

BOOL WINAPI SendNotifyMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("SendNotifyMessageW"))
        return FALSE;
    if (h != HWND_BROADCAST && !checked_window(h))
        return FALSE;
    send(h, msg, wp, lp, true);
    return TRUE;
}

namespace {
BOOL send_callback(HWND h, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb, ULONG_PTR data,
                   bool unicode) {
    if (h != HWND_BROADCAST && !checked_window(h))
        return FALSE;
    LRESULT r = send(h, msg, wp, lp, unicode);
    // Same thread: the callback follows the window procedure at once.
    if (cb)
        cb(h, msg, data, r);
    return TRUE;
}
} // namespace

BOOL WINAPI SendMessageCallbackA(HWND h, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb,
                                 ULONG_PTR data) {
    if (!kernel::gui_thread_check("SendMessageCallbackA"))
        return FALSE;
    return send_callback(h, msg, wp, lp, cb, data, false);
}

BOOL WINAPI SendMessageCallbackW(HWND h, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb,
                                 ULONG_PTR data) {
    if (!kernel::gui_thread_check("SendMessageCallbackW"))
        return FALSE;
    return send_callback(h, msg, wp, lp, cb, data, true);
}

BOOL WINAPI PostMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("PostMessageA"))
        return FALSE;
    if (is_char_message(msg))
        wp = convert_char(wp, true);
    return post(h, msg, wp, lp);
}

BOOL WINAPI PostMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("PostMessageW"))
        return FALSE;
    return post(h, msg, wp, lp);
}

namespace {
BOOL post_thread(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
    if (thread != 0 && thread != static_cast<DWORD>(::gettid())) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return post(nullptr, msg, wp, lp);
}
} // namespace

BOOL WINAPI PostThreadMessageA(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("PostThreadMessageA"))
        return FALSE;
    return post_thread(thread, msg, wp, lp);
}

BOOL WINAPI PostThreadMessageW(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("PostThreadMessageW"))
        return FALSE;
    return post_thread(thread, msg, wp, lp);
}

VOID WINAPI PostQuitMessage(int code) {
    if (!kernel::gui_thread_check("PostQuitMessage"))
        return;
    user_state().quit_pending = true;
    user_state().quit_code = code;
}

BOOL WINAPI GetMessageA(LPMSG m, HWND h, UINT lo, UINT hi) {
    if (!kernel::gui_thread_check("GetMessageA"))
        return -1;
    BOOL r = get(m, h, lo, hi);
    if (r != -1)
        chars_to_ansi(m);
    return r;
}

BOOL WINAPI GetMessageW(LPMSG m, HWND h, UINT lo, UINT hi) {
    if (!kernel::gui_thread_check("GetMessageW"))
        return -1;
    return get(m, h, lo, hi);
}

BOOL WINAPI PeekMessageA(LPMSG m, HWND h, UINT lo, UINT hi, UINT flags) {
    if (!kernel::gui_thread_check("PeekMessageA"))
        return FALSE;
    BOOL r = peek(m, h, lo, hi, flags);
    if (r)
        chars_to_ansi(m);
    return r;
}

BOOL WINAPI PeekMessageW(LPMSG m, HWND h, UINT lo, UINT hi, UINT flags) {
    if (!kernel::gui_thread_check("PeekMessageW"))
        return FALSE;
    return peek(m, h, lo, hi, flags);
}

BOOL WINAPI WaitMessage() {
    if (!kernel::gui_thread_check("WaitMessage"))
        return FALSE;
    for (;;) {
        if (find_message(nullptr, 0, 0, false))
            return TRUE;
        idle_wait();
    }
}

DWORD WINAPI GetQueueStatus(UINT flags) {
    if (!kernel::gui_thread_check("GetQueueStatus"))
        return 0;
    process_raw_input();
    DWORD status = 0;
    for (auto& q : user_state().queue) {
        if (!q.input)
            status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        else if (q.msg.message >= WM_KEYFIRST && q.msg.message <= WM_KEYLAST)
            status |= QS_KEY;
        else if (q.msg.message == WM_MOUSEMOVE || q.msg.message == WM_NCMOUSEMOVE)
            status |= QS_MOUSEMOVE;
        else
            status |= QS_MOUSEBUTTON;
    }
    if (user_state().quit_pending)
        status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (next_paint_window(nullptr))
        status |= QS_PAINT;
    if (next_timer_wait() == 0)
        status |= QS_TIMER;
    status &= flags;
    return MAKELONG(status, status);
}

BOOL WINAPI GetInputState() {
    return (GetQueueStatus(QS_INPUT) & QS_INPUT) != 0;
}

LRESULT WINAPI DispatchMessageA(const MSG* m) {
    if (!kernel::gui_thread_check("DispatchMessageA"))
        return 0;
    return dispatch(m, false);
}

LRESULT WINAPI DispatchMessageW(const MSG* m) {
    if (!kernel::gui_thread_check("DispatchMessageW"))
        return 0;
    return dispatch(m, true);
}

BOOL WINAPI InSendMessage() {
    // Sends between threads are the only kind that count, and there is
    // one thread.
    return FALSE;
}

DWORD WINAPI InSendMessageEx(LPVOID) {
    return ISMEX_NOSEND;
}

BOOL WINAPI ReplyMessage(LRESULT) {
    return FALSE;
}

DWORD WINAPI GetMessagePos() {
    if (!kernel::gui_thread_check("GetMessagePos"))
        return 0;
    return static_cast<DWORD>(MAKELONG(user_state().msg_pos.x, user_state().msg_pos.y));
}

LONG WINAPI GetMessageTime() {
    if (!kernel::gui_thread_check("GetMessageTime"))
        return 0;
    return static_cast<LONG>(user_state().msg_time);
}

LPARAM WINAPI GetMessageExtraInfo() {
    return 0;
}

UINT WINAPI RegisterWindowMessageA(LPCSTR name) {
    if (!kernel::gui_thread_check("RegisterWindowMessageA"))
        return 0;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_message(ansi_to_wide(name));
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
    if (!kernel::gui_thread_check("RegisterWindowMessageW"))
        return 0;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_message(name);
}

UINT_PTR WINAPI SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (!kernel::gui_thread_check("SetTimer"))
        return 0;
    if (h && !checked_window(h))
        return 0;
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    auto& timers = user_state().timers;
    if (!h) {
        // Timers without a window get a fresh id unless they name one of
        // their own to replace.
        auto same = std::find_if(timers.begin(), timers.end(),
                                 [&](auto& t) { return !t.hwnd && t.id == id && id != 0; });
        if (same == timers.end()) {
            static UINT_PTR next = 0x7ff0;
            do {
                next = next == 0xffff ? 0x7ff0 : next + 1;
            } while (std::any_of(timers.begin(), timers.end(),
                                 [&](auto& t) { return !t.hwnd && t.id == next; }));
            id = next;
        }
    }
    DWORD due = now() + elapse;
    for (auto& t : timers)
        if (t.hwnd == h && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            return id ? id : 1;
        }
    timers.push_back(Timer{h, id, elapse, proc, due, false});
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND h, UINT_PTR id) {
    if (!kernel::gui_thread_check("KillTimer"))
        return FALSE;
    auto& timers = user_state().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](auto& t) { return t.hwnd == h && t.id == id; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}
