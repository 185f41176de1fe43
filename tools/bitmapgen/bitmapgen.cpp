// Draws the sample program's bitmaps and writes them as BMP files.
//
//   bitmapgen <outdir>
//
// creates <outdir>/backgrnd/*.bmp and <outdir>/alphabmp/*.bmp. Everything is
// integer arithmetic with no randomness, so every run writes the same bytes
// and the committed copies can be checked against a fresh run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    int r, g, b;
};

void put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// BITMAPFILEHEADER + BITMAPINFOHEADER (bottom-up), then the colour table.
Bytes headers(int width, int height, int bpp, std::uint32_t compression,
              const std::vector<Rgb>& palette, std::size_t bits_size) {
    const std::uint32_t table = static_cast<std::uint32_t>(palette.size() * 4);
    const std::uint32_t offset = 14 + 40 + table;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + static_cast<std::uint32_t>(bits_size));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<unsigned>(bpp));
    put32(out, compression);
    put32(out, static_cast<std::uint32_t>(bits_size));
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, static_cast<std::uint32_t>(palette.size()));
    put32(out, 0);
    for (const Rgb& c : palette) {
        out.push_back(static_cast<std::uint8_t>(c.b));
        out.push_back(static_cast<std::uint8_t>(c.g));
        out.push_back(static_cast<std::uint8_t>(c.r));
        out.push_back(0);
    }
    return out;
}

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;

// Pictures are drawn top row first; the files store the bottom row first.
using IndexPainter = std::function<int(int x, int y)>;
using RgbPainter = std::function<Rgb(int x, int y)>;

Bytes bmp24(int w, int h, const RgbPainter& paint) {
    const int stride = (w * 3 + 3) & ~3;
    Bytes bits(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            Rgb c = paint(x, y);
            row[x * 3] = static_cast<std::uint8_t>(c.b);
            row[x * 3 + 1] = static_cast<std::uint8_t>(c.g);
            row[x * 3 + 2] = static_cast<std::uint8_t>(c.r);
        }
    }
    Bytes out = headers(w, h, 24, kBiRgb, {}, bits.size());
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

Bytes bmp8(int w, int h, const std::vector<Rgb>& palette, const IndexPainter& paint) {
    const int stride = (w + 3) & ~3;
    Bytes bits(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            row[x] = static_cast<std::uint8_t>(paint(x, y));
    }
    Bytes out = headers(w, h, 8, kBiRgb, palette, bits.size());
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// One scan line in RLE8: repeated bytes as encoded runs, anything else in
// absolute mode (at least three bytes, padded to a word), then end of line.
void rle8_line(const std::vector<std::uint8_t>& line, Bytes& out) {
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 255 && line[i + run] == line[i])
            ++run;
        if (run >= 3 || n - i < 3) {
            // Short leftovers go as runs too: absolute mode needs three bytes.
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(line[i]);
            i += run;
            continue;
        }
        // Gather bytes until a run of three begins.
        std::size_t len = 0;
        while (i + len < n && len < 255) {
            if (i + len + 2 < n && line[i + len] == line[i + len + 1] &&
                line[i + len] == line[i + len + 2])
                break;
            ++len;
        }
        if (len < 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(line[i]);
            i += run;
            continue;
        }
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(len));
        out.insert(out.end(), line.begin() + static_cast<std::ptrdiff_t>(i),
                   line.begin() + static_cast<std::ptrdiff_t>(i + len));
        if (len & 1)
            out.push_back(0);
        i += len;
    }
    out.push_back(0);
    out.push_back(0);
}

Bytes bmp_rle8(int w, int h, const std::vector<Rgb>& palette, const IndexPainter& paint) {
    Bytes bits;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(w));
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(paint(x, y));
        rle8_line(line, bits);
    }
    // End of bitmap replaces the last end of line.
    bits[bits.size() - 1] = 1;
    Bytes out = headers(w, h, 8, kBiRle8, palette, bits.size());
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// 32 bits per pixel, BI_RGB, the fourth byte the alpha, colours
// premultiplied as per-pixel alpha blending expects them.
struct Rgba {
    int r, g, b, a;
};
using RgbaPainter = std::function<Rgba(int x, int y)>;

