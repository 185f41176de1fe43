/*
 * Keeps one shared log of the messages that reach windows of its own classes. record_proc appends
 * a message, offers it to the installed hook, and falls back to DefWindowProcW when the hook
 * declines. make_window creates windows on those classes, and the filter functions then read the
 * log back in arrival order. Log and hook are globals, so the fixture resets both around a test,
 * and a test interested in one step clears the log just before it.
 */
#include "recorder.h"

#include <algorithm>
#include <deque>
#include <string>

namespace kestrel::user::test {

namespace {
std::vector<Sent> g_log;
Hook g_hook;
} // namespace

std::vector<Sent>& sent_log() {
    return g_log;
}

void clear_log() {
    g_log.clear();
}

void set_hook(Hook hook) {
    g_hook = std::move(hook);
}

LRESULT CALLBACK record_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Logged before the hook runs, so a message the hook answers is still recorded, and messages
    // sent from inside the hook come after the one that caused them.
    g_log.push_back(Sent{h, msg, wp, lp});
    LRESULT r = 0;
    if (g_hook && g_hook(h, msg, wp, lp, r))
        return r;
    return DefWindowProcW(h, msg, wp, lp);
}

const char16_t* recorder_class(UINT style, HBRUSH background) {
    // One class per style and brush; the names outlive the classes, which
    // every reset drops.
    static std::deque<std::u16string> names;
    std::string key = "Rec_" + std::to_string(style) + "_" +
                      std::to_string(reinterpret_cast<ULONG_PTR>(background));
    std::u16string name(key.begin(), key.end());
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        // Growing a deque at the end leaves its existing strings in place, so pointers handed out
        // earlier stay valid. Iterators do not survive it, which is why the position is taken
        // again.
        names.push_back(name);
        it = names.end() - 1;
    }
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = record_proc;
    wc.hbrBackground = background;
    wc.lpszClassName = it->c_str();
    RegisterClassW(&wc); // fails harmlessly when it exists
    return it->c_str();
}

HWND make_window(DWORD style, RECT r, HWND parent, DWORD exstyle, UINT class_style, INT_PTR id) {
    return CreateWindowExW(exstyle, recorder_class(class_style), u"w", style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent, reinterpret_cast<HMENU>(id),
                           nullptr, nullptr);
}

std::vector<UINT> messages(std::initializer_list<UINT> interesting, HWND hwnd) {
    std::vector<UINT> out;
    for (auto& s : g_log)
        if ((!hwnd || s.hwnd == hwnd) &&
            std::find(interesting.begin(), interesting.end(), s.msg) != interesting.end())
            out.push_back(s.msg);
    return out;
}

std::vector<UINT> messages_of(HWND hwnd, const std::set<UINT>& skip) {
    std::vector<UINT> out;
    for (auto& s : g_log)
        if (s.hwnd == hwnd && !skip.count(s.msg))
            out.push_back(s.msg);
    return out;
}

std::vector<std::pair<HWND, UINT>> sequence(std::initializer_list<UINT> interesting) {
    std::vector<std::pair<HWND, UINT>> out;
    for (auto& s : g_log)
        if (std::find(interesting.begin(), interesting.end(), s.msg) != interesting.end())
            out.emplace_back(s.hwnd, s.msg);
    return out;
}

void UserTest::SetUp() {
    testing::reset();
    clear_log();
    set_hook(nullptr);
}

void UserTest::TearDown() {
    // Hooks often capture locals of the test body by reference, and those are gone by now.
    // Dropping the hook first keeps anything sent during shutdown from reaching it.
    set_hook(nullptr);
    testing::shutdown();
    clear_log();
}

} // namespace kestrel::user::test
