// Messages: sending (synchronous, re-entrant), posting, the queue and its
// readers, dispatching, timers and registered messages.
#include "platform/kernel/clock.h"
#include "platform/kernel/sync.h"
#include "platform/user/hooks.h"
#include "platform/user/wm.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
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

// Every window procedure call made through call_proc ends up here. A null procedure answers 0, so
// a window without one is harmless to send to.
LRESULT call_raw(LONG_PTR proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto fn = reinterpret_cast<WNDPROC>(proc);
    if (!fn)
        return 0;
    return fn(h, msg, wp, lp);
}

// Converts one character code in the direction to_unicode names. A value with no counterpart in
// the target set is returned unchanged, so it survives a trip from a Unicode poster through an "A"
// reader and back: above 0xFF it is recognised as UTF-16 on the way in.
WPARAM convert_char(WPARAM wp, bool to_unicode) {
    if (to_unicode) {
        // No ANSI byte is above 0xFF: such a value is UTF-16 already (a
        // character the code page has no single byte for).
        if (wp > 0xff)
            return wp;
        // The code is handled as a one-byte string so the code page conversion can be reused. With
        // a Western code page, for example, byte 0xE9 comes out as U+00E9.
        char c = static_cast<char>(wp & 0xff);
        std::u16string w = ansi_to_wide(std::string_view(&c, 1));
        return w.empty() ? wp : static_cast<WPARAM>(w[0]);
    }
    // A character without a byte of its own in the code page stays UTF-16
    // rather than turning into '?', so it still reaches a Unicode window.
    char16_t c = static_cast<char16_t>(wp & 0xffff);
    std::string a = wide_to_ansi(std::u16string_view(&c, 1));
    // The round trip catches substitutes. A character the code page lacks may turn into '?', and
    // '?' converts back to U+003F, which differs from the original, so the UTF-16 value is kept. A
    // real '?' converts back to itself and passes.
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
    // Works on the reader's copy after retrieval, so the queue entry stays in UTF-16 even when a
    // message is only peeked at. Other messages and a null pointer are left alone.
    if (m && is_char_message(m->message))
        m->wParam = convert_char(m->wParam, false);
}

std::u16string other_set(LPCSTR s) {
    return ansi_to_wide(s);
}
std::string other_set(LPCWSTR s) {
    return wide_to_ansi(s);
}

// A CREATESTRUCT in the other character set; its strings are kept in
// `name` and `cls`, which must outlive it.
template <class To, class From, class Text>
To other_create_struct(const From& in, Text& name, Text& cls) {
    To out;
    std::memcpy(&out, &in, sizeof out);
    if (in.lpszName) {
        name = other_set(in.lpszName);
        out.lpszName = name.c_str();
    }
    if (!IS_INTRESOURCE(in.lpszClass)) {
        cls = other_set(in.lpszClass);
        out.lpszClass = cls.c_str();
    }
    return out;
}

// A message whose lParam is a string (or null) for the procedure to read.
LRESULT call_with_string(LONG_PTR proc, bool proc_unicode, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!lp)
        return call_raw(proc, h, msg, wp, lp);
    if (proc_unicode) {
        std::u16string w = ansi_to_wide(reinterpret_cast<LPCSTR>(lp));
        return call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(w.c_str()));
    }
    std::string a = wide_to_ansi(reinterpret_cast<LPCWSTR>(lp));
    return call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(a.c_str()));
}

