// Dialog templates laid out in memory, as a resource compiler writes them:
// the common dialogs build theirs with this and run them through the
// public dialog functions.
#pragma once

#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <string_view>
#include <vector>

namespace kestrel::comdlg {

class DialogTemplate {
public:
    // A modal frame with a caption in 8-point MS Sans Serif; x, y, cx, cy
    // in dialog units.
    DialogTemplate(std::u16string_view title, short cx, short cy, DWORD extra_style = 0);

    // An item of a predefined class ("BUTTON", "EDIT", ...), WS_CHILD and
    // WS_VISIBLE added.
    void add(std::u16string_view cls, std::u16string_view text, WORD id, DWORD style, short x,
             short y, short cx, short cy);

    // The bytes, for DialogBoxIndirectParamW.
    LPCDLGTEMPLATEW get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()); }
    size_t size() const { return bytes_.size(); }

private:
    void put16(unsigned v);
    void put32(unsigned long v);
    void put_string(std::u16string_view s);
    void pad4();

    std::vector<BYTE> bytes_;
    size_t count_at_ = 0; // where the item count is stored
};

} // namespace kestrel::comdlg
