// Accelerator tables and their translation; the clipboard's formats, text
// synthesis, ownership and the bridge to the host.
#include "platform/user/services/services_fixture.h"

#include <cstring>
#include <optional>
#include <string>

namespace kestrel::user::test {
namespace {

using Accelerators = ServicesTest;
using Clipboard = ServicesTest;

// Replaces the whole keyboard state: the keys listed are down, since 0x80 is the down bit, and the
// others are up. Accelerators take their modifiers from this state and not from the message, so
// call it before each translation.
void hold(const std::vector<int>& keys) {
    BYTE state[256] = {};
    for (int k : keys)
        state[k] = 0x80;
    SetKeyboardState(state);
}

TEST_F(Accelerators, TablesAreCreatedCopiedAndDestroyed) {
    ACCEL in[] = {{FVIRTKEY | FCONTROL, 'S', 100}, {FVIRTKEY, VK_F5, 101}, {0, 'q', 102}};
    HACCEL t = CreateAcceleratorTableW(in, 3);
    ASSERT_TRUE(t);
    // Without a buffer the call returns the number of entries and copies nothing.
    EXPECT_EQ(CopyAcceleratorTableW(t, nullptr, 0), 3);
    ACCEL out[2] = {};
    EXPECT_EQ(CopyAcceleratorTableW(t, out, 2), 2); // never more than asked
    EXPECT_EQ(out[1].key, VK_F5);
    EXPECT_EQ(out[1].cmd, 101);
    EXPECT_TRUE(DestroyAcceleratorTable(t));
    // The handle is dead after the first call, and the calls below have to notice that too.
    EXPECT_FALSE(DestroyAcceleratorTable(t));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
    EXPECT_EQ(CopyAcceleratorTableW(t, nullptr, 0), 0);
    // An empty table and a missing array are both refused, with no handle returned.
    EXPECT_FALSE(CreateAcceleratorTableW(in, 0));
    EXPECT_FALSE(CreateAcceleratorTableW(nullptr, 3));
    MSG m{};
    EXPECT_EQ(TranslateAcceleratorW(window(), t, &m), 0);
}

TEST_F(Accelerators, TranslationMatchesKeysAndModifiersExactly) {
    // The first two entries differ only in Shift, and S appears in both, so a match has to compare
    // the full set of modifiers and not just those the entry asks for.
    ACCEL in[] = {
        {FVIRTKEY | FCONTROL, 'S', 100},
        {FVIRTKEY | FCONTROL | FSHIFT, 'S', 101},
        {FVIRTKEY, VK_F5, 102},
        {FVIRTKEY | FALT, VK_F4, SC_CLOSE},
        {0, 'q', 103},
        {FALT, 'w', 104},
    };
    HACCEL t = CreateAcceleratorTableW(in, 6);
    HWND w = window();
    struct Case {
        const char* name;
        UINT msg;
        WPARAM key;
        std::vector<int> held;
        // The message and wParam the window has to get, or nullopt when the key must pass
        // untranslated. The 1 in the high word of a WM_COMMAND tells an accelerator from a menu
        // choice, whose high word is 0.
        std::optional<std::pair<UINT, WPARAM>> sent;
    } cases[] = {
        {"ctrl+S", WM_KEYDOWN, 'S', {VK_CONTROL}, std::pair{WM_COMMAND, MAKEWPARAM(100, 1)}},
        {"ctrl+shift+S",
         WM_KEYDOWN,
         'S',
         {VK_CONTROL, VK_SHIFT},
         std::pair{WM_COMMAND, MAKEWPARAM(101, 1)}},
        {"plain S", WM_KEYDOWN, 'S', {}, std::nullopt},
        {"F5", WM_KEYDOWN, VK_F5, {}, std::pair{WM_COMMAND, MAKEWPARAM(102, 1)}},
        {"ctrl+F5 is another key", WM_KEYDOWN, VK_F5, {VK_CONTROL}, std::nullopt},
        {"character q", WM_CHAR, 'q', {}, std::pair{WM_COMMAND, MAKEWPARAM(103, 1)}},
        {"character Q differs", WM_CHAR, 'Q', {}, std::nullopt},
        {"alt+w", WM_SYSCHAR, 'w', {VK_MENU}, std::pair{WM_COMMAND, MAKEWPARAM(104, 1)}},
        {"w without alt", WM_CHAR, 'w', {}, std::nullopt},
        {"key up", WM_KEYUP, 'S', {VK_CONTROL}, std::nullopt},
        // Last: the window closes on it.
        {"alt+F4 goes to the system menu",
         WM_SYSKEYDOWN,
         VK_F4,
         {VK_MENU},
         std::pair{WM_SYSCOMMAND, WPARAM{SC_CLOSE}}},
    };
    for (const Case& c : cases) {
        // Sets the modifiers anew for each case, so a Ctrl held in one row is up in the next
        // unless listed.
        hold(c.held);
        // Drops what the window heard in earlier cases, so the count below covers this translation
        // alone.
        heard().clear();
        MSG m{w, c.msg, c.key, 1, 0, {}};
        int r = TranslateAcceleratorW(w, t, &m);
        // Keeps only the two kinds of command; a translation may send the window other messages
        // around them.
        std::vector<Heard> got;
        for (const Heard& h : heard())
            if (h.msg == WM_COMMAND || h.msg == WM_SYSCOMMAND)
                got.push_back(h);
        if (!c.sent) {
            // An untranslated message has to return 0 and also leave the window without a command.
            EXPECT_EQ(r, 0) << c.name;
            EXPECT_TRUE(got.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(r, 1) << c.name;
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].msg, c.sent->first) << c.name;
        EXPECT_EQ(got[0].wp, c.sent->second) << c.name;
    }
    DestroyAcceleratorTable(t);
}

TEST_F(Accelerators, TheAnsiCallsKeepCharacterKeysInTheAnsiCodePage) {
    // 1252: 0x80 is the euro sign.
    ACCEL in[] = {{0, 0x80, 7}, {FVIRTKEY, VK_F5, 8}};
    HACCEL t = CreateAcceleratorTableA(in, 2);
    ASSERT_TRUE(t);
    ACCEL out[2] = {};
    ASSERT_EQ(CopyAcceleratorTableW(t, out, 2), 2);
    // The table holds wide characters: the A call turned 0x80 into U+20AC when it was created, and
    // the A copy below turns it back.
    EXPECT_EQ(out[0].key, 0x20AC);
    EXPECT_EQ(out[1].key, VK_F5); // virtual keys are no characters
    ASSERT_EQ(CopyAcceleratorTableA(t, out, 2), 2);
    EXPECT_EQ(out[0].key, 0x80);
    HWND w = window();
    // One entry found in two ways: by the byte 0x80 through the A call and by U+20AC through the W
    // call.
    for (WPARAM ch : {WPARAM{0x80}, WPARAM{0x20AC}}) {
        heard().clear();
        MSG m{w, WM_CHAR, ch, 1, 0, {}};
        EXPECT_EQ(ch == 0x80 ? TranslateAcceleratorA(w, t, &m) : TranslateAcceleratorW(w, t, &m), 1)
            << ch;
        ASSERT_FALSE(heard().empty());
        // The command is the last message heard, with id 7 and the accelerator mark in the high
        // word.
        EXPECT_EQ(heard().back().wp, MAKEWPARAM(7, 1));
    }
    DestroyAcceleratorTable(t);
}

// Makes a movable block holding the string and its terminator. The caller owns it until
// SetClipboardData accepts it; from then on it belongs to the clipboard and must not be freed
// here.
HGLOBAL text_block(const char* s) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, std::strlen(s) + 1);
    std::memcpy(GlobalLock(g), s, std::strlen(s) + 1);
    GlobalUnlock(g);
    return g;
}

