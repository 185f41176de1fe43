// Gradients: one colour per line in 8.8 fixed point, and the segmented
// fill of the folder tabs, bitmap buttons and button bar.
#include "source/winapi/draw.h"

#include "runtime/function.h"
#include "source/winapi/handles.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

void gradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical) {
    if (!dc)
        return;
    // Coordinates are signed: an extent that is not positive paints
    // nothing rather than wrapping to tens of thousands of bands.
    const int n = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    if (n <= 0)
        return;
    const int from_c[3] = {GetRValue(from), GetGValue(from), GetBValue(from)};
    const int to_c[3] = {GetRValue(to), GetGValue(to), GetBValue(to)};
    int step[3], run[3];
    for (int c = 0; c < 3; ++c) {
        step[c] = ((to_c[c] - from_c[c]) * 256) / n;
        run[c] = from_c[c] * 256;
    }
    int pos = vertical ? rect.top : rect.left;
    const int end = vertical ? rect.bottom : rect.right;
    for (int i = 0; i < n; ++i) {
        const int next = i == n - 1 ? end : pos + 1;
        // Each band reaches one line further; the next band paints over
        // that line, so every line keeps its own colour.
        const RECT band = vertical ? RECT{rect.left, pos, rect.right, next + 1}
                                   : RECT{pos, rect.top, next + 1, rect.bottom};
        HBRUSH brush = CreateSolidBrush(RGB(run[0] / 256, run[1] / 256, run[2] / 256));
        if (brush) {
            FillRect(dc, &band, brush);
            DeleteObject(brush);
        }
        pos = next;
        for (int c = 0; c < 3; ++c)
            run[c] += step[c];
    }
}

void gradient_fill(HDC dc, int top, int left, int bottom, int right,
                   const std::vector<GradientSegment>& segments, bool vertical) {
    if (!dc || segments.empty())
        return;
    const int first = vertical ? top : left;
    const int last = vertical ? bottom : right;
    const double extent = last - first + 1.0;
    if (extent <= 0)
        return;
    double start = first;
    for (std::size_t i = 0; i < segments.size() && start <= last; ++i) {
        const GradientSegment& s = segments[i];
        const double stop = i + 1 == segments.size()
                                ? last
                                : std::min<double>(last, start + extent * s.fraction - 1);
        const int a = static_cast<int>(std::trunc(start));
        const int b = static_cast<int>(std::trunc(stop));
        const RECT r = vertical ? RECT{left, a, right, b} : RECT{a, top, b, bottom};
        gradient(dc, r, s.from, s.to, vertical);
        start = stop + 1;
    }
}

namespace {

using rt::Args;
using rt::Value;

Value fn_gradient(Args a) {
    RECT r;
    if (rect_from_trbl(a[1], r))
        gradient(value_handle<HDC>(a[0]), r, static_cast<COLORREF>(a[2].as_int()),
                 static_cast<COLORREF>(a[3].as_int()), a[4].logical());
    return Value();
}

// Segments that are not {fraction, from, to} are skipped.
std::vector<GradientSegment> segments_from(const Value& v) {
    std::vector<GradientSegment> out;
    const rt::Array* arr = v.array_ptr();
    if (!arr)
        return out;
    for (const Value& seg : *arr) {
        const rt::Array* s = seg.array_ptr();
        if (!s || s->size() < 3 || !(*s)[0].is_number())
            continue;
        out.push_back({(*s)[0].as_double(), static_cast<COLORREF>((*s)[1].as_int()),
                       static_cast<COLORREF>((*s)[2].as_int())});
    }
    return out;
}

Value fn_gradientfill(Args a) {
    auto to_int = [](const Value& v) { return static_cast<int>(v.as_int()); };
    gradient_fill(value_handle<HDC>(a[0]), to_int(a[1]), to_int(a[2]), to_int(a[3]), to_int(a[4]),
                  segments_from(a[5]), a[6].is_logical() ? a[6].logical() : true);
    return Value();
}

const rt::FunctionRegistrar r1("GRADIENT", &fn_gradient);
const rt::FunctionRegistrar r2("GRADIENTFILL", &fn_gradientfill);

} // namespace

} // namespace kestrel
