// Null, stale and foreign handles handed to the USER entry points: each
// fails with its own failure value and the error code of the handle's kind.
#include "recorder.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <cstdint>
#include <functional>

namespace kestrel::user::test {
namespace {

using HandleChecks = UserTest;

// Brings a result of one of the entry points' types into one 64-bit number, so that a single table
// can hold them all. A pointer or handle gives its address, and an integer goes through its own
// unsigned type first, so an int of -1 becomes 0xffffffff and not 64 set bits. NULL, FALSE and 0
// all come out as 0, the failure value the tests compare with.
template <class T>
std::uint64_t bits_of(T v) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<std::uintptr_t>(v);
    else
        return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
}

struct WindowCase {
    const char* name;
    std::function<std::uint64_t(HWND)> call;
    // Set, it leaves out just the NULL handle; the stale and foreign handles are still tried on
    // the entry.
    bool null_means_something; // NULL names the desktop, the screen or the thread
};

std::vector<WindowCase> window_cases() {
    // The buffers are static because the lambdas run after this function has returned, and because
    // a lambda without captures can name a static but not a local.
    static RECT rc{0, 0, 1, 1};
    static POINT pt{};
    static char16_t text[8];
    static PAINTSTRUCT ps;
    // The size and the mask are filled in beforehand, so that a failing GetScrollInfo is down to
    // the window handle and not to the structure.
    static SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    // Wraps a lambda of any return type into the table's one signature by way of bits_of. The
    // lambda is copied into the wrapper, since the argument itself is a temporary.
    auto b = [](auto f) {
        return std::function<std::uint64_t(HWND)>([f](HWND h) { return bits_of(f(h)); });
    };
    return {
        {"DestroyWindow", b([](HWND h) { return DestroyWindow(h); }), false},
        {"ShowWindow", b([](HWND h) { return ShowWindow(h, SW_SHOW); }), false},
        {"SetWindowPos",
         b([](HWND h) { return SetWindowPos(h, nullptr, 0, 0, 1, 1, SWP_NOZORDER); }), false},
        {"MoveWindow", b([](HWND h) { return MoveWindow(h, 0, 0, 1, 1, TRUE); }), false},
        {"GetWindowRect", b([](HWND h) { return GetWindowRect(h, &rc); }), false},
        {"GetClientRect", b([](HWND h) { return GetClientRect(h, &rc); }), false},
        {"GetWindowLongPtrW", b([](HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }), false},
        {"SetWindowLongPtrW", b([](HWND h) { return SetWindowLongPtrW(h, GWLP_USERDATA, 5); }),
         false},
        {"GetClassLongPtrW", b([](HWND h) { return GetClassLongPtrW(h, GCL_STYLE); }), false},
        {"GetClassNameW", b([](HWND h) { return GetClassNameW(h, text, 8); }), false},
        {"GetWindowTextW", b([](HWND h) { return GetWindowTextW(h, text, 8); }), false},
        {"GetWindowTextLengthW", b([](HWND h) { return GetWindowTextLengthW(h); }), false},
        {"SetWindowTextW", b([](HWND h) { return SetWindowTextW(h, u"x"); }), false},
        {"GetParent", b([](HWND h) { return GetParent(h); }), false},
        {"SetParent", b([](HWND h) { return SetParent(h, nullptr); }), false},
        {"GetWindow", b([](HWND h) { return GetWindow(h, GW_CHILD); }), false},
        {"GetAncestor", b([](HWND h) { return GetAncestor(h, GA_ROOT); }), false},
        {"EnableWindow", b([](HWND h) { return EnableWindow(h, FALSE); }), false},
        {"IsWindowEnabled", b([](HWND h) { return IsWindowEnabled(h); }), false},
        {"SendMessageW", b([](HWND h) { return SendMessageW(h, WM_USER, 0, 0); }), false},
        {"PostMessageW", b([](HWND h) { return PostMessageW(h, WM_USER, 0, 0); }), true},
        {"SetFocus", b([](HWND h) { return SetFocus(h); }), true},
        {"GetDC", b([](HWND h) { return GetDC(h); }), true},
        {"BeginPaint", b([](HWND h) { return BeginPaint(h, &ps); }), false},
        {"InvalidateRect", b([](HWND h) { return InvalidateRect(h, nullptr, TRUE); }), true},
        {"ValidateRect", b([](HWND h) { return ValidateRect(h, nullptr); }), true},
        {"UpdateWindow", b([](HWND h) { return UpdateWindow(h); }), false},
        {"RedrawWindow",
         b([](HWND h) { return RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE); }), true},
        {"SetTimer", b([](HWND h) { return SetTimer(h, 1, 10, nullptr); }), true},
        {"KillTimer", b([](HWND h) { return KillTimer(h, 1); }), true},
        {"SetPropW", b([](HWND h) { return SetPropW(h, u"p", reinterpret_cast<HANDLE>(1)); }),
         false},
        {"GetPropW", b([](HWND h) { return GetPropW(h, u"p"); }), false},
        {"ClientToScreen", b([](HWND h) { return ClientToScreen(h, &pt); }), false},
        {"GetMenu", b([](HWND h) { return GetMenu(h); }), false},
        {"SetMenu", b([](HWND h) { return SetMenu(h, nullptr); }), false},
        {"GetSystemMenu", b([](HWND h) { return GetSystemMenu(h, FALSE); }), false},
        {"GetScrollInfo", b([](HWND h) { return GetScrollInfo(h, SB_VERT, &si); }), false},
        {"GetDlgItem", b([](HWND h) { return GetDlgItem(h, 1); }), false},
        {"SetDlgItemTextW", b([](HWND h) { return SetDlgItemTextW(h, 1, u"x"); }), false},
        {"SendDlgItemMessageW", b([](HWND h) { return SendDlgItemMessageW(h, 1, WM_USER, 0, 0); }),
         false},
        {"EndDialog", b([](HWND h) { return EndDialog(h, 1); }), false},
        {"GetNextDlgTabItem", b([](HWND h) { return GetNextDlgTabItem(h, nullptr, FALSE); }),
         false},
        {"CreateWindowExW with a stale parent", b([](HWND h) {
             // Here the handle under test is the parent, not the window acted on. With NULL left
             // out, the stale and foreign handles are what is tried as parents.
             return CreateWindowExW(0, recorder_class(), u"", WS_CHILD, 0, 0, 1, 1, h, nullptr,
                                    nullptr, nullptr);
         }),
         true},
    };
}