// Copies the text out before unlocking, so the result does not depend on the block staying alive.
// A handle that cannot be locked gives an empty string.
std::u16string wide_of(HANDLE h) {
    auto p = static_cast<const char16_t*>(GlobalLock(h));
    std::u16string s = p ? p : u"";
    GlobalUnlock(h);
    return s;
}

// The same for byte strings, with the bytes left in the code page they came in.
std::string narrow_of(HANDLE h) {
    auto p = static_cast<const char*>(GlobalLock(h));
    std::string s = p ? p : "";
    GlobalUnlock(h);
    return s;
}

TEST_F(Clipboard, TextRoundTripsAndIsMadeInTheOtherForm) {
    HWND a = window();
    HWND b = window();
    ASSERT_TRUE(OpenClipboard(a));
    // Emptying makes the opening window the owner, without which SetClipboardData would fail.
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL text = text_block("Caf\xe9 au lait"); // 1252: e-acute
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
    ASSERT_TRUE(CloseClipboard());

    // The host sees the text, and the formats are there while closed.
    EXPECT_EQ(testing::headless().clipboard_text(), std::u16string(u"Caf\u00e9 au lait"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));

    // Window b only opens and reads. It never empties the clipboard, so a is still the owner at
    // the end of this block.
    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_EQ(GetClipboardData(CF_TEXT), text); // the block itself
    EXPECT_EQ(wide_of(GetClipboardData(CF_UNICODETEXT)), u"Caf\u00e9 au lait");
    std::vector<UINT> formats;
    // Starts from 0 and ends when 0 comes back. It needs the clipboard open, and each call takes
    // the format the previous one returned.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
        formats.push_back(f);
    // The format that was put there comes first, followed by the ones made from it.
    EXPECT_EQ(formats, (std::vector<UINT>{CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT, CF_LOCALE}));
    HANDLE locale = GetClipboardData(CF_LOCALE);
    ASSERT_NE(locale, nullptr);
    // 0x0409 is US English, the locale offered along with the text.
    EXPECT_EQ(*static_cast<const DWORD*>(GlobalLock(locale)), 0x0409u);
    GlobalUnlock(locale);
    EXPECT_EQ(GetClipboardOwner(), a);
    CloseClipboard();

    // And the other way round.
    ASSERT_TRUE(OpenClipboard(b));
    EmptyClipboard();
    std::u16string w = u"\u00c5ngstr\u00f6m";
    // The size is in bytes: 8 characters and the terminator make 9 units, or 18 bytes.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * 2);
    std::memcpy(GlobalLock(g), w.c_str(), (w.size() + 1) * 2);
    GlobalUnlock(g);
    SetClipboardData(CF_UNICODETEXT, g);
    // The narrow form can be read in the same session, before the clipboard has been closed.
    EXPECT_EQ(narrow_of(GetClipboardData(CF_TEXT)), "\xc5ngstr\xf6m");
    CloseClipboard();
}

