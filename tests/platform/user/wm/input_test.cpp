// Input from the display driver: mouse routing, hit tests, capture, double
// clicks, the wheel, key state, focus and activation, and the non-client
// mouse (caption buttons, moving and sizing).
#include "recorder.h"

#include "platform/user/look/nonclient.h"

#include <win32/shellapi.h>
#include <win32/winerror.h>
#include <win32/winnls.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;
using Input = UserTest;

// Takes a rectangle measured from `origin` and answers its middle in screen coordinates, so a part
// of the window frame can be clicked directly. The halves are integer divisions: a part from 10 to
// 21 has its middle at 15.
POINT center_of(const RECT& r, POINT origin) {
    return POINT{origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2};
}

TEST_F(Input, ClickReachesTheChildInClientCoordinates) {
    // The popup has no frame, so its client area starts at its window corner and the offsets below
    // are plain subtractions.
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
    HWND child = make_window(WS_CHILD | WS_VISIBLE, RECT{20, 30, 80, 90}, top);
    t::pump();
    clear_log();
    t::click(POINT{125, 140});
    t::pump();
    // A click is a move, a press and a release, and each of the three asks the child for its own
    // hit test and cursor before the mouse message arrives. That is why the pair WM_NCHITTEST,
    // WM_SETCURSOR stands three times.
    EXPECT_EQ(
        messages({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}, child),
        (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_NCHITTEST, WM_SETCURSOR,
                           WM_LBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP}));
    for (auto& s : sent_log())
        if (s.hwnd == child && s.msg == WM_LBUTTONDOWN) {
            // The child's client origin on screen is (100 + 20, 100 + 30) = (120, 130), so the
            // click at (125, 140) arrives as (5, 10).
            EXPECT_EQ(GET_X_LPARAM(s.lp), 5);
            EXPECT_EQ(GET_Y_LPARAM(s.lp), 10);
            // Compared whole, not as a bit test: no other button or modifier may be reported along
            // with the left button.
            EXPECT_EQ(s.wp, WPARAM(MK_LBUTTON));
        }
    // The parent saw the cursor question first (DefWindowProc asks it).
    EXPECT_FALSE(messages({WM_SETCURSOR}, top).empty());
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 125);
    // GetMessagePos answers for the last message retrieved and in screen coordinates, so it gives
    // 125 where the child's own message said 5.
    DWORD pos = GetMessagePos();
    EXPECT_EQ(GET_X_LPARAM(pos), 125);
}

// The first row meets all three conditions and gives a double click. Each later row breaks just
// one of them (the gap, the distance, the class style) and must fall back to a plain second
// WM_LBUTTONDOWN.
TEST_F(Input, DoubleClicksNeedTheClassStyleTimeAndPlace) {
    struct Case {
        UINT class_style;
        DWORD gap_ms;
        int dx;
        UINT second;
    } cases[] = {
        {CS_DBLCLKS, 100, 0, WM_LBUTTONDBLCLK},
        {CS_DBLCLKS, 600, 0, WM_LBUTTONDOWN},
        {CS_DBLCLKS, 100, 10, WM_LBUTTONDOWN},
        {0, 100, 0, WM_LBUTTONDOWN},
    };
    for (const auto& c : cases) {
        HWND h =
            make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0, c.class_style);
        t::pump();
        t::click(POINT{50, 50});
        t::pump();
        t::advance(c.gap_ms);
        // Clearing after the first click leaves only the second one in the log, so exactly one
        // button message is expected.
        clear_log();
        t::click(POINT{50 + c.dx, 50});
        t::pump();
        EXPECT_EQ(messages({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, h), std::vector<UINT>{c.second})
            << "style " << c.class_style << " gap " << c.gap_ms << " dx " << c.dx;
        DestroyWindow(h);
        // The next row clicks the same spot again. Without this pause its first click could pair
        // with this row's last one.
        t::advance(1000);
    }
}

