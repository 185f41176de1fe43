// BMP files and packed DIBs from outside: the reader must refuse or decode
// every byte string without reading past its end, and a picture it accepts
// is no larger than the limits allow.
#include "platform/gdi/dib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel::gdi;
    auto check = [](const std::shared_ptr<Surface>& s) {
        if (s && (s->width() <= 0 || s->height() <= 0 || s->width() > (1 << 15) ||
                  s->height() > (1 << 15)))
            std::abort();
    };
    check(decode_bmp(data, size));
    // The same bytes after a file header, read as a packed DIB.
    if (size > sizeof(BITMAPFILEHEADER))
        check(decode_packed_dib(data + sizeof(BITMAPFILEHEADER), size - sizeof(BITMAPFILEHEADER)));
    return 0;
}
