// Regions: sets of device pixels described as y-x banded rectangles, the
// storage behind HRGN, clip regions and the visible regions USER hands out.
//
// Region is a value: copies are independent, moves are cheap. The set
// algebra is done by pixman; building regions from shapes is ours (scan.h).
#pragma once

#include "platform/gdi/geom/scan.h"
#include "platform/kernel/handle_table.h"

#include <win32/windef.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kestrel::gdi {

class Region {
public:
    Region();                       // empty
    explicit Region(const RECT& r); // empty when r has no area
    Region(int left, int top, int right, int bottom);
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    static Region from_rects(std::span<const RECT> rects);
    // The pixels a run list covers; the runs need not be normalized.
    static Region from_spans(std::span<const Span> spans);

    bool empty() const;
    // The smallest rectangle holding every pixel; all zero when empty.
    RECT bounds() const;
    // NULLREGION (1), SIMPLEREGION (2) or COMPLEXREGION (3), as GDI answers.
    int complexity() const;

    // The rectangles in y-x banded order: sorted by top, then left; the
    // rectangles of one band share top and bottom and never touch.
    std::size_t rect_count() const;
    RECT rect(std::size_t i) const;
    std::vector<RECT> rects() const;
    template <class F>
    void for_each_rect(F&& f) const {
        std::size_t n = 0;
        const std::int32_t* b = boxes(n);
        for (std::size_t i = 0; i < n; ++i, b += 4)
            f(RECT{b[0], b[1], b[2], b[3]});
    }

    void clear();
    void set_rect(const RECT& r);
    Region& unite(const Region& other);
    Region& intersect(const Region& other);
    Region& subtract(const Region& other);
    Region& exclusive_or(const Region& other);
    Region& intersect(const RECT& r);
    Region& subtract(const RECT& r);
    Region& offset(int dx, int dy);

    bool contains(int x, int y) const;
    // True when the rectangle shares at least one pixel with the region.
    bool intersects(const RECT& r) const;

    // The parts of the runs that lie inside the region, appended to `out` in
    // the order of the input runs.
    void clip_spans(std::span<const Span> in, SpanList& out) const;
    // The region as runs, one per row and rectangle.
    SpanList to_spans() const;

    friend bool operator==(const Region& a, const Region& b);

    friend Region operator|(Region a, const Region& b) { return std::move(a.unite(b)); }
    friend Region operator&(Region a, const Region& b) { return std::move(a.intersect(b)); }
    friend Region operator-(Region a, const Region& b) { return std::move(a.subtract(b)); }
    friend Region operator^(Region a, const Region& b) { return std::move(a.exclusive_or(b)); }

private:
    // x1, y1, x2, y2 per rectangle.
    const std::int32_t* boxes(std::size_t& count) const;

    // Storage for one pixman_region32_t, kept opaque so that users of this
    // header need not see pixman. Checked against the real size in region.cpp.
    alignas(void*) unsigned char storage_[24];
};

// --- HRGN ----------------------------------------------------------------

// The table every region handle lives in.
kernel::HandleTable<Region>& region_table();

// The region behind a handle, or nullptr for a stale, foreign or garbage one.
Region* region_from_handle(HRGN h);
// Enters a region; answers its handle, or nullptr when the table is full.
HRGN new_region_handle(Region r);
// Removes a region (for DeleteObject); false when the handle is not a live
// region.
bool delete_region_handle(HRGN h);

} // namespace kestrel::gdi