TEST_F(Input, CaptureTakesTheMouseAnywhere) {
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND child = make_window(WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30}, top);
    t::pump();
    // The return value is the previous capture window, null because nothing held it.
    EXPECT_EQ(SetCapture(child), nullptr);
    clear_log();
    // This point lies outside both windows, so only the capture can bring the move to the child.
    t::mouse_move(POINT{500, 400});
    t::pump();
    auto moves = messages({WM_MOUSEMOVE, WM_NCHITTEST}, child);
    EXPECT_EQ(moves, std::vector<UINT>{WM_MOUSEMOVE}); // no hit test under capture
    // Client coordinates run on past the window's edge under capture: 500 minus the child's left
    // edge at 10 is 490. The check reads the last log entry, so nothing may be logged after the
    // move.
    EXPECT_EQ(GET_X_LPARAM(sent_log().back().lp), 490);
    clear_log();
    EXPECT_TRUE(ReleaseCapture());
    // There is no pump between the release and this check: WM_CAPTURECHANGED has to be sent during
    // ReleaseCapture, not queued.
    EXPECT_EQ(messages({WM_CAPTURECHANGED}, child).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, ClipCursorConfinesEveryWayTheCursorMoves) {
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 400});
    t::pump();
    RECT r;
    ASSERT_TRUE(GetClipCursor(&r));
    // With no clip set, the clip rectangle reaches to the right edge of the screen.
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    // Clipping moves a cursor outside into the rectangle at once.
    SetCursorPos(10, 10);
    RECT clip{100, 100, 200, 150};
    ASSERT_TRUE(ClipCursor(&clip));
    ASSERT_TRUE(GetClipCursor(&r));
    EXPECT_TRUE(EqualRect(&r, &clip));
    t::pump();
    POINT p;
    GetCursorPos(&p);
    // (10, 10) lies left of and above the clip, so each coordinate is pulled to the nearest edge,
    // 100 and 100.
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    // `to` is where the pointer is sent and `seen` where the cursor must end up. The right and
    // bottom edges are exclusive, so (300, 500) stops at (199, 149) in a clip that ends at 200 and
    // 150. The last row lies inside and passes unchanged.
    struct Case {
        POINT to;
        POINT seen;
    } cases[] = {{{50, 120}, {100, 120}}, {{300, 500}, {199, 149}}, {{150, 130}, {150, 130}}};
    for (const auto& c : cases) {
        clear_log();
        t::mouse_move(c.to); // the host's pointer
        t::pump();
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.seen.x) << c.to.x;
        EXPECT_EQ(p.y, c.seen.y) << c.to.y;
        auto moves = messages({WM_MOUSEMOVE}, top);
        // The loop below would pass on an empty log, so this makes sure that there is a move to
        // look at.
        ASSERT_FALSE(moves.empty());
        for (auto& s : sent_log())
            if (s.msg == WM_MOUSEMOVE) {
                // The window's client area starts at the screen origin, so client and screen
                // coordinates agree here. The message must carry the confined point, not the one
                // the host reported.
                EXPECT_EQ(GET_X_LPARAM(s.lp), c.seen.x);
                EXPECT_EQ(GET_Y_LPARAM(s.lp), c.seen.y);
            }
        // The same target again through the API call, which has to obey the clip just as the
        // host's pointer does. The position is read back before the pump, so the call confines it
        // at once.
        SetCursorPos(c.to.x, c.to.y);
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.seen.x);
        t::pump();
    }
    // A null rectangle lifts the clip. The move to 300 then goes through, although the old clip
    // ended at 200.
    ASSERT_TRUE(ClipCursor(nullptr));
    SetCursorPos(300, 300);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 300);
    EXPECT_FALSE(GetClipCursor(nullptr));
}

TEST_F(Input, WheelGoesToTheFocusThenUpItsParents) {
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND child = make_window(WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30}, top);
    // Keeps the child as the focus for both positions below; neither of them lies over it, as it
    // covers only 10 to 30.
    SetFocus(child);
    clear_log();
    // Over the window, and over the bare desktop: the focus gets it either
    // way.
    for (POINT at : {POINT{90, 90}, POINT{500, 400}}) {
        clear_log();
        t::wheel(at, -WHEEL_DELTA);
        t::pump();
        auto seq = sequence({WM_MOUSEWHEEL});
        // The child leaves the message to default handling, which passes it to the parent. The
        // popup has no parent of its own, so the chain ends after two entries.
        ASSERT_EQ(seq.size(), 2u) << at.x;
        EXPECT_EQ(seq[0].first, child);
        EXPECT_EQ(seq[1].first, top);
        for (auto& s : sent_log())
            if (s.msg == WM_MOUSEWHEEL) {
                // The delta is the signed high word of wParam, so turning the wheel towards the
                // user must stay negative on both stops.
                EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(s.wp), -WHEEL_DELTA);
            }
    }
}

TEST_F(Input, ActivationAndFocusSequences) {
    HWND a = make_window(WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND b = make_window(WS_OVERLAPPED | WS_VISIBLE, RECT{200, 0, 300, 100});
    // The window shown last is the active one, which makes `b` the starting point for the sequence
    // below.
    EXPECT_EQ(GetActiveWindow(), b);
    clear_log();
    EXPECT_EQ(SetActiveWindow(a), b);
    // The order matters as much as the messages: the old window is fully deactivated before the
    // new one hears anything, and the focus moves only after both activations.
    std::vector<std::pair<HWND, UINT>> expected = {{b, WM_NCACTIVATE}, {b, WM_ACTIVATE},
                                                   {a, WM_NCACTIVATE}, {a, WM_ACTIVATE},
                                                   {b, WM_KILLFOCUS},  {a, WM_SETFOCUS}};
    EXPECT_EQ(sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}), expected);
    EXPECT_EQ(GetFocus(), a);

    // Clicking the inactive window activates it by click.
    t::pump();
    clear_log();
    t::click(POINT{250, 50});
    t::pump();
    EXPECT_EQ(GetActiveWindow(), b);
    bool click_active = false;
    // Each WM_ACTIVATE to `b` overwrites the flag, so the last one decides; a later deactivation
    // would turn it false again.
    for (auto& s : sent_log())
        if (s.hwnd == b && s.msg == WM_ACTIVATE)
            click_active = LOWORD(s.wp) == WA_CLICKACTIVE;
    EXPECT_TRUE(click_active);
    EXPECT_FALSE(messages({WM_MOUSEACTIVATE}, b).empty());

    // Focus moves between children of one window without activation.
    HWND c1 = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, b);
    HWND c2 = make_window(WS_CHILD | WS_VISIBLE, RECT{20, 0, 30, 10}, b);
    SetFocus(c1);
    clear_log();
    EXPECT_EQ(SetFocus(c2), c1);
    // WM_ACTIVATE is in the filter only to show that it does not come: the expected list holds
    // just the two focus messages.
    EXPECT_EQ(sequence({WM_KILLFOCUS, WM_SETFOCUS, WM_ACTIVATE}),
              (std::vector<std::pair<HWND, UINT>>{{c1, WM_KILLFOCUS}, {c2, WM_SETFOCUS}}));
}