LRESULT call_translated(LONG_PTR proc, bool proc_unicode, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case EM_REPLACESEL:
    case WM_SETTEXT:
        return call_with_string(proc, proc_unicode, h, msg, wp, lp);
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
        // The procedure may move or size the window through the structure.
        auto call_with = [&](auto* in, auto& cs) {
            LRESULT r = call_raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(&cs));
            in->x = cs.x, in->y = cs.y, in->cx = cs.cx, in->cy = cs.cy;
            return r;
        };
        if (proc_unicode) {
            auto* in = reinterpret_cast<CREATESTRUCTA*>(lp);
            std::u16string name, cls;
            CREATESTRUCTW cs = other_create_struct<CREATESTRUCTW>(*in, name, cls);
            return call_with(in, cs);
        }
        auto* in = reinterpret_cast<CREATESTRUCTW*>(lp);
        std::string name, cls;
        CREATESTRUCTA cs = other_create_struct<CREATESTRUCTA>(*in, name, cls);
        return call_with(in, cs);
    }
    case WM_SETTINGCHANGE:
    case WM_DEVMODECHANGE:
        // The lParam names a section or a device, when there is one.
        return call_with_string(proc, proc_unicode, h, msg, wp, lp);
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        return call_raw(proc, h, msg, convert_char(wp, proc_unicode), lp);
    case WM_MENUCHAR:
    case WM_CHARTOITEM: {
        // The character is the low word; the high word is left as it came.
        WPARAM c = convert_char(LOWORD(wp), proc_unicode);
        return call_raw(proc, h, msg, MAKEWPARAM(c, HIWORD(wp)), lp);
    }
    default:
        return call_list_text(proc, proc_unicode, h, msg, wp, lp);
    }
}

// --- Posts from other threads ------------------------------------------------------
// Any thread may post to the GUI queue. The window manager's state belongs to
// the GUI thread, so another thread's post waits in the inbox, under its own
// lock, until the GUI thread next reads its queue; a window gone by then
// drops it, as a window destroyed after a post drops its messages.

struct Inbox {
    std::mutex lock;
    std::vector<MSG> posted;
};

Inbox& inbox() {
    static auto* box = new Inbox; // other threads may post until the very end
    return *box;
}

void post_from_other_thread(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    {
        std::lock_guard lock(inbox().lock);
        MSG m{};
        m.hwnd = h;
        m.message = msg;
        m.wParam = wp;
        m.lParam = lp;
        inbox().posted.push_back(m);
    }
    kernel::wake_gui();
}

void take_inbox() {
    std::vector<MSG> posted;
    {
        std::lock_guard lock(inbox().lock);
        if (inbox().posted.empty())
            return;
        posted.swap(inbox().posted);
    }
    for (const MSG& m : posted)
        if (!m.hwnd || m.hwnd == HWND_BROADCAST || lookup_window(m.hwnd))
            post(m.hwnd, m.message, m.wParam, m.lParam);
}

// --- Queue ---------------------------------------------------------------------

bool in_range(UINT msg, UINT lo, UINT hi) {
    // Zero for both bounds means no filtering, which is how WaitMessage asks for any message.
    // Otherwise both ends are included.
    if (lo == 0 && hi == 0)
        return true;
    if (lo <= hi)
        return msg >= lo && msg <= hi;
    // An inverted range matches everything outside it.
    return msg >= lo || msg <= hi;
}

// Besides a real window, which also matches its descendants, the filter can be null for everything
// or -1 for messages that belong to no window, such as those from PostThreadMessage.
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

bool is_mouse_message(UINT msg) {
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

// Whether a WH_KEYBOARD or WH_MOUSE hook takes an input message away from
// its window: HC_ACTION as it leaves the queue, HC_NOREMOVE as it is only
// looked at.
bool input_hook_discards(const MSG& m, bool remove) {
    const int code = remove ? HC_ACTION : HC_NOREMOVE;
    if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP && m.message != WM_CHAR &&
        m.message != WM_DEADCHAR && m.message != WM_SYSCHAR && hooked(WH_KEYBOARD))
        return call_hooks(WH_KEYBOARD, code, m.wParam, m.lParam) != 0;
    if (is_mouse_message(m.message) && hooked(WH_MOUSE)) {
        bool nc = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK;
        MOUSEHOOKSTRUCT info{m.pt, m.hwnd, nc ? static_cast<UINT>(m.wParam) : UINT{HTCLIENT}, 0};
        return call_hooks(WH_MOUSE, code, m.message, reinterpret_cast<LPARAM>(&info)) != 0;
    }
    return false;
}

