// Dialog templates laid out in memory for the common dialogs.
#include "platform/comdlg/template.h"

namespace kestrel::comdlg {

// Writes the header fields in the fixed order the dialog manager reads them; add() then appends
// items behind it.
DialogTemplate::DialogTemplate(std::u16string_view title, short cx, short cy, DWORD extra_style) {
    put32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK |
          extra_style);
    put32(0);
    // An offset, not a pointer, since the vector may move its bytes as it grows.
    count_at_ = bytes_.size();
    put16(0);
    for (short v : {short(0), short(0), cx, cy})
        put16(static_cast<WORD>(v));
    put16(0); // no menu
    put16(0); // the dialog class
    put_string(title);
    // DS_SETFONT above promises this point size and face name.
    put16(8);
    put_string(u"MS Sans Serif");
}

void DialogTemplate::add(std::u16string_view cls, std::u16string_view text, WORD id, DWORD style,
                         short x, short y, short cx, short cy) {
    // Each item must start on a DWORD boundary, and the strings before it may end off one.
    pad4();
    put32(style | WS_CHILD | WS_VISIBLE);
    put32(0);
    for (short v : {x, y, cx, cy})
        put16(static_cast<WORD>(v));
    put16(id);
    put_string(cls);
    put_string(text);
    put16(0); // no creation data
    // The count is stored low byte first: FF 00 (255) becomes 00 01 (256).
    WORD n = static_cast<WORD>(bytes_[count_at_] | (bytes_[count_at_ + 1] << 8));
    ++n;
    bytes_[count_at_] = static_cast<BYTE>(n);
    bytes_[count_at_ + 1] = static_cast<BYTE>(n >> 8);
}

void DialogTemplate::put16(unsigned v) {
    bytes_.push_back(static_cast<BYTE>(v));
    bytes_.push_back(static_cast<BYTE>(v >> 8));
}

void DialogTemplate::put32(unsigned long v) {
    put16(static_cast<unsigned>(v & 0xFFFF));
    put16(static_cast<unsigned>(v >> 16));
}

// An empty string is just the terminating zero word.
void DialogTemplate::put_string(std::u16string_view s) {
    for (char16_t c : s)
        put16(c);
    put16(0);
}

// A size of 50 grows to 52; 52 stays.
void DialogTemplate::pad4() {
    while (bytes_.size() % 4)
        bytes_.push_back(0);
}

} // namespace kestrel::comdlg
