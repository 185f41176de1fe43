// Run lists as pixel sets: normalisation and the set operations the shape
// code needs to combine fills, outlines and clips.
#include "platform/gdi/geom/scan.h"

#include <algorithm>

namespace kestrel::gdi {

// Treats sorted, disjoint runs of pixels as sets: it brings lists into that form, combines two of
// them row by row, clips them to a rectangle and derives the one-pixel ring of a filled set. The
// set operations share one edge sweep and differ only in the test for keeping a pixel;
// outline_spans falls back on them for rows that are not a single plain run. The sweep relies on
// normalized input, so raw runs have to pass through normalize_spans first. The remaining
// functions work on boxes alone, turning a rectangle into runs or finding the boxes a pen's line
// spans.
int clamp_device(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -kMaxDeviceCoord, kMaxDeviceCoord));
}

void normalize_spans(SpanList& spans) {
    // Empty and reversed runs go first; the merge below compares only neighbouring ends and would
    // otherwise keep them as entries.
    std::erase_if(spans, [](const Span& s) { return s.x0 >= s.x1; });
    // Most lists come from a scan in row order already: only a list out of
    // order is sorted.
    const auto before = [](const Span& a, const Span& b) {
        return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
    };
    if (!std::is_sorted(spans.begin(), spans.end(), before))
        std::sort(spans.begin(), spans.end(), before);
    std::size_t out = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // Compacts in place, since out never runs ahead of i. Ends are exclusive, so [2,5) and
        // [5,8) touch and become [2,8). The max matters when a run lies inside the one before it:
        // [2,9) followed by [3,5) must stay [2,9).
        if (out > 0 && spans[out - 1].y == spans[i].y && spans[i].x0 <= spans[out - 1].x1) {
            spans[out - 1].x1 = std::max(spans[out - 1].x1, spans[i].x1);
            continue;
        }
        spans[out++] = spans[i];
    }
    spans.resize(out);
}

namespace {

// Combines two normalized lists row by row; keep(in_a, in_b) decides which
// pixels stay.
template <class Keep>
SpanList combine(std::span<const Span> a, std::span<const Span> b, Keep keep) {
    SpanList out;
    std::size_t i = 0, j = 0;
    struct Edge {
        int x;
        int which; // 0 = a, 1 = b
    };
    std::vector<Edge> edges;
    while (i < a.size() || j < b.size()) {
        int y;
        // Takes the lowest row either list still has. A row found in one list only is swept as
        // well; the other list adds no edges and its flag stays false.
        if (j >= b.size() || (i < a.size() && a[i].y <= b[j].y))
            y = a[i].y;
        else
            y = b[j].y;
        edges.clear();
        for (; i < a.size() && a[i].y == y; ++i) {
            edges.push_back({a[i].x0, 0});
            edges.push_back({a[i].x1, 0});
        }
        for (; j < b.size() && b[j].y == y; ++j) {
            edges.push_back({b[j].x0, 1});
            edges.push_back({b[j].x1, 1});
        }
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& p, const Edge& q) { return p.x < q.x; });
        bool in[2] = {false, false};
        int start = 0;
        bool inside = false;
        for (std::size_t k = 0; k < edges.size();) {
            int x = edges[k].x;
            // Runs within one list never touch, so each edge toggles.
            for (; k < edges.size() && edges[k].x == x; ++k)
                in[edges[k].which] = !in[edges[k].which];
            // Decided only after every edge at x has toggled, so a union of [2,5) and [5,8) gives
            // one run [2,8) instead of two that touch.
            bool now = keep(in[0], in[1]);
            if (now && !inside)
                start = x;
            else if (!now && inside)
                out.push_back(Span{y, start, x});
            // Each run adds two edges, so both flags are false again at the end of a row and no
            // run is left open.
            inside = now;
        }
    }
    return out;
}

} // namespace

SpanList union_spans(std::span<const Span> a, std::span<const Span> b) {
    return combine(a, b, [](bool p, bool q) { return p || q; });
}

SpanList intersect_spans(std::span<const Span> a, std::span<const Span> b) {
    return combine(a, b, [](bool p, bool q) { return p && q; });
}

SpanList subtract_spans(std::span<const Span> a, std::span<const Span> b) {
    return combine(a, b, [](bool p, bool q) { return p && !q; });
}

SpanList clip_spans_to(std::span<const Span> a, const RECT& limit) {
    SpanList out;
    for (const Span& s : a) {
        if (s.y < limit.top || s.y >= limit.bottom)
            continue;
        // Cutting runs neither reorders them nor makes them touch, so a normalized list stays
        // normalized without another pass.
        int x0 = std::max<int>(s.x0, limit.left), x1 = std::min<int>(s.x1, limit.right);
        if (x0 < x1)
            out.push_back(Span{s.y, x0, x1});
    }
    return out;
}