Bytes bmp32(int w, int h, const RgbaPainter& paint) {
    Bytes bits(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x) {
            Rgba c = paint(x, y);
            row[x * 4] = static_cast<std::uint8_t>(c.b * c.a / 255);
            row[x * 4 + 1] = static_cast<std::uint8_t>(c.g * c.a / 255);
            row[x * 4 + 2] = static_cast<std::uint8_t>(c.r * c.a / 255);
            row[x * 4 + 3] = static_cast<std::uint8_t>(c.a);
        }
    }
    Bytes out = headers(w, h, 32, kBiRgb, {}, bits.size());
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// ---------------------------------------------------------------------------
// Drawing helpers

int lerp(int a, int b, int t, int range) {
    return a + (b - a) * t / range;
}

Rgb mix(Rgb a, Rgb b, int t, int range) {
    return {lerp(a.r, b.r, t, range), lerp(a.g, b.g, t, range), lerp(a.b, b.b, t, range)};
}

// A ramp of `count` palette entries from `a` to `b`.
void ramp(std::vector<Rgb>& pal, Rgb a, Rgb b, int count) {
    for (int i = 0; i < count; ++i)
        pal.push_back(mix(a, b, i, count - 1));
}

int sq(int v) {
    return v * v;
}

// A triangle wave of period `period`, from 0 up to period / 2 and back.
int tri(int v, int period) {
    int m = ((v % period) + period) % period;
    return m < period / 2 ? m : period - m;
}

// ---------------------------------------------------------------------------
// The backgrounds

// Sky, sun, sea and sand in horizontal bands: long runs, so RLE8 keeps it small.
Bytes beach() {
    const int w = 600, h = 400;
    std::vector<Rgb> pal;
    ramp(pal, {70, 130, 200}, {190, 225, 245}, 96);  // 0..95 sky
    ramp(pal, {20, 90, 150}, {90, 175, 200}, 64);    // 96..159 sea
    ramp(pal, {235, 215, 160}, {205, 170, 110}, 64); // 160..223 sand
    ramp(pal, {255, 250, 210}, {250, 190, 90}, 32);  // 224..255 sun
    const int horizon = 210, shore = 290;
    return bmp_rle8(w, h, pal, [=](int x, int y) {
        if (y < horizon) {
            int d2 = sq(x - 450) + sq(y - 95);
            if (d2 < sq(48))
                return 224 + d2 * 32 / sq(48);
            return y * 96 / horizon;
        }
        // The shore line swings gently so the sand meets the sea in waves.
        int edge = shore + tri(x, 120) / 6;
        if (y < edge) {
            int crest = tri(x + (y - horizon) * 3, 90) < 4 ? 20 : 0;
            int t = (y - horizon) * 44 / (shore - horizon) + crest;
            return 96 + (t > 63 ? 63 : t);
        }
        return 160 + (y - edge) * 64 / (h - edge + 1);
    });
}

// The page background: a pale tile with soft dots, repeated by the brush.
Bytes back() {
    const int w = 128, h = 128;
    return bmp24(w, h, [](int x, int y) {
        Rgb base = mix({244, 240, 232}, {226, 232, 240}, x + y, 254);
        int cx = (x / 32) * 32 + 16, cy = (y / 32) * 32 + 16;
        int d2 = sq(x - cx) + sq(y - cy);
        if (d2 < sq(9))
            return mix({200, 212, 228}, base, d2, sq(9));
        return base;
    });
}

// Diagonal stripes in an 8-bit palette, uncompressed.
Bytes stripes() {
    const int w = 256, h = 192;
    std::vector<Rgb> pal;
    ramp(pal, {120, 40, 90}, {250, 200, 120}, 128);
    ramp(pal, {30, 60, 110}, {120, 200, 210}, 128);
    return bmp8(w, h, pal, [](int x, int y) {
        int band = ((x + y) / 24) & 1;
        return band * 128 + (x * 127) / (w - 1);
    });
}

// Concentric rings over a warm gradient, 24-bit.
Bytes rings() {
    const int w = 320, h = 240;
    return bmp24(w, h, [](int x, int y) {
        Rgb base = mix({250, 220, 180}, {170, 90, 120}, y, h - 1);
        int d2 = sq(x - 110) + sq(y - 140);
        int ring = tri(d2 / 64, 40);
        return mix(base, {255, 250, 240}, ring, 40);
    });
}

