// The INI reader on arbitrary bytes: whatever it reads must write out and
// read back the same, every listed name must be found again, and edits must
// not disturb the other sections.
#include "platform/kernel/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kestrel::kernel::IniDocument;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::parse(bytes);
    std::string once = doc.serialize();
    if (IniDocument::parse(once).serialize() != once)
        std::abort();
    auto names = doc.section_names();
    for (const auto& name : names) {
        if (!doc.has_section(name))
            std::abort();
        for (const auto& key : doc.keys(name))
            if (!doc.value(name, key))
                std::abort();
    }
    doc.set("fuzz", "key", "value");
    if (doc.value("FUZZ", "KEY") != "value")
        std::abort();
    doc.erase_section("fuzz");
    if (doc.has_section("fuzz") || doc.section_names().size() > names.size())
        std::abort();
    return 0;
}
