/*
 * Keeps sets of pixels in pixman regions, stored as raw bytes inside each Region, and hands them
 * out through a process-wide handle table. Constructors and from_rects clamp their coordinates and
 * drop rectangles without area before pixman sees them; from_spans folds runs into rectangles and
 * ends in from_rects. Set operations change the region in place through pixman, while queries and
 * run conversion read the banded box list returned by boxes(). The storage must hold an
 * initialised pixman region from constructor to destructor, so every path that re-initialises it
 * finishes the old one first.
 */
#include "platform/gdi/geom/region.h"

#include <pixman.h>

#include <algorithm>
#include <new>

namespace kestrel::gdi {

// The header reserves 24 bytes without seeing pixman: four int32 extents and one 8-byte pointer
// fill exactly that on a 64-bit build.
static_assert(sizeof(pixman_region32_t) <= 24, "Region storage too small");
static_assert(alignof(pixman_region32_t) <= alignof(void*), "Region storage misaligned");
// boxes() hands pixman's boxes out as a flat int32 array with a stride of four, which holds only
// if the struct has no padding.
static_assert(sizeof(pixman_box32_t) == 4 * sizeof(std::int32_t));

namespace {

// pixman works on int32 boxes; keep every coordinate within a range where
// its arithmetic (widths, offsets) cannot overflow.
constexpr std::int32_t kCoordLimit = 0x3fffffff;

// With both edges clamped, the widest rectangle is 2 * 0x3fffffff = 0x7ffffffe, which still fits
// an int32.
std::int32_t clamp_coord(LONG v) {
    return std::clamp<std::int32_t>(v, -kCoordLimit, kCoordLimit);
}

} // namespace

#define PR(self) (reinterpret_cast<pixman_region32_t*>((self).storage_))
#define CPR(self) (reinterpret_cast<const pixman_region32_t*>((self).storage_))

// The copy and move constructors delegate here because pixman's copy and the byte swap both need a
// target that is already a valid region.
Region::Region() {
    new (storage_) pixman_region32_t;
    pixman_region32_init(PR(*this));
}

Region::Region(const RECT& r) : Region(r.left, r.top, r.right, r.bottom) {}

Region::Region(int left, int top, int right, int bottom) {
    new (storage_) pixman_region32_t;
    std::int32_t l = clamp_coord(left), t = clamp_coord(top);
    std::int32_t r = clamp_coord(right), b = clamp_coord(bottom);
    // Tested after clamping, so a rectangle wholly past the limit becomes empty too: left
    // 0x40000000 and right 0x50000000 both clamp to 0x3fffffff.
    if (l >= r || t >= b)
        pixman_region32_init(PR(*this));
    else
        pixman_region32_init_rect(PR(*this), l, t, static_cast<unsigned>(r - l),
                                  static_cast<unsigned>(b - t));
}

Region::Region(const Region& other) : Region() {
    pixman_region32_copy(PR(*this), const_cast<pixman_region32_t*>(CPR(other)));
}

// Swapping bytes is enough because a pixman region is its extents plus a pointer that does not
// point back into the struct. The source receives the fresh empty region and can still be
// destroyed or reused.
Region::Region(Region&& other) noexcept : Region() {
    std::swap_ranges(storage_, storage_ + sizeof storage_, other.storage_);
}

Region& Region::operator=(const Region& other) {
    if (this != &other)
        pixman_region32_copy(PR(*this), const_cast<pixman_region32_t*>(CPR(other)));
    return *this;
}

// The source ends up with this region's old contents instead of becoming empty; they are released
// when the source is destroyed or overwritten.
Region& Region::operator=(Region&& other) noexcept {
    if (this != &other)
        std::swap_ranges(storage_, storage_ + sizeof storage_, other.storage_);
    return *this;
}

Region::~Region() {
    pixman_region32_fini(PR(*this));
}

Region Region::from_rects(std::span<const RECT> rects) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const RECT& r : rects) {
        pixman_box32_t b{clamp_coord(r.left), clamp_coord(r.top), clamp_coord(r.right),
                         clamp_coord(r.bottom)};
        if (b.x1 < b.x2 && b.y1 < b.y2)
            boxes.push_back(b);
    }
    Region out;
    // The default-constructed region already is the right answer when no rectangle has area.
    if (boxes.empty())
        return out;
    // pixman sorts, merges and bands the rectangles itself; they may come in
    // any order and overlap.
    pixman_region32_fini(PR(out));
    // This init overwrites the storage without releasing what it held, hence the fini just before
    // it.
    pixman_region32_init_rects(PR(out), boxes.data(), static_cast<int>(boxes.size()));
    return out;
}

