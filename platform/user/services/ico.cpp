/*
 * Decodes the bytes of an icon or cursor file into top-down 32-bit pixels with a separate AND
 * mask, and picks the image that suits a wanted size. parse_icon_file checks the directory, cuts
 * out the bytes of each entry and hands them to read_dib, which checks the DIB header and sizes
 * before it touches a pixel. An entry that cannot be read is skipped, so a valid directory can
 * still yield an empty image list. best_image then works on that list and returns a pointer into
 * it, so the IconFile must outlive the result. No state is kept between calls.
 */
#include "platform/user/services/ico.h"

#include <cstring>

namespace kestrel::user::services {
namespace {

constexpr int kMaxSide = 256;

// Reads little-endian and does not check bounds: the caller must have made sure that at + 1 lies
// inside the span.
std::uint32_t u16(std::span<const BYTE> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t u32(std::span<const BYTE> b, std::size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// DIB rows are padded to 4 bytes: 17 pixels at 1 bpp give 48 / 32 = 1 unit, 4 bytes, and 33 pixels
// give 8 bytes.
std::size_t row_bytes(int width, int bpp) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
}

// One DIB image of the directory.
std::optional<IconImage> read_dib(std::span<const BYTE> img) {
    // 40 bytes is the plain BITMAPINFOHEADER, which covers each fixed offset read below.
    if (img.size() < 40)
        return std::nullopt;
    std::uint32_t header = u32(img, 0);
    // Longer headers are accepted. The palette or pixels follow the stated size, not the 40 bytes.
    if (header < 40 || header > img.size())
        return std::nullopt;
    auto w = static_cast<std::int32_t>(u32(img, 4));
    auto h2 = static_cast<std::int32_t>(u32(img, 8));
    int bpp = static_cast<int>(u16(img, 14));
    std::uint32_t compression = u32(img, 16);
    std::uint32_t used = u32(img, 32);
    // The height holds both halves; the image is bottom-up.
    if (w <= 0 || w > kMaxSide || h2 <= 0 || h2 > 2 * kMaxSide || h2 % 2)
        return std::nullopt;
    if (compression != 0 && !(compression == 3 && bpp == 32))
        return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return std::nullopt;
    int h = h2 / 2;
    std::size_t at = header;
    if (compression == 3)
        at += 12; // the three masks after the header; 32 bpp is read as BGRA
    std::size_t colors = 0;
    if (bpp <= 8) {
        // A count of 0 means the full palette, 16 entries at 4 bpp. A larger count than the depth
        // can index is refused.
        colors = used ? used : (std::size_t{1} << bpp);
        if (colors > (std::size_t{1} << bpp))
            return std::nullopt;
    }
    std::size_t xor_row = row_bytes(w, bpp);
    std::size_t and_row = row_bytes(w, 1);
    // The AND rows have their own 1 bpp padding. With sides of at most 256 the products stay
    // small, and this one check covers the three spans cut below.
    std::size_t need = at + colors * 4 + xor_row * h + and_row * h;
    if (need > img.size())
        return std::nullopt;
    std::span<const BYTE> palette = img.subspan(at, colors * 4);
    std::span<const BYTE> xor_bits = img.subspan(at + colors * 4, xor_row * h);
    std::span<const BYTE> and_bits = img.subspan(at + colors * 4 + xor_row * h, and_row * h);

    IconImage out;
    out.width = w;
    out.height = h;
    // The centre is only a default; parse_icon_file replaces it for cursors.
    out.hotspot = POINT{w / 2, h / 2};
    out.color.resize(static_cast<std::size_t>(w) * h);
    out.mask.resize(static_cast<std::size_t>(w) * h);
    bool any_alpha = false;
    for (int y = 0; y < h; ++y) {
        // Row 0 of the output comes from the last stored row, since the file keeps the bottom row
        // first.
        std::size_t src_row = static_cast<std::size_t>(h - 1 - y);
        const BYTE* row = xor_bits.data() + src_row * xor_row;
        const BYTE* mrow = and_bits.data() + src_row * and_row;
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = 0;
            auto from_palette = [&](std::size_t i) {
                // A palette may be shorter than the depth allows. With 2 entries at 4 bpp, index 5
                // reads as black instead of running past the palette.
                if (i >= colors)
                    return std::uint32_t{0};
                const BYTE* q = palette.data() + i * 4;
                return static_cast<std::uint32_t>(q[0] | (q[1] << 8) | (q[2] << 16));
            };
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
                px = from_palette((row[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                px = from_palette((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
                break;
            case 8:
                px = from_palette(row[x]);
                break;
            case 24:
                px = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
                break;
            case 32:
                px = row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16) |
                     (static_cast<std::uint32_t>(row[x * 4 + 3]) << 24);
                // One non-zero alpha byte marks the image as having alpha. If they are all zero,
                // blending would make it invisible, so the AND mask is used instead.
                any_alpha = any_alpha || row[x * 4 + 3] != 0;
                break;
            }
            std::size_t i = static_cast<std::size_t>(y) * w + x;
            out.color[i] = px;
            out.mask[i] = (mrow[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    out.alpha = any_alpha;
    return out;
}

} // namespace

std::optional<IconFile> parse_icon_file(std::span<const BYTE> bytes) {
    if (bytes.size() < 6 || u16(bytes, 0) != 0)
        return std::nullopt;
    std::uint32_t type = u16(bytes, 2);
    std::uint32_t count = u16(bytes, 4);
    if ((type != 1 && type != 2) || count == 0)
        return std::nullopt;
    // With the whole directory known to fit, the entry reads in the loop need no checks of their
    // own.
    if (6 + static_cast<std::size_t>(count) * 16 > bytes.size())
        return std::nullopt;
    IconFile f;
    f.cursor = type == 2;
    f.entries = static_cast<int>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t e = 6 + static_cast<std::size_t>(i) * 16;
        std::uint32_t size = u32(bytes, e + 8);
        std::uint32_t offset = u32(bytes, e + 12);
        // The offset is tested first so that the subtraction cannot wrap.
        if (offset > bytes.size() || size > bytes.size() - offset)
            continue; // an entry that points outside the file
        std::span<const BYTE> img = bytes.subspan(offset, size);
        if (img.size() >= 8 && std::memcmp(img.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
            continue; // PNG images are listed but not decoded here
        std::optional<IconImage> im = read_dib(img);
        if (!im)
            continue;
        // In a cursor entry these two words are the hotspot; in an icon entry they are planes and
        // bit depth, so icons keep the centre.
        if (f.cursor) {
            im->hotspot =
                POINT{static_cast<LONG>(u16(bytes, e + 4)), static_cast<LONG>(u16(bytes, e + 6))};
        }
        f.images.push_back(std::move(*im));
    }
    return f;
}

const IconImage* best_image(const IconFile& f, int want_w, int want_h) {
    const IconImage* best = nullptr;
    // Lower is better. For 32 x 32 wanted, 48 x 48 scores 17, 64 x 64 scores 33 and 16 x 16 scores
    // 99984, so a smaller image wins only when no larger one exists.
    auto score = [&](const IconImage& im) {
        if (im.width == want_w && im.height == want_h)
            return 0;
        if (im.width >= want_w && im.height >= want_h)
            return im.width - want_w + 1;
        return 100000 - im.width;
    };
    for (const IconImage& im : f.images)
        if (!best || score(im) < score(*best))
            best = &im;
    return best;
}

} // namespace kestrel::user::services
