// Icons and cursors: pictures with an AND mask and a colour (XOR) image,
// the built-in ones, drawing them, and icons read from .ico files.
#include "platform/user/services/res_data.h"
#include "platform/user/services/services.h"
#include "platform/user/services/shapes.h"

#include <win32/shellapi.h>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace kestrel::user::services {
namespace {

// Keeps icons and cursors as top-down colour and mask pixels, built from bit planes, GDI bitmaps,
// resources or icon files. Both kinds live in one handle table, so the same lookup, copy, draw and
// destroy code serves them. Resources are first laid out again as file bytes and then parsed like
// a file. The built-in cursors bypass the table: they are recognised by slot number and their
// pictures made on first use. Drawing builds temporary GDI bitmaps from the pixels, while showing
// a cursor gives the host either a shape or an ARGB picture.
struct Icon {
    bool is_icon = true;
    bool mono = false;   // black-and-white planes (CreateCursor, monochrome icons)
    bool shared = false; // built in: DestroyIcon leaves it alone
    IconImage image;     // mono: colour 0 or 0xFFFFFF is the XOR bit
};

// Allocated on first use and never deleted, so the table is still there while other static objects
// are destroyed at exit.
kernel::HandleTable<Icon>& icons() {
    static auto* t = new kernel::HandleTable<Icon>(kernel::HandleKind::Icon);
    return *t;
}

// Remembers the handle given out for each built-in icon id, so loading the same id again returns
// the same handle. The pictures themselves are in icons().
std::map<ULONG_PTR, HICON>& shared_icons() {
    static auto* m = new std::map<ULONG_PTR, HICON>;
    return *m;
}

// The window manager hands out the built-in cursors as icon handles in the
// top slots of the icon kind, one per shape in LoadCursor id order.
constexpr unsigned kSystemCursorSlot = 0xFF00;

std::optional<int> system_cursor_index(HICON h) {
    kernel::HandleValue v = kernel::to_value(h);
    // A built-in cursor handle has the icon kind and generation 0; anything else is left for the
    // table lookup.
    if (kernel::handle_kind(v) != kernel::HandleKind::Icon || kernel::handle_generation(v) != 0)
        return std::nullopt;
    unsigned idx = kernel::handle_index(v);
    // The lower bound is tested first because the subtraction is unsigned and would wrap for a
    // smaller slot. Slot 0xFF02 gives index 2.
    if (idx < kSystemCursorSlot || idx - kSystemCursorSlot >= kSystemCursorCount)
        return std::nullopt;
    return static_cast<int>(idx - kSystemCursorSlot);
}

// The icon behind a handle, the built-in cursors included.
std::shared_ptr<Icon> icon_from(HICON h) {
    // Built-in cursors have no table entry. Their pictures are created once per shape and kept in
    // a static array, so reset_icons does not drop them.
    if (auto i = system_cursor_index(h)) {
        static std::shared_ptr<Icon> cursors[kSystemCursorCount];
        auto& c = cursors[*i];
        if (!c) {
            c = std::make_shared<Icon>();
            c->is_icon = false;
            c->mono = true;
            c->shared = true;
            c->image = system_cursor_image(*i);
        }
        return c;
    }
    // Sharing ownership lets a caller go on using the picture even if the handle is removed from
    // the table meanwhile.
    std::shared_ptr<Icon> icon = icons().share(kernel::to_value(h));
    if (!icon)
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return icon;
}

// Moves a finished icon into the table. When the table gives no handle, the result is null and the
// last error is set.
HICON add(std::shared_ptr<Icon> icon) {
    kernel::HandleValue v = icons().add(std::move(icon));
    if (!v)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return kernel::to_handle<HICON>(v);
}

// Reads one pixel of a 1 bpp plane, the leftmost pixel being the high bit of its byte. For x = 10
// that is byte 1 of the row, shifted right by 5.
bool bit(const BYTE* plane, int stride, int x, int y) {
    return (plane[static_cast<std::size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
}

// Bytes in a 1 bpp row padded to whole 16-bit words: a width of 16 needs 2 bytes, a width of 17
// needs 4.
int word_stride(int width) {
    return (width + 15) / 16 * 2;
}

bool plausible_size(int w, int h) {
    return w > 0 && h > 0 && w <= 256 && h <= 256;
}

// Reads a bitmap as top-down 32 bpp pixels through the public GDI calls.
bool read_bitmap(HBITMAP bm, int& w, int& h, std::vector<std::uint32_t>& px, int& bpp) {
    BITMAP info{};
    if (!GetObjectW(bm, sizeof info, &info))
        return false;
    w = info.bmWidth;
    h = info.bmHeight;
    bpp = info.bmBitsPixel;
    // The height limit is twice the width limit because a monochrome icon's mask bitmap stacks two
    // planes: a 256 by 256 icon has a mask 512 rows high.
    if (w <= 0 || h <= 0 || w > 256 || h > 512)
        return false;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height asks for top-down rows, the order IconImage keeps its pixels in.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    px.assign(static_cast<std::size_t>(w) * h, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(dc, bm, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A partial read counts as failure, so callers never use rows that were left at zero.
    return lines == h;
}

// A bitmap of the given pixels: 1 bpp (word-aligned rows) or 32 bpp.
HBITMAP make_mono(int w, int h, const std::vector<std::uint8_t>& bits) {
    int stride = word_stride(w);
    std::vector<BYTE> rows(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits[static_cast<std::size_t>(y) * w + x])
                rows[static_cast<std::size_t>(y) * stride + x / 8] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
    return CreateBitmap(w, h, 1, 1, rows.data());
}

HBITMAP make_color(int w, int h, const std::vector<std::uint32_t>& px) {
    return CreateBitmap(w, h, 1, 32, px.data());
}

// The XOR plane of a monochrome icon as bits.
std::vector<std::uint8_t> xor_bits(const IconImage& im) {
    // Only the low 24 bits decide, so the byte that may hold alpha cannot turn a black pixel into
    // a set bit.
    std::vector<std::uint8_t> out(im.color.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = (im.color[i] & 0xFFFFFF) != 0;
    return out;
}

HICON system_icon(ULONG_PTR id) {
    auto it = shared_icons().find(id);
    // A remembered handle is used only while the table still holds it; otherwise the icon is built
    // again and the map entry replaced.
    if (it != shared_icons().end() && icons().contains(kernel::to_value(it->second)))
        return it->second;
    std::optional<IconImage> im = system_icon_image(id);
    if (!im)
        return nullptr;
    auto icon = std::make_shared<Icon>();
    // Marked shared because every load of this id gets the same handle, and one caller's
    // DestroyIcon must not take it from the others.
    icon->shared = true;
    icon->image = std::move(*im);
    HICON h = add(std::move(icon));
    shared_icons()[id] = h;
    return h;
}

// A GDI DC holding a bitmap, released with the object.
class BitmapDC {
public:
    // Takes ownership of the bitmap: the caller passes a freshly made one and must not delete it.
    BitmapDC(HDC like, HBITMAP bm) : dc_(CreateCompatibleDC(like)), bm_(bm) {
        old_ = SelectObject(dc_, bm_);
    }
    // The old object goes back in first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    ~BitmapDC() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bm_);
    }
    // A copy would delete the same DC and bitmap a second time.
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HBITMAP bm_;
    HGDIOBJ old_;
};

// Draws through the caller's DC and puts its text colour, background colour and stretch mode back
// before returning. Failed blits are gathered in the result and do not cut the drawing short, so
// the DC state is restored on those paths too.
bool draw(HDC dc, int x, int y, const Icon& icon, int cx, int cy, HBRUSH back, UINT flags) {
    const IconImage& im = icon.image;
    if (back) {
        RECT r{x, y, x + cx, y + cy};
        FillRect(dc, &r, back);
    }
    // When a 1 bpp bitmap is blitted to a colour DC, 0 bits take the text colour and 1 bits the
    // background colour. Black and white make the mask and the XOR plane act as all zeros or all
    // ones in the raster operations.
    COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF old_bk = SetBkColor(dc, RGB(255, 255, 255));
    int old_mode = SetStretchBltMode(dc, COLORONCOLOR);
    bool ok = true;
    // Blending needs both parts of the icon. If only the mask or only the image is asked for, even
    // an alpha icon takes the plain path below.
    if (im.alpha && (flags & DI_NORMAL) == DI_NORMAL) {
        // Per-pixel alpha: the AND mask is not used.
        std::vector<std::uint32_t> pre(im.color.size());
        for (std::size_t i = 0; i < pre.size(); ++i) {
            std::uint32_t p = im.color[i], a = p >> 24;
            // AlphaBlend wants colours already multiplied by alpha. Adding 127 before the division
            // rounds to nearest: red 255 at alpha 128 gives (32640 + 127) / 255 = 128.
            auto mul = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
            pre[i] = (a << 24) | mul(16) | mul(8) | mul(0);
        }
        BitmapDC src(dc, make_color(im.width, im.height, pre));
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ok = AlphaBlend(dc, x, y, cx, cy, src.dc(), 0, 0, im.width, im.height, bf);
    } else {
        // The mask must go first: AND keeps the destination where the mask is 1 and blackens it
        // where it is 0, ready for the image to be XORed in. A mask of 1 with white colour
        // therefore inverts the screen, and with black leaves it alone.
        if (flags & DI_MASK) {
            BitmapDC mask(dc, make_mono(im.width, im.height, im.mask));
            ok = StretchBlt(dc, x, y, cx, cy, mask.dc(), 0, 0, im.width, im.height, SRCAND) && ok;
        }
        if (flags & DI_IMAGE) {
            HBITMAP bm = icon.mono ? make_mono(im.width, im.height, xor_bits(im))
                                   : make_color(im.width, im.height, im.color);
            BitmapDC image(dc, bm);
            // Without the mask pass the destination has not been prepared for XOR, so the image
            // simply overwrites it.
            DWORD rop = (flags & DI_MASK) ? SRCINVERT : SRCCOPY;
            ok = StretchBlt(dc, x, y, cx, cy, image.dc(), 0, 0, im.width, im.height, rop) && ok;
        }
    }
    SetStretchBltMode(dc, old_mode);
    SetBkColor(dc, old_bk);
    SetTextColor(dc, old_text);
    return ok;
}

// Reads a whole file into memory. `found` reports whether the file could be opened, so a caller
// can tell a missing file from one that gave no usable bytes.
std::vector<BYTE> read_file(const std::u16string& path, bool& found) {
    found = false;
    HANDLE f = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return {};
    found = true;
    std::vector<BYTE> bytes;
    BYTE buf[65536];
    DWORD got = 0;
    // Icon files are small; anything far larger is not one we read whole.
    constexpr std::size_t kMaxIconFile = 16u << 20;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) {
        bytes.insert(bytes.end(), buf, buf + got);
        // Past the limit the result is emptied rather than cut, so the parser is not given half a
        // file; `found` stays true.
        if (bytes.size() > kMaxIconFile) {
            bytes.clear();
            break;
        }
    }
    CloseHandle(f);
    return bytes;
}

void put16(std::vector<BYTE>& b, unsigned v) {
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}

void put32(std::vector<BYTE>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Reads a little-endian WORD without a bounds check; callers must already know that at + 1 lies
// inside the span.
unsigned get16(std::span<const BYTE> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8u);
}

// A group resource lists its images by RT_ICON / RT_CURSOR id; laid out
// again as an .ico or .cur file, the one file reader does the rest. A
// cursor image starts with its hotspot, which the file keeps in the entry.
template <class C>
std::vector<BYTE> file_from_group(HINSTANCE inst, std::span<const BYTE> group, bool cursor) {
    constexpr std::size_t kDir = 6, kGroupEntry = 14, kFileEntry = 16;
    if (group.size() < kDir)
        return {};
    std::size_t count = get16(group, 4);
    // The count comes from the resource itself, so the directory must be long enough for all its
    // entries before any is read. Three entries need 6 + 3 * 14 = 48 bytes.
    if (group.size() < kDir + count * kGroupEntry)
        return {};
    std::vector<std::span<const BYTE>> images;
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = kDir + i * kGroupEntry;
        // The last WORD of a group entry is the image's resource id, passed in the
        // integer-as-pointer form that resource names allow.
        auto id = reinterpret_cast<const C*>(static_cast<ULONG_PTR>(get16(group, at + 12)));
        std::span<const BYTE> img = resource_data(inst, id, cursor ? 1 : 3);
        // A cursor image needs at least the 4 bytes of its hotspot, which are read and skipped
        // further down.
        if (img.size() < (cursor ? 4u : 1u))
            continue; // a missing image leaves the others usable
        // The two lists grow together, so index i names the same image in both even after some
        // have been skipped.
        images.push_back(img);
        entries.push_back(at);
    }
    std::vector<BYTE> file;
    put16(file, 0);
    put16(file, cursor ? 2 : 1);
    // Written from the images actually found, not the group's count, so the directory matches the
    // data that follows it.
    put16(file, static_cast<unsigned>(images.size()));
    // Image data starts right after the directory. With two images the first lies at 6 + 2 * 16 =
    // 38, and if it is 744 bytes long the second lies at 782.
    std::size_t offset = kDir + images.size() * kFileEntry;
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::size_t at = entries[i];
        std::span<const BYTE> img = images[i];
        std::size_t skip = cursor ? 4 : 0;
        // Width and height bytes of an icon group; a cursor group keeps
        // WORD sizes there, so take the size from the image itself.
        file.push_back(cursor ? 0 : group[at]);
        file.push_back(cursor ? 0 : group[at + 1]);
        file.push_back(cursor ? 0 : group[at + 2]);
        file.push_back(0);
        // These two WORDs mean different things by type: the hotspot's x and y for a cursor,
        // planes and bits per pixel for an icon.
        put16(file, cursor ? get16(img, 0) : get16(group, at + 4));
        put16(file, cursor ? get16(img, 2) : get16(group, at + 6));
        put32(file, static_cast<std::uint32_t>(img.size() - skip));
        put32(file, static_cast<std::uint32_t>(offset));
        offset += img.size() - skip;
    }
    // Must append in the order the offsets were computed, again leaving out a cursor's 4 hotspot
    // bytes.
    for (std::size_t i = 0; i < images.size(); ++i)
        file.insert(file.end(), images[i].begin() + (cursor ? 4 : 0), images[i].end());
    return file;
}

} // namespace

HICON icon_from_file_bytes(std::span<const BYTE> bytes, bool cursor, int cx, int cy) {
    std::optional<IconFile> f = parse_icon_file(bytes);
    // best_image is dereferenced below, so a file with no readable image has to be turned away
    // here.
    if (!f || f->images.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // A size of zero or less asks for the system's icon or cursor size, each dimension on its own.
    if (cx <= 0)
        cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
    if (cy <= 0)
        cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
    auto icon = std::make_shared<Icon>();
    icon->is_icon = !cursor;
    // Copies the picture, because best_image gives a pointer and the parsed file goes away on
    // return. The picture keeps its own size; the wanted size only guides the choice.
    icon->image = *best_image(*f, cx, cy);
    return add(std::move(icon));
}

template <class C>
HICON icon_from_resource(HINSTANCE inst, const C* name, bool cursor, int cx, int cy) {
    // 12 and 14 are the group resource types for cursors and icons; the group is only a directory,
    // and its images are fetched one by one from it.
    std::span<const BYTE> group = resource_data(inst, name, cursor ? 12 : 14);
    if (group.empty())
        return nullptr;
    std::vector<BYTE> file = file_from_group<C>(inst, group, cursor);
    return icon_from_file_bytes(file, cursor, cx, cy);
}

// The template body is in this source file, so the two character types callers can use are
// instantiated here; another type would not link.
template HICON icon_from_resource<char>(HINSTANCE, const char*, bool, int, int);
template HICON icon_from_resource<WCHAR>(HINSTANCE, const WCHAR*, bool, int, int);

// True for icon handles as well, since both kinds share the table. A handle that is not found also
// sets the last error.
bool is_cursor_handle(HCURSOR cursor) {
    return icon_from(cursor) != nullptr;
}

CursorShape cursor_shape(HCURSOR c) {
    // The slot index is used directly as the enum value, so CursorShape must keep the same order
    // as the built-in cursor slots.
    if (auto i = system_cursor_index(c))
        return static_cast<CursorShape>(*i);
    return CursorShape::Arrow;
}

// Gives the pixels of a cursor made by a program. Null, built-in and unknown handles give nothing,
// which sends show_cursor_on_host to a plain shape instead.
std::optional<CursorImage> cursor_image(HCURSOR c) {
    if (!c || system_cursor_index(c))
        return std::nullopt;
    std::shared_ptr<Icon> icon = icons().share(kernel::to_value(c));
    if (!icon)
        return std::nullopt;
    const IconImage& im = icon->image;
    const std::size_t n = static_cast<std::size_t>(im.width) * im.height;
    // The loop below indexes both arrays up to n, so each must hold a full picture.
    if (im.width <= 0 || im.height <= 0 || im.color.size() < n || im.mask.size() < n)
        return std::nullopt;
    CursorImage out;
    out.width = im.width;
    out.height = im.height;
    out.hotspot = im.hotspot;
    out.argb.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // An ARGB picture cannot invert what lies beneath it. A masked pixel with a nonzero
        // colour, which would invert the screen, becomes solid black, and a masked black one
        // becomes transparent.
        std::uint32_t rgb = im.color[i] & 0xFFFFFF;
        if (im.alpha)
            out.argb[i] = im.color[i];
        else if (!im.mask[i])
            out.argb[i] = 0xFF000000u | rgb; // drawn as it is
        else
            out.argb[i] = rgb ? 0xFF000000u : 0; // inverted, or the screen shows
    }
    return out;
}

// Null hides the cursor, a program's own cursor is sent as pixels, and everything else goes by
// shape. An unknown handle ends up as the arrow.
void show_cursor_on_host(HCURSOR c) {
    if (!c) {
        display().set_cursor(CursorShape::Hidden);
        return;
    }
    if (std::optional<CursorImage> im = cursor_image(c)) {
        display().set_cursor_image(*im);
        return;
    }
    display().set_cursor(cursor_shape(c));
}

void reset_icons() {
    for (auto h : icons().handles())
        icons().remove(h);
    // The remembered handles refer to entries just removed, so they are dropped with them.
    shared_icons().clear();
}

} // namespace kestrel::user::services