TEST_F(Clipboard, BitmapsDibsAndDibV5sAreMadeFromEachOther) {
    HWND a = window();
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 3, 2);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bm);
    SetPixel(mem, 2, 0, RGB(10, 20, 30));
    // The bitmap has to leave the DC before the clipboard takes it, because a bitmap can be
    // selected into only one DC at a time.
    SelectObject(mem, old);
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    UINT wanted[] = {CF_DIB, CF_TEXT};
    // 0 means that the clipboard is empty; further down, -1 means that it holds data but none of
    // the formats asked for.
    EXPECT_EQ(GetPriorityClipboardFormat(wanted, 2), 0); // nothing there at all
    ASSERT_EQ(SetClipboardData(CF_BITMAP, bm), bm);
    EXPECT_EQ(GetPriorityClipboardFormat(wanted, 2), static_cast<int>(CF_DIB));
    UINT text_only[] = {CF_TEXT};
    EXPECT_EQ(GetPriorityClipboardFormat(text_only, 1), -1);
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    {
        auto* info = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
        EXPECT_EQ(info->biWidth, 3);
        EXPECT_EQ(info->biHeight, 2);
        EXPECT_EQ(info->biBitCount, 32);
        // Bottom-up: the top row is the second one.
        auto* px = reinterpret_cast<const std::uint32_t*>(info + 1);
        // Rows are three pixels long and start at the bottom, so 3 + 2 is the pixel at x = 2 of
        // the top row. RGB(10, 20, 30) reads as 0x0a141e in a DIB, and the mask drops the unused
        // top byte.
        EXPECT_EQ(px[3 + 2] & 0xffffffu, 0x0a141eu);
        GlobalUnlock(dib);
    }
    HANDLE v5 = GetClipboardData(CF_DIBV5);
    ASSERT_NE(v5, nullptr);
    {
        auto* info = static_cast<const BITMAPV5HEADER*>(GlobalLock(v5));
        EXPECT_EQ(info->bV5Size, sizeof(BITMAPV5HEADER));
        EXPECT_EQ(info->bV5CSType, static_cast<DWORD>(LCS_sRGB));
        // The pixels follow the larger header directly, in the same bottom-up order as above.
        auto* px = reinterpret_cast<const std::uint32_t*>(info + 1);
        EXPECT_EQ(px[3 + 2] & 0xffffffu, 0x0a141eu);
        GlobalUnlock(v5);
    }
    std::vector<UINT> formats;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
        formats.push_back(f);
    // Only CF_BITMAP was set; the two DIB forms are listed after it.
    EXPECT_EQ(formats, (std::vector<UINT>{CF_BITMAP, CF_DIB, CF_DIBV5}));
    // A DIB put there comes back as a bitmap too.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(dib));
    // The copy is needed because dib belongs to the clipboard and goes away with the
    // EmptyClipboard below.
    std::memcpy(GlobalLock(copy), GlobalLock(dib), GlobalSize(dib));
    GlobalUnlock(copy);
    GlobalUnlock(dib);
    EmptyClipboard();
    ASSERT_EQ(SetClipboardData(CF_DIB, copy), copy);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIBV5));
    // This bitmap belongs to the clipboard, so the test selects it out of the DC again but does
    // not delete it.
    auto back = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(back, nullptr);
    SelectObject(mem, back);
    EXPECT_EQ(GetPixel(mem, 2, 0), RGB(10, 20, 30));
    SelectObject(mem, old);
    CloseClipboard();
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST_F(Clipboard, HostTextArrivesOwnedByNobody) {
    testing::headless().set_clipboard_text(u"from the host");
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Host text goes through the same conversion as text set by a window.
    EXPECT_EQ(narrow_of(GetClipboardData(CF_TEXT)), "from the host");
    // No window put the text there, so there is no owner to report.
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    CloseClipboard();
}

