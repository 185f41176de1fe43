// The .RES reader on arbitrary bytes: it must refuse or list entries that
// lie wholly inside the input.
#include "platform/kernel/resources.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto entries = kestrel::kernel::parse_res({data, size});
    if (!entries)
        return 0;
    for (const auto& e : *entries)
        if (e.offset > size || e.size > size - e.offset)
            std::abort();
    return 0;
}