TEST_F(Input, KeyStateAndKeyData) {
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    SetFocus(h);
    // One full press and release flips the toggle bit of Caps Lock and leaves the key up, which is
    // what the low-bit checks below rely on.
    t::key(VK_CAPITAL, true);
    t::key(VK_CAPITAL, false);
    t::key(VK_LEFT, true);
    t::key(VK_LEFT, true); // held: a repeat
    t::pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    // The high bit of the 16-bit result means down. No release of the left arrow has been sent
    // yet, so both the synchronous and the asynchronous state must show it.
    EXPECT_TRUE(GetKeyState(VK_LEFT) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_LEFT) & 0x8000);
    std::vector<LPARAM> lefts;
    for (auto& s : sent_log())
        if (s.msg == WM_KEYDOWN && s.wp == VK_LEFT)
            lefts.push_back(s.lp);
    ASSERT_EQ(lefts.size(), 2u);
    // Bits 16 to 23 of lParam hold the scan code, bit 24 marks an extended key, and bit 30 tells
    // whether the key was already down. Bit 30 is what separates the first press from the repeat.
    EXPECT_EQ((lefts[0] >> 16) & 0xff, 0x4B); // scan code
    EXPECT_TRUE(lefts[0] & (1 << 24));        // extended
    EXPECT_FALSE(lefts[0] & (1 << 30));
    EXPECT_TRUE(lefts[1] & (1 << 30)); // was down before
    t::key(VK_LEFT, false);
    t::pump();
    EXPECT_FALSE(GetKeyState(VK_LEFT) & 0x8000);
    // One byte for each virtual key, with the toggle in the low bit. GetKeyboardState always fills
    // 256 bytes, so the array must not be smaller.
    BYTE state[256];
    GetKeyboardState(state);
    EXPECT_EQ(state[VK_CAPITAL] & 1, 1);

    // SendInput takes the same path.
    INPUT in[2]{};
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = 'Q';
    in[1] = in[0];
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    clear_log();
    EXPECT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
    t::pump();
    // WM_CHAR is not sent by the caller: it comes from translating WM_KEYDOWN in the message loop,
    // and so lands between the press and the release.
    EXPECT_EQ(messages({WM_KEYDOWN, WM_CHAR, WM_KEYUP}, h),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // The size argument must match INPUT. A wrong one makes the call insert nothing and answer 0.
    EXPECT_EQ(SendInput(1, in, 3), 0u);
}

TEST_F(Input, StateCallsAnswerTheDocumentedValues) {
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    SetFocus(h);
    // GetKeyState widens the state byte with its sign.
    t::key(VK_SHIFT, true);
    t::pump();
    // Down is 0x80 and toggled is 0x01. The byte 0x81 read as signed is -127.
    EXPECT_EQ(GetKeyState(VK_SHIFT), -127); // down, and toggled by the press
    t::key(VK_SHIFT, false);
    t::key(VK_SHIFT, true);
    t::pump();
    // The second press flips the toggle back, leaving 0x80 alone, which is -128. After the release
    // both bits are clear and the answer is 0.
    EXPECT_EQ(GetKeyState(VK_SHIFT), -128);
    t::key(VK_SHIFT, false);
    t::pump();
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);

    // The low word of GetQueueStatus is what came since the last look.
    t::pump();
    PostMessageW(h, WM_USER, 0, 0);
    // The high word tells what is in the queue now, the low word what arrived since the last call.
    // The first call reports the post in both; it also resets the low word, so the second call
    // keeps it only in the high word.
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE));
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), MAKELONG(0, QS_POSTMESSAGE));
    EXPECT_FALSE(GetInputState()); // a post is no key or button
    t::key('A', true);
    // Asked before the pump on purpose, while the key press still waits in the queue.
    EXPECT_TRUE(GetInputState());
    t::key('A', false);
    t::pump();

    // Swapped buttons: the left button clicks as the right one, and the
    // setting answers what it was.
    EXPECT_FALSE(SwapMouseButton(TRUE));
    EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 1);
    clear_log();
    t::click(POINT{50, 50});
    t::pump();
    // WM_LBUTTONDOWN is in the filter to prove that the physical left button no longer produces
    // it.
    EXPECT_EQ(messages({WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_RBUTTONUP}, h),
              (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
    EXPECT_TRUE(SwapMouseButton(FALSE));
    EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0);

    EXPECT_EQ(GetKeyboardType(0), 4);
    EXPECT_EQ(GetKeyboardType(2), 12);
    EXPECT_EQ(GetKBCodePage(), 437u);
}

