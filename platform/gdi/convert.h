// Row converters: one scan line of DIB pixels into the 0x00RRGGBB words of a
// 32 bpp surface row. They are the inner loops of every DIB read, so each is
// a flat loop without a per-pixel branch, and the tables they take are built
// once per picture, not per row.
#pragma once

#include <cstdint>

namespace kestrel::gdi {

// Two colours as four pixels for each nibble value: a 1 bpp byte becomes two
// 16-byte copies instead of eight bit tests.
struct MonoTable {
    std::uint32_t quads[16][4];
    MonoTable(std::uint32_t color0, std::uint32_t color1);
};

// Sixteen colours as the pixel pair of each 4 bpp byte.
struct PairTable {
    std::uint32_t pairs[256][2];
    explicit PairTable(const std::uint32_t* palette16);
};

void convert_row_1(const std::uint8_t* src, int w, std::uint32_t* out, const MonoTable& t);
void convert_row_4(const std::uint8_t* src, int w, std::uint32_t* out, const PairTable& t);
void convert_row_8(const std::uint8_t* src, int w, std::uint32_t* out,
                   const std::uint32_t* palette256);
void convert_row_24(const std::uint8_t* src, int w, std::uint32_t* out);

} // namespace kestrel::gdi
