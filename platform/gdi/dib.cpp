#include "platform/gdi/dib.h"

#include "platform/gdi/convert.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace kestrel::gdi {

namespace {

constexpr int kMaxDibDimension = 1 << 15;

template <class T>
T read_le(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Extracts one channel of a bit-field pixel scaled to 8 bits.
struct Channel {
    DWORD mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(DWORD m) : mask(m) {
        if (!m)
            return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    // Channels of other widths scale to 0..255 with rounding, so full
    // scale is 255 and the way back is exact.
    std::uint32_t get(std::uint32_t px) const {
        if (!mask)
            return 0;
        std::uint32_t v = (px & mask) >> shift;
        if (bits == 8)
            return v;
        const std::uint64_t max = (std::uint64_t{1} << bits) - 1;
        return static_cast<std::uint32_t>((std::uint64_t{v} * 255 + max / 2) / max);
    }
    std::uint32_t put(std::uint32_t v8) const {
        if (!mask)
            return 0;
        const std::uint64_t max = (std::uint64_t{1} << bits) - 1;
        std::uint64_t v = bits == 8 ? v8 : (std::uint64_t{v8} * max + 127) / 255;
        return static_cast<std::uint32_t>((v << shift) & mask);
    }
};

void default_masks(DibFormat& f) {
    if (f.bpp == 16) {
        f.masks[0] = 0x7c00;
        f.masks[1] = 0x03e0;
        f.masks[2] = 0x001f;
    } else if (f.bpp == 32 || f.bpp == 24) {
        f.masks[0] = 0xff0000;
        f.masks[1] = 0x00ff00;
        f.masks[2] = 0x0000ff;
    }
}

bool plain_rgb32(const DibFormat& f) {
    return f.bpp == 32 && f.masks[0] == 0xff0000 && f.masks[1] == 0xff00 && f.masks[2] == 0xff;
}

std::uint32_t quad_to_pixel(const RGBQUAD& q) {
    return (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

} // namespace

int nearest_index(const std::vector<RGBQUAD>& table, COLORREF c) {
    int best = 0;
    long best_d = -1;
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    for (std::size_t i = 0; i < table.size(); ++i) {
        long dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

bool parse_dib_header(const void* info, std::size_t size, UINT usage, const DC* dc, DibFormat& out,
                      std::size_t* header_bytes) {
    // DIB_RGB_COLORS, DIB_PAL_COLORS and the palette-index form are the
    // only tables there are.
    if (!info || size < sizeof(BITMAPCOREHEADER) || usage > DIB_PAL_COLORS + 1)
        return false;
    auto* base = static_cast<const std::uint8_t*>(info);
    DWORD hsize = read_le<DWORD>(base);
    DibFormat f;
    std::size_t entry_size = 4;
    std::size_t pos = hsize;
    DWORD clr_used = 0;
    if (hsize == sizeof(BITMAPCOREHEADER)) {
        auto h = read_le<BITMAPCOREHEADER>(base);
        f.width = h.bcWidth;
        f.height = h.bcHeight;
        f.bpp = h.bcBitCount;
        f.compression = BI_RGB;
        entry_size = 3;
        if (h.bcPlanes != 1)
            return false;
    } else if (hsize >= sizeof(BITMAPINFOHEADER) && hsize <= 124 && size >= hsize) {
        auto h = read_le<BITMAPINFOHEADER>(base);
        if (h.biHeight == std::numeric_limits<LONG>::min())
            return false;
        f.width = h.biWidth;
        f.top_down = h.biHeight < 0;
        f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        f.bpp = h.biBitCount;
        f.compression = h.biCompression;
        clr_used = h.biClrUsed;
        if (h.biPlanes != 1)
            return false;
        if (f.compression == BI_BITFIELDS) {
            if (hsize >= 52) {
                // V4 and V5 headers carry the masks inside.
                for (int i = 0; i < 3; ++i)
                    f.masks[i] = read_le<DWORD>(base + 40 + 4 * i);
            } else {
                if (size < pos + 12)
                    return false;
                for (int i = 0; i < 3; ++i)
                    f.masks[i] = read_le<DWORD>(base + pos + 4 * i);
                pos += 12;
            }
        }
    } else {
        return false;
    }
    if (f.width <= 0 || f.height <= 0 || f.width > kMaxDibDimension || f.height > kMaxDibDimension)
        return false;
    switch (f.bpp) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (f.compression == BI_BITFIELDS)
            return false;
        break;
    case 16:
    case 32:
        break;
    default:
        return false;
    }
    if (f.compression == BI_RLE8 && f.bpp != 8)
        return false;
    if (f.compression == BI_RLE4 && f.bpp != 4)
        return false;
    if ((f.compression == BI_RLE8 || f.compression == BI_RLE4) && f.top_down)
        return false;
    if (f.compression > BI_BITFIELDS)
        return false;
    if (f.compression != BI_BITFIELDS)
        default_masks(f);
    else if (!f.masks[0] && !f.masks[1] && !f.masks[2])
        return false;

    if (f.bpp > 8 && clr_used && usage == DIB_RGB_COLORS) {
        // Deeper DIBs may carry a palette for display on palette devices;
        // it is skipped, but it sits between the header and the bits.
        if (clr_used > 256 || size < pos + entry_size * clr_used)
            return false;
        pos += entry_size * clr_used;
    }
    if (f.bpp <= 8) {
        std::size_t n = clr_used ? clr_used : (std::size_t{1} << f.bpp);
        if (n > (std::size_t{1} << f.bpp))
            n = std::size_t{1} << f.bpp;
        if (usage == DIB_PAL_COLORS) {
            if (size < pos + 2 * n)
                return false;
            const Palette* pal = dc && dc->st.palette ? dc->st.palette.get() : nullptr;
            auto fallback = share_palette(static_cast<HPALETTE>(stock_object(DEFAULT_PALETTE)));
            if (!pal)
                pal = fallback.get();
            for (std::size_t i = 0; i < n; ++i) {
                WORD idx = read_le<WORD>(base + pos + 2 * i);
                PALETTEENTRY e =
                    pal && idx < pal->entries.size() ? pal->entries[idx] : PALETTEENTRY{0, 0, 0, 0};
                f.colors.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
            }
            pos += 2 * n;
        } else {
            if (size < pos + entry_size * n)
                return false;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* e = base + pos + entry_size * i;
                f.colors.push_back(RGBQUAD{e[0], e[1], e[2], 0});
            }
            pos += entry_size * n;
        }
        // Indices past a short table read as its last colour rather than
        // out of bounds.
        if (f.colors.empty())
            f.colors.push_back(RGBQUAD{0, 0, 0, 0});
        while (f.colors.size() < (std::size_t{1} << f.bpp))
            f.colors.push_back(f.colors.back());
    }
    out = std::move(f);
    if (header_bytes)
        *header_bytes = pos;
    return true;
}

namespace {

// The converters of the packed depths are in convert.cpp; the bit-field ones
// are here, next to the channel arithmetic they share with the encoder.

// Bit-field pixels go through one table per channel, indexed by the
// channel's raw value and holding its scaled 8-bit value already in place;
// channels wider than 16 bits are scaled pixel by pixel.
class FieldTables {
public:
    // Tables are built only when `wanted`: depths without bit fields never
    // read them.
    FieldTables(const Channel& r, const Channel& g, const Channel& b, bool wanted) : ch_{r, g, b} {
        if (!wanted)
            return;
        // The index is the masked value shifted down, which for a mask with
        // gaps in it reaches past 2^bits; the table covers all of it.
        usable_ = true;
        for (const Channel& c : ch_)
            usable_ = usable_ && (c.mask >> c.shift) <= 0xffff;
        if (!usable_)
            return;
        for (int i = 0; i < 3; ++i) {
            const Channel& c = ch_[i];
            const std::size_t n = std::size_t{c.mask >> c.shift} + 1;
            table_[i].resize(n);
            for (std::size_t v = 0; v < n; ++v)
                table_[i][v] =
                    c.mask ? c.get(static_cast<std::uint32_t>(v) << c.shift) << (16 - 8 * i) : 0;
        }
    }

    template <class Word>
    void convert(const std::uint8_t* src, int w, std::uint32_t* out) const {
        if (!usable_) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = read_le<Word>(src + sizeof(Word) * x);
                out[x] = (ch_[0].get(v) << 16) | (ch_[1].get(v) << 8) | ch_[2].get(v);
            }
            return;
        }
        const std::uint32_t *tr = table_[0].data(), *tg = table_[1].data(), *tb = table_[2].data();
        const std::uint32_t mr = ch_[0].mask, mg = ch_[1].mask, mb = ch_[2].mask;
        const int sr = ch_[0].shift, sg = ch_[1].shift, sb = ch_[2].shift;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = read_le<Word>(src + sizeof(Word) * x);
            out[x] = tr[(v & mr) >> sr] | tg[(v & mg) >> sg] | tb[(v & mb) >> sb];
        }
    }

private:
    Channel ch_[3];
    bool usable_ = false;
    std::vector<std::uint32_t> table_[3];
};

// One scan line of uncompressed DIB bits as 0x00RRGGBB words.
class RowDecoder {
public:
    explicit RowDecoder(const DibFormat& f)
        : f_(f), fields_(Channel(f.masks[0]), Channel(f.masks[1]), Channel(f.masks[2]),
                         f.bpp == 16 || (f.bpp == 32 && !plain_rgb32(f))) {
        for (const auto& q : f.colors)
            palette_.push_back(quad_to_pixel(q));
        // Indices a short table leaves out read as black rather than past
        // its end (parse_dib_header pads tables, hand-made formats may not).
        const std::size_t need = f.bpp <= 8 ? std::size_t{1} << f.bpp : 0;
        if (palette_.size() < need)
            palette_.resize(need, palette_.empty() ? 0 : palette_.back());
        if (f.bpp == 1)
            mono_.emplace(palette_[0], palette_[1]);
        if (f.bpp == 4)
            pairs_.emplace(palette_.data());
    }

    void decode(const std::uint8_t* src, int w, std::uint32_t* out) const {
        switch (f_.bpp) {
        case 1:
            return convert_row_1(src, w, out, *mono_);
        case 4:
            return convert_row_4(src, w, out, *pairs_);
        case 8:
            return convert_row_8(src, w, out, palette_.data());
        case 24:
            return convert_row_24(src, w, out);
        case 16:
            return fields_.convert<std::uint16_t>(src, w, out);
        default:
            return fields_.convert<std::uint32_t>(src, w, out);
        }
    }

    const std::vector<std::uint32_t>& palette() const { return palette_; }

private:
    const DibFormat& f_;
    FieldTables fields_;
    std::vector<std::uint32_t> palette_;
    std::optional<MonoTable> mono_;
    std::optional<PairTable> pairs_;
};

// Writes one 0x00RRGGBB colour as pixel x of a DIB scan line, leaving the
// line's other pixels as they are.
class PixelEncoder {
public:
    explicit PixelEncoder(const DibFormat& f)
        : f_(f), r_(f.masks[0]), g_(f.masks[1]), b_(f.masks[2]) {}

    void put(std::uint8_t* dst, int x, std::uint32_t px) {
        px &= 0xffffff;
        const std::uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
        switch (f_.bpp) {
        case 1: {
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
            dst[x >> 3] = index_of(px) ? (dst[x >> 3] | bit) : (dst[x >> 3] & ~bit);
            break;
        }
        case 4: {
            const int shift = (x & 1) ? 0 : 4;
            dst[x >> 1] = static_cast<std::uint8_t>((dst[x >> 1] & ~(0xf << shift)) |
                                                    (index_of(px) << shift));
            break;
        }
        case 8:
            dst[x] = static_cast<std::uint8_t>(index_of(px));
            break;
        case 24:
            dst[3 * x] = static_cast<std::uint8_t>(b);
            dst[3 * x + 1] = static_cast<std::uint8_t>(g);
            dst[3 * x + 2] = static_cast<std::uint8_t>(r);
            break;
        case 16: {
            auto v = static_cast<std::uint16_t>(r_.put(r) | g_.put(g) | b_.put(b));
            std::memcpy(dst + 2 * x, &v, 2);
            break;
        }
        default: {
            std::uint32_t v = r_.put(r) | g_.put(g) | b_.put(b);
            std::memcpy(dst + 4 * x, &v, 4);
            break;
        }
        }
    }

private:
    // Nearest-colour lookups repeat a lot on real pictures; remember the last.
    int index_of(std::uint32_t px) {
        if (px != last_px_) {
            last_px_ = px;
            last_idx_ = nearest_index(f_.colors, pixel_to_colorref(px));
        }
        return last_idx_;
    }

    const DibFormat& f_;
    Channel r_, g_, b_;
    std::uint32_t last_px_ = 0xffffffff;
    int last_idx_ = 0;
};

// Scan lines [first, first + count) of `bits` into a 32 bpp surface, each row
// converted straight into its place. Writes nothing but those rows.
void scans_to_rows32(const DibFormat& f, const RowDecoder& decoder, const std::uint8_t* bits,
                     Surface& s, int first, int count) {
    const std::ptrdiff_t stride = f.stride();
    const bool plain = plain_rgb32(f);
    const int w = std::min(f.width, s.width());
    for (int scan = std::max(first, 0); scan < std::min(first + count, f.height); ++scan) {
        const int y = dib_scan_to_row(f, scan);
        if (y < 0 || y >= s.height())
            continue;
        const std::uint8_t* src = bits + stride * (scan - first);
        if (plain)
            std::memcpy(s.row32(y), src, static_cast<std::size_t>(w) * 4);
        else
            decoder.decode(src, w, s.row32(y));
    }
}

// Monochrome surfaces: 1 bpp rows keep their bits (following the table: an
// index is white when its colour is nearer white); deeper ones go through a
// line of colours.
void scans_to_mono(const DibFormat& f, const RowDecoder& decoder, const std::uint8_t* bits,
                   Surface& s, int first, int count) {
    const std::ptrdiff_t stride = f.stride();
    const auto& palette = decoder.palette();
    std::vector<std::uint32_t> row(static_cast<std::size_t>(f.width));
    const int w = std::min(f.width, s.width());
    for (int scan = std::max(first, 0); scan < std::min(first + count, f.height); ++scan) {
        const int y = dib_scan_to_row(f, scan);
        if (y < 0 || y >= s.height())
            continue;
        const std::uint8_t* src = bits + stride * (scan - first);
        if (f.bpp == 1) {
            std::uint8_t map[2] = {
                static_cast<std::uint8_t>(colorref_to_mono(pixel_to_colorref(palette[0]))),
                static_cast<std::uint8_t>(colorref_to_mono(pixel_to_colorref(palette[1])))};
            std::uint8_t* dst = s.row(y);
            const int bytes = (w + 7) / 8;
            for (int i = 0; i < bytes; ++i) {
                std::uint8_t b = src[i];
                dst[i] = map[0] == 0 && map[1] == 1   ? b
                         : map[0] == 1 && map[1] == 0 ? static_cast<std::uint8_t>(~b)
                         : map[0]                     ? 0xff
                                                      : 0;
            }
            continue;
        }
        decoder.decode(src, w, row.data());
        for (int x = 0; x < w; ++x)
            s.set_pixel(x, y, colorref_to_mono(pixel_to_colorref(row[x])));
    }
}

} // namespace

struct ScanConverter::Impl {
    explicit Impl(const DibFormat& f) : format(f), decoder(format) {}
    const DibFormat format;
    const RowDecoder decoder; // refers to `format`
};

ScanConverter::ScanConverter(const DibFormat& f) : impl_(std::make_unique<Impl>(f)) {}
ScanConverter::~ScanConverter() = default;

void ScanConverter::convert(const std::uint8_t* bits, Surface& s, int first, int count) const {
    scans_to_rows32(impl_->format, impl_->decoder, bits, s, first, count);
}

void dib_to_surface(const DibFormat& f, const std::uint8_t* bits, Surface& s, int first,
                    int count) {
    const RowDecoder decoder(f);
    if (s.bpp() == 32)
        scans_to_rows32(f, decoder, bits, s, first, count);
    else
        scans_to_mono(f, decoder, bits, s, first, count);
    s.touch();
}

void merge_surface_into_dib(const Surface& s, const DibFormat& f, std::uint8_t* bits, int first,
                            int count) {
    if (s.bpp() != 32)
        return;
    const std::ptrdiff_t stride = f.stride();
    const RowDecoder decoder(f);
    PixelEncoder encoder(f);
    const int w = std::min(f.width, s.width());
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(w));
    for (int scan = std::max(first, 0); scan < std::min(first + count, f.height); ++scan) {
        const int y = dib_scan_to_row(f, scan);
        if (y < 0 || y >= s.height())
            continue;
        std::uint8_t* dst = bits + stride * scan;
        const std::uint32_t* now = s.row32(y);
        decoder.decode(dst, w, shown.data());
        for (int x = 0; x < w; ++x)
            if ((now[x] & 0xffffff) != shown[x])
                encoder.put(dst, x, now[x]);
    }
}

