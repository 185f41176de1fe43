// The .reg reader on arbitrary bytes: it must refuse the file or answer
// changes that each name a predefined root, and value changes only inside
// a key that was named.
#include "platform/advapi/regfile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kestrel::advapi::RegChange;
    auto changes = kestrel::advapi::parse_registry_file(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!changes)
        return 0;
    bool in_key = false;
    for (const RegChange& c : *changes) {
        if (!c.root)
            std::abort();
        if (c.kind == RegChange::CreateKey || c.kind == RegChange::DeleteKey)
            in_key = c.kind == RegChange::CreateKey;
        else if (!in_key)
            std::abort();
    }
    return 0;
}
