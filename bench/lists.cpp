// The list box with many items: sorted insertion against a sorted vector,
// and painting a long list against a short one of the same size.
#include <win32/winuser.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Times bulk insertion into a sorted list box and into a sorted vector, then the full repaint of a
// filled list box. Both insertion cases draw on one generated word sequence, built before the
// timed loop starts, so they do the same ordering work. The two paint cases share a single routine
// and differ only in item count, which shows whether painting depends on the list's length. Every
// list is a child of one popup window made on first use.
constexpr int kItems = 100000;

// The same pseudo-random words every run, as UTF-16 and as bytes.
template <class String>
const std::vector<String>& words() {
    static const std::vector<String> list = [] {
        std::vector<String> out;
        unsigned seed = 12345;
        for (int i = 0; i < kItems; ++i) {
            String s;
            for (int k = 0; k < 12; ++k) {
                // Unsigned arithmetic wraps, which keeps the sequence defined and repeatable. From
                // 12345 the first step gives 3554416254; shifted right by 16 that is 54236, a
                // multiple of 26, so the first letter is 'a'.
                seed = seed * 1103515245u + 12345u;
                s.push_back(static_cast<typename String::value_type>('a' + (seed >> 16) % 26));
            }
            out.push_back(std::move(s));
        }
        return out;
    }();
    return list;
}

HWND parent_window() {
    static HWND parent = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"BenchListParent";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"BenchListParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400,
                               nullptr, nullptr, nullptr, nullptr);
    }();
    return parent;
}

HWND make_list(DWORD style) {
    return CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 10, 10,
                           200, 300, parent_window(), nullptr, nullptr, nullptr);
}

void listbox_add_sorted_kestrel(benchmark::State& state) {
    const auto& items = words<std::u16string>();
    for (auto _ : state) {
        // Creating the control is part of the timed work; only its destruction is left out.
        HWND h = make_list(LBS_SORT);
        for (const auto& s : items)
            SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        benchmark::DoNotOptimize(SendMessageW(h, LB_GETCOUNT, 0, 0));
        state.PauseTiming();
        DestroyWindow(h);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(listbox_add_sorted_kestrel)
    ->Name("listbox_add_sorted/kestrel")
    ->Unit(benchmark::kMillisecond);

// What a program would write instead: binary search and insert.
void listbox_add_sorted_vector(benchmark::State& state) {
    const auto& items = words<std::string>();
    for (auto _ : state) {
        std::vector<std::string> sorted;
        for (const auto& s : items)
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), s), s);
        benchmark::DoNotOptimize(sorted.data());
        state.PauseTiming();
        // Destroys the strings while the clock is stopped; the vector's own destructor runs after
        // timing resumes and then has no elements left to destroy.
        sorted = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(listbox_add_sorted_vector)
    ->Name("listbox_add_sorted/vector")
    ->Unit(benchmark::kMillisecond);

// One whole repaint of a list showing its first screen of items.
void paint_list(benchmark::State& state, int items) {
    // Without LBS_SORT the items keep insertion order, so the long and the short list begin with
    // the same words. `items` must not exceed kItems, as the indexing below is unchecked.
    HWND h = make_list(0);
    // Redrawing is off during the fill, so the additions don't each ask for a repaint.
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    const auto& all = words<std::u16string>();
    for (int i = 0; i < items; ++i)
        SendMessageW(h, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(all[static_cast<std::size_t>(i)].c_str()));
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    SendMessageW(h, LB_SETCURSEL, 3, 0);
    for (auto _ : state) {
        InvalidateRect(h, nullptr, TRUE);
        // Paints at once instead of waiting for a message loop, which keeps the work inside the
        // iteration.
        UpdateWindow(h);
    }
    DestroyWindow(h);
}

void listbox_paint_kestrel(benchmark::State& state) {
    paint_list(state, kItems);
}
BENCHMARK(listbox_paint_kestrel)->Name("listbox_paint/kestrel");

void listbox_paint_hundred(benchmark::State& state) {
    paint_list(state, 100);
}
BENCHMARK(listbox_paint_hundred)->Name("listbox_paint/hundred_items");

} // namespace

BENCHMARK_MAIN();