TEST_F(Input, ScanCodesKeyNamesAndTheLayout) {
    // MAPVK_VSC_TO_VK folds the left and right keys into one code, so 0x2A and 0x36 both give
    // VK_SHIFT. The EX form keeps them apart and also reads a 0xE0 prefix in the high byte: 0xE048
    // is the Up arrow, while plain 0x48 is the 8 of the number pad.
    struct Map {
        UINT code, type, vk;
    } maps[] = {
        {0x2A, MAPVK_VSC_TO_VK, VK_SHIFT},
        {0x36, MAPVK_VSC_TO_VK, VK_SHIFT},
        {0x1D, MAPVK_VSC_TO_VK, VK_CONTROL},
        {0x38, MAPVK_VSC_TO_VK, VK_MENU},
        {0x1E, MAPVK_VSC_TO_VK, 'A'},
        {0x3B, MAPVK_VSC_TO_VK, VK_F1},
        {0x2A, MAPVK_VSC_TO_VK_EX, VK_LSHIFT},
        {0x36, MAPVK_VSC_TO_VK_EX, VK_RSHIFT},
        {0xE01D, MAPVK_VSC_TO_VK_EX, VK_RCONTROL},
        {0xE038, MAPVK_VSC_TO_VK_EX, VK_RMENU},
        {0xE048, MAPVK_VSC_TO_VK_EX, VK_UP},
        {0x48, MAPVK_VSC_TO_VK_EX, VK_NUMPAD8},
        {VK_RSHIFT, MAPVK_VK_TO_VSC, 0x36},
        {'A', MAPVK_VK_TO_CHAR, 'A'},
        {0x27, MAPVK_VSC_TO_VK, VK_OEM_1},
        {0x35, MAPVK_VSC_TO_VK, VK_OEM_2},
    };
    for (const auto& m : maps)
        EXPECT_EQ(MapVirtualKeyW(m.code, m.type), m.vk) << std::hex << m.code << " " << m.type;
    EXPECT_EQ(MapVirtualKeyExA(0x36, MAPVK_VSC_TO_VK, GetKeyboardLayout(0)), UINT{VK_SHIFT});
    // Both words are 0x0409, the language identifier of US English, which fits the character
    // checks below.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetKeyboardLayout(0)), 0x04090409u);

    // `lp` is laid out like the lParam of a key message: the scan code from bit 16, the extended
    // flag in bit 24, and bit 25 to ask for no difference between left and right. A code without a
    // name answers length 0 and still has to leave an empty, terminated string.
    struct Name {
        LONG lp;
        const char* name;
    } names[] = {
        {0x1E << 16, "A"},
        {0x02 << 16, "1"},
        {0x27 << 16, ";"},
        {0x1C << 16, "Enter"},
        {0x1C << 16 | 1 << 24, "Num Enter"},
        {0x36 << 16, "Right Shift"},
        {0x36 << 16 | 1 << 25, "Shift"}, // left and right are one
        {0x1D << 16 | 1 << 24, "Right Ctrl"},
        {0x48 << 16, "Num 8"},
        {0x48 << 16 | 1 << 24, "Up"},
        {0x44 << 16, "F10"},
        {0x58 << 16, "F12"},
        {0x7F << 16, ""},
    };
    for (const auto& n : names) {
        char a[32];
        EXPECT_EQ(GetKeyNameTextA(n.lp, a, sizeof a), static_cast<int>(std::strlen(n.name)))
            << n.name;
        EXPECT_STREQ(a, n.name);
    }
    // Room for four characters includes the terminator, so three are copied and 3 is returned.
    WCHAR w[4];
    EXPECT_EQ(GetKeyNameTextW(0x0E << 16, w, 4), 3); // cut to the buffer
    EXPECT_EQ(std::u16string(w), u"Bac");

    BYTE state[256] = {};
    // The high bit marks Shift as down in this private state array. The translation works from the
    // array, not from the live keyboard.
    state[VK_SHIFT] = 0x80;
    WCHAR c = 0;
    // The buffer holds a single character, so the result is not terminated and has to be compared
    // as a character.
    EXPECT_EQ(ToUnicodeEx('2', 0x03, state, &c, 1, 0, GetKeyboardLayout(0)), 1);
    EXPECT_EQ(c, u'@');
    WORD ch = 0;
    EXPECT_EQ(ToAsciiEx(VK_OEM_1, 0x27, state, &ch, 0, nullptr), 1);
    EXPECT_EQ(ch, ':');

    // Input keeps the scan code it is given, a 0xE0 prefix making it extended.
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    SetFocus(h);
    clear_log();
    // 0x55 is not the scan code of A, which the table above gives as 0x1E. It can reach the
    // message only if the given code is passed through and not worked out again from the key.
    keybd_event('A', 0x55, 0, 0);
    keybd_event('A', 0x55, KEYEVENTF_KEYUP, 0);
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    // With KEYEVENTF_SCANCODE the virtual key is ignored and stays 0 here; VK_UP must be derived
    // from the scan code. The message then carries 0x48 in its scan code byte, and the prefix
    // shows up as the extended bit.
    in.ki.wScan = 0xE048;
    in.ki.dwFlags = KEYEVENTF_SCANCODE;
    SendInput(1, &in, sizeof in);
    t::pump();
    std::vector<std::pair<WPARAM, LPARAM>> downs;
    for (auto& s : sent_log())
        if (s.msg == WM_KEYDOWN)
            downs.push_back({s.wp, s.lp});
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].first, WPARAM{'A'});
    EXPECT_EQ((downs[0].second >> 16) & 0xff, 0x55);
    EXPECT_EQ(downs[1].first, WPARAM{VK_UP});
    EXPECT_EQ((downs[1].second >> 16) & 0xff, 0x48);
    EXPECT_TRUE(downs[1].second & (1 << 24));

    // The OEM conversions of UTF-16 text.
    char oem[8] = {};
    EXPECT_TRUE(CharToOemW(u"caf\u00e9", oem));
    // In code page 437 the letter é is the single byte 0x82.
    EXPECT_STREQ(oem, "caf\x82");
    WCHAR back[8] = {};
    EXPECT_TRUE(OemToCharW(oem, back));
    EXPECT_EQ(std::u16string(back), u"caf\u00e9");
    // Filled with x beforehand, so the third element shows whether the conversion wrote past the
    // two characters it was asked for.
    WCHAR two[3] = {u'x', u'x', u'x'};
    EXPECT_TRUE(OemToCharBuffW("\x82\x82\x82", two, 2)); // no more than asked
    EXPECT_EQ(std::u16string(two, 3), u"\u00e9\u00e9x");
}

