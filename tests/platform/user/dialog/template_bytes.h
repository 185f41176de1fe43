// Builds dialog templates byte by byte, as a program or a resource compiler
// lays them out.
#pragma once

#include <win32/windef.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kestrel::user::test {

using Bytes = std::vector<BYTE>;
// A class or title field: a name, or an ordinal.
using Field = std::variant<std::u16string, WORD>;

inline void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}
inline void put32(Bytes& b, unsigned long v) {
    put16(b, static_cast<unsigned>(v & 0xFFFF));
    put16(b, static_cast<unsigned>(v >> 16));
}
inline void put_string(Bytes& b, const std::u16string& s) {
    for (char16_t c : s)
        put16(b, c);
    put16(b, 0);
}
inline void put_field(Bytes& b, const Field& f) {
    if (auto* w = std::get_if<WORD>(&f)) {
        put16(b, 0xFFFF);
        put16(b, *w);
        return;
    }
    put_string(b, std::get<std::u16string>(f));
}
inline void pad4(Bytes& b) {
    while (b.size() % 4)
        b.push_back(0);
}

struct ItemSpec {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    Field cls = std::u16string(u"BUTTON");
    Field title = std::u16string();
    Bytes data = {};
    DWORD exstyle = 0;
};

// A classic template; `font` adds the point size and face (set DS_SETFONT
// in the style yourself, so tests can also lie about it).
inline Bytes dialog_bytes(DWORD style, short x, short y, short cx, short cy,
                          const std::u16string& title, const std::vector<ItemSpec>& items,
                          const std::u16string& face = {}, WORD points = 0,
                          const Field& cls = std::u16string()) {
    Bytes b;
    put32(b, style);
    put32(b, 0);
    put16(b, static_cast<unsigned>(items.size()));
    for (short v : {x, y, cx, cy})
        put16(b, static_cast<WORD>(v));
    put16(b, 0); // no menu
    put_field(b, cls);
    put_string(b, title);
    if (!face.empty()) {
        put16(b, points);
        put_string(b, face);
    }
    for (const ItemSpec& it : items) {
        pad4(b);
        put32(b, it.style);
        put32(b, it.exstyle);
        for (short v : {it.x, it.y, it.cx, it.cy})
            put16(b, static_cast<WORD>(v));
        put16(b, it.id);
        put_field(b, it.cls);
        put_field(b, it.title);
        put16(b, static_cast<unsigned>(it.data.size()));
        b.insert(b.end(), it.data.begin(), it.data.end());
    }
    return b;
}

} // namespace kestrel::user::test