SpanList outline_spans(std::span<const Span> filled) {
    // A pixel is interior when it and its four neighbours are in the set:
    // the row shrunk by one at each run end, cut by the rows above and below.
    SpanList out;
    std::size_t n = filled.size();
    std::size_t row = 0, prev_row = 0, prev_end = 0;
    int prev_y = 0;
    bool have_prev = false;
    while (row < n) {
        int y = filled[row].y;
        std::size_t end = row;
        while (end < n && filled[end].y == y)
            ++end;
        std::size_t next = end, next_end = end;
        while (next_end < n && filled[next_end].y == y + 1)
            ++next_end;
        std::span<const Span> cur = filled.subspan(row, end - row);
        // Without a row directly above and below, no pixel of this row can be interior, and the
        // whole row goes to the ring.
        const bool between = have_prev && prev_y == y - 1 && next_end > next;
        if (between && cur.size() == 1 && prev_end - prev_row == 1 && next_end - next == 1) {
            // One run with one run above and below, as every row of a
            // convex shape has: the interior is where all three overlap.
            const Span& s = cur[0];
            // For a run [0,10) with [2,8) above and [0,12) below, x0 is 2 and x1 is 8, so the ring
            // gets [0,2) and [8,10).
            const int x0 = std::max({s.x0 + 1, filled[prev_row].x0, filled[next].x0});
            const int x1 = std::min({s.x1 - 1, filled[prev_row].x1, filled[next].x1});
            if (x0 >= x1) {
                out.push_back(s);
            } else {
                if (s.x0 < x0)
                    out.push_back(Span{y, s.x0, x0});
                if (x1 < s.x1)
                    out.push_back(Span{y, x1, s.x1});
            }
            prev_row = row;
            prev_end = end;
            prev_y = y;
            row = end;
            continue;
        }
        SpanList shrunk;
        // A run of one or two pixels has none with a neighbour on both sides.
        for (const Span& s : cur)
            if (s.x1 - s.x0 > 2)
                shrunk.push_back(Span{y, s.x0 + 1, s.x1 - 1});
        SpanList interior;
        if (between) {
            SpanList above, below;
            // The neighbouring rows are copied onto row y because the set operations only match
            // runs of equal rows.
            for (std::size_t k = prev_row; k < prev_end; ++k)
                above.push_back(Span{y, filled[k].x0, filled[k].x1});
            for (std::size_t k = next; k < next_end; ++k)
                below.push_back(Span{y, filled[k].x0, filled[k].x1});
            interior = intersect_spans(intersect_spans(shrunk, above), below);
        }
        SpanList ring = subtract_spans(cur, interior);
        out.insert(out.end(), ring.begin(), ring.end());
        prev_row = row;
        prev_end = end;
        prev_y = y;
        have_prev = true;
        row = end;
    }
    return out;
}

SpanList scan_rect(const RECT& box, const RECT& limit) {
    SpanList out;
    int l = std::max<int>(box.left, limit.left), r = std::min<int>(box.right, limit.right);
    int t = std::max<int>(box.top, limit.top), b = std::min<int>(box.bottom, limit.bottom);
    if (l >= r || t >= b)
        return out;
    out.reserve(static_cast<std::size_t>(b - t));
    for (int y = t; y < b; ++y)
        out.push_back(Span{y, l, r});
    return out;
}

PenBoxes pen_boxes(const RECT& box, int width) {
    int w = std::max(width, 1);
    PenBoxes p;
    // With width 3, a box from 10 to 20 gives an outer box from 9 to 21 and an inner one from 12
    // to 18: three pixels centred on pixel 10 and three on pixel 19.
    p.outer =
        RECT{box.left - w / 2, box.top - w / 2, box.right + (w - 1) / 2, box.bottom + (w - 1) / 2};
    // A pen wider than the box leaves this empty or reversed, for which scan_rect answers no runs.
    p.inner = RECT{box.left + (w + 1) / 2, box.top + (w + 1) / 2, box.right - 1 - w / 2,
                   box.bottom - 1 - w / 2};
    return p;
}

RECT inside_frame_box(const RECT& box, int width) {
    int w = std::max(width, 1);
    // Undoes the growth of pen_boxes: with width 4, 10 to 20 shrinks to 12 to 19, and the outer
    // box is 10 to 20 again.
    return RECT{box.left + w / 2, box.top + w / 2, box.right - (w - 1) / 2,
                box.bottom - (w - 1) / 2};
}

} // namespace kestrel::gdi
