// Classes, creation and destruction, window longs, subclassing, text and
// properties.
#include "recorder.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace kestrel::user::test {
namespace {

using Windows = UserTest;

// Follows one class from registration to removal. The checks depend on their order: the window
// made halfway holds the class registered until it is destroyed.
TEST_F(Windows, ClassRegistrationAndItsErrors) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Thing";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.cbWndExtra = 16;
    ATOM atom = RegisterClassW(&wc);
    // Atoms made from strings start at 0xC000; smaller values are integer atoms.
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "THING", &info)); // names ignore case
    EXPECT_EQ(info.cbWndExtra, 16);
    EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

    // The atom stands in for the class name, packed into the pointer argument.
    HWND h = CreateWindowExW(0, MAKEINTRESOURCEW(atom), u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    char name[16];
    // The count leaves out the terminator: "Thing" gives 5.
    EXPECT_EQ(GetClassNameA(h, name, sizeof name), 5);
    EXPECT_STREQ(name, "Thing");
    EXPECT_EQ(GetClassLongPtrW(h, GCW_ATOM), atom);
    // A class cannot go while a window of it exists; the same call succeeds once the window is
    // destroyed, and a repeat then finds no class.
    EXPECT_FALSE(UnregisterClassW(u"Thing", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassW(u"Thing", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"Thing", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    EXPECT_FALSE(CreateWindowExW(0, u"Thing", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Windows, ClassWordsLongsAndNames) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.cbClsExtra = 8;
    // Cleared first so that the error read below must come from this registration.
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&wc), 0); // a class needs a name
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    wc.lpszClassName = u"Words";
    ATOM atom = RegisterClassW(&wc);
    ASSERT_TRUE(atom);
    HWND h =
        CreateWindowExW(0, u"Words", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    // Words, longs and pointer-sized longs each fit inside the extra bytes.
    struct {
        // The class has 8 extra bytes, and an access fits when index is not negative and index +
        // width is at most 8. So 6 + 2 = 8 fits, while 7 + 2 and 5 + 4 make 9 and do not.
        int index;
        int width; // 2, 4 or 8
        bool fits;
    } cases[] = {{0, 2, true},  {6, 2, true}, {7, 2, false}, {4, 4, true},
                 {5, 4, false}, {0, 8, true}, {1, 8, false}, {-100, 2, false}};
    for (const auto& c : cases) {
        // The setters answer the previous value, which may well be 0, so the last error is what
        // separates success from failure.
        SetLastError(0);
        ULONG_PTR got = c.width == 2   ? SetClassWord(h, c.index, 0x1234)
                        : c.width == 4 ? SetClassLongW(h, c.index, 0x1234)
                                       : SetClassLongPtrW(h, c.index, 0x1234);
        (void)got;
        EXPECT_EQ(GetLastError() == 0, c.fits) << c.index << "/" << c.width;
        ULONG_PTR back = c.width == 2   ? GetClassWord(h, c.index)
                         : c.width == 4 ? GetClassLongW(h, c.index)
                                        : GetClassLongPtrW(h, c.index);
        // 0x1234 fits in 16 bits, so one constant serves all three widths. A refused read answers
        // 0.
        EXPECT_EQ(back, c.fits ? 0x1234u : 0u) << c.index << "/" << c.width;
        // Zeroes all 8 bytes, so that no case reads what an earlier one wrote.
        SetClassLongPtrW(h, 0, 0);
    }
    EXPECT_EQ(GetClassWord(h, GCW_ATOM), atom);
    char name[8];
    EXPECT_EQ(RealGetWindowClassA(h, name, sizeof name), 5u);
    EXPECT_STREQ(name, "Words");
    DestroyWindow(h);
}

TEST_F(Windows, WindowInfoFlashingAndPopups) {
    EXPECT_FALSE(AnyPopup());
    HWND h = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 20, 210, 220});
    WINDOWINFO wi{};
    wi.cbSize = sizeof wi;
    ASSERT_TRUE(GetWindowInfo(h, &wi));
    RECT client;
    GetClientRect(h, &client);
    // A RECT has the layout of two POINTs, so both corners are mapped in one call. The null target
    // means the screen, which is how WINDOWINFO gives its rectangles.
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(wi.rcWindow.left, 10);
    EXPECT_EQ(wi.rcWindow.bottom, 220);
    EXPECT_EQ(wi.rcClient.top, client.top);
    EXPECT_EQ(wi.rcClient.right, client.right);
    EXPECT_EQ(wi.dwStyle, static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)));
    // The window became active when it was created visible, hence the active caption.
    EXPECT_EQ(wi.dwWindowStatus, static_cast<DWORD>(WS_ACTIVECAPTION));
    EXPECT_EQ(wi.cxWindowBorders, static_cast<UINT>(GetSystemMetrics(SM_CXSIZEFRAME)));
    EXPECT_EQ(wi.atomWindowType, static_cast<ATOM>(GetClassLongW(h, GCW_ATOM)));
    // FlashWindow answers how the caption looked before it.
    EXPECT_TRUE(FlashWindow(h, TRUE));
    // The first call found the caption active and inverted it, so this one finds it inactive and
    // inverts it back. The third therefore answers TRUE again.
    EXPECT_FALSE(FlashWindow(h, TRUE));
    EXPECT_TRUE(FlashWindow(h, FALSE)); // back to the window's own state
    GetWindowInfo(h, &wi);
    EXPECT_EQ(wi.dwWindowStatus, static_cast<DWORD>(WS_ACTIVECAPTION));
    EXPECT_TRUE(AnyPopup());
    // A hidden top-level window does not count as a popup, though it still exists.
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(AnyPopup());
    EXPECT_EQ(GetShellWindow(), nullptr);
}