Region Region::from_spans(std::span<const Span> spans) {
    // Runs of consecutive rows with the same x extents fold into one
    // rectangle, which keeps shape regions (ellipses, polygons) compact.
    SpanList sorted(spans.begin(), spans.end());
    // The loop below finds a row by scanning adjacent runs with equal y and compares runs by
    // position, so it depends on the order set up here.
    normalize_spans(sorted);
    std::vector<RECT> rects;
    std::size_t i = 0;
    std::vector<RECT> open; // rectangles of the previous row still growing
    while (i < sorted.size()) {
        int y = sorted[i].y;
        std::size_t j = i;
        while (j < sorted.size() && sorted[j].y == y)
            ++j;
        // Growing needs as many runs as before and no skipped row. Runs [2,5) on rows 0 and 1 and
        // [2,6) on row 2 give {2,0,5,2} and {2,2,6,3}. Checking one bottom is enough, as the open
        // rectangles are created and extended together.
        bool same = !open.empty() && open.size() == j - i && open.front().bottom == y;
        for (std::size_t k = 0; same && k < open.size(); ++k)
            same = open[k].left == sorted[i + k].x0 && open[k].right == sorted[i + k].x1;
        if (same) {
            for (RECT& r : open)
                r.bottom = y + 1;
        } else {
            // The row differs, so the open rectangles are final; the new row starts its own set,
            // each one pixel high.
            rects.insert(rects.end(), open.begin(), open.end());
            open.clear();
            for (std::size_t k = i; k < j; ++k)
                open.push_back(RECT{sorted[k].x0, y, sorted[k].x1, y + 1});
        }
        i = j;
    }
    // The last set has no following row to close it and would be lost without this.
    rects.insert(rects.end(), open.begin(), open.end());
    return from_rects(rects);
}

bool Region::empty() const {
    return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(CPR(*this)));
}

RECT Region::bounds() const {
    if (empty())
        return RECT{0, 0, 0, 0};
    const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(CPR(*this)));
    return RECT{e->x1, e->y1, e->x2, e->y2};
}

int Region::complexity() const {
    std::size_t n = rect_count();
    return n == 0 ? 1 : n == 1 ? 2 : 3;
}

std::size_t Region::rect_count() const {
    if (empty())
        return 0;
    return static_cast<std::size_t>(
        pixman_region32_n_rects(const_cast<pixman_region32_t*>(CPR(*this))));
}

// The pointer is borrowed from the region and goes stale once the region is changed, moved from or
// destroyed; for a single rectangle pixman points at the extents inside the object itself.
const std::int32_t* Region::boxes(std::size_t& count) const {
    int n = 0;
    const pixman_box32_t* b =
        pixman_region32_rectangles(const_cast<pixman_region32_t*>(CPR(*this)), &n);
    count = empty() ? 0 : static_cast<std::size_t>(n);
    return reinterpret_cast<const std::int32_t*>(b);
}

RECT Region::rect(std::size_t i) const {
    std::size_t n = 0;
    const std::int32_t* b = boxes(n);
    // Covers the empty region as well, since boxes() then reports a count of zero.
    if (i >= n)
        return RECT{0, 0, 0, 0};
    b += 4 * i;
    return RECT{b[0], b[1], b[2], b[3]};
}

std::vector<RECT> Region::rects() const {
    std::vector<RECT> out;
    out.reserve(rect_count());
    for_each_rect([&](const RECT& r) { out.push_back(r); });
    return out;
}

void Region::clear() {
    pixman_region32_clear(PR(*this));
}

void Region::set_rect(const RECT& r) {
    *this = Region(r);
}

// pixman allows the destination to be one of the sources, so the three basic operations work in
// place and also accept the region itself as the argument.
Region& Region::unite(const Region& other) {
    pixman_region32_union(PR(*this), PR(*this), const_cast<pixman_region32_t*>(CPR(other)));
    return *this;
}

Region& Region::intersect(const Region& other) {
    pixman_region32_intersect(PR(*this), PR(*this), const_cast<pixman_region32_t*>(CPR(other)));
    return *this;
}

Region& Region::subtract(const Region& other) {
    pixman_region32_subtract(PR(*this), PR(*this), const_cast<pixman_region32_t*>(CPR(other)));
    return *this;
}

Region& Region::exclusive_or(const Region& other) {
    // a ^ b = (a - b) | (b - a)
    Region b_minus_a(other);
    b_minus_a.subtract(*this);
    subtract(other);
    return unite(b_minus_a);
}

Region& Region::intersect(const RECT& r) {
    return intersect(Region(r));
}

Region& Region::subtract(const RECT& r) {
    return subtract(Region(r));
}