void surface_to_dib(const Surface& s, const DibFormat& f, std::uint8_t* bits, int first,
                    int count) {
    const std::ptrdiff_t stride = f.stride();
    PixelEncoder encoder(f);
    const int w = std::min(f.width, s.width());
    for (int scan = first; scan < first + count; ++scan) {
        if (scan < 0 || scan >= f.height)
            continue;
        int y = dib_scan_to_row(f, scan);
        if (y < 0 || y >= s.height())
            continue;
        std::uint8_t* dst = bits + stride * (scan - first);
        std::memset(dst, 0, static_cast<std::size_t>(stride));
        if (s.bpp() == 32 && plain_rgb32(f)) {
            std::memcpy(dst, s.row32(y), static_cast<std::size_t>(w) * 4);
            continue;
        }
        for (int x = 0; x < w; ++x)
            encoder.put(dst, x, s.bpp() == 32 ? s.row32(y)[x] : (s.pixel(x, y) ? 0xffffff : 0));
    }
}

std::shared_ptr<Surface> decode_packed_dib(const void* data, std::size_t size,
                                           std::size_t bits_offset) {
    DibFormat f;
    std::size_t header = 0;
    if (!parse_dib_header(data, size, DIB_RGB_COLORS, nullptr, f, &header))
        return nullptr;
    std::size_t at = bits_offset ? bits_offset : header;
    if (at < header || at > size)
        return nullptr;
    const auto* bits = static_cast<const std::uint8_t*>(data) + at;
    const std::size_t avail = size - at;
    auto s = Surface::create(f.width, f.height, 32);
    if (!s)
        return nullptr;
    if (f.compression == BI_RLE4 || f.compression == BI_RLE8) {
        std::vector<std::uint8_t> unpacked;
        decode_rle(f, bits, avail, unpacked);
        dib_to_surface(unpacked_rle_format(f), unpacked.data(), *s, 0, f.height);
        return s;
    }
    if (avail < f.image_size())
        return nullptr;
    dib_to_surface(f, bits, *s, 0, f.height);
    return s;
}

