// Files dropped from the host: drop handles and the DragQuery* functions.
#include "platform/user/services/services.h"

#include <win32/shellapi.h>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel::user::services {
namespace {

// Turns paths dropped from the host into a handle the receiving window can query. post_drop_files
// picks a window that accepts files, records the names and the client point in a Drop, stores it
// in the handle table and posts the handle with WM_DROPFILES. The receiver reads it through the
// DragQuery functions, which look it up in the same table, and gives it back with DragFinish.
// Until that call or a reset the entry stays in the table.
struct Drop {
    POINT pt{};         // client coordinates of the window it went to
    bool client = true; // the point lies in the client area
    std::vector<std::u16string> files;
};

kernel::HandleTable<Drop>& drops() {
    static auto* t = new kernel::HandleTable<Drop>(kernel::HandleKind::Drop);
    return *t;
}

// Converts in two calls, the first only to learn the length. The length is passed explicitly, so
// no terminator is counted, and an empty or unconvertible string comes out empty.
std::u16string from_utf8(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()),
                            reinterpret_cast<LPWSTR>(out.data()), n);
    return out;
}

bool takes_files(HWND h) {
    return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES;
}

// The window under the point that takes files, or its nearest ancestor that
// does. The host has told the drag source that the drop was taken, so it is
// never lost: when nothing there takes files (the point is on the desktop,
// or on a window that takes none) it goes to the active window's, or else
// the topmost visible top-level window's, nearest ancestor that does.
HWND accepting_window(POINT pt) {
    const auto taker = [](HWND from) -> HWND {
        for (HWND h = from; h; h = GetParent(h))
            if (takes_files(h))
                return h;
        return nullptr;
    };
    if (HWND h = taker(WindowFromPoint(pt)))
        return h;
    if (HWND h = taker(GetActiveWindow()))
        return h;
    // The last resort walks the top-level windows from the top of the z-order down and takes the
    // first visible one that accepts files itself.
    for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT))
        if (IsWindowVisible(top) && takes_files(top))
            return top;
    return nullptr;
}

Drop* drop_from(HDROP h) {
    Drop* d = drops().get(kernel::to_value(h));
    if (!d)
        SetLastError(ERROR_INVALID_HANDLE);
    return d;
}

} // namespace

bool post_drop_files(POINT pt, const std::vector<std::string>& utf8_paths) {
    if (utf8_paths.empty())
        return false;
    HWND target = accepting_window(pt);
    if (!target)
        return false;
    auto d = std::make_shared<Drop>();
    for (const std::string& p : utf8_paths)
        d->files.push_back(from_utf8(p));
    // The point arrives in screen coordinates; the receiver expects it relative to its own client
    // area.
    POINT client = pt;
    ScreenToClient(target, &client);
    RECT rc;
    GetClientRect(target, &rc);
    d->pt = client;
    // PtInRect leaves out the right and bottom edges: in a client area 100 wide, x = 99 is inside
    // and x = 100 is not.
    d->client = PtInRect(&rc, client) != FALSE;
    kernel::HandleValue h = drops().add(std::move(d));
    if (!h)
        return false;
    // Once posted, the handle is the receiver's to finish. If the post fails nobody would ever
    // finish it, so the entry is removed here.
    if (!PostMessageW(target, WM_DROPFILES, static_cast<WPARAM>(h), 0)) {
        drops().remove(h);
        return false;
    }
    return true;
}

void reset_drops() {
    for (auto h : drops().handles())
        drops().remove(h);
}

} // namespace kestrel::user::services

using namespace kestrel;
using namespace kestrel::user::services;

// Flips only the one extended style bit that takes_files reads, keeping the window's other bits.
VOID WINAPI DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (!kernel::gui_thread_check("DragAcceptFiles") || !IsWindow(hwnd))
        return;
    LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    ex = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES));
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex);
}

UINT WINAPI DragQueryFileW(HDROP h, UINT index, LPWSTR out, UINT cch) {
    if (!kernel::gui_thread_check("DragQueryFileW"))
        return 0;
    Drop* d = drop_from(h);
    if (!d)
        return 0;
    // The count request must be tested before the range check, which would otherwise turn it away
    // as an index past the end.
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(d->files.size());
    if (index >= d->files.size())
        return 0;
    const std::u16string& f = d->files[index];
    // With no buffer the answer is the length without the terminator, so a caller allocates one
    // more.
    if (!out)
        return static_cast<UINT>(f.size());
    // Without this test cch - 1 would wrap to a huge unsigned count below.
    if (cch == 0)
        return 0;
    // A name of 10 units and a cch of 5 copies 4 units plus the terminator and returns 4.
    std::size_t n = std::min<std::size_t>(f.size(), cch - 1);
    f.copy(reinterpret_cast<char16_t*>(out), n);
    out[n] = 0;
    return static_cast<UINT>(n);
}

UINT WINAPI DragQueryFileA(HDROP h, UINT index, LPSTR out, UINT cch) {
    if (!kernel::gui_thread_check("DragQueryFileA"))
        return 0;
    Drop* d = drop_from(h);
    if (!d)
        return 0;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(d->files.size());
    if (index >= d->files.size())
        return 0;
    const std::u16string& f = d->files[index];
    auto w = reinterpret_cast<LPCWSTR>(f.data());
    // The name is converted before the buffer is looked at, because lengths here count bytes in
    // the ANSI code page, which can differ from the stored UTF-16 length.
    int need =
        WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(f.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(std::max(need, 0)), '\0');
    if (need > 0)
        WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(f.size()), s.data(), need, nullptr,
                            nullptr);
    if (!out)
        return static_cast<UINT>(s.size());
    if (cch == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(s.size(), cch - 1);
    s.copy(out, n);
    out[n] = 0;
    return static_cast<UINT>(n);
}

BOOL WINAPI DragQueryPoint(HDROP h, LPPOINT pt) {
    if (!kernel::gui_thread_check("DragQueryPoint"))
        return FALSE;
    Drop* d = drop_from(h);
    if (!d || !pt)
        return FALSE;
    *pt = d->pt;
    // The result tells where the point lies, not whether the call worked: a drop outside the
    // client area fills pt and still returns FALSE.
    return d->client;
}

VOID WINAPI DragFinish(HDROP h) {
    if (!kernel::gui_thread_check("DragFinish"))
        return;
    drops().remove(kernel::to_value(h));
}