// Runs each entry of the table on up to four handles: NULL, a destroyed window, a GDI brush and a
// made-up number. DestroyWindow gets all four, PostMessageW the last three. Both the return value
// and the error code are checked each time.
TEST_F(HandleChecks, EveryWindowEntryFailsOnNullStaleAndForeignWindows) {
    HWND gone = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    ASSERT_TRUE(DestroyWindow(gone));
    HBRUSH brush = CreateSolidBrush(0);
    // Made after the other window was destroyed, so that if it takes over anything of the old one,
    // such as a table slot, a call through the stale handle would show on it.
    HWND live = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    for (const auto& c : window_cases()) {
        for (HWND h : {static_cast<HWND>(nullptr), gone, reinterpret_cast<HWND>(brush),
                       reinterpret_cast<HWND>(0x1234)}) {
            if (!h && c.null_means_something)
                continue;
            // The marker proves that this very call set the error. Without it the code left by the
            // previous round, which is the same one, would let an entry pass that sets none.
            SetLastError(0xdeadbeef);
            EXPECT_EQ(c.call(h), 0u) << c.name << " on " << h;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE))
                << c.name << " on " << h;
        }
    }
    // Nothing reached the live window.
    EXPECT_TRUE(IsWindowVisible(live));
    // The SetWindowLongPtrW entry writes 5 to this slot, so a 0 here shows that the write did not
    // land on the live window.
    EXPECT_EQ(GetWindowLongPtrW(live, GWLP_USERDATA), 0);
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(IsWindow(nullptr));
    // The brush has to last through the loop: it stands for a handle that is valid but of the
    // wrong kind, and deleted earlier it would be one more stale handle.
    DeleteObject(brush);
}