using namespace kestrel;
using namespace kestrel::user::services;

HCURSOR WINAPI CreateCursor(HINSTANCE, int hx, int hy, int w, int h, const VOID* and_plane,
                            const VOID* xor_plane) {
    if (!kernel::gui_thread_check("CreateCursor"))
        return nullptr;
    if (!plausible_size(w, h) || !and_plane || !xor_plane) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->is_icon = false;
    icon->mono = true;
    IconImage& im = icon->image;
    im.width = w;
    im.height = h;
    im.hotspot = POINT{hx, hy};
    im.color.resize(static_cast<std::size_t>(w) * h);
    im.mask.resize(im.color.size());
    // Both planes use word-aligned rows. For a width of 20 each row takes 4 bytes, the last 12
    // bits being padding.
    int stride = word_stride(w);
    auto a = static_cast<const BYTE*>(and_plane);
    auto x = static_cast<const BYTE*>(xor_plane);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            std::size_t i = static_cast<std::size_t>(yy) * w + xx;
            im.mask[i] = bit(a, stride, xx, yy);
            im.color[i] = bit(x, stride, xx, yy) ? 0xFFFFFF : 0;
        }
    return add(std::move(icon));
}

HICON WINAPI CreateIcon(HINSTANCE, int w, int h, BYTE planes, BYTE bpp, const BYTE* and_bits,
                        const BYTE* xor_bits_in) {
    if (!kernel::gui_thread_check("CreateIcon"))
        return nullptr;
    int depth = planes * bpp;
    // Only monochrome and 32 bpp colour are read, and the test is on the product, so 1 plane of 32
    // bits passes while 1 plane of 8 does not.
    if (!plausible_size(w, h) || !and_bits || !xor_bits_in || (depth != 1 && depth != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->mono = depth == 1;
    IconImage& im = icon->image;
    im.width = w;
    im.height = h;
    // Icons have no hotspot parameter; the centre is stored, as in CreateIconIndirect.
    im.hotspot = POINT{w / 2, h / 2};
    im.color.resize(static_cast<std::size_t>(w) * h);
    im.mask.resize(im.color.size());
    int stride = word_stride(w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * w + x;
            im.mask[i] = bit(and_bits, stride, x, y);
            if (depth == 1) {
                im.color[i] = bit(xor_bits_in, stride, x, y) ? 0xFFFFFF : 0;
                continue;
            }
            std::uint32_t p;
            // 32 bpp rows need no padding, so the pixel index times 4 is the byte offset. memcpy
            // is used because the caller's buffer may not be aligned for a 32-bit read.
            std::memcpy(&p, xor_bits_in + i * 4, 4);
            im.color[i] = p;
            // One pixel with a nonzero top byte is enough to treat the whole icon as having alpha;
            // if all are zero the mask decides instead.
            im.alpha = im.alpha || (p >> 24) != 0;
        }
    return add(std::move(icon));
}

// Copies the pixels out of the given bitmaps and keeps no reference to them, so the caller still
// owns both and may delete them afterwards.
HICON WINAPI CreateIconIndirect(PICONINFO info) {
    if (!kernel::gui_thread_check("CreateIconIndirect"))
        return nullptr;
    if (!info || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int mw = 0, mh = 0, mbpp = 0;
    std::vector<std::uint32_t> mask;
    if (!read_bitmap(info->hbmMask, mw, mh, mask, mbpp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->is_icon = info->fIcon != FALSE;
    IconImage& im = icon->image;
    auto white = [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; };
    if (info->hbmColor) {
        int cw = 0, ch = 0, cbpp = 0;
        std::vector<std::uint32_t> color;
        // The mask may be taller than the colour image but not narrower or shorter. Rows are
        // top-down and equally wide, so the first rows of the mask line up with the picture.
        if (!read_bitmap(info->hbmColor, cw, ch, color, cbpp) || cw != mw || ch > mh) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        im.width = cw;
        im.height = ch;
        im.color = std::move(color);
        im.mask.resize(im.color.size());
        for (std::size_t i = 0; i < im.mask.size(); ++i)
            im.mask[i] = white(mask[i]);
        // Only a 32 bpp source can carry alpha; for other depths the top byte of the converted
        // pixels means nothing and is cleared below.
        if (cbpp == 32)
            for (std::uint32_t p : im.color)
                im.alpha = im.alpha || (p >> 24) != 0;
        if (!im.alpha)
            for (std::uint32_t& p : im.color)
                p &= 0xFFFFFF;
    } else {
        // Monochrome: the mask bitmap holds the AND plane over the XOR plane.
        if (mh % 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        icon->mono = true;
        im.width = mw;
        im.height = mh / 2;
        std::size_t n = static_cast<std::size_t>(mw) * im.height;
        im.mask.resize(n);
        im.color.resize(n);
        // The XOR plane begins n pixels in, right below the AND plane: a 32 by 64 mask gives a 32
        // by 32 icon, with its XOR bits from pixel 1024 on.
        for (std::size_t i = 0; i < n; ++i) {
            im.mask[i] = white(mask[i]);
            im.color[i] = white(mask[n + i]) ? 0xFFFFFF : 0;
        }
    }
    if (icon->is_icon)
        im.hotspot = POINT{im.width / 2, im.height / 2};
    else
        im.hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    return add(std::move(icon));
}

// Makes new bitmaps on each call, which the caller must delete. They are in the layout
// CreateIconIndirect reads, so the result can be passed back to it.
BOOL WINAPI GetIconInfo(HICON h, PICONINFO info) {
    if (!kernel::gui_thread_check("GetIconInfo"))
        return FALSE;
    std::shared_ptr<Icon> icon = icon_from(h);
    if (!icon)
        return FALSE;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const IconImage& im = icon->image;
    info->fIcon = icon->is_icon;
    info->xHotspot = static_cast<DWORD>(im.hotspot.x);
    info->yHotspot = static_cast<DWORD>(im.hotspot.y);
    if (icon->mono) {
        // A monochrome icon has no colour bitmap; its XOR plane is put under the AND plane in one
        // mask of double height, so 32 by 32 gives 32 by 64.
        std::vector<std::uint8_t> both = im.mask;
        std::vector<std::uint8_t> x = xor_bits(im);
        both.insert(both.end(), x.begin(), x.end());
        info->hbmMask = make_mono(im.width, im.height * 2, both);
        info->hbmColor = nullptr;
    } else {
        info->hbmMask = make_mono(im.width, im.height, im.mask);
        info->hbmColor = make_color(im.width, im.height, im.color);
    }
    return TRUE;
}

namespace {

// With no module the built-in icons; otherwise the module's group
// resource at the system icon size.
template <class C>
HICON load_icon(const char* api, HINSTANCE inst, const C* name) {
    if (!kernel::gui_thread_check(api))
        return nullptr;
    if (inst)
        return icon_from_resource(inst, name, false, 0, 0);
    // The built-in icons are known by number only, so a string name without a module is reported
    // as not found.
    HICON h = IS_INTRESOURCE(name) ? system_icon(reinterpret_cast<ULONG_PTR>(name)) : nullptr;
    if (!h)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return h;
}

} // namespace

HICON WINAPI LoadIconW(HINSTANCE inst, LPCWSTR name) {
    return load_icon("LoadIconW", inst, name);
}

HICON WINAPI LoadIconA(HINSTANCE inst, LPCSTR name) {
    return load_icon("LoadIconA", inst, name);
}

HICON WINAPI CopyIcon(HICON h) {
    if (!kernel::gui_thread_check("CopyIcon"))
        return nullptr;
    std::shared_ptr<Icon> icon = icon_from(h);
    if (!icon)
        return nullptr;
    // Duplicates the pixels as well, so the copy does not depend on the original. Clearing
    // `shared` lets DestroyIcon free the copy even when it was made from a built-in picture.
    auto copy = std::make_shared<Icon>(*icon);
    copy->shared = false;
    return add(std::move(copy));
}

BOOL WINAPI DestroyIcon(HICON h) {
    if (!kernel::gui_thread_check("DestroyIcon"))
        return FALSE;
    std::shared_ptr<Icon> icon = icon_from(h);
    if (!icon)
        return FALSE;
    // Destroying a built-in icon or cursor reports success but leaves it in place, as other
    // holders use the same handle.
    if (!icon->shared)
        icons().remove(kernel::to_value(h));
    return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR h) {
    return DestroyIcon(h);
}

BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH back,
                       UINT flags) {
    if (!kernel::gui_thread_check("DrawIconEx"))
        return FALSE;
    std::shared_ptr<Icon> icon = icon_from(h);
    if (!icon)
        return FALSE;
    if (GetObjectType(dc) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // With neither the mask nor the image bit set nothing would be drawn, so both are turned on.
    if (!(flags & DI_NORMAL))
        flags |= DI_NORMAL;
    // A zero size means the system size if DI_DEFAULTSIZE is set and the picture's own size
    // otherwise. Width and height are settled separately.
    if (!cx)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(icon->is_icon ? SM_CXICON : SM_CXCURSOR)
                                      : icon->image.width;
    if (!cy)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(icon->is_icon ? SM_CYICON : SM_CYCURSOR)
                                      : icon->image.height;
    return draw(dc, x, y, *icon, cx, cy, back, flags);
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON h) {
    return DrawIconEx(dc, x, y, h, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// The returned handle has special values: null for a file that cannot be opened or an index with
// no icon, 1 for a file that does not parse as an icon file, and the count itself when index is
// 0xFFFFFFFF.
HICON WINAPI ExtractIconW(HINSTANCE, LPCWSTR path, UINT index) {
    if (!kernel::gui_thread_check("ExtractIconW"))
        return nullptr;
    if (!path)
        return nullptr;
    bool found = false;
    std::vector<BYTE> bytes = read_file(reinterpret_cast<const char16_t*>(path), found);
    if (!found)
        return nullptr;
    std::optional<IconFile> f = parse_icon_file(bytes);
    if (!f)
        return reinterpret_cast<HICON>(1); // not a file icons come from
    // An icon file is one icon, however many sizes it holds.
    int count = f->images.empty() ? 0 : 1;
    if (index == 0xFFFFFFFF)
        return reinterpret_cast<HICON>(static_cast<INT_PTR>(count));
    if (index != 0 || !count)
        return nullptr;
    const IconImage* best =
        best_image(*f, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    auto icon = std::make_shared<Icon>();
    // A .cur file yields a cursor, which affects the default size DrawIconEx picks and the kind
    // GetIconInfo reports.
    icon->is_icon = !f->cursor;
    icon->image = *best;
    return add(std::move(icon));
}

HICON WINAPI ExtractIconA(HINSTANCE inst, LPCSTR path, UINT index) {
    if (!path)
        return nullptr;
    // A length of -1 makes the count include the terminator. If the conversion fails n is 0, and
    // the buffer still gets one zero unit, so the wide call sees an empty path.
    int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(std::max(n, 1)), u'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, reinterpret_cast<LPWSTR>(wide.data()), n);
    return ExtractIconW(inst, reinterpret_cast<LPCWSTR>(wide.c_str()), index);
}