TEST_F(Clipboard, TheSequenceNumberCountsEveryChange) {
    HWND a = window();
    DWORD start = GetClipboardSequenceNumber();
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_EQ(GetClipboardSequenceNumber(), start); // opening changes nothing
    // Emptying counts once and each of the two sets counts once, although the second replaces the
    // same format: start + 3. Closing adds nothing.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text_block("one"));
    SetClipboardData(CF_TEXT, text_block("two"));
    CloseClipboard();
    EXPECT_EQ(GetClipboardSequenceNumber(), start + 3);
    ASSERT_TRUE(OpenClipboard(a));
    GetClipboardData(CF_UNICODETEXT); // reading, even a made form, is no change
    CloseClipboard();
    EXPECT_EQ(GetClipboardSequenceNumber(), start + 3);
    // Text from the host counts as one change, without the clipboard being opened here.
    testing::headless().set_clipboard_text(u"from the host");
    EXPECT_EQ(GetClipboardSequenceNumber(), start + 4);
}

TEST_F(Clipboard, OpeningAndOwnershipRules) {
    HWND a = window();
    HWND b = window();
    // Nothing has opened the clipboard yet, so there is nothing to close.
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_FALSE(SetClipboardData(CF_TEXT, text_block("x")));

    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_TRUE(OpenClipboard(a)); // the same window again
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    // Only after EmptyClipboard does the opener own it.
    HGLOBAL early = text_block("early");
    // Opening alone gives no right to set data. The refused block still belongs to the test, which
    // is why it is freed here.
    EXPECT_FALSE(SetClipboardData(CF_TEXT, early));
    GlobalFree(early);
    EmptyClipboard();
    EXPECT_TRUE(SetClipboardData(CF_TEXT, text_block("one")));
    CloseClipboard();

    // The owner may add to its data after opening again.
    ASSERT_TRUE(OpenClipboard(a));
    // No EmptyClipboard this time: a is still the owner from the session before. The bytes are no
    // real DIB, as only the right to add them matters here.
    EXPECT_TRUE(SetClipboardData(CF_DIB, text_block("dib bytes")));
    CloseClipboard();

    // Another window taking over tells the old owner.
    ASSERT_TRUE(OpenClipboard(b));
    // Cleared after the opening and before the emptying, so the one WM_DESTROYCLIPBOARD comes from
    // the change of owner.
    heard().clear();
    EmptyClipboard();
    EXPECT_EQ(of(WM_DESTROYCLIPBOARD).size(), 1u);
    EXPECT_EQ(CountClipboardFormats(), 0);
    CloseClipboard();
}