TEST_F(Windows, CreateSendsTheDocumentedSequence) {
    HWND h = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 20, 310, 220});
    ASSERT_TRUE(h);
    std::vector<UINT> expected = {
        WM_GETMINMAXINFO, WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,      WM_SIZE,
        WM_MOVE,          WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE,
        WM_ACTIVATE,      WM_SETFOCUS,   WM_WINDOWPOSCHANGED};
    // The filter lists the same messages as `expected`, so others may come in between unnoticed,
    // but a second copy of a listed one makes the result longer and fails the test.
    EXPECT_EQ(messages({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                        WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE,
                        WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED},
                       h),
              expected);
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    EXPECT_TRUE(IsWindowVisible(h));
}

TEST_F(Windows, ChildCreationCarriesIdParamAndNotifiesParent) {
    HWND parent = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    // Only the address of this variable matters: it is the creation parameter to be recognised in
    // WM_CREATE.
    static int marker;
    LPVOID seen = nullptr;
    // Returning false leaves the message to the default handling, so the hook only watches.
    set_hook([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        if (msg == WM_CREATE)
            seen = reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams;
        return false;
    });
    // Drops the parent's own creation messages, so the sequence below starts with the child.
    clear_log();
    // For a WS_CHILD window the menu argument carries the control id instead of a menu.
    HWND child = CreateWindowExW(0, recorder_class(), u"c", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40,
                                 parent, reinterpret_cast<HMENU>(42), nullptr, &marker);
    ASSERT_TRUE(child);
    EXPECT_EQ(seen, &marker);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetDlgItem(parent, 42), child);
    EXPECT_EQ(GetParent(child), parent);
    auto seq = sequence({WM_CREATE, WM_PARENTNOTIFY, WM_SHOWWINDOW});
    ASSERT_EQ(seq.size(), 3u);
    // The parent is told after the child has handled WM_CREATE and before the child is shown.
    EXPECT_EQ(seq[0], std::make_pair(child, UINT(WM_CREATE)));
    EXPECT_EQ(seq[1], std::make_pair(parent, UINT(WM_PARENTNOTIFY)));
    EXPECT_EQ(seq[2], std::make_pair(child, UINT(WM_SHOWWINDOW)));
    // No activation for children.
    EXPECT_TRUE(messages({WM_ACTIVATE, WM_NCACTIVATE}, child).empty());
    // A child window needs a parent; with none given, creation is refused.
    EXPECT_FALSE(CreateWindowExW(0, recorder_class(), u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

TEST_F(Windows, RefusedCreationCleansUp) {
    // The two messages refuse in different ways: WM_NCCREATE with FALSE, WM_CREATE with -1, where
    // 0 would mean carry on. A window refused at WM_NCCREATE gets WM_NCDESTROY alone, while one
    // refused at WM_CREATE gets WM_DESTROY as well.
    struct Case {
        UINT refuse;
        LRESULT answer;
        std::vector<UINT> expected;
    } cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const auto& c : cases) {
        clear_log();
        // Answers the one message under test with the refusing value and lets the others through.
        // The hook refers to `c`, so it is installed anew for each case.
        set_hook([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
            if (msg != c.refuse)
                return false;
            r = c.answer;
            return true;
        });
        HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
        EXPECT_EQ(h, nullptr);
        // No window filter is given, because make_window answered null. The log is the only place
        // left to learn the handle, and its first entry supplies it below.
        EXPECT_EQ(messages({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
                  c.expected);
        HWND first = sent_log().front().hwnd;
        EXPECT_FALSE(IsWindow(first));
    }
}

// `top` has an owner above it, two children inside it and a popup that it owns, so destroying it
// has to deal with each of these relations at once.
TEST_F(Windows, DestroyGoesDownThenUpAndHandsOnFocus) {
    HWND owner = make_window(WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}, owner);
    HWND a = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, top);
    HWND b = make_window(WS_CHILD | WS_VISIBLE, RECT{50, 0, 100, 50}, top);
    HWND owned = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20}, top);
    // Focus and capture are put in two different children, so that the destruction has to release
    // both.
    SetFocus(a);
    SetCapture(b);
    clear_log();
    ASSERT_TRUE(DestroyWindow(top));
    // The owned popup goes first and completely. Then `top` hears WM_DESTROY, its children go one
    // after the other, and WM_NCDESTROY reaches `top` last, when nothing is left inside it.
    std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY}, {a, WM_DESTROY},
        {a, WM_NCDESTROY},   {b, WM_DESTROY},       {b, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(sequence({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND h : {top, a, b, owned}) {
        EXPECT_FALSE(IsWindow(h));
        // A dead handle reads as style 0, so the error code is checked as well.
        EXPECT_EQ(GetWindowLongW(h, GWL_STYLE), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetActiveWindow(), owner); // activation goes back to the owner
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(Windows, DestroyingItselfInsideAHandlerIsSafe) {
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    set_hook([](HWND hw, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_USER)
            return false;
        // The window is gone while its own procedure is still running. The send that follows
        // answers 0, so r becomes 0 + 7, and the caller must still receive that 7 from the outer
        // SendMessage.
        DestroyWindow(hw);
        // Talking to itself after the fact fails quietly.
        r = SendMessageW(hw, WM_USER + 1, 0, 0) + 7;
        return true;
    });
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 7);
    EXPECT_FALSE(IsWindow(h));
    // The second message must not have reached the procedure, since its window no longer existed.
    EXPECT_EQ(messages({WM_USER + 1}).size(), 0u);
}

TEST_F(Windows, WindowLongsAndSubclassing) {
    HWND parent = make_window(WS_POPUP, RECT{0, 0, 100, 100});
    // The last arguments are the extended style, a class style of 0 and the id 7, read back below.
    HWND h = make_window(WS_CHILD, RECT{0, 0, 10, 10}, parent, WS_EX_CLIENTEDGE, 0, 7);
    EXPECT_EQ(GetWindowLongW(h, GWL_ID), 7);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // The setter answers the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongW(h, 400), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    clear_log();
    // The write replaces the whole style, so WS_CHILD has to be repeated to stay set.
    SetWindowLongW(h, GWL_STYLE, WS_CHILD | WS_BORDER);
    EXPECT_EQ(messages({WM_STYLECHANGING, WM_STYLECHANGED}, h),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)), DWORD(WS_CHILD | WS_BORDER));

    // Subclass: the new procedure sees the message first and passes it on
    // through CallWindowProc.
    static WNDPROC previous;
    static int seen;
    seen = 0;
    auto sub = [](HWND hw, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_USER) {
            ++seen;
            return CallWindowProcW(previous, hw, msg, wp, lp) + 100;
        }
        return CallWindowProcW(previous, hw, msg, wp, lp);
    };
    // The unary plus turns the lambda into a function pointer, which the cast needs. The call
    // answers the procedure it replaced, and the subclass passes messages on to that.
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+sub)));
    EXPECT_EQ(previous, &record_proc);
    clear_log();
    // The recorder's chain answers 0 for WM_USER and the subclass adds 100, so the result shows
    // that both ran.
    EXPECT_EQ(SendMessageW(h, WM_USER, 1, 2), 100);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(messages({WM_USER}, h).size(), 1u); // the recorder still got it
}

