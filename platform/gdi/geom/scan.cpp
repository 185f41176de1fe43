/*
 * Keeps run lists in one canonical form, sorted and merged in place; a union is just concatenation
 * followed by that pass, while rectangles are generated already in order.
 */
#include "platform/gdi/geom/scan.h"

#include <algorithm>

namespace kestrel::gdi {

void normalize_spans(SpanList& spans) {
    std::erase_if(spans, [](const Span& s) { return s.x0 >= s.x1; });
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    std::size_t out = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // Sorting lets one look back suffice; `<=` also joins touching runs, so [0,4) and [4,9)
        // become [0,9).
        if (out > 0 && spans[out - 1].y == spans[i].y && spans[i].x0 <= spans[out - 1].x1) {
            // A run nested in the previous one must not shorten it.
            spans[out - 1].x1 = std::max(spans[out - 1].x1, spans[i].x1);
            continue;
        }
        spans[out++] = spans[i];
    }
    spans.resize(out);
}

SpanList union_spans(std::span<const Span> a, std::span<const Span> b) {
    SpanList out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    normalize_spans(out);
    return out;
}

SpanList scan_rect(const RECT& box) {
    SpanList out;
    // Also keeps a negative height from becoming a huge reserve.
    if (box.left >= box.right || box.top >= box.bottom)
        return out;
    out.reserve(static_cast<std::size_t>(box.bottom - box.top));
    for (int y = box.top; y < box.bottom; ++y)
        out.push_back(Span{y, box.left, box.right});
    return out;
}

} // namespace kestrel::gdi
