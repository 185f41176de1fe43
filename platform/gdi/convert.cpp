#include "platform/gdi/convert.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTREL_X86 1
#endif

namespace kestrel::gdi {

namespace {

std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Four 24-bit pixels are three whole words: three loads and shifts instead of
// twelve byte loads. Serves machines without byte shuffles and the tails.
void convert_24_words(const std::uint8_t* __restrict src, int w, std::uint32_t* __restrict out) {
    const int groups = w / 4;
    for (int i = 0; i < groups; ++i) {
        const std::uint8_t* p = src + 12 * i;
        const std::uint32_t a = load32(p), b = load32(p + 4), c = load32(p + 8);
        out[4 * i] = a & 0xffffff;
        out[4 * i + 1] = ((a >> 24) | (b << 8)) & 0xffffff;
        out[4 * i + 2] = ((b >> 16) | (c << 16)) & 0xffffff;
        out[4 * i + 3] = c >> 8;
    }
    for (int x = groups * 4; x < w; ++x)
        out[x] = (std::uint32_t(src[3 * x + 2]) << 16) | (std::uint32_t(src[3 * x + 1]) << 8) |
                 src[3 * x];
}

#ifdef KESTREL_X86
// Sixteen pixels from three 16-byte loads: each register of four pixels is
// cut out of two loads with palignr and spread to words with pshufb, whose
// zero lanes clear the fourth byte. Every load stays inside the 48 bytes of
// the sixteen pixels, so the last group of a row reads nothing past it.
__attribute__((target("ssse3"))) void convert_24_ssse3(const std::uint8_t* __restrict src, int w,
                                                       std::uint32_t* __restrict out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const int groups = w / 16;
    for (int i = 0; i < groups; ++i) {
        const auto* p = reinterpret_cast<const __m128i*>(src + 48 * i);
        auto* o = reinterpret_cast<__m128i*>(out + 16 * i);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1),
                      c = _mm_loadu_si128(p + 2);
        _mm_storeu_si128(o, _mm_shuffle_epi8(a, spread));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread));
        _mm_storeu_si128(o + 3, _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread));
    }
    convert_24_words(src + 48 * groups, w - 16 * groups, out + 16 * groups);
}

bool has_ssse3() {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}
#endif

} // namespace

MonoTable::MonoTable(std::uint32_t color0, std::uint32_t color1) {
    for (int n = 0; n < 16; ++n)
        for (int k = 0; k < 4; ++k)
            quads[n][k] = (n >> (3 - k)) & 1 ? color1 : color0;
}

PairTable::PairTable(const std::uint32_t* palette16) {
    for (int b = 0; b < 256; ++b) {
        pairs[b][0] = palette16[b >> 4];
        pairs[b][1] = palette16[b & 0xf];
    }
}

void convert_row_1(const std::uint8_t* __restrict src, int w, std::uint32_t* __restrict out,
                   const MonoTable& t) {
    const int whole = w / 8;
    for (int i = 0; i < whole; ++i) {
        const std::uint8_t b = src[i];
        std::memcpy(out + 8 * i, t.quads[b >> 4], 16);
        std::memcpy(out + 8 * i + 4, t.quads[b & 0xf], 16);
    }
    for (int x = whole * 8; x < w; ++x)
        out[x] = t.quads[(src[x >> 3] >> (7 - (x & 7))) & 1][3];
}

void convert_row_4(const std::uint8_t* __restrict src, int w, std::uint32_t* __restrict out,
                   const PairTable& t) {
    const int whole = w / 2;
    for (int i = 0; i < whole; ++i)
        std::memcpy(out + 2 * i, t.pairs[src[i]], 8);
    if (w & 1)
        out[w - 1] = t.pairs[src[whole]][0];
}

void convert_row_8(const std::uint8_t* __restrict src, int w, std::uint32_t* __restrict out,
                   const std::uint32_t* __restrict palette256) {
    // One load of eight indices instead of eight byte loads; the lookups are
    // what remains.
    const int whole = w / 8;
    for (int i = 0; i < whole; ++i) {
        const std::uint64_t v = load64(src + 8 * i);
        std::uint32_t* o = out + 8 * i;
        for (int k = 0; k < 8; ++k)
            o[k] = palette256[(v >> (8 * k)) & 0xff];
    }
    for (int x = whole * 8; x < w; ++x)
        out[x] = palette256[src[x]];
}

void convert_row_24(const std::uint8_t* src, int w, std::uint32_t* out) {
#ifdef KESTREL_X86
    if (has_ssse3())
        return convert_24_ssse3(src, w, out);
#endif
    convert_24_words(src, w, out);
}

} // namespace kestrel::gdi