TEST_F(Clipboard, BitmapsAreTheClipboardsToDelete) {
    HWND a = window();
    HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    HBRUSH brush = CreateSolidBrush(0);
    // The kind of handle is checked against the format. A refused brush stays with the test, which
    // deletes it below.
    EXPECT_FALSE(SetClipboardData(CF_BITMAP, brush)); // not a bitmap
    EXPECT_FALSE(SetClipboardData(CF_DIB, brush));    // not a memory block
    DeleteObject(brush);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bm), bm);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), bm);
    EmptyClipboard();
    // A type of 0 means the handle is no longer a GDI object: emptying the clipboard deleted the
    // bitmap, so the test must not do so.
    EXPECT_EQ(GetObjectType(bm), 0u);
    CloseClipboard();
}

TEST_F(Clipboard, RegisteredFormatsAndDelayedRendering) {
    UINT f = RegisterClipboardFormatW(u"Kestrel Rows");
    // Registered formats take their numbers from 0xC000 up, clear of the predefined ones.
    EXPECT_GE(f, 0xC000u);
    // Names are compared without regard to case, and the A and W calls share one list.
    EXPECT_EQ(RegisterClipboardFormatA("kestrel rows"), f);
    char16_t name[32];
    // The length leaves out the terminator: seven letters, a space and four letters make 12. The
    // name comes back as it was first spelled.
    EXPECT_EQ(GetClipboardFormatNameW(f, name, 32), 12);
    EXPECT_EQ(std::u16string(name), u"Kestrel Rows");
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    // CF_TEXT is predefined and has no registered name, so nothing is copied.
    EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, name, 32), 0);

    HWND owner = window();
    HWND reader = window();
    // Plays the owner keeping its promise: wParam names the format wanted, and the data is set
    // without opening the clipboard, which the reader holds open at that moment.
    on_message([&](HWND h, UINT msg, WPARAM wp, LPARAM) {
        if (h == owner && msg == WM_RENDERFORMAT && wp == f)
            SetClipboardData(f, text_block("rendered"));
    });
    OpenClipboard(owner);
    EmptyClipboard();
    // The null returned is the handle passed in, so it does not tell success from failure; the
    // check for availability after closing does.
    EXPECT_EQ(SetClipboardData(f, nullptr), nullptr); // promised, not given
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(f));
    OpenClipboard(reader);
    // This read makes the owner render: it gets WM_RENDERFORMAT, and the block it sets there is
    // what the reader receives.
    EXPECT_EQ(narrow_of(GetClipboardData(f)), "rendered");
    CloseClipboard();
}

} // namespace
} // namespace kestrel::user::test