Region& Region::offset(int dx, int dy) {
    if (empty())
        return *this;
    // Keep the moved region inside the coordinate range instead of letting
    // pixman's int32 arithmetic wrap; what moves past the limit is lost.
    RECT b = bounds();
    // Summed in 64 bits because an edge plus a large offset can exceed int32.
    long long l = static_cast<long long>(b.left) + dx, r = static_cast<long long>(b.right) + dx;
    long long t = static_cast<long long>(b.top) + dy, bt = static_cast<long long>(b.bottom) + dy;
    if (l < -kCoordLimit || r > kCoordLimit || t < -kCoordLimit || bt > kCoordLimit) {
        const long long lim = kCoordLimit;
        auto keep = [&](long long v) { return static_cast<int>(std::clamp(v, -lim, lim)); };
        // Clips in the coordinates before the move, so it has to precede the translate. With dx =
        // 10 the right edge is cut at limit - 10 and lands exactly on the limit.
        intersect(Region(keep(-lim - dx), keep(-lim - dy), keep(lim - dx), keep(lim - dy)));
    }
    pixman_region32_translate(PR(*this), dx, dy);
    return *this;
}

// Right and bottom edges are exclusive: in {0,0,4,4} the point (3,3) is inside and (4,3) is not.
// The null argument declines the box that pixman could report.
bool Region::contains(int x, int y) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(CPR(*this)), x, y,
                                          nullptr);
}

bool Region::intersects(const RECT& r) const {
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    pixman_box32_t b{clamp_coord(r.left), clamp_coord(r.top), clamp_coord(r.right),
                     clamp_coord(r.bottom)};
    // pixman answers out, in or part; the last two both mean that a pixel is shared.
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(CPR(*this)), &b) !=
           PIXMAN_REGION_OUT;
}

void Region::clip_spans(std::span<const Span> in, SpanList& out) const {
    std::size_t n = 0;
    const std::int32_t* b = boxes(n);
    if (n == 0)
        return;
    const std::int32_t* end = b + 4 * n;
    for (const Span& s : in) {
        if (s.x0 >= s.x1)
            continue;
        // The first rectangle whose bottom is below row y starts the band
        // holding y, if any: in a banded region bottoms rise with tops.
        const std::int32_t* p = b;
        // Binary search on the bottoms, the fourth value of each box. With boxes {0,0,4,2},
        // {6,0,9,2}, {0,2,9,5} and the run y = 1, [2,8), it stops at box 0; the walk then emits
        // [2,4) and [6,8) and ends at the third box, whose top is 2.
        std::size_t lo = 0, hi = n;
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (b[4 * mid + 3] <= s.y)
                lo = mid + 1;
            else
                hi = mid;
        }
        // When y lies below the region, p starts at the end; when it falls in a gap between bands,
        // the top test fails at once. Either way nothing is emitted.
        for (p = b + 4 * lo; p < end && p[1] <= s.y; p += 4) {
            if (p[3] <= s.y)
                continue;
            // This box ends left of the run, but a later one in the same band may still overlap
            // it.
            if (p[2] <= s.x0)
                continue;
            // Lefts rise within a band, so no later box of this row can reach the run.
            if (p[0] >= s.x1)
                break;
            out.push_back(Span{s.y, std::max<int>(s.x0, p[0]), std::min<int>(s.x1, p[2])});
        }
    }
}

SpanList Region::to_spans() const {
    SpanList out;
    for_each_rect([&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y)
            out.push_back(Span{y, r.left, r.right});
    });
    // Rectangles sharing a band are emitted one after the other, so their rows interleave:
    // {0,0,2,2} and {4,0,6,2} give rows 0,1,0,1 until the sort makes them 0,0,1,1.
    std::stable_sort(out.begin(), out.end(), [](const Span& a, const Span& b) {
        return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
    });
    return out;
}

bool operator==(const Region& a, const Region& b) {
    // pixman's own comparison looks at the representation, and empty regions
    // may carry different extents; compare the pixel sets instead.
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    std::size_t na = 0, nb = 0;
    const std::int32_t* ba = a.boxes(na);
    const std::int32_t* bb = b.boxes(nb);
    // The count test must come first, since std::equal reads as many values from bb as ba holds.
    // Equal lists settle the matter cheaply; otherwise the symmetric difference decides, being
    // empty exactly when both sets match.
    if (na == nb && std::equal(ba, ba + 4 * na, bb))
        return true;
    return (Region(a) ^ b).empty();
}

#undef PR
#undef CPR

// --- HRGN ----------------------------------------------------------------

kernel::HandleTable<Region>& region_table() {
    // Built on the first call, so it does not depend on the order in which other static objects
    // are initialised.
    static kernel::HandleTable<Region> table(kernel::HandleKind::Region);
    return table;
}

// The pointer is borrowed: callers work on the stored region directly and must not free it.
Region* region_from_handle(HRGN h) {
    return region_table().get(kernel::to_value(h));
}

// Taken by value and moved into the shared object, so a caller passing a temporary does not pay
// for a copy of the rectangle list.
HRGN new_region_handle(Region r) {
    kernel::HandleValue v = region_table().add(std::make_shared<Region>(std::move(r)));
    return kernel::to_handle<HRGN>(v);
}

bool delete_region_handle(HRGN h) {
    return region_table().remove(kernel::to_value(h)) != nullptr;
}

} // namespace kestrel::gdi
