/*
 * Applies raster operations to 32-bit words, given their truth table. Whole rows go through one of
 * 256 functions instantiated at compile time and looked up by table value; rop3 walks the table's
 * bits at run time for a single word and gives the same result.
 */
#include "platform/gdi/rop.h"

#include <array>
#include <cstring>
#include <utility>

namespace kestrel::gdi {

namespace {

template <unsigned T>
inline std::uint32_t eval(std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    // Each set table bit adds one input combination. For T = 0xF0 the four terms with p remain,
    // and together they reduce to p.
    std::uint32_t r = 0;
    if constexpr ((T & 0x01) != 0)
        r |= ~p & ~s & ~d;
    if constexpr ((T & 0x02) != 0)
        r |= ~p & ~s & d;
    if constexpr ((T & 0x04) != 0)
        r |= ~p & s & ~d;
    if constexpr ((T & 0x08) != 0)
        r |= ~p & s & d;
    if constexpr ((T & 0x10) != 0)
        r |= p & ~s & ~d;
    if constexpr ((T & 0x20) != 0)
        r |= p & ~s & d;
    if constexpr ((T & 0x40) != 0)
        r |= p & s & ~d;
    if constexpr ((T & 0x80) != 0)
        r |= p & s & d;
    return r;
}

template <unsigned T>
void row(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* p, std::uint32_t p_const,
         int n) {
    // An operand counts as used only if flipping it changes some table bit; an unused s is never
    // dereferenced and may be null.
    constexpr bool uses_s = ((T >> 2) ^ T) & 0x33;
    constexpr bool uses_p = ((T >> 4) ^ T) & 0x0f;
    if constexpr (T == 0xcc) { // SRCCOPY
        // Source and destination may overlap when copying within one surface, which memcpy does
        // not allow.
        std::memmove(d, s, static_cast<std::size_t>(n) * 4);
        return;
    }
    if (uses_p && p) {
        for (int i = 0; i < n; ++i)
            d[i] = eval<T>(p[i], uses_s ? s[i] : 0, d[i]);
        return;
    }
    for (int i = 0; i < n; ++i)
        d[i] = eval<T>(p_const, uses_s ? s[i] : 0, d[i]);
}

template <std::size_t... I>
constexpr std::array<RopRow, 256> make_table(std::index_sequence<I...>) {
    return {&row<I>...};
}

constexpr std::array<RopRow, 256> kRows = make_table(std::make_index_sequence<256>{});

} // namespace

RopRow rop_row(std::uint8_t table) {
    return kRows[table];
}

std::uint32_t rop3(std::uint8_t t, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((t >> i) & 1))
            continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

} // namespace kestrel::gdi