// The next input message, past those the input hooks take away.
std::optional<MSG> take_input(HWND filter, UINT lo, UINT hi, bool remove) {
    for (;;) {
        auto m = take_queued(filter, lo, hi, remove, true);
        if (!m || !input_hook_discards(*m, remove)) {
            if (m && remove)
                update_key_state(*m);
            return m;
        }
        if (!remove)
            take_queued(filter, lo, hi, true, true);
        // Raw input becomes messages as the queue empties: the next one may
        // be waiting there still.
        process_raw_input();
    }
}

std::optional<MSG> find_message(HWND filter, UINT lo, UINT hi, bool remove) {
    take_inbox();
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
    if (auto m = take_input(filter, lo, hi, remove))
        return m;
    if (auto m = take_paint(filter, lo, hi))
        return m;
    if (check_hover() < 0 && !user_state().queue.empty())
        if (auto m = take_input(filter, lo, hi, remove))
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
        // The sleep is kept between 1 and 10 ms: a timeout of -1 gives 10, 250 gives 10 and 0
        // gives 1. Callers loop, so a longer wait is simply made of several short ones.
        Sleep(static_cast<DWORD>(std::max(ms, 1)));
    }
}

// The queue has been looked at: what is in it now is no longer new.
void mark_queue_seen() {
    user_state().seen_serial = user_state().next_serial - 1;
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
    mark_queue_seen();
    if (!m) {
        present_screen();
        return FALSE;
    }
    if (hooked(WH_GETMESSAGE))
        call_hooks(WH_GETMESSAGE, HC_ACTION, flags & PM_REMOVE, reinterpret_cast<LPARAM>(&*m));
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
        auto m = find_message(filter, lo, hi, true);
        mark_queue_seen();
        if (m) {
            if (hooked(WH_GETMESSAGE))
                call_hooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&*m));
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

// Cutting the count to 32 bits makes it wrap after about 49.7 days, which is why due times are
// compared by signed difference.
DWORD now() {
    return static_cast<DWORD>(kernel::tick_count_ms());
}

namespace {
std::unordered_map<LONG_PTR, bool>& proc_sets() {
    static std::unordered_map<LONG_PTR, bool> sets{
        {reinterpret_cast<LONG_PTR>(&DefWindowProcA), false},
        {reinterpret_cast<LONG_PTR>(&DefWindowProcW), true},
        {reinterpret_cast<LONG_PTR>(&DefDlgProcA), false},
        {reinterpret_cast<LONG_PTR>(&DefDlgProcW), true}};
    return sets;
}

// Procedure handles are 0xFFFF0000 + index, far below any code address; the
// 32-bit GetWindowLong forms sign-extend them, which reads the same.
constexpr LONG_PTR kProcHandleBase = 0xFFFF0000;
constexpr std::size_t kMaxProcHandles = 0xFFFF;

std::vector<ProcRef>& proc_handles() {
    static std::vector<ProcRef> handles;
    return handles;
}

std::optional<std::size_t> proc_handle_index(LONG_PTR value) {
    auto bits = static_cast<std::uint64_t>(value);
    std::uint64_t high = bits >> 32;
    if (high != 0 && high != 0xFFFFFFFF)
        return std::nullopt;
    std::uint64_t low = bits & 0xFFFFFFFF;
    if ((low & 0xFFFF0000) != static_cast<std::uint64_t>(kProcHandleBase))
        return std::nullopt;
    std::size_t index = low & 0xFFFF;
    if (index >= proc_handles().size())
        return std::nullopt;
    return index;
}
} // namespace

LONG_PTR proc_for_caller(LONG_PTR proc, bool proc_unicode, bool caller_unicode) {
    if (!proc || proc_unicode == caller_unicode)
        return proc;
    auto& handles = proc_handles();
    for (std::size_t i = 0; i < handles.size(); ++i)
        if (handles[i].proc == proc && handles[i].unicode == proc_unicode)
            return kProcHandleBase + static_cast<LONG_PTR>(i);
    if (handles.size() == kMaxProcHandles)
        return proc; // never reached by a real program: that many procedures
    handles.push_back({proc, proc_unicode});
    return kProcHandleBase + static_cast<LONG_PTR>(handles.size() - 1);
}

