// The EDIT control: typing into a large text and paging through one, with
// the layout and the painting of what changed included.
#include "platform/user/testing.h"

#include <win32/winuser.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace t = kestrel::user::testing;

constexpr SIZE kScreen{800, 600};

// A parent with one multi-line edit that wraps its words and scrolls
// vertically, holding `text`, focused.
HWND edit_holding(const std::u16string& text) {
    t::reset(kScreen);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, u"BenchParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND e = CreateWindowExW(0, u"EDIT", u"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 10,
                             10, 500, 400, parent, nullptr, nullptr, nullptr);
    SendMessageW(e, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(e, text.c_str());
    SetFocus(e);
    t::pump();
    return e;
}

// Lines of ordinary prose, CR LF apart, up to `chars` characters.
std::u16string prose(std::size_t chars) {
    const std::u16string line =
        u"The quick brown fox jumps over the lazy dog, again and again.\r\n";
    std::u16string s;
    s.reserve(chars + line.size());
    while (s.size() < chars)
        s += line;
    return s;
}

constexpr std::size_t kMegabyte = 1 << 20;

void edit_insert_kestrel(benchmark::State& state) {
    const std::u16string text = prose(kMegabyte);
    HWND e = edit_holding(text);
    const auto mid = static_cast<WPARAM>(text.size() / 2);
    SendMessageW(e, EM_SETSEL, mid, mid);
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    t::pump();
    // A character typed and taken back again, so the text stays the same.
    for (auto _ : state) {
        SendMessageW(e, WM_CHAR, 'x', 0);
        SendMessageW(e, WM_CHAR, VK_BACK, 0);
    }
    t::shutdown();
}
BENCHMARK(edit_insert_kestrel)->Name("edit_insert/kestrel");

void edit_insert_string(benchmark::State& state) {
    std::string s(kMegabyte, 'a');
    for (std::size_t i = 62; i < s.size(); i += 63)
        s[i] = '\n';
    const std::size_t mid = s.size() / 2;
    for (auto _ : state) {
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(mid), 'x');
        benchmark::DoNotOptimize(s.data());
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(mid));
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(edit_insert_string)->Name("edit_insert/std_string");

// One iteration pages down and back up again from the given line of a
// 100 000-line text; the cost should not depend on where in the text.
void page_from(benchmark::State& state, double where) {
    std::u16string text;
    for (int i = 0; i < 100000; ++i)
        text += u"line " + std::u16string(1, char16_t(u'0' + i % 10)) + u" of a long text\r\n";
    HWND e = edit_holding(text);
    const auto line = static_cast<WPARAM>(where * 100000);
    const auto at = static_cast<WPARAM>(SendMessageW(e, EM_LINEINDEX, line, 0));
    SendMessageW(e, EM_SETSEL, at, at);
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    t::pump();
    for (auto _ : state) {
        SendMessageW(e, WM_KEYDOWN, VK_NEXT, 0);
        UpdateWindow(e);
        SendMessageW(e, WM_KEYDOWN, VK_PRIOR, 0);
        UpdateWindow(e);
    }
    t::shutdown();
}

void edit_scroll_kestrel(benchmark::State& state) {
    page_from(state, 0.99);
}
BENCHMARK(edit_scroll_kestrel)->Name("edit_scroll/kestrel");

void edit_scroll_start(benchmark::State& state) {
    page_from(state, 0.01);
}
BENCHMARK(edit_scroll_start)->Name("edit_scroll/near_start");

} // namespace

BENCHMARK_MAIN();
