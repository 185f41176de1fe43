#include "platform/gdi/dib.h"

#include "platform/gdi/convert.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace kestrel::gdi {

namespace {

// Limits each side to 32768 pixels, which keeps a 32 bpp line within 131072 bytes.
constexpr int kMaxDibDimension = 1 << 15;

// Headers, tables and pixels can sit at any byte offset inside a packed DIB, so values are copied
// out instead of being read through a cast pointer. The bytes are taken in the host's order.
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
        // For the mask 0x03e0 this gives a shift of 5 and a width of 5. An empty mask returns
        // earlier, because its count of trailing zeros is 32, too far to shift a 32-bit value.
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
        // Half the maximum is added for rounding. A 5-bit 16 becomes (16 * 255 + 15) / 31 = 132,
        // and put() takes 132 back to (132 * 31 + 127) / 255 = 16. The arithmetic is 64-bit
        // because a mask may be up to 32 bits wide.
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

// BI_RGB layouts; 32 bpp keeps its fourth byte, as GDI does.
// A larger table than this is a lie of the header: no depth indexes it.
constexpr DWORD kMaxTableEntries = 1 << 16;

// Bit-field masks are sound when each is one run of bits and no two share a
// bit, so every channel reads its own bits and nothing else; at least one
// colour mask is set.
bool sound_masks(const DibFormat& f) {
    if (!f.masks[0] && !f.masks[1] && !f.masks[2])
        return false;
    DWORD seen = 0;
    for (DWORD m : {f.masks[0], f.masks[1], f.masks[2], f.alpha_mask}) {
        if (!m)
            continue;
        const DWORD run = m >> std::countr_zero(m);
        if ((run & (run + 1)) != 0 || (m & seen) != 0)
            return false;
        seen |= m;
    }
    return true;
}

bool standard_rgb32(const DibFormat& f) {
    return f.bpp == 32 && f.masks[0] == 0xff0000 && f.masks[1] == 0xff00 && f.masks[2] == 0xff;
}

// 32-bit pixels that are the surface's own words, the fourth byte included.
bool plain_rgb32(const DibFormat& f) {
    return standard_rgb32(f) && f.alpha_mask == 0xff000000;
}

std::uint32_t quad_to_pixel(const RGBQUAD& q) {
    return (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

} // namespace

void default_masks(DibFormat& f) {
    if (f.bpp == 16) {
        f.masks[0] = 0x7c00;
        f.masks[1] = 0x03e0;
        f.masks[2] = 0x001f;
    } else if (f.bpp == 32 || f.bpp == 24) {
        f.masks[0] = 0xff0000;
        f.masks[1] = 0x00ff00;
        f.masks[2] = 0x0000ff;
        if (f.bpp == 32)
            f.alpha_mask = 0xff000000;
    }
}

// Compares by squared distance in RGB. On a tie the lower index wins, since only a strictly
// smaller distance replaces the best, and an empty table gives 0.
int nearest_index(const std::vector<RGBQUAD>& table, COLORREF c) {
    int best = 0;
    // A negative distance marks that no entry has been looked at yet.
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
        // biPlanes "must be 1", but a DIB has one plane whatever it says,
        // and pictures that say otherwise are read as they are.
        if (f.compression == BI_BITFIELDS) {
            if (hsize >= 52) {
                // Longer headers carry the masks inside, the alpha mask
                // from 56 bytes on.
                for (int i = 0; i < 3; ++i)
                    f.masks[i] = read_le<DWORD>(base + 40 + 4 * i);
                if (hsize >= 56)
                    f.alpha_mask = read_le<DWORD>(base + 52);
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
    else if (!sound_masks(f))
        return false;

    // The table holds biClrUsed entries when that is set, else a full one
    // for 8 bpp and less (a core header always has the full one). Deeper
    // DIBs may carry one for display on palette devices; it sits between
    // the header and the bits either way. Entries a depth cannot index are
    // skipped.
    if (clr_used > kMaxTableEntries)
        return false;
    std::size_t n = clr_used;
    if (f.bpp <= 8 && !n)
        n = std::size_t{1} << f.bpp;
    if (f.bpp > 8 && usage != DIB_RGB_COLORS)
        n = 0;
    const std::size_t kept = f.bpp <= 8 ? std::min(n, std::size_t{1} << f.bpp) : n;
    if (usage == DIB_PAL_COLORS) {
        if (size < pos + 2 * n)
            return false;
        const Palette* pal = dc && dc->st.palette ? dc->st.palette.get() : nullptr;
        auto fallback = share_palette(static_cast<HPALETTE>(stock_object(DEFAULT_PALETTE)));
        if (!pal)
            pal = fallback.get();
        for (std::size_t i = 0; i < kept; ++i) {
            WORD idx = read_le<WORD>(base + pos + 2 * i);
            PALETTEENTRY e =
                pal && idx < pal->entries.size() ? pal->entries[idx] : PALETTEENTRY{0, 0, 0, 0};
            f.colors.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
        }
        pos += 2 * n;
    } else {
        if (size < pos + entry_size * n)
            return false;
        for (std::size_t i = 0; i < kept; ++i) {
            const std::uint8_t* e = base + pos + entry_size * i;
            f.colors.push_back(RGBQUAD{e[0], e[1], e[2], 0});
        }
        pos += entry_size * n;
    }
    out = std::move(f);
    if (header_bytes)
        *header_bytes = pos;
    return true;
}

namespace {

// The converters of the packed depths are in convert.cpp; the bit-field ones
// are here, next to the channel arithmetic they share with the encoder.

// Bit-field pixels go through one table per channel (red, green, blue,
// alpha), indexed by the channel's raw value and holding its scaled 8-bit
// value already in place; channels wider than 16 bits are scaled pixel by
// pixel. A channel without a mask reads 0.
class FieldTables {
public:
    // Tables are built only when `wanted`: depths without bit fields never
    // read them.
    FieldTables(const DibFormat& f, bool wanted)
        : ch_{Channel(f.masks[0]), Channel(f.masks[1]), Channel(f.masks[2]),
              Channel(f.alpha_mask)} {
        if (!wanted)
            return;
        // The index is the masked value shifted down; a mask with gaps in
        // it (formats made by hand) reaches past 2^bits, and the table
        // covers all of it.
        usable_ = true;
        for (const Channel& c : ch_)
            usable_ = usable_ && (c.mask >> c.shift) <= 0xffff;
        if (!usable_)
            return;
        for (int i = 0; i < 4; ++i) {
            const Channel& c = ch_[i];
            const std::size_t n = std::size_t{c.mask >> c.shift} + 1;
            table_[i].resize(n);
            for (std::size_t v = 0; v < n; ++v)
                table_[i][v] = c.get(static_cast<std::uint32_t>(v) << c.shift) << kPlace[i];
        }
    }

    template <class Word>
    void convert(const std::uint8_t* src, int w, std::uint32_t* out) const {
        if (!usable_) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = read_le<Word>(src + sizeof(Word) * x);
                out[x] = (ch_[0].get(v) << 16) | (ch_[1].get(v) << 8) | ch_[2].get(v) |
                         (ch_[3].get(v) << 24);
            }
            return;
        }
        const std::uint32_t *tr = table_[0].data(), *tg = table_[1].data(), *tb = table_[2].data(),
                            *ta = table_[3].data();
        const std::uint32_t mr = ch_[0].mask, mg = ch_[1].mask, mb = ch_[2].mask, ma = ch_[3].mask;
        const int sr = ch_[0].shift, sg = ch_[1].shift, sb = ch_[2].shift, sa = ch_[3].shift;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = read_le<Word>(src + sizeof(Word) * x);
            out[x] =
                tr[(v & mr) >> sr] | tg[(v & mg) >> sg] | tb[(v & mb) >> sb] | ta[(v & ma) >> sa];
        }
    }

private:
    static constexpr int kPlace[4] = {16, 8, 0, 24};
    Channel ch_[4];
    bool usable_ = false;
    std::vector<std::uint32_t> table_[4];
};

// One scan line of uncompressed DIB bits as 0x00RRGGBB words.
class RowDecoder {
public:
    explicit RowDecoder(const DibFormat& f)
        : f_(f), fields_(f, f.bpp == 16 || (f.bpp == 32 && !plain_rgb32(f))) {
        // Indices a short table leaves out read as its last colour (black
        // without a table) rather than past its end.
        const std::size_t need = f.bpp <= 8 ? std::size_t{1} << f.bpp : 0;
        for (std::size_t i = 0; i < f.colors.size() && i < need; ++i)
            palette_.push_back(quad_to_pixel(f.colors[i]));
        if (palette_.size() < need)
            palette_.resize(need, palette_.empty() ? 0 : palette_.back());
        if (f.bpp == 1)
            mono_.emplace(palette_[0], palette_[1]);
        if (f.bpp == 4)
            pairs_.emplace(palette_.data());
    }

    void decode(const std::uint8_t* src, int w, std::uint32_t* out) const {
        if (colour_only_) {
            // The standard layout with no alpha mask: the fourth byte is
            // not a channel.
            for (int x = 0; x < w; ++x)
                out[x] = read_le<std::uint32_t>(src + 4 * x) & 0xffffff;
            return;
        }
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
    const bool colour_only_ = standard_rgb32(f_) && f_.alpha_mask == 0;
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
        // The unused top byte is dropped so that it cannot affect the colour lookup or its
        // one-entry cache.
        px &= 0xffffff;
        const std::uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
        switch (f_.bpp) {
        case 1: {
            // The leftmost pixel is the highest bit: pixel 10 is bit 0x20 of byte 1.
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
            dst[x >> 3] = index_of(px) ? (dst[x >> 3] | bit) : (dst[x >> 3] & ~bit);
            break;
        }
        case 4: {
            // Even pixels take the high half of a byte. Pixel 5 goes to the low half of byte 2,
            // and pixel 4 beside it is kept by the mask.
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
            // Each channel is scaled down and already in place, so the three combine directly.
            // White with 5-5-5 masks gives 0x7c00, 0x03e0 and 0x001f, together 0x7fff.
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
    // put() passes 24-bit colours only, so this start value matches none of them and the first
    // lookup is sure to run.
    std::uint32_t last_px_ = 0xffffffff;
    int last_idx_ = 0;
};

// Scan lines [first, first + count) of `bits` into a 32 bpp surface, each row
// converted straight into its place. Writes nothing but those rows.
void scans_to_rows32(const DibFormat& f, const RowDecoder& decoder, const std::uint8_t* bits,
                     Surface& s, int first, int count, int top) {
    const std::ptrdiff_t stride = f.stride();
    const bool plain = plain_rgb32(f);
    const int w = std::min(f.width, s.width());
    for (int scan = std::max(first, 0); scan < std::min(first + count, f.height); ++scan) {
        const int y = dib_scan_to_row(f, scan) - top;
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
                   Surface& s, int first, int count, int top) {
    const std::ptrdiff_t stride = f.stride();
    const auto& palette = decoder.palette();
    std::vector<std::uint32_t> row(static_cast<std::size_t>(f.width));
    const int w = std::min(f.width, s.width());
    for (int scan = std::max(first, 0); scan < std::min(first + count, f.height); ++scan) {
        const int y = dib_scan_to_row(f, scan) - top;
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
    // The decoder is built from the member copy, not from the argument, because it keeps a
    // reference and the argument may be gone after construction. `format` must stay declared
    // before `decoder`, as members are initialised in that order.
    explicit Impl(const DibFormat& f) : format(f), decoder(format) {}
    const DibFormat format;
    const RowDecoder decoder; // refers to `format`
};

ScanConverter::ScanConverter(const DibFormat& f) : impl_(std::make_unique<Impl>(f)) {}
ScanConverter::~ScanConverter() = default;

void ScanConverter::convert(const std::uint8_t* bits, Surface& s, int first, int count) const {
    scans_to_rows32(impl_->format, impl_->decoder, bits, s, first, count, 0);
}

void dib_to_surface(const DibFormat& f, const std::uint8_t* bits, Surface& s, int first, int count,
                    int top) {
    const RowDecoder decoder(f);
    if (s.bpp() == 32)
        scans_to_rows32(f, decoder, bits, s, first, count, top);
    else
        scans_to_mono(f, decoder, bits, s, first, count, top);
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
            if (((now[x] ^ shown[x]) & 0xffffff) != 0)
                encoder.put(dst, x, now[x]);
    }
}

// `bits` receives line `first` at its very start. Lines outside the DIB or the surface are
// skipped, and their place in the buffer is left as it was.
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
        // Clearing the whole line sets its padding, and the pixels beyond a narrower surface, to
        // zero; the encoder fills in only the first `w` pixels.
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
        rle_to_surface(f, bits, avail, *s);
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
    // The file header's offset counts from the start of the file, while the packed DIB starts
    // after that header, so its 14 bytes are subtracted: an offset of 54 becomes 40.
    const std::size_t rest = size - sizeof fh;
    if (fh.bfOffBits < sizeof fh)
        return nullptr;
    return decode_packed_dib(static_cast<const std::uint8_t*>(data) + sizeof fh, rest,
                             fh.bfOffBits - sizeof fh);
}

namespace {

// Walks run-length codes up to scan line `end` (counted from the bottom, as
// stored), handing every run that lands in the picture to the sink:
// `sink.fill(y, x, m, v)` for an encoded run of m pixels of byte v and
// `sink.copy(y, x, m, src)` for an absolute one, clipped to the picture.
// Pixels the codes skip are never handed over. Answers false when the data
// is malformed (a run or a delta cut short).
template <class Sink>
bool walk_rle(const DibFormat& f, const std::uint8_t* data, std::size_t size, int end, Sink& sink) {
    const bool four = f.compression == BI_RLE4;
    end = std::min(end, f.height);
    int x = 0, y = 0;
    // How many of the next `n` pixels of the current line fall inside the
    // picture. Past the right edge x stops at the width: nothing more lands
    // on that line anyway, and hostile runs cannot count it past the range
    // of an int.
    auto span = [&](int n, int& at) {
        const int m = x < f.width ? std::min(n, f.width - x) : 0;
        at = x;
        x = std::min(x + n, f.width);
        return m;
    };
    std::size_t i = 0;
    while (i + 1 < size && y < end) {
        const std::uint8_t n = data[i], v = data[i + 1];
        i += 2;
        if (n > 0) { // encoded run
            int at;
            if (const int m = span(n, at))
                sink.fill(y, at, m, v);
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
            const std::size_t bytes = four ? (v + 1) / 2 : v;
            if (i + bytes > size)
                return false;
            int at;
            if (const int m = span(v, at))
                sink.copy(y, at, m, data + i);
            i += (bytes + 1) & ~std::size_t{1};
            break;
        }
        }
    }
    return true;
}

struct NoSink {
    void fill(int, int, int, std::uint8_t) {}
    void copy(int, int, int, const std::uint8_t*) {}
};

// Writes the runs of picture rows [top, top + s.height()) into `s` in the
// colours of the table.
class RunsToSurface {
public:
    RunsToSurface(const DibFormat& f, Surface& s, int top, Surface* drawn)
        : f_(f), s_(s), top_(top), width_(std::min(f.width, s.width())), drawn_(drawn), decoder_(f),
          four_(f.compression == BI_RLE4) {}

    void fill(int y, int x, int m, std::uint8_t v) {
        m = std::min(m, width_ - x);
        std::uint32_t* row = row_of(y);
        if (m <= 0)
            return;
        if (!row && !mono_row(y))
            return;
        const auto& pal = decoder_.palette();
        if (!four_) {
            put(y, row, x, m, pal[v]);
            return;
        }
        const std::uint32_t pair[2] = {pal[v >> 4], pal[v & 0xf]};
        if (pair[0] == pair[1]) {
            put(y, row, x, m, pair[0]);
            return;
        }
        for (int k = 0; k < m; ++k)
            put(y, row, x + k, 1, pair[k & 1]);
    }

    void copy(int y, int x, int m, const std::uint8_t* src) {
        m = std::min(m, width_ - x);
        std::uint32_t* row = row_of(y);
        if (m <= 0)
            return;
        if (!row && !mono_row(y))
            return;
        const auto& pal = decoder_.palette();
        for (int k = 0; k < m; ++k) {
            const std::uint8_t index = !four_    ? src[k]
                                       : (k & 1) ? (src[k / 2] & 0xf)
                                                 : (src[k / 2] >> 4);
            put(y, row, x + k, 1, pal[index]);
        }
    }

private:
    int surface_row(int y) const { return f_.height - 1 - y - top_; }
    std::uint32_t* row_of(int y) {
        const int r = surface_row(y);
        return s_.bpp() == 32 && r >= 0 && r < s_.height() ? s_.row32(r) : nullptr;
    }
    bool mono_row(int y) const {
        const int r = surface_row(y);
        return s_.bpp() != 32 && r >= 0 && r < s_.height();
    }
    void put(int y, std::uint32_t* row, int x, int m, std::uint32_t colour) {
        if (drawn_)
            for (int k = 0; k < m; ++k)
                drawn_->set_pixel(x + k, surface_row(y), 1);
        if (row) {
            std::fill_n(row + x, m, colour);
            return;
        }
        const auto bit = colorref_to_mono(pixel_to_colorref(colour));
        for (int k = 0; k < m; ++k)
            s_.set_pixel(x + k, surface_row(y), bit);
    }

    const DibFormat& f_;
    Surface& s_;
    const int top_;
    const int width_; // pixels of a row both the picture and the surface have
    Surface* drawn_;
    const RowDecoder decoder_;
    const bool four_;
};

} // namespace

bool rle_is_valid(const DibFormat& f, const std::uint8_t* data, std::size_t size) {
    NoSink none;
    return walk_rle(f, data, size, f.height, none);
}

void rle_to_surface(const DibFormat& f, const std::uint8_t* data, std::size_t size, Surface& s,
                    int top, Surface* drawn) {
    RunsToSurface sink(f, s, top, drawn);
    // Scan lines count from the bottom: the walk stops past the window's
    // top row.
    walk_rle(f, data, size, f.height - top, sink);
    s.touch();
}

} // namespace kestrel::gdi