// The windows `glass` answer HTTRANSPARENT to every hit test.
void see_through(std::vector<HWND> glass) {
    // The list is captured by value because the hook outlives this call. Returning true makes `r`
    // the answer to the message; false lets it take its normal course. The hook stays until
    // set_hook is called again, so the tests that use it remove it at their end.
    set_hook([glass](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_NCHITTEST || std::find(glass.begin(), glass.end(), h) == glass.end())
            return false;
        r = HTTRANSPARENT;
        return true;
    });
}

TEST_F(Input, TransparentWindowsHandTheMouseOn) {
    // `below` and `above` overlap from x = 50 to 200. The later window lies on top and would take
    // the clicks there if it were not transparent.
    HWND below = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    HWND above = make_window(WS_POPUP | WS_VISIBLE, RECT{50, 0, 250, 100});
    HWND glass = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 40}, above);
    see_through({above, glass});
    struct Case {
        POINT at;
        HWND gets;
    };
    // A transparent child hands the click to its parent, here transparent
    // too, which hands it to the top-level window beneath.
    const Case cases[] = {{{60, 10}, below}, {{150, 50}, below}, {{220, 50}, nullptr}};
    for (const Case& c : cases) {
        clear_log();
        t::click(c.at);
        t::pump();
        EXPECT_EQ(messages({WM_LBUTTONDOWN}, below).size(), c.gets == below ? 1u : 0u)
            << c.at.x << "," << c.at.y;
        EXPECT_TRUE(messages({WM_LBUTTONDOWN}, above).empty());
        EXPECT_TRUE(messages({WM_LBUTTONDOWN}, glass).empty());
    }
    set_hook(nullptr);
}

// Inside a window a transparent child hands the click to the sibling
// beneath it first (the buttons a group box frames), then to the parent.
TEST_F(Input, ATransparentChildHandsTheMouseToTheSiblingBeneath) {
    HWND host = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    HWND frame = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, host);
    HWND inside = make_window(WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, host);
    // The test depends on this order. If `inside` lay on top it would be hit directly, and the
    // hand-over from the frame would go untried.
    ASSERT_EQ(GetWindow(host, GW_CHILD), frame); // the first child lies on top
    see_through({frame});
    struct Case {
        POINT at;
        HWND gets;
    };
    // (30, 30) lies in both children, so the frame passes it to `inside`. At (150, 50) there is
    // only the frame, and the parent gets the click.
    const Case cases[] = {{{30, 30}, inside}, {{150, 50}, host}};
    for (const Case& c : cases) {
        clear_log();
        t::click(c.at);
        t::pump();
        // All three windows are counted, so a click delivered twice or to the frame itself fails
        // as well as one that is lost.
        for (HWND h : {host, frame, inside})
            EXPECT_EQ(messages({WM_LBUTTONDOWN}, h).size(), h == c.gets ? 1u : 0u)
                << c.at.x << "," << c.at.y;
    }
    set_hook(nullptr);
}

