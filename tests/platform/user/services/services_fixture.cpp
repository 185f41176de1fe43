/*
 * Keeps a record of what test windows are sent. Windows from window() share listen_proc, which
 * first runs the callback set by on_message, then adds the message to one static log, then lets
 * DefWindowProcW answer. Callback and log outlive the test object, so SetUp empties both before
 * the test body runs.
 */
#include "platform/user/services/services_fixture.h"

namespace kestrel::user::test {
namespace {

std::function<void(HWND, UINT, WPARAM, LPARAM)> g_on;

LRESULT CALLBACK listen_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_on)
        g_on(h, msg, wp, lp);
    ServicesTest::heard().push_back({h, msg, wp, lp});
    return DefWindowProcW(h, msg, wp, lp);
}

} // namespace

void ServicesTest::SetUp() {
    testing::reset();
    services::reset_services();
    heard().clear();
    g_on = nullptr;
    WNDCLASSW wc{};
    wc.lpfnWndProc = listen_proc;
    wc.lpszClassName = u"TListen";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&wc);
}

void ServicesTest::TearDown() {
    g_on = nullptr;
    services::reset_services();
    testing::shutdown();
}

std::vector<Heard>& ServicesTest::heard() {
    static std::vector<Heard> h;
    return h;
}

void ServicesTest::on_message(std::function<void(HWND, UINT, WPARAM, LPARAM)> f) {
    g_on = std::move(f);
}

HWND ServicesTest::window(RECT r, DWORD exstyle) {
    HWND h =
        CreateWindowExW(exstyle, u"TListen", u"", WS_POPUP | WS_VISIBLE, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    // Messages from creation and from this pump stay in heard(), so a test that counts messages
    // has to clear it after this call.
    testing::pump();
    return h;
}

std::vector<Heard> ServicesTest::of(UINT msg) {
    std::vector<Heard> out;
    for (const Heard& h : heard())
        if (h.msg == msg)
            out.push_back(h);
    return out;
}

} // namespace kestrel::user::test