// The least a hook procedure can do. The null first argument is fine, as CallNextHookEx does not
// use it to find the next hook.
LRESULT CALLBACK pass_on(int code, WPARAM wp, LPARAM lp) {
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Menus, cursors and icons, accelerator tables and hooks, each with the
// code of its kind.
TEST_F(HandleChecks, OtherObjectsFailWithTheirKindsCode) {
    // Each object is made and destroyed straight away, leaving a value that was once a good handle
    // of its kind.
    HMENU menu = CreateMenu();
    DestroyMenu(menu);
    // One buffer serves as both masks. A 2 by 2 mask at one bit a pixel has rows padded to 2
    // bytes, so it reads 4 of these 8 bytes.
    BYTE bits[8] = {};
    HICON icon = CreateIcon(nullptr, 2, 2, 1, 1, bits, bits);
    DestroyIcon(icon);
    ACCEL key{FVIRTKEY, 'A', 1};
    HACCEL accel = CreateAcceleratorTableW(&key, 1);
    DestroyAcceleratorTable(accel);
    HHOOK hook = SetWindowsHookExW(WH_CBT, pass_on, nullptr, GetCurrentThreadId());
    UnhookWindowsHookEx(hook);
    // A real device context, so that the icon is the one bad argument DrawIcon gets.
    HDC screen = GetDC(nullptr);
    MSG msg{};
    struct Case {
        const char* name;
        // The handle travels as void* and each lambda casts it back to its kind. Each returns 0 on
        // failure; GetMenuItemCount fails with -1, so its lambda adds 1 to fit the rule.
        std::function<std::uint64_t(void*)> call;
        void* stale;
        DWORD error;
    } cases[] = {
        {"DestroyMenu", [](void* h) { return bits_of(DestroyMenu(HMENU(h))); }, menu,
         ERROR_INVALID_MENU_HANDLE},
        {"GetMenuItemCount", [](void* h) { return bits_of(GetMenuItemCount(HMENU(h)) + 1); }, menu,
         ERROR_INVALID_MENU_HANDLE},
        {"AppendMenuW", [](void* h) { return bits_of(AppendMenuW(HMENU(h), MF_STRING, 1, u"a")); },
         menu, ERROR_INVALID_MENU_HANDLE},
        {"DestroyIcon", [](void* h) { return bits_of(DestroyIcon(HICON(h))); }, icon,
         ERROR_INVALID_CURSOR_HANDLE},
        {"CopyIcon", [](void* h) { return bits_of(CopyIcon(HICON(h))); }, icon,
         ERROR_INVALID_CURSOR_HANDLE},
        {"DrawIcon", [&](void* h) { return bits_of(DrawIcon(screen, 0, 0, HICON(h))); }, icon,
         ERROR_INVALID_CURSOR_HANDLE},
        {"SetCursor", [](void* h) { return bits_of(SetCursor(HCURSOR(h))); }, icon,
         ERROR_INVALID_CURSOR_HANDLE},
        {"DestroyAcceleratorTable",
         [](void* h) { return bits_of(DestroyAcceleratorTable(HACCEL(h))); }, accel,
         ERROR_INVALID_ACCEL_HANDLE},
        {"TranslateAcceleratorW",
         [&](void* h) { return bits_of(TranslateAcceleratorW(nullptr, HACCEL(h), &msg)); }, accel,
         ERROR_INVALID_ACCEL_HANDLE},
        {"UnhookWindowsHookEx", [](void* h) { return bits_of(UnhookWindowsHookEx(HHOOK(h))); },
         hook, ERROR_INVALID_HOOK_HANDLE},
    };
    // Taken before the loop, since the SetCursor case is the one that could change it.
    const HCURSOR cursor = GetCursor();
    for (const auto& c : cases) {
        // NULL is not among the handles here, because for some of these calls it has a meaning:
        // SetCursor with NULL takes the cursor off the screen.
        for (void* h : {c.stale, reinterpret_cast<void*>(0x1234)}) {
            SetLastError(0xdeadbeef);
            EXPECT_EQ(c.call(h), 0u) << c.name << " on " << h;
            EXPECT_EQ(GetLastError(), c.error) << c.name << " on " << h;
        }
    }
    EXPECT_EQ(GetCursor(), cursor); // a refused cursor leaves the one there was
    ReleaseDC(nullptr, screen);
}

} // namespace
} // namespace kestrel::user::test