std::optional<ProcRef> proc_handle_target(LONG_PTR value) {
    auto index = proc_handle_index(value);
    if (!index)
        return std::nullopt;
    return proc_handles()[*index];
}

ProcRef proc_from_caller(LONG_PTR value, bool caller_unicode) {
    if (auto target = proc_handle_target(value))
        return *target;
    return {value, caller_unicode};
}

void remember_proc(LONG_PTR proc, bool unicode) {
    if (proc)
        proc_sets()[proc] = unicode;
}

// A procedure that was never recorded takes the caller's fallback.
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

namespace {

// A sent message's text in the other set, for hooks of that set: string
// lParams and the creation structure; any other lParam is the same for both.
struct OtherForm {
    std::u16string wide;
    std::string ansi;
    CREATESTRUCTW cw{};
    CREATESTRUCTA ca{};
    std::u16string cls_w;
    std::string cls_a;

    LPARAM make(UINT msg, LPARAM lp, bool from_unicode) {
        if (!lp)
            return lp;
        switch (msg) {
        case WM_SETTEXT:
        case WM_SETTINGCHANGE:
        case WM_DEVMODECHANGE:
            if (from_unicode) {
                ansi = wide_to_ansi(reinterpret_cast<LPCWSTR>(lp));
                return reinterpret_cast<LPARAM>(ansi.c_str());
            }
            wide = ansi_to_wide(reinterpret_cast<LPCSTR>(lp));
            return reinterpret_cast<LPARAM>(wide.c_str());
        case WM_NCCREATE:
        case WM_CREATE:
            if (from_unicode) {
                ca = other_create_struct<CREATESTRUCTA>(*reinterpret_cast<const CREATESTRUCTW*>(lp),
                                                        ansi, cls_a);
                return reinterpret_cast<LPARAM>(&ca);
            }
            cw = other_create_struct<CREATESTRUCTW>(*reinterpret_cast<const CREATESTRUCTA*>(lp),
                                                    wide, cls_w);
            return reinterpret_cast<LPARAM>(&cw);
        default:
            return lp;
        }
    }
};

// A send with WH_CALLWNDPROC hooks before the procedure and
// WH_CALLWNDPROCRET hooks after it; each hook sees the message in its set.
LRESULT send_hooked(Window& w, UINT msg, WPARAM wp, LPARAM lp, bool unicode) {
    HWND h = w.handle;
    OtherForm other;
    LPARAM other_lp = other.make(msg, lp, unicode);
    CWPSTRUCT as_sent{lp, wp, msg, h};
    CWPSTRUCT as_other{other_lp, wp, msg, h};
    auto sent_arg = reinterpret_cast<LPARAM>(&as_sent);
    auto other_arg = reinterpret_cast<LPARAM>(&as_other);
    // wParam: sent by this thread, as every send is.
    if (hooked(WH_CALLWNDPROC))
        call_hooks(WH_CALLWNDPROC, HC_ACTION, TRUE, unicode ? sent_arg : other_arg,
                   unicode ? other_arg : sent_arg);
    Window* cur = lookup_window(h);
    if (!cur)
        return 0;
    LRESULT r = call_proc(cur->proc, cur->unicode, h, msg, wp, lp, unicode);
    if (hooked(WH_CALLWNDPROCRET)) {
        CWPRETSTRUCT ret_sent{r, lp, wp, msg, h};
        CWPRETSTRUCT ret_other{r, other_lp, wp, msg, h};
        auto a = reinterpret_cast<LPARAM>(&ret_sent);
        auto b = reinterpret_cast<LPARAM>(&ret_other);
        call_hooks(WH_CALLWNDPROCRET, HC_ACTION, TRUE, unicode ? a : b, unicode ? b : a);
    }
    return r;
}

} // namespace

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
    if (!hooked(WH_CALLWNDPROC) && !hooked(WH_CALLWNDPROCRET))
        return call_proc(w->proc, w->unicode, h, msg, wp, lp, unicode);
    return send_hooked(*w, msg, wp, lp, unicode);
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
    enqueue(q);
    return true;
}

