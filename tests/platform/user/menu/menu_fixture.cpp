// The menu tests' window, input script and message log.
#include "menu_fixture.h"

#include <cstdio>

namespace kestrel::user::test {

namespace t = kestrel::user::testing;

// Drives a menu loop from inside itself and turns the messages it sent into text a test can
// compare. The hook runs one queued step at each WM_ENTERIDLE that comes from a menu, so the steps
// act while the call that opened the menu has not yet returned. Other messages are looked up in
// answers_, and one with no entry leaves the hook with false. Afterwards menu_log() reads the sent
// messages and describe() words them, using the names stored for the handles. Steps and answers
// must therefore be set before the menu is opened.
void MenuTest::SetUp() {
    UserTest::SetUp();
    set_hook([this](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU) {
            if (steps_.empty()) {
                EndMenu();
                return true;
            }
            // The step leaves the queue before it runs, because it may itself bring on another
            // idle message or call script(), which replaces the queue's content. Run in place, it
            // could be started twice or destroyed while running.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return true;
        }
        auto at = answers_.find(msg);
        if (at == answers_.end())
            return false;
        result = at->second;
        return true;
    });
}

void MenuTest::TearDown() {
    steps_.clear();
    UserTest::TearDown();
}

MenuWindow MenuTest::make_menu_window(RECT r) {
    MenuWindow w;
    w.bar = CreateMenu();
    w.file = CreatePopupMenu();
    w.edit = CreatePopupMenu();
    w.more = CreatePopupMenu();
    AppendMenuW(w.file, MF_STRING, 101, u"&New\tCtrl+N");
    AppendMenuW(w.file, MF_STRING, 102, u"&Open...");
    AppendMenuW(w.file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(w.file, MF_STRING, 103, u"E&xit");
    AppendMenuW(w.more, MF_STRING, 301, u"&Alpha");
    AppendMenuW(w.more, MF_STRING, 302, u"&Beta");
    AppendMenuW(w.edit, MF_STRING | MF_GRAYED, 201, u"&Undo");
    AppendMenuW(w.edit, MF_STRING, 202, u"&Copy");
    AppendMenuW(w.edit, MF_POPUP, reinterpret_cast<UINT_PTR>(w.more), u"&More");
    AppendMenuW(w.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(w.file), u"&File");
    AppendMenuW(w.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(w.edit), u"&Edit");
    AppendMenuW(w.bar, MF_STRING, 401, u"&Help");
    w.hwnd = CreateWindowExW(0, recorder_class(), u"Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, w.bar,
                             nullptr, nullptr);
    name(w.bar, "bar");
    name(w.file, "file");
    name(w.edit, "edit");
    name(w.more, "more");
    // The system menu belongs to the window, so it can be named only once the window exists;
    // without a name describe() would write it as "?".
    name(GetSystemMenu(w.hwnd, FALSE), "sys");
    // Messages left over from creating the window are handled first and then wiped, so the log
    // starts empty for the test.
    t::pump();
    clear_log();
    return w;
}

void MenuTest::script(std::vector<std::function<void()>> steps) {
    steps_.assign(steps.begin(), steps.end());
}

void MenuTest::answer(UINT msg, LRESULT result) {
    answers_[msg] = result;
}

void MenuTest::press(UINT vk) {
    t::key(vk, true);
    t::key(vk, false);
}

void MenuTest::chord(UINT modifier, UINT vk) {
    t::key(modifier, true);
    press(vk);
    t::key(modifier, false);
}

POINT MenuTest::item_point(HWND hwnd, HMENU m, int index) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(hwnd, m, static_cast<UINT>(index), &r));
    // GetMenuItemRect answers in screen coordinates. If it fails, r stays zero and the point is
    // (0, 0), with the failure reported but the test going on.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::vector<HWND> MenuTest::popups(HWND owner) {
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char16_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        if (std::u16string(cls) == u"#32768" && (!owner || GetWindow(h, GW_OWNER) == owner))
            out.push_back(h);
    }
    return out;
}

std::string MenuTest::describe(const Sent& s) const {
    auto menu = [this](WPARAM h) {
        auto at = names_.find(reinterpret_cast<HMENU>(h));
        return at == names_.end() ? std::string("?") : at->second;
    };
    char hex[16];
    switch (s.msg) {
    case WM_ENTERMENULOOP:
        return "enter " + std::to_string(s.wp);
    case WM_EXITMENULOOP:
        return "exit " + std::to_string(s.wp);
    case WM_SETCURSOR:
        return "setcursor";
    case WM_INITMENU:
        return "init " + menu(s.wp);
    case WM_INITMENUPOPUP:
        return "popup " + menu(s.wp) + " " + std::to_string(LOWORD(s.lp)) +
               (HIWORD(s.lp) ? " sys" : "");
    case WM_UNINITMENUPOPUP:
        return "unpopup " + menu(s.wp);
    case WM_MENUSELECT:
        if (HIWORD(s.wp) == 0xFFFF && !s.lp)
            return "select close";
        // The low word is a command's id or a popup item's position, written in hex: command 201
        // of the edit menu gives "select edit C9".
        std::snprintf(hex, sizeof hex, "%X", LOWORD(s.wp));
        return "select " + menu(static_cast<WPARAM>(s.lp)) + " " + hex;
    case WM_MENUCHAR:
        return std::string("menuchar ") + static_cast<char>(LOWORD(s.wp)) +
               ((HIWORD(s.wp) & MF_POPUP) ? " popup" : "") +
               ((HIWORD(s.wp) & MF_SYSMENU) ? " sys" : "");
    case WM_COMMAND:
        return "command " + std::to_string(LOWORD(s.wp));
    case WM_SYSCOMMAND:
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(s.wp));
        return std::string("syscommand ") + hex;
    default:
        // An empty line tells menu_log() to leave the message out.
        return {};
    }
}

std::vector<std::string> MenuTest::menu_log() const {
    std::vector<std::string> out;
    bool started = false;
    for (const Sent& s : sent_log()) {
        // Once set, started stays set, so a WM_COMMAND sent after the loop has ended is still
        // listed.
        started = started || s.msg == WM_ENTERMENULOOP;
        if (!started)
            continue;
        std::string line = describe(s);
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

} // namespace kestrel::user::test