TEST_F(Input, MouseLeaveAndDisabledWindows) {
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    HWND child = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, top);
    HWND off = make_window(WS_CHILD | WS_VISIBLE | WS_DISABLED, RECT{100, 0, 150, 50}, top);
    // The pointer has to be over the child before tracking is asked for, or there would be nothing
    // to leave.
    t::mouse_move(POINT{10, 10});
    t::pump();
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, child, 0};
    EXPECT_TRUE(TrackMouseEvent(&tme));
    clear_log();
    // (70, 10) is bare parent, between the child ending at 50 and the disabled one starting at
    // 100.
    t::mouse_move(POINT{70, 10});
    t::pump();
    EXPECT_EQ(messages({WM_MOUSELEAVE}, child).size(), 1u);
    t::mouse_move(POINT{10, 10});
    t::mouse_move(POINT{70, 10});
    t::pump();
    // The log was not cleared, so the 1 is still the first leave; the second trip in and out added
    // nothing.
    EXPECT_EQ(messages({WM_MOUSELEAVE}, child).size(), 1u); // tracking is one-shot

    // Leaving for the bare desktop is a leave too.
    clear_log();
    t::mouse_move(POINT{10, 10});
    t::pump();
    // The earlier request was used up by its leave message, so tracking must be asked for again.
    EXPECT_TRUE(TrackMouseEvent(&tme));
    t::mouse_move(POINT{600, 600});
    t::pump();
    EXPECT_EQ(messages({WM_MOUSELEAVE}, child).size(), 1u);

    clear_log();
    // The point lies on the disabled child, which covers 100 to 150. The click passes over it to
    // the enabled parent.
    t::click(POINT{120, 10});
    t::pump();
    EXPECT_TRUE(messages({WM_LBUTTONDOWN}, off).empty());
    EXPECT_EQ(messages({WM_LBUTTONDOWN}, top).size(), 1u);

    // A modal popup disables its owner: clicks on the owner are refused
    // with a beep and the popup comes forward.
    HWND modal = make_window(WS_POPUP | WS_VISIBLE, RECT{300, 300, 400, 400}, top);
    EnableWindow(top, FALSE);
    SetActiveWindow(top);
    // Activating the disabled owner ends with its popup active instead.
    EXPECT_EQ(GetActiveWindow(), modal);
    clear_log();
    // Beeps add up over the test, so the check compares with the count taken just before the
    // click.
    std::size_t beeps = t::headless().beeps().size();
    t::click(POINT{180, 80});
    t::pump();
    // With no window given, the filter covers every window in the log: the refused click may not
    // land on the popup either.
    EXPECT_TRUE(messages({WM_LBUTTONDOWN}).empty());
    EXPECT_EQ(t::headless().beeps().size(), beeps + 1);
    EXPECT_EQ(GetActiveWindow(), modal);
}

TEST_F(Input, HoverComesAfterTheMouseRests) {
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    t::mouse_move(POINT{10, 10});
    t::pump();
    TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER | TME_LEAVE, h, 300};
    EXPECT_TRUE(TrackMouseEvent(&tme));
    t::advance(200);
    // 200 ms before this small move and 100 ms after it make up the 300 ms requested. Had the move
    // restarted the wait, only 100 ms would have passed at the check below.
    t::mouse_move(POINT{11, 11}); // inside the hover box: the rest goes on
    t::pump();
    EXPECT_TRUE(messages({WM_MOUSEHOVER}, h).empty());
    t::advance(100);
    t::pump();
    EXPECT_EQ(messages({WM_MOUSEHOVER}, h).size(), 1u);
    t::advance(1000);
    t::pump();
    EXPECT_EQ(messages({WM_MOUSEHOVER}, h).size(), 1u); // once per request
    // TME_QUERY fills the structure with what is still being tracked. The hover flag is gone once
    // its message has come, while the leave flag stays.
    TRACKMOUSEEVENT q{sizeof q, TME_QUERY, nullptr, 0};
    TrackMouseEvent(&q);
    EXPECT_EQ(q.dwFlags & (TME_HOVER | TME_LEAVE), DWORD(TME_LEAVE)); // leave still tracked
}

TEST_F(Input, HostFileDropsReachTheWindowThatTakesThem) {
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, WS_EX_ACCEPTFILES);
    RawInput drop;
    drop.kind = RawInputKind::DropFiles;
    drop.pt = POINT{20, 30};
    drop.paths = {"/tmp/a.bmp"};
    t::inject(drop);
    t::pump();
    EXPECT_EQ(messages({WM_DROPFILES}, top).size(), 1u);
}

// The host has told the drag source that a drop was taken, so none is lost:
// one that lands where nothing takes files goes to a window that does, and
// says it fell outside its client area.
TEST_F(Input, AHostDropWhereNothingTakesFilesStillReachesAWindowThatDoes) {
    HWND taker =
        make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, WS_EX_ACCEPTFILES);
    HWND other = make_window(WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100});
    HDROP got = nullptr;
    // Keeps the drop handle from the message and returns false, so the window still handles it as
    // usual. The handle is needed after the pump for the queries below.
    set_hook([&](HWND h, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
        if (msg == WM_DROPFILES && h == taker)
            got = reinterpret_cast<HDROP>(wp);
        return false;
    });
    // The first point lies over a window that takes no files, the second over the bare desktop.
    // Both drops must end up at `taker`.
    for (POINT at : {POINT{250, 50}, POINT{500, 500}}) {
        got = nullptr;
        RawInput drop;
        drop.kind = RawInputKind::DropFiles;
        drop.pt = at;
        drop.paths = {"/tmp/a.bmp"};
        t::inject(drop);
        t::pump();
        ASSERT_NE(got, nullptr) << at.x;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        EXPECT_EQ(DragQueryFileW(got, 0xFFFFFFFF, nullptr, 0), 1u);
        POINT where{};
        // DragQueryPoint returns FALSE when the drop fell outside the client area of the window.
        EXPECT_FALSE(DragQueryPoint(got, &where));
        // Whoever gets the drop frees the handle, and here that is the test. `got` is invalid from
        // now on and is reset at the start of the next round.
        DragFinish(got);
    }
    EXPECT_TRUE(messages({WM_DROPFILES}, other).empty());
}