void enqueue(QueuedMessage q, bool at_front) {
    UserState& s = user_state();
    q.serial = s.next_serial++;
    if (at_front)
        s.queue.push_front(q);
    else
        s.queue.push_back(q);
}

void drop_posts_from_other_threads() {
    std::lock_guard lock(inbox().lock);
    inbox().posted.clear();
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
    if (!w || w->unicode != unicode || hooked(WH_CALLWNDPROC) || hooked(WH_CALLWNDPROCRET))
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

namespace {

// Posting is the one thing any thread may do: from the GUI thread (or the
// first caller, who becomes it) the message is queued at once; from another
// it goes through the inbox. A handle that is no window's kind fails at once;
// a stale one is found out when the GUI thread takes the message.
// System messages whose parameters point at the sender's memory: a posted
// one would be read after the sender's data is gone, so they are only sent.
bool carries_pointer(UINT msg) {
    switch (msg) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_COPYDATA:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCALCSIZE:
    case WM_NEXTMENU:
    case WM_SIZING:
    case WM_MOVING:
    case WM_MDICREATE:
        return true;
    default:
        return false;
    }
}

enum class Poster { Gui, Other, Refused };

Poster poster(const char* api) {
    if (kernel::is_gui_thread() || !kernel::gui_thread_id())
        return kernel::gui_thread_check(api) ? Poster::Gui : Poster::Refused;
    return Poster::Other;
}

BOOL post_message(const char* api, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const Poster from = poster(api);
    if (from == Poster::Refused)
        return FALSE;
    if (carries_pointer(msg)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    if (from == Poster::Gui)
        return post(h, msg, wp, lp);
    if (h && h != HWND_BROADCAST &&
        kernel::handle_kind(kernel::to_value(h)) != kernel::HandleKind::Window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    post_from_other_thread(h, msg, wp, lp);
    return TRUE;
}

// A thread message reaches the GUI thread's queue only: no other thread has
// one. The GUI thread may also name itself as 0.
BOOL post_thread(const char* api, DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
    const Poster from = poster(api);
    if (from == Poster::Refused)
        return FALSE;
    if (carries_pointer(msg)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    const bool gui = thread == static_cast<DWORD>(kernel::gui_thread_id());
    if (!gui && !(from == Poster::Gui && thread == 0)) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    if (from == Poster::Gui)
        return post(nullptr, msg, wp, lp);
    post_from_other_thread(nullptr, msg, wp, lp);
    return TRUE;
}

} // namespace

BOOL WINAPI PostMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (is_char_message(msg))
        wp = convert_char(wp, true);
    return post_message("PostMessageA", h, msg, wp, lp);
}

BOOL WINAPI PostMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return post_message("PostMessageW", h, msg, wp, lp);
}

BOOL WINAPI PostThreadMessageA(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
    if (is_char_message(msg))
        wp = convert_char(wp, true);
    return post_thread("PostThreadMessageA", thread, msg, wp, lp);
}

BOOL WINAPI PostThreadMessageW(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
    return post_thread("PostThreadMessageW", thread, msg, wp, lp);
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
        bool found = find_message(nullptr, 0, 0, false).has_value();
        mark_queue_seen();
        if (found)
            return TRUE;
        idle_wait();
    }
}

