// BMP files as device bitmaps, bitmap sizes and the resource module.
#include "source/winapi/bitmaps.h"

#include "runtime/function.h"
#include "runtime/value.h"
#include "source/winapi/bitmap_state.h"
#include "source/winapi/dib.h"
#include "source/winapi/handles.h"
#include "source/winapi/resources.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kestrel {

namespace {

// A resource name or type argument: a string as a name, a number as an
// integer id; `keep` holds the string for the call. Null for anything else.
LPCSTR resource_id(const rt::Value& v, std::string& keep) {
    // For a string the result points into keep, so keep must outlive the use of the pointer and
    // stay unchanged meanwhile. Callers that need two names at once pass two separate strings.
    if (v.is_string()) {
        keep = v.str();
        return keep.c_str();
    }
    if (v.is_number())
        return MAKEINTRESOURCEA(static_cast<WORD>(v.as_int()));
    return nullptr;
}

// The image is checked first and GDI is reached only when the check yields a DIB; a refused image
// gives null.
HBITMAP bitmap_from_bmp_bytes(HDC dc, const BYTE* data, std::size_t size) {
    const auto dib = check_bmp_file(data, size);
    return dib ? bitmap_from_dib(dc, *dib) : nullptr;
}

} // namespace

HBITMAP read_bitmap(HDC dc, std::string_view file) {
    HBITMAP bm = bitmap_from_bmp_file(dc, file);
    // A picture that is not there is no error (the brush or control goes
    // without it), but a debugging session is told which file it was.
    if (!bm) {
        const std::string note =
            "kestrel: cannot read the bitmap file \"" + std::string(file) + "\"\n";
        OutputDebugStringA(note.c_str());
    }
    // Reached with a null handle too, when the file could not be read.
    ks_add_resource(bm, "BMP");
    return bm;
}

HBITMAP create_mem_bitmap(HDC dc, std::string_view image) {
    // The length comes from the view and not from a terminator, because a BMP image is binary and
    // holds zero bytes.
    HBITMAP bm =
        bitmap_from_bmp_bytes(dc, reinterpret_cast<const BYTE*>(image.data()), image.size());
    ks_add_resource(bm, "BMP");
    return bm;
}

const std::vector<BYTE>& eye_bmp_image() {
    // Drawn once: an almond-shaped white eye with a blue iris and a black
    // pupil on the button face, outlined in black.
    static const std::vector<BYTE> image = [] {
        constexpr int kSide = 32;
        constexpr DWORD kTable = 256 * 4, kBits = kSide * kSide;
        // File header, info header, colour table and pixels follow one another: 14 + 40 + 1024 +
        // 1024 = 2102 bytes, with the pixels starting at 1078. Rows of 32 one-byte pixels are
        // already a multiple of four, so they need no padding. Header fields not set below stay
        // zero; a zero count of used colours means the full table of 256.
        std::vector<BYTE> b(14 + 40 + kTable + kBits, 0);
        auto put16 = [&](std::size_t at, WORD v) { std::memcpy(&b[at], &v, 2); };
        auto put32 = [&](std::size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); };
        put16(0, 0x4d42);
        put32(2, static_cast<DWORD>(b.size()));
        put32(10, 14 + 40 + kTable);
        put32(14, 40);
        put32(18, kSide);
        // A positive height means the rows are stored bottom up, so y = 0 below is the lowest row
        // of the picture.
        put32(22, kSide);
        put16(26, 1);
        put16(28, 8);
        put32(34, kBits);
        enum : BYTE { Face, Black, White, Iris, Shade };
        const BYTE colors[][3] = {
            {192, 192, 192}, {0, 0, 0}, {255, 255, 255}, {200, 96, 32}, {128, 128, 128}};
        // Each table entry takes four bytes, of which the last stays zero. Entries from 5 upwards
        // stay black and no pixel uses them.
        for (int i = 0; i < 5; ++i)
            std::memcpy(&b[54 + 4 * i], colors[i], 3); // blue, green, red
        BYTE* px = &b[54 + kTable];
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // The centre lies between pixels 15 and 16. The lid is an ellipse with half-axes
                // 15 and 9, while r2 is the plain squared distance for the round pupil (radius 3)
                // and iris (radius 7). At x = 20, y = 15, lid is about 0.09 and r2 is 20.5, which
                // gives the iris.
                const double dx = (x - 15.5) / 15.0, dy = (y - 15.5) / 9.0;
                const double lid = dx * dx + dy * dy;
                const double r2 = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5);
                BYTE c = Face;
                if (lid <= 1.0)
                    c = r2 <= 9.0 ? Black : r2 <= 49.0 ? Iris : White;
                // Painted after the eye so that the outline replaces the white near the rim. The
                // iris is not touched: its highest lid value is about 49 / 81 = 0.6, below the 0.8
                // where the outline begins.
                if (lid > 0.8 && lid <= 1.0)
                    c = Black;
                if (lid > 1.0 && lid <= 1.15 && y > 16)
                    c = Shade;
                px[y * kSide + x] = c;
            }
        return b;
    }();
    // The image is static, so the reference and views into it stay valid between calls.
    return image;
}