// Gives each test a framed window of 300 by 200 at (100, 100), with `layout` holding the parts of
// its frame measured from `origin`. Both are taken once in SetUp, so they hold only while the
// window keeps that place and size; a test that changes it has to work out a new layout before
// aiming at the frame.
class NonClient : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        h = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
        t::pump();
        RECT wr;
        GetWindowRect(h, &wr);
        origin = POINT{wr.left, wr.top};
        layout = look::nc_layout(wr, GetWindowLongW(h, GWL_STYLE), GetWindowLongW(h, GWL_EXSTYLE),
                                 false);
    }
    int hit(POINT p) {
        // Asks the window directly, with screen coordinates and without moving the mouse, so the
        // cursor and the queue play no part.
        return static_cast<int>(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
    }
    HWND h = nullptr;
    POINT origin{};
    look::NcLayout layout;
};

TEST_F(NonClient, HitTests) {
    // The window spans 100 to 400 and 100 to 300 with exclusive far edges, so (399, 299) is its
    // last pixel and belongs to the corner. (50, 50) lies outside the window altogether.
    struct Case {
        POINT pt;
        int expected;
    } cases[] = {
        {center_of(layout.close_button, origin), HTCLOSE},
        {center_of(layout.max_button, origin), HTMAXBUTTON},
        {center_of(layout.min_button, origin), HTMINBUTTON},
        {center_of(layout.caption, origin), HTCAPTION},
        {POINT{250, 200}, HTCLIENT},
        {POINT{101, 200}, HTLEFT},
        {POINT{398, 200}, HTRIGHT},
        {POINT{250, 298}, HTBOTTOM},
        {POINT{399, 299}, HTBOTTOMRIGHT},
        {POINT{50, 50}, HTNOWHERE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hit(c.pt), c.expected) << c.pt.x << "," << c.pt.y;
}

TEST_F(NonClient, CloseButtonClosesOnlyWhenReleasedOverIt) {
    POINT close = center_of(layout.close_button, origin);
    // Pressed, then released elsewhere: nothing.
    t::mouse_move(close);
    // The press alone must not close the window. The release over the client area cancels it.
    t::mouse_button(close, MouseButton::Left, true);
    t::mouse_move(POINT{250, 200});
    t::mouse_button(POINT{250, 200}, MouseButton::Left, false);
    t::pump();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(messages({WM_CLOSE}, h).empty());
    clear_log();
    // The second press hits the same button, so it must come late enough not to count as a double
    // click with the first.
    t::advance(1000);
    t::click(close);
    t::pump();
    // The whole chain: the press on the button becomes a system command, the command sends
    // WM_CLOSE, and its default handling destroys the window.
    EXPECT_EQ(messages({WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}, h),
              (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(NonClient, CaptionButtonsAndDoubleClickChangeTheState) {
    t::click(center_of(layout.max_button, origin));
    t::pump();
    EXPECT_TRUE(IsZoomed(h));
    // Maximised, the caption's double click restores.
    RECT wr;
    GetWindowRect(h, &wr);
    // Only the sizing frame hangs off the screen; the caption stays on it.
    EXPECT_EQ(wr.left, -look::kSizingFrame);
    EXPECT_EQ(wr.top, -look::kSizingFrame);
    EXPECT_EQ(wr.right, GetSystemMetrics(SM_CXSCREEN) + look::kSizingFrame);
    // The maximised window has another rectangle, so the layout from SetUp no longer fits and its
    // caption must be worked out anew.
    look::NcLayout zoomed =
        look::nc_layout(wr, GetWindowLongW(h, GWL_STYLE), GetWindowLongW(h, GWL_EXSTYLE), false);
    POINT cap = center_of(zoomed.caption, POINT{wr.left, wr.top});
    // One second parts this pair from the click on the maximise button; the 100 ms between the two
    // clicks keeps them a double click.
    t::advance(1000);
    t::click(cap);
    t::advance(100);
    t::click(cap);
    t::pump();
    EXPECT_FALSE(IsZoomed(h));
    t::advance(1000);
    // The restore brought back the old rectangle, so the layout from SetUp is valid again.
    t::click(center_of(layout.min_button, origin));
    t::pump();
    EXPECT_TRUE(IsIconic(h));
    // SC_CLOSE ignores its low four bits.
    SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);
    EXPECT_FALSE(IsWindow(h));
}

// A minimised window keeps a working caption: its restore (in the minimise
// button's place), maximise and close buttons do what they show.
TEST_F(NonClient, TheCaptionButtonsOfAMinimisedWindowWork) {
    // `part` is a pointer to the layout member to click, applied to each window's own layout
    // below. The three flags are the state expected afterwards; for the closed window only `alive`
    // is looked at.
    struct Case {
        const char* button;
        RECT look::NcLayout::*part;
        bool iconic, zoomed, alive;
    } cases[] = {
        {"restore", &look::NcLayout::min_button, false, false, true},
        {"maximise", &look::NcLayout::max_button, false, true, true},
        {"close", &look::NcLayout::close_button, false, false, false},
    };
    for (const Case& c : cases) {
        HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
        ShowWindow(w, SW_MINIMIZE);
        t::pump();
        ASSERT_TRUE(IsIconic(w));
        RECT wr;
        GetWindowRect(w, &wr);
        // Measured after minimising, because the buttons sit in the small window's frame and not
        // where the full-size window had them.
        look::NcLayout icon = look::nc_layout(wr, GetWindowLongW(w, GWL_STYLE),
                                              GetWindowLongW(w, GWL_EXSTYLE), false);
        const POINT at = center_of(icon.*c.part, POINT{wr.left, wr.top});
        t::advance(1000);
        t::click(at);
        t::pump();
        EXPECT_EQ(IsWindow(w) != FALSE, c.alive) << c.button;
        // A destroyed window has no state to ask for and must not be destroyed again.
        if (!IsWindow(w))
            continue;
        EXPECT_EQ(IsIconic(w) != FALSE, c.iconic) << c.button;
        EXPECT_EQ(IsZoomed(w) != FALSE, c.zoomed) << c.button;
        DestroyWindow(w);
    }
}

TEST_F(NonClient, DraggingTheCaptionMovesAndTheBorderSizes) {
    POINT cap = center_of(layout.caption, origin);
    // The whole drag is queued before the pump, so the tracking started by the press has to pick
    // up the move and the release from the queue.
    t::mouse_move(cap);
    t::mouse_button(cap, MouseButton::Left, true);
    t::mouse_move(POINT{cap.x + 30, cap.y + 20});
    t::mouse_button(POINT{cap.x + 30, cap.y + 20}, MouseButton::Left, false);
    t::pump();
    RECT r;
    GetWindowRect(h, &r);
    // The window moves by the pointer's own distance: 100 + 30 and 100 + 20, with the width still
    // 300.
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(messages({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}, h),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));

    // The right and bottom edges are exclusive, so one less gives the last pixel that still
    // belongs to the sizing corner.
    POINT corner{r.right - 1, r.bottom - 1};
    t::advance(1000);
    t::mouse_move(corner);
    t::mouse_button(corner, MouseButton::Left, true);
    t::mouse_move(POINT{corner.x + 40, corner.y - 30});
    t::mouse_button(POINT{corner.x + 40, corner.y - 30}, MouseButton::Left, false);
    t::pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 130);
    // The corner went 40 to the right and 30 up: 300 + 40 = 340 wide and 200 - 30 = 170 high, with
    // the left edge held still.
    EXPECT_EQ(r.right - r.left, 340);
    EXPECT_EQ(r.bottom - r.top, 170);
    EXPECT_FALSE(messages({WM_SIZING}, h).empty());
}

TEST_F(NonClient, MoveAndSizeFromTheKeyboard) {
    RECT start;
    GetWindowRect(h, &start);
    // Pumps after each key, so a step is carried out before the next key arrives.
    auto press = [](UINT vk) {
        t::key(vk, true);
        t::key(vk, false);
        t::pump();
    };
    auto rect = [this] {
        RECT r;
        GetWindowRect(h, &r);
        return r;
    };
    // Move: arrows step the window 8 pixels, Enter keeps it there; the keys
    // never reach the window.
    clear_log();
    // The call returns with the move still under way, which is why the keys can be pressed after
    // it.
    SendMessageW(h, WM_SYSCOMMAND, SC_MOVE, 0);
    for (UINT vk : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN})
        press(vk);
    press(VK_RETURN);
    RECT r = rect();
    // Three steps right make 24 pixels and one step down makes 8.
    EXPECT_EQ(r.left, start.left + 24);
    EXPECT_EQ(r.top, start.top + 8);
    EXPECT_EQ(r.right - r.left, start.right - start.left);
    EXPECT_EQ(messages({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}, h),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    EXPECT_TRUE(messages({WM_KEYDOWN, WM_SYSKEYDOWN}, h).empty());

    // Size: the first arrow picks the edge, one of the other axis makes a
    // corner, further arrows size.
    const RECT moved = r;
    SendMessageW(h, WM_SYSCOMMAND, SC_SIZE, 0);
    // The first Right only picks the right edge and the other two add 16. The first Down only
    // turns the edge into the bottom right corner and the second adds 8. The left and top edges
    // stay put.
    for (UINT vk : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN})
        press(vk);
    press(VK_RETURN);
    r = rect();
    EXPECT_EQ(r.left, moved.left);
    EXPECT_EQ(r.top, moved.top);
    EXPECT_EQ(r.right, moved.right + 16);
    EXPECT_EQ(r.bottom, moved.bottom + 8);

    // Esc puts the window back where the track found it.
    const RECT sized = r;
    SendMessageW(h, WM_SYSCOMMAND, SC_MOVE, 0);
    press(VK_LEFT);
    press(VK_UP);
    // Shows that the window really had moved, so that its return after Esc means something.
    EXPECT_NE(rect().left, sized.left);
    press(VK_ESCAPE);
    r = rect();
    EXPECT_EQ(r.left, sized.left);
    EXPECT_EQ(r.top, sized.top);
    // After the track, keys are the window's again.
    clear_log();
    // An ordinary key that reaches the window proves that Esc ended the tracking and gave the
    // keyboard back.
    press('A');
    EXPECT_FALSE(messages({WM_KEYDOWN}, h).empty());
}

} // namespace
} // namespace kestrel::user::test
