// Builds compiled resource files byte by byte for the loader tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::test {

class ResBuilder {
public:
    using Bytes = std::vector<std::uint8_t>;

    // A type or name: an ordinal, or a string when `text` is not empty.
    struct Id {
        std::uint16_t ordinal = 0;
        std::u16string text;
        Id(int n) : ordinal(static_cast<std::uint16_t>(n)) {}
        Id(const char16_t* s) : text(s) {}
    };

    ResBuilder() { add(0, 0, {}, 0); } // the empty entry that opens the file

    ResBuilder& add(Id type, Id name, const Bytes& data, std::uint16_t language = 0x0409) {
        Bytes head;
        put_id(head, type);
        put_id(head, name);
        while ((8 + head.size()) % 4)
            head.push_back(0);
        put32(head, 0);        // DataVersion
        put16(head, 0x1030);   // MemoryFlags
        put16(head, language); // LanguageId
        put32(head, 0);        // Version
        put32(head, 0);        // Characteristics
        put32(bytes_, static_cast<std::uint32_t>(data.size()));
        put32(bytes_, static_cast<std::uint32_t>(8 + head.size()));
        bytes_.insert(bytes_.end(), head.begin(), head.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }
    std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

    static void put16(Bytes& b, std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    static void put32(Bytes& b, std::uint32_t v) {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    }

private:
    static void put_id(Bytes& b, const Id& id) {
        if (id.text.empty()) {
            put16(b, 0xFFFF);
            put16(b, id.ordinal);
            return;
        }
        for (char16_t c : id.text)
            put16(b, c);
        put16(b, 0);
    }

    Bytes bytes_;
};

} // namespace kestrel::test