// Text set through one character set is read through the other, in both directions. In the ANSI
// page used here the accented letters are single bytes, so the lengths agree.
TEST_F(Windows, TextCrossesBetweenCharacterSets) {
    HWND h = CreateWindowExW(0, recorder_class(), u"Caf\u00e9", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    char a[16];
    EXPECT_EQ(GetWindowTextA(h, a, sizeof a), 4);
    EXPECT_STREQ(a, "Caf\xe9");
    EXPECT_EQ(GetWindowTextLengthW(h), 4);
    ASSERT_TRUE(SetWindowTextA(h, "na\xefve"));
    WCHAR w[16];
    EXPECT_EQ(GetWindowTextW(h, w, 16), 5);
    EXPECT_EQ(std::u16string(w), u"na\u00efve");
    // Truncated to the buffer, always terminated.
    EXPECT_EQ(GetWindowTextA(h, a, 3), 2);
    // A buffer of 3 holds two characters and the terminator.
    EXPECT_STREQ(a, "na");
    EXPECT_EQ(GetWindowTextW(reinterpret_cast<HWND>(0x1234), w, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, PropertiesIgnoreCaseAndGoAway) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    // Set through the "A" call and read through the "W" call: both reach the same property.
    EXPECT_TRUE(SetPropA(h, "Object", reinterpret_cast<HANDLE>(5)));
    EXPECT_EQ(GetPropW(h, u"OBJECT"), reinterpret_cast<HANDLE>(5));
    // An integer atom can name a property in place of a string, and it means the same to both
    // character sets.
    EXPECT_TRUE(SetPropW(h, MAKEINTRESOURCEW(300), reinterpret_cast<HANDLE>(9)));
    EXPECT_EQ(GetPropA(h, MAKEINTRESOURCEA(300)), reinterpret_cast<HANDLE>(9));
    // Removal answers the value that was stored, and the lookup after it finds nothing.
    EXPECT_EQ(RemovePropA(h, "object"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetPropA(h, "Object"), nullptr);
    DestroyWindow(h);
    EXPECT_FALSE(SetPropA(h, "x", nullptr));
}

// Calls of several kinds are tried on handles that name no window: one that used to be valid and
// three made-up values. The error code is read after the first call; the rest are judged by what
// they answer.
TEST_F(Windows, GarbageAndStaleHandlesFail) {
    HWND stale = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    DestroyWindow(stale);
    for (HWND bad : {stale, reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(0x7fffffff),
                     reinterpret_cast<HWND>(0x14000001)}) {
        RECT r;
        EXPECT_FALSE(GetWindowRect(bad, &r));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(SetWindowPos(bad, nullptr, 0, 0, 1, 1, 0));
        EXPECT_EQ(SendMessageW(bad, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessageW(bad, WM_USER, 0, 0));
        EXPECT_FALSE(DestroyWindow(bad));
        EXPECT_EQ(GetDC(bad), nullptr);
        EXPECT_FALSE(InvalidateRect(bad, nullptr, TRUE));
        EXPECT_EQ(SetFocus(bad), nullptr);
    }
}

TEST_F(Windows, AnsiSubclassOfAUnicodeWindowGetsAnsiText) {
    HWND h = CreateWindowExW(0, recorder_class(), u"\u00c9t\u00e9", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    static WNDPROC previous;
    static char seen[16];
    auto sub = [](HWND hw, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        // The earlier procedure runs first, because the buffer at lp holds the text only after it
        // has answered WM_GETTEXT.
        LRESULT r = CallWindowProcA(previous, hw, msg, wp, lp);
        if (msg == WM_GETTEXT)
            std::snprintf(seen, sizeof seen, "%s", reinterpret_cast<char*>(lp));
        return r;
    };
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+sub)));
    // Installing a procedure through the "A" call makes the window an ANSI one.
    EXPECT_FALSE(IsWindowUnicode(h));
    char buf[16];
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 3);
    EXPECT_STREQ(seen, "\xc9t\xe9"); // the W procedure's text, in the ANSI page
}

// A title in a heap block of exactly its size, so a read past its end as
// UTF-16 is caught.
std::unique_ptr<char[]> exact_ansi(const char* text) {
    // The terminator is counted in, so the copy is complete and the block ends right after it.
    std::size_t n = std::strlen(text) + 1;
    auto p = std::make_unique<char[]>(n);
    std::memcpy(p.get(), text, n);
    return p;
}

TEST_F(Windows, ProceduresReadAcrossTheCharacterSetsAreHandles) {
    // A superclass registered through the "A" calls from a Unicode class
    // still hands the Unicode procedure UTF-16.
    recorder_class();
    WNDCLASSA a{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "Rec_0_0", &a));
    // An "A" caller does not get the Unicode procedure's address but a handle that stands for it.
    EXPECT_NE(a.lpfnWndProc, &record_proc);
    WNDCLASSW w{};
    ASSERT_TRUE(GetClassInfoW(nullptr, u"Rec_0_0", &w));
    EXPECT_EQ(w.lpfnWndProc, &record_proc); // its own set sees the procedure
    // The other fields are kept from the class just read, including the procedure handle, so the
    // new class differs from it in name only.
    a.lpszClassName = "SuperRec";
    ASSERT_TRUE(RegisterClassA(&a));
    auto title = exact_ansi("Caf\xe9");
    HWND h = CreateWindowExA(0, "SuperRec", title.get(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(h);
    // The handle resolves to the Unicode procedure, so the window is a Unicode one although both
    // its class and the window itself were made through "A" calls.
    EXPECT_TRUE(IsWindowUnicode(h));
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(h, text, 16), 4);
    EXPECT_EQ(std::u16string(text), u"Caf\u00e9");

    // The window's procedure, read by an "A" caller, is the same handle;
    // CallWindowProcA translates through it, and setting it back restores
    // the Unicode procedure itself.
    auto handle = GetWindowLongPtrA(h, GWLP_WNDPROC);
    // The window, the class read earlier and the class long agree on one handle for the procedure,
    // while the "W" read gives the real address.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(handle), a.lpfnWndProc);
    EXPECT_EQ(static_cast<LONG_PTR>(GetClassLongPtrA(h, GCLP_WNDPROC)), handle);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&record_proc));
    char buf[16];
    // Calling through the handle translates the answer: four characters come back as ANSI bytes,
    // with the terminator not counted.
    EXPECT_EQ(CallWindowProcA(reinterpret_cast<WNDPROC>(handle), h, WM_GETTEXT, sizeof buf,
                              reinterpret_cast<LPARAM>(buf)),
              4);
    EXPECT_STREQ(buf, "Caf\xe9");
    static WNDPROC previous;
    // The subclass only forwards, so text that still comes out right shows that the handle works
    // as the previous procedure of an ANSI subclass.
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        h, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hw, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            return CallWindowProcA(previous, hw, msg, wp, lp);
        })));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(previous), handle);
    EXPECT_FALSE(IsWindowUnicode(h));
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "Caf\xe9");
    // Putting the handle back undoes the subclass: the window is Unicode again and its procedure
    // is record_proc itself, not a wrapper around it.
    SetWindowLongPtrA(h, GWLP_WNDPROC, handle);
    EXPECT_TRUE(IsWindowUnicode(h));
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&record_proc));
    DestroyWindow(h);
}