// Evening hills in layers, RLE8.
Bytes dusk() {
    const int w = 800, h = 600;
    std::vector<Rgb> pal;
    ramp(pal, {40, 30, 90}, {250, 150, 100}, 160); // 0..159 sky
    ramp(pal, {60, 40, 80}, {20, 15, 40}, 96);     // 160..255 hills, far to near
    return bmp_rle8(w, h, pal, [=](int x, int y) {
        // The nearest hill whose ridge is above this pixel covers it.
        for (int layer = 3; layer >= 0; --layer) {
            int top = 330 + layer * 60 - tri(x + layer * 170, 400 - layer * 60) / (2 + layer);
            if (y >= top)
                return 160 + layer * 24 + (y - top) * 23 / (h - top);
        }
        return 159 - y * 159 / 330;
    });
}

// ---------------------------------------------------------------------------
// The tab pictures: 32 x 32 with soft edges, drawn at 4 x 4 samples per
// pixel so the alpha follows the shapes' coverage.

constexpr int kIcon = 32;
constexpr int kSub = 4;

using Shape = std::function<bool(int sx, int sy)>; // in sub-pixel units

Bytes icon(const Shape& shape, const std::function<Rgb(int x, int y)>& colour) {
    return bmp32(kIcon, kIcon, [&](int x, int y) {
        int hits = 0;
        for (int j = 0; j < kSub; ++j)
            for (int i = 0; i < kSub; ++i)
                hits += shape(x * kSub + i, y * kSub + j) ? 1 : 0;
        Rgb c = colour(x, y);
        return Rgba{c.r, c.g, c.b, hits * 255 / (kSub * kSub)};
    });
}

// A warm disc with a ring cut out of it.
Bytes disc_icon() {
    const int c = kIcon * kSub / 2;
    return icon(
        [=](int sx, int sy) {
            int d2 = sq(2 * sx + 1 - 2 * c) + sq(2 * sy + 1 - 2 * c);
            return d2 < sq(2 * 60) && !(d2 > sq(2 * 34) && d2 < sq(2 * 42));
        },
        [](int x, int y) {
            return mix({255, 190, 70}, {225, 80, 60}, x + y, 62);
        });
}

// A rounded square crossed by three bands.
Bytes band_icon() {
    const int lo = 2 * kSub, hi = (kIcon - 2) * kSub, r = 7 * kSub;
    return icon(
        [=](int sx, int sy) {
            if (sx < lo || sx >= hi || sy < lo || sy >= hi)
                return false;
            int cx = sx < lo + r ? lo + r : sx >= hi - r ? hi - r - 1 : sx;
            int cy = sy < lo + r ? lo + r : sy >= hi - r ? hi - r - 1 : sy;
            if (sq(sx - cx) + sq(sy - cy) > sq(r))
                return false;
            return ((sx + sy) / (5 * kSub)) % 2 == 0 || (sx + sy) < 12 * kSub;
        },
        [](int x, int y) {
            return mix({60, 180, 120}, {30, 110, 150}, y * 2 + x, 93);
        });
}

// A letter K on a soft diamond.
Bytes letter_icon() {
    // 7 x 9 glyph, one bit per cell.
    static const char* const glyph[9] = {"11...11", "11..11.", "11.11..", "1111...", "111....",
                                         "1111...", "11.11..", "11..11.", "11...11"};
    const int c = kIcon * kSub / 2;
    return icon(
        [=](int sx, int sy) {
            return std::abs(2 * sx + 1 - 2 * c) + std::abs(2 * sy + 1 - 2 * c) < 2 * 62;
        },
        [=](int x, int y) {
            // The glyph sits in cells of 2 x 2 pixels from (9, 7).
            int gx = (x - 9) / 2, gy = (y - 7) / 2;
            if (x >= 9 && y >= 7 && gx < 7 && gy < 9 && glyph[gy][gx] == '1')
                return Rgb{250, 248, 255};
            return mix({150, 110, 220}, {80, 50, 150}, y, 31);
        });
}

// ---------------------------------------------------------------------------

struct Output {
    const char* path;
    Bytes (*make)();
};

const Output kOutputs[] = {
    {"backgrnd/beach.bmp", beach},       {"backgrnd/back.bmp", back},
    {"backgrnd/stripes.bmp", stripes},   {"backgrnd/rings.bmp", rings},
    {"backgrnd/dusk.bmp", dusk},         {"alphabmp/Facebook.bmp", disc_icon},
    {"alphabmp/myspace.bmp", band_icon}, {"alphabmp/Twitter.bmp", letter_icon},
};

bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bitmapgen <outdir>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    for (const Output& o : kOutputs) {
        if (!write_file(root / o.path, o.make())) {
            std::fprintf(stderr, "bitmapgen: cannot write %s\n", (root / o.path).c_str());
            return 1;
        }
    }
    return 0;
}
