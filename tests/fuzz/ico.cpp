// Icon and cursor files from outside: the reader must refuse or accept any
// bytes without reading past their end, and what it accepts must be a
// picture of the size it claims.
#include "platform/user/services/ico.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel::user::services;
    auto f = parse_icon_file(std::span<const BYTE>(data, size));
    if (!f)
        return 0;
    for (const IconImage& im : f->images) {
        std::size_t n = static_cast<std::size_t>(im.width) * im.height;
        if (im.width <= 0 || im.height <= 0 || im.color.size() != n || im.mask.size() != n)
            std::abort();
    }
    if (!f->images.empty() && !best_image(*f, 32, 32))
        std::abort();
    return 0;
}