std::shared_ptr<Surface> decode_bmp(const void* data, std::size_t size) {
    if (!data || size < sizeof(BITMAPFILEHEADER))
        return nullptr;
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, data, sizeof fh);
    if (fh.bfType != 0x4d42) // "BM"
        return nullptr;
    const std::size_t rest = size - sizeof fh;
    if (fh.bfOffBits < sizeof fh)
        return nullptr;
    return decode_packed_dib(static_cast<const std::uint8_t*>(data) + sizeof fh, rest,
                             fh.bfOffBits - sizeof fh);
}

DibFormat unpacked_rle_format(const DibFormat& f) {
    DibFormat u = f;
    u.bpp = 8;
    u.compression = BI_RGB;
    return u;
}

namespace {

// Runs are short, a few pixels to a few dozen: word stores beat both a
// string instruction and a call.
void fill_run(std::uint8_t* d, std::uint8_t v, int m) {
    if (m >= 64) {
        std::memset(d, v, static_cast<std::size_t>(m));
        return;
    }
    const std::uint64_t pattern = 0x0101010101010101ull * v;
    int k = 0;
    for (; k + 8 <= m; k += 8)
        std::memcpy(d + k, &pattern, 8);
    for (; k < m; ++k)
        d[k] = v;
}

} // namespace