HBITMAP ks_bitmap(HDC dc) {
    const auto& img = eye_bmp_image();
    return create_mem_bitmap(
        dc, std::string_view(reinterpret_cast<const char*>(img.data()), img.size()));
}

int bmp_width(HBITMAP bitmap) {
    BITMAP bm{};
    // A null handle, or one GetObjectA does not accept as a bitmap, gives 0, which callers can
    // take as having no size.
    return bitmap && GetObjectA(bitmap, sizeof bm, &bm) ? bm.bmWidth : 0;
}

int bmp_height(HBITMAP bitmap) {
    BITMAP bm{};
    return bitmap && GetObjectA(bitmap, sizeof bm, &bm) ? bm.bmHeight : 0;
}

// Makes a new bitmap and leaves the source as it was; the caller owns the result, which is not
// entered in the resource list here. The source must not be selected into another DC, since GDI
// allows a bitmap in only one at a time.
HBITMAP resize_bmp(HBITMAP bitmap, int width, int height, bool halftone) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm))
        return nullptr;
    HDC src = CreateCompatibleDC(nullptr);
    HDC dst = CreateCompatibleDC(nullptr);
    HBITMAP out = nullptr;
    if (src && dst) {
        HGDIOBJ old_src = SelectObject(src, bitmap);
        // Made compatible with src after the bitmap is selected there, so the copy takes its
        // colour format. A fresh memory DC such as dst holds a monochrome bitmap, and asking it
        // would give a black and white copy.
        out = CreateCompatibleBitmap(src, width, height);
        if (out) {
            HGDIOBJ old_dst = SelectObject(dst, out);
            if (halftone)
                SetStretchBltMode(dst, HALFTONE);
            StretchBlt(dst, 0, 0, width, height, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
            // The old bitmaps go back before the DCs are deleted, so that the result is handed out
            // free of any DC and the source can be selected again.
            SelectObject(dst, old_dst);
        }
        SelectObject(src, old_src);
    }
    if (src)
        DeleteDC(src);
    if (dst)
        DeleteDC(dst);
    return out;
}

HBITMAP load_bitmap(HINSTANCE instance, LPCSTR name) {
    HBITMAP bm = LoadBitmapA(instance, name);
    ks_add_resource(bm, "BMP");
    return bm;
}

HBITMAP file_or_resource_bitmap(HMODULE resources, const rt::Value& name) {
    // An existing file settles the choice: if it cannot be read as a bitmap the result is null,
    // and no resource of that name is tried.
    if (name.is_string() &&
        GetFileAttributesA(name.to_std_string().c_str()) != INVALID_FILE_ATTRIBUTES)
        return read_bitmap(nullptr, name.str());
    std::string keep;
    LPCSTR id = resource_id(name, keep);
    return id ? load_bitmap(resources, id) : nullptr;
}

HRSRC find_resource(HMODULE module, LPCSTR name, LPCSTR type) {
    return FindResourceA(module, name, type);
}

// ---------------------------------------------------------------------------
// Resource module

HMODULE set_resources(std::string_view dll_name) {
    auto& s = bitmap_state();
    const std::string name(dll_name);
    const ATOM atom = GlobalAddAtomA(name.c_str());
    // Cleared before anything can fail, so an unsuccessful call leaves the application as the
    // resource module and not the DLL chosen earlier.
    s.resource_module = nullptr;
    if (!atom)
        return nullptr;
    // Atoms ignore case, so two spellings of a name that differ only in case find the same entry.
    // A repeated name raises the atom's count to 2 and the deletion below brings it back to 1.
    auto it = std::find_if(s.dlls.begin(), s.dlls.end(),
                           [&](const ResourceDll& d) { return d.atom == atom; });
    if (it != s.dlls.end()) {
        GlobalDeleteAtom(atom); // the list holds one reference per DLL
        s.resource_module = it->module;
        return s.resource_module;
    }
    HMODULE module = LoadLibraryA(name.c_str());
    if (!module) {
        GlobalDeleteAtom(atom);
        return nullptr;
    }
    // Each entry owns one load of the library and one atom reference, which free_resources() and
    // BitmapState::reset() give back.
    s.dlls.push_back({atom, module});
    s.resource_module = module;
    return module;
}

