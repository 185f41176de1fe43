// Edit controls under the controls fixture: typing as a user does (virtual
// keys through the keyboard state, so WM_CHAR comes from TranslateMessage),
// chords with Ctrl and Shift, and the text and selection read back.
#pragma once

#include "platform/user/controls/controls_fixture.h"

#include <string>

namespace kestrel::user::test {

class Edits : public Controls {
protected:
    HWND edit(DWORD style, const char16_t* text = u"", RECT r = {10, 10, 210, 34}) {
        HWND h = make(u"EDIT", style, text, r);
        EXPECT_TRUE(h);
        return h;
    }

    // Letters, digits, blanks and a few marks, typed key by key.
    static void type(std::u16string_view s) {
        for (char16_t c : s) {
            UINT vk = 0;
            bool shift = false;
            if (c >= u'a' && c <= u'z')
                vk = c - u'a' + 'A';
            else if (c >= u'A' && c <= u'Z')
                vk = c, shift = true;
            else if (c >= u'0' && c <= u'9')
                vk = c;
            else if (c == u' ')
                vk = VK_SPACE;
            else if (c == u'.')
                vk = VK_OEM_PERIOD;
            else if (c == u'\r')
                vk = VK_RETURN;
            ASSERT_NE(vk, 0u) << "no key for " << int(c);
            if (shift)
                t::key(VK_SHIFT, true);
            press(vk);
            if (shift)
                t::key(VK_SHIFT, false);
        }
        t::pump();
    }
    // A key with modifiers held: chord({VK_CONTROL}, 'C').
    static void chord(std::initializer_list<UINT> held, UINT vk, int times = 1) {
        for (UINT m : held)
            t::key(m, true);
        for (int i = 0; i < times; ++i)
            press(vk);
        for (UINT m : held)
            t::key(m, false);
        t::pump();
    }

    static std::u16string text(HWND h) {
        std::u16string s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, u'\0');
        s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
        return s;
    }
    static std::pair<DWORD, DWORD> sel(HWND h) {
        DWORD a = 0, b = 0;
        SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    static void set_sel(HWND h, int a, int b) { SendMessageW(h, EM_SETSEL, a, b); }

    static std::u16string clipboard() {
        std::u16string s;
        if (!OpenClipboard(nullptr))
            return s;
        if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
            s = static_cast<const char16_t*>(GlobalLock(mem));
            GlobalUnlock(mem);
        }
        CloseClipboard();
        return s;
    }
    static void set_clipboard(std::u16string_view s) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(char16_t));
        auto* p = static_cast<char16_t*>(GlobalLock(mem));
        std::copy(s.begin(), s.end(), p);
        p[s.size()] = 0;
        GlobalUnlock(mem);
        SetClipboardData(CF_UNICODETEXT, mem);
        CloseClipboard();
    }

    // The EN_ codes the parent heard, in order.
    static std::vector<WORD> notes() {
        std::vector<WORD> out;
        for (WORD c : commands())
            if (c != EN_SETFOCUS && c != EN_KILLFOCUS)
                out.push_back(c);
        return out;
    }
    static std::size_t beeps() { return t::headless().beeps().size(); }
};

} // namespace kestrel::user::test