bool decode_rle(const DibFormat& f, const std::uint8_t* data, std::size_t size,
                std::vector<std::uint8_t>& out) {
    const bool four = f.compression == BI_RLE4;
    const std::size_t stride = static_cast<std::size_t>(unpacked_rle_format(f).stride());
    out.assign(stride * f.height, 0);
    int x = 0, y = 0; // y counts scan lines from the bottom, as stored
    // Where the next `n` pixels of the current line go, clipped to the
    // picture (nullptr and 0 when they all fall outside). Past the right
    // edge x stops at the width: nothing more lands on that line anyway,
    // and hostile runs cannot count it past the range of an int.
    auto span = [&](int n, int& m) -> std::uint8_t* {
        m = y < f.height && x < f.width ? std::min(n, f.width - x) : 0;
        std::uint8_t* d = m ? &out[static_cast<std::size_t>(y) * stride + x] : nullptr;
        x = std::min(x + n, f.width);
        return d;
    };
    std::size_t i = 0;
    while (i + 1 < size) {
        std::uint8_t n = data[i], v = data[i + 1];
        i += 2;
        if (n > 0) { // encoded run
            int m;
            std::uint8_t* d = span(n, m);
            if (!four) {
                fill_run(d, v, m);
            } else {
                const std::uint8_t pair[2] = {static_cast<std::uint8_t>(v >> 4),
                                              static_cast<std::uint8_t>(v & 0xf)};
                for (int k = 0; k < m; ++k)
                    d[k] = pair[k & 1];
            }
            continue;
        }
        switch (v) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (i + 1 >= size)
                return false;
            x = std::min(x + data[i], f.width);
            y += data[i + 1];
            i += 2;
            break;
        default: { // absolute run of v pixels, padded to 16 bits
            std::size_t bytes = four ? (v + 1) / 2 : v;
            if (i + bytes > size)
                return false;
            int m;
            std::uint8_t* d = span(v, m);
            if (!four) {
                if (m)
                    std::memcpy(d, data + i, static_cast<std::size_t>(m));
            } else {
                for (int k = 0; k < m; ++k)
                    d[k] = (k & 1) ? (data[i + k / 2] & 0xf) : (data[i + k / 2] >> 4);
            }
            i += (bytes + 1) & ~std::size_t{1};
            break;
        }
        }
        if (y >= f.height)
            return true;
    }
    return true;
}

} // namespace kestrel::gdi