HMODULE set_resources(HMODULE module) {
    // The module stays the caller's: it is not put in the list, so free_resources() forgets it
    // without unloading it. Null selects the application again.
    bitmap_state().resource_module = module;
    return module;
}

HMODULE get_resources() {
    HMODULE m = bitmap_state().resource_module;
    return m ? m : GetModuleHandleA(nullptr);
}

// Resource handles and pointers taken from these DLLs end with them, so finish using them first.
// The rest of the bitmap state is left alone, unlike in BitmapState::reset().
void free_resources() {
    auto& s = bitmap_state();
    for (const auto& d : s.dlls) {
        FreeLibrary(d.module);
        GlobalDeleteAtom(d.atom);
    }
    s.dlls.clear();
    s.resource_module = nullptr;
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

using rt::Args;
using rt::Value;

Value fn_readbitmap(Args a) {
    return handle_value(read_bitmap(value_handle<HDC>(a[0]), a[1].str()));
}
Value fn_createmembitmap(Args a) {
    return handle_value(create_mem_bitmap(value_handle<HDC>(a[0]), a[1].str()));
}
Value fn_ksbitmap(Args a) {
    return handle_value(ks_bitmap(value_handle<HDC>(a[0])));
}
Value fn_nbmpwidth(Args a) {
    return Value(bmp_width(value_handle<HBITMAP>(a[0])));
}
Value fn_nbmpheight(Args a) {
    return Value(bmp_height(value_handle<HBITMAP>(a[0])));
}
Value fn_resizebmp(Args a) {
    // The halftone argument may be left out and then counts as false.
    return handle_value(resize_bmp(value_handle<HBITMAP>(a[0]), static_cast<int>(a[1].as_int()),
                                   static_cast<int>(a[2].as_int()),
                                   a.pcount() > 3 && a[3].logical()));
}
Value fn_createcompatiblebitmap(Args a) {
    return handle_value(CreateCompatibleBitmap(
        value_handle<HDC>(a[0]), static_cast<int>(a[1].as_int()), static_cast<int>(a[2].as_int())));
}

Value fn_loadbitmap(Args a) {
    std::string keep;
    LPCSTR name = resource_id(a[1], keep);
    if (!name) // neither a name nor an id: nothing to load
        return Value::integer(0);
    return handle_value(load_bitmap(value_handle<HINSTANCE>(a[0]), name));
}
Value fn_findresource(Args a) {
    std::string name_keep, type_keep;
    LPCSTR name = resource_id(a[1], name_keep);
    LPCSTR type = resource_id(a[2], type_keep);
    // Both must be usable: a missing name or type answers 0 without a search.
    if (!name || !type)
        return Value::integer(0);
    return handle_value(find_resource(value_handle<HMODULE>(a[0]), name, type));
}
Value fn_setresources(Args a) {
    if (a[0].is_string())
        return handle_value(set_resources(a[0].str()));
    if (a[0].is_number())
        return handle_value(set_resources(value_handle<HMODULE>(a[0])));
    // Any other argument changes nothing and reports the module as set, without the application in
    // its place that GETRESOURCES would give.
    return handle_value(bitmap_state().resource_module);
}
Value fn_getresources(Args) {
    return handle_value(get_resources());
}
Value fn_freeresources(Args) {
    free_resources();
    return Value();
}

const rt::FunctionRegistrar r1("READBITMAP", &fn_readbitmap);
const rt::FunctionRegistrar r2("CREATEMEMBITMAP", &fn_createmembitmap);
const rt::FunctionRegistrar r3("KSBITMAP", &fn_ksbitmap);
const rt::FunctionRegistrar r4("NBMPWIDTH", &fn_nbmpwidth);
const rt::FunctionRegistrar r5("NBMPHEIGHT", &fn_nbmpheight);
const rt::FunctionRegistrar r6("RESIZEBMP", &fn_resizebmp);
const rt::FunctionRegistrar r7("CREATECOMPATIBLEBITMAP", &fn_createcompatiblebitmap);
const rt::FunctionRegistrar r8("SETRESOURCES", &fn_setresources);
const rt::FunctionRegistrar r9("GETRESOURCES", &fn_getresources);
const rt::FunctionRegistrar r10("FREERESOURCES", &fn_freeresources);
const rt::FunctionRegistrar r11("LOADBITMAP", &fn_loadbitmap);
const rt::FunctionRegistrar r12("FINDRESOURCE", &fn_findresource);

} // namespace

} // namespace kestrel
