// The framework's BMP and DIB readers on bytes from outside: every input is
// refused or becomes a bitmap and a DIB block that draw and free cleanly,
// without a read past the data.
#include "source/winapi/bitmaps.h"
#include "source/winapi/dib.h"
#include "source/winapi/resources.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel;
    static HDC canvas = [] {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateBitmap(16, 16, 1, 32, nullptr));
        return dc;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (HBITMAP bm = create_mem_bitmap(nullptr, bytes); bm && !delete_object(bm))
        std::abort();
    if (auto dib = check_bmp_file(data, size)) {
        if (dib->info_bytes == 0 || dib->bits < data || dib->bits + dib->bits_bytes > data + size)
            std::abort();
        HGLOBAL block = global_from_dib(*dib);
        // The block must check out as a packed DIB by itself.
        if (block && !LockedDib(block).view())
            std::abort();
        dib_draw(canvas, block, nullptr, 0, 0, 0, 0, 0);
        dib_draw(canvas, block, nullptr, -3, -5, 7, 3, 0);
        HPALETTE pal = dib_palette(block);
        delete_object(pal);
        GlobalFree(block);
    }
    // The same bytes after a file header, as a packed DIB.
    if (size > 14)
        check_packed_dib(data + 14, size - 14);
    resource_state().reset();
    return 0;
}
