/*
 * Converts surfaces to PNG data and back through libpng. Encoding feeds the picture row by row and
 * collects the bytes in a vector; writing to a path encodes everything in memory first, so a
 * failed encode never reaches the file. Decoding checks the signature, reads the header, creates
 * the surface, reads all rows into a temporary buffer and finally packs them into 32-bit words.
 * libpng reports failure by jumping back to the latest setjmp, so each phase that can fail sets
 * its own before calling into the library.
 */
#include "platform/gdi/png.h"

#include "platform/gdi/objects.h"
#include "platform/kernel/atomic_file.h"

#include <png.h>

#include <cstring>
#include <string_view>

namespace kestrel::gdi {

namespace {

void on_write(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Nothing is buffered here, but the callback must exist: given a null one, libpng falls back to
// its default flush, which treats the I/O pointer as a FILE.
void on_flush(png_structp) {}

} // namespace

bool encode_png(const Surface& s, std::vector<std::uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Allocated before setjmp, so an error jump lands where the vector is already alive and the
    // return destroys it normally.
    std::vector<png_byte> row(static_cast<std::size_t>(s.width()) * 3);
    // Reached a second time when libpng fails in any call below; the partial output is then thrown
    // away.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, on_write, on_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width()),
                 static_cast<png_uint_32>(s.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // Monochrome pixels widen to full white or black. The word 0x00123456 is written as
            // the bytes 12, 34, 56, and the top byte is dropped.
            std::uint32_t p = s.mono() ? (s.pixel(x, y) ? 0xffffffu : 0u) : s.row32(y)[x];
            row[3 * x] = static_cast<png_byte>(p >> 16);
            row[3 * x + 1] = static_cast<png_byte>(p >> 8);
            row[3 * x + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

namespace {
// A read position over the caller's bytes, which are referenced and not copied, so they must
// outlive the decoding.
struct Reader {
    const std::vector<std::uint8_t>& data;
    std::size_t pos = 0;
};

void on_read(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // pos never exceeds the size, so the subtraction cannot wrap, whereas pos + n might. png_error
    // does not return; it jumps to the setjmp of the phase that is running.
    if (r->data.size() - r->pos < n)
        png_error(png, "truncated");
    std::memcpy(out, r->data.data() + r->pos, n);
    r->pos += n;
}
} // namespace

namespace {

// libpng reports errors by longjmp, which must not cross C++ objects with
// destructors: each phase runs in its own function over plain memory.
bool read_header(png_structp png, png_infop info, Reader* reader, int* w, int* h) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, reader, on_read);
    png_read_info(png, info);
    // These transformations bring every colour type to three 8-bit channels: palettes and
    // low-depth greys are expanded, 16-bit samples cut to 8, grey turned into RGB and alpha
    // removed.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    // Has to follow the transformations, since the row size checked below is the one after they
    // are applied: a width of 5 must give 15 bytes.
    png_read_update_info(png, info);
    *w = static_cast<int>(png_get_image_width(png, info));
    *h = static_cast<int>(png_get_image_height(png, info));
    return png_get_rowbytes(png, info) == static_cast<std::size_t>(*w) * 3;
}

bool read_rows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

} // namespace

std::shared_ptr<Surface> decode_png(const std::vector<std::uint8_t>& data) {
    // The length is tested first because the signature check reads eight bytes.
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8))
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    Reader reader{data};
    int w = 0, h = 0;
    std::shared_ptr<Surface> s;
    // Surface::create also acts as the size check: a header with dimensions it refuses leaves s
    // null, and the pixel buffer is never allocated.
    if (info && read_header(png, info, &reader, &w, &h))
        s = Surface::create(w, h, 32);
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    if (s) {
        // The row pointers aim into this buffer, so it must not be resized once they are taken.
        pixels.resize(static_cast<std::size_t>(w) * 3 * h);
        for (int y = 0; y < h; ++y)
            rows.push_back(pixels.data() + static_cast<std::size_t>(w) * 3 * y);
        if (!read_rows(png, rows.data()))
            s.reset();
    }
    // Success and failure both pass through here, so the libpng structures are released before the
    // null check.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!s)
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const png_byte* p = rows[y] + 3 * x;
            s->row32(y)[x] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    return s;
}

bool write_png(const Surface& s, const std::string& path) {
    std::vector<std::uint8_t> data;
    if (path.empty() || !encode_png(s, data))
        return false;
    return kernel::write_file_atomic(
        path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool write_png(HBITMAP bitmap, const std::string& path) {
    Bitmap* b = bitmap_from_handle(bitmap);
    if (!b || !b->surface)
        return false;
    // A DIB section's bits can be changed by the application directly, so they are brought into
    // the surface before it is encoded.
    dib_pull(*b);
    return write_png(*b->surface, path);
}

} // namespace kestrel::gdi