TEST_F(Windows, WindowWordsAreTheExtraBytesAndAProcedureIsNeverNull) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = record_proc;
    wc.lpszClassName = u"Worded";
    // With 4 extra bytes, a word at index 2 fills bytes 2 and 3 and is the last that fits. Index
    // 3, tried below, would need a byte past the end.
    wc.cbWndExtra = 4;
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND h = CreateWindowExW(0, u"Worded", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                             reinterpret_cast<HMENU>(0), nullptr, nullptr);
    ASSERT_TRUE(h);
    EXPECT_EQ(SetWindowWord(h, 2, 0xBEEF), 0);
    EXPECT_EQ(GetWindowWord(h, 2), 0xBEEF);
    // Writing a word is refused at all of these indexes; `readable` says whether reading one is
    // allowed.
    struct Case {
        int index;
        bool readable;
    } cases[] = {
        {GWLP_WNDPROC, false},  {GWL_STYLE, false}, {GWL_EXSTYLE, false}, {GWLP_USERDATA, false},
        {GWLP_HINSTANCE, true}, {GWLP_ID, true},    {3, false},           {-100, false}};
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(SetWindowWord(h, c.index, 1), 0) << c.index;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << c.index;
        // Cleared again because a readable word may itself be 0, so only the error code shows
        // whether the read was accepted.
        SetLastError(0);
        GetWindowWord(h, c.index);
        EXPECT_EQ(GetLastError() == 0, c.readable) << c.index;
    }
    // The refused word writes, GWLP_WNDPROC among them, must have left the procedure as it was.
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&record_proc));
    EXPECT_EQ(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0), 0); // still answered

    // Writing a null procedure answers the current one, as a normal write would, but leaves it in
    // place, so the window can still handle its messages and be destroyed.
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_WNDPROC, 0), reinterpret_cast<LONG_PTR>(&record_proc));
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&record_proc));
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(Windows, ParentsOwnersAndAncestorsAnswerAsDocumented) {
    HWND desk = GetDesktopWindow();
    HWND top = make_window(WS_OVERLAPPED, RECT{0, 0, 100, 100});
    HWND owned = make_window(WS_OVERLAPPED, RECT{0, 0, 50, 50}, top);
    HWND popup = make_window(WS_POPUP, RECT{0, 0, 50, 50}, owned);
    HWND child = make_window(WS_CHILD, RECT{0, 0, 20, 20}, top);
    HWND grandchild = make_window(WS_CHILD, RECT{0, 0, 5, 5}, child);
    // GetParent answers the parent of a child and the owner of a popup, but null for an overlapped
    // window even when it has an owner. GWLP_HWNDPARENT gives that owner too.
    struct Case {
        const char* what;
        HWND h;
        HWND parent, hwndparent, ga_parent, ga_root, ga_rootowner, gw_owner;
    } cases[] = {
        {"desktop", desk, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"top-level", top, nullptr, nullptr, desk, top, top, nullptr},
        {"owned overlapped", owned, nullptr, top, desk, owned, owned, top},
        {"owned popup", popup, owned, owned, desk, popup, owned, owned},
        {"child", child, top, top, top, top, top, nullptr},
        {"grandchild", grandchild, child, child, child, top, top, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetParent(c.h), c.parent) << c.what;
        EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(c.h, GWLP_HWNDPARENT)), c.hwndparent)
            << c.what;
        EXPECT_EQ(GetAncestor(c.h, GA_PARENT), c.ga_parent) << c.what;
        EXPECT_EQ(GetAncestor(c.h, GA_ROOT), c.ga_root) << c.what;
        // The root owner is found by following GetParent. From `popup` it reaches `owned` and
        // stops there, since GetParent answers null for an owned overlapped window, although `top`
        // owns it.
        EXPECT_EQ(GetAncestor(c.h, GA_ROOTOWNER), c.ga_rootowner) << c.what;
        EXPECT_EQ(GetWindow(c.h, GW_OWNER), c.gw_owner) << c.what;
    }

    // An owned popup moved into a child window leaves its owner: it stays
    // when the owner goes.
    ASSERT_EQ(SetParent(popup, child), desk);
    // SetParent answered the former parent, the desktop, and the owner link is now gone.
    EXPECT_EQ(GetWindow(popup, GW_OWNER), nullptr);
    // Would take `popup` along if it were still owned by this window.
    DestroyWindow(owned);
    EXPECT_TRUE(IsWindow(popup));
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), child);
    // `popup` now lives in `child`, which lives in `top`, so it goes down with them.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(popup)); // with the window it lives in
}

} // namespace
} // namespace kestrel::user::test
