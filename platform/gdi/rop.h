// Ternary raster operations on 32-bit words.
//
// The high word of a raster-operation code holds its truth table: bit
// (P << 2 | S << 1 | D) of the table byte is the result for those inputs,
// evaluated independently in every bit position. Each of the 256 tables is
// compiled into its own row loop, so every code runs as straight-line
// bitwise code; the common codes are no slower than hand-written loops.
#pragma once

#include <cstdint>

namespace kestrel::gdi {

// d[i] = rop(p[i], s[i], d[i]) for i < n. `s` or `p` may be null when the
// operation does not read them; `p_const` is used when p is null.
using RopRow = void (*)(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* p,
                        std::uint32_t p_const, int n);

RopRow rop_row(std::uint8_t table);

// One word, for slow paths.
std::uint32_t rop3(std::uint8_t table, std::uint32_t p, std::uint32_t s, std::uint32_t d);

inline std::uint8_t rop_table(std::uint32_t rop) {
    return static_cast<std::uint8_t>(rop >> 16);
}
inline bool rop_uses_src(std::uint8_t t) {
    return ((t >> 2) ^ t) & 0x33;
}
inline bool rop_uses_pat(std::uint8_t t) {
    return ((t >> 4) ^ t) & 0x0f;
}
inline bool rop_uses_dst(std::uint8_t t) {
    return ((t >> 1) ^ t) & 0x55;
}

} // namespace kestrel::gdi
