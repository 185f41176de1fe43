// Dialog templates from outside: the reader must refuse or accept every
// byte string without reading past its end, and an accepted template must
// describe only what its bytes hold.
#include "platform/user/dialog/template.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel::user::dialog;
    auto t = parse_template(std::span<const BYTE>(data, size));
    if (!t)
        return 0;
    for (const ItemTemplate& it : t->items) {
        const BYTE* begin = it.creation_data.data();
        if (!it.creation_data.empty() &&
            (begin < data || begin + it.creation_data.size() > data + size))
            std::abort();
    }
    return 0;
}