namespace {

// The QS_* bits of what waits in the queue among `flags`, counting queued
// messages only when they came after `newer_than`; painting and due timers
// count whenever they are due.
DWORD queue_status(UINT flags, std::uint64_t newer_than) {
    take_inbox();
    process_raw_input();
    DWORD status = 0;
    for (auto& q : user_state().queue) {
        if (q.serial <= newer_than)
            continue;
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
    return status & flags;
}

// Whether the wake mask has something in the queue: anything with
// MWMO_INPUTAVAILABLE, else only what came since the queue was last looked
// at, as MsgWaitForMultipleObjects waits for new input.
bool queue_has(DWORD mask, bool only_new) {
    return queue_status(mask, only_new ? user_state().seen_serial : 0) != 0;
}

// MsgWaitForMultipleObjects(Ex): the objects, or something for the GUI queue
// among the wake mask (posts from any thread, input, a timer due, painting).
DWORD msg_wait(DWORD count, const HANDLE* handles, bool all, DWORD ms, DWORD mask, bool only_new) {
    if (count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const DWORD start = now();
    for (;;) {
        std::uint64_t wakes = kernel::gui_wake_count();
        bool input = queue_has(mask, only_new);
        if (input && !all)
            return WAIT_OBJECT_0 + count;
        DWORD waited = now() - start;
        DWORD left = ms == INFINITE ? INFINITE : (waited >= ms ? 0 : ms - waited);
        // Timers fall due and the display's input arrives without a wake:
        // the wait is cut short to look at the queue again.
        DWORD slice = left;
        if (mask & QS_TIMER) {
            int timer = next_timer_wait();
            if (timer >= 0)
                slice = std::min<DWORD>(slice, static_cast<DWORD>(timer));
        }
        if (driver().name() != "headless")
            slice = std::min<DWORD>(slice, 10);
        if (all) {
            // All the objects and input together: the objects are taken
            // only once input is there.
            if (input) {
                if (count == 0)
                    return WAIT_OBJECT_0;
                DWORD r = kernel::wait_objects(count, handles, true, 0, nullptr);
                if (r != WAIT_TIMEOUT)
                    return r;
            }
            slice = std::min<DWORD>(slice, 10);
            DWORD r = kernel::wait_objects(0, nullptr, false, slice, &wakes);
            if (r == WAIT_FAILED)
                return r;
        } else {
            DWORD r = kernel::wait_objects(count, handles, false, slice, &wakes);
            if (r != WAIT_TIMEOUT && r != WAIT_OBJECT_0 + count)
                return r;
        }
        if (left == 0 || (left != INFINITE && now() - start >= ms))
            return queue_has(mask, only_new) && !all ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
    }
}

} // namespace

DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms,
                                       DWORD mask) {
    if (!kernel::gui_thread_check("MsgWaitForMultipleObjects"))
        return WAIT_FAILED;
    return msg_wait(count, handles, all, ms, mask, true);
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD mask,
                                         DWORD flags) {
    if (!kernel::gui_thread_check("MsgWaitForMultipleObjectsEx"))
        return WAIT_FAILED;
    return msg_wait(count, handles, flags & MWMO_WAITALL, ms, mask, !(flags & MWMO_INPUTAVAILABLE));
}

DWORD WINAPI GetQueueStatus(UINT flags) {
    if (!kernel::gui_thread_check("GetQueueStatus"))
        return 0;
    // The high word is what waits now, the low word what came since the
    // queue was last looked at.
    DWORD waiting = queue_status(flags, 0);
    DWORD fresh = queue_status(flags, user_state().seen_serial);
    mark_queue_seen();
    return MAKELONG(fresh, waiting);
}

BOOL WINAPI GetInputState() {
    if (!kernel::gui_thread_check("GetInputState"))
        return FALSE;
    return queue_status(QS_MOUSEBUTTON | QS_KEY, 0) != 0; // button or key messages waiting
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

namespace {
constexpr std::size_t kTimerQuota = 10000;
} // namespace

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
    // A process has a quota of timers, as it has of other USER objects: a
    // program that makes timers without end is told so early, while every
    // timer still runs on time.
    if (timers.size() >= kTimerQuota) {
        SetLastError(ERROR_NO_MORE_USER_HANDLES);
        return 0;
    }
    timers.push_back(Timer{h, id, elapse, proc, due, false});
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND h, UINT_PTR id) {
    if (!kernel::gui_thread_check("KillTimer"))
        return FALSE;
    if (h && !checked_window(h))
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
