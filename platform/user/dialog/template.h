// Dialog templates: the in-memory description a dialog is built from.
//
// A template is little-endian bytes: a header (classic, or the extended form
// whose first words are 1 and 0xFFFF), the menu, class and title as a name
// or an ordinal, the font when DS_SETFONT is set, then one item per control,
// each starting on a DWORD boundary counted from the start of the template.
// Templates come from resources and byte strings built by programs, so the
// reader trusts nothing: every field is checked against the end of the
// bytes, and a template that is short or claims more than it holds is
// refused as a whole.
#pragma once

#include <win32/windef.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrel::user::dialog {

// A class, menu or title field: empty, an ordinal (0xFFFF then a WORD), or a
// zero-terminated UTF-16 name.
struct NameOrOrdinal {
    std::u16string name;
    WORD ordinal = 0;
    bool has_ordinal = false;

    bool empty() const { return !has_ordinal && name.empty(); }
};

struct ItemTemplate {
    DWORD help_id = 0;
    DWORD style = 0;
    DWORD exstyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal cls;
    NameOrOrdinal title;
    // The creation data handed to the control in CREATESTRUCT: the size word
    // followed by the bytes it counts, within the template. Empty when none.
    std::span<const BYTE> creation_data;
};

struct DialogTemplate {
    bool extended = false;
    DWORD help_id = 0;
    DWORD style = 0;
    DWORD exstyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal cls;
    std::u16string title;

    bool has_font = false;
    WORD point_size = 0;
    WORD weight = 0; // extended templates only; 0 = normal
    bool italic = false;
    BYTE charset = 1; // DEFAULT_CHARSET unless the extended template says
    std::u16string face;

    std::vector<ItemTemplate> items;
};

// Reads a template of `bytes`; nullopt when it is truncated or malformed.
// Item creation data spans point into `bytes`.
std::optional<DialogTemplate> parse_template(std::span<const BYTE> bytes);

// The class name of a predefined control ordinal (0x0080 button ... 0x0085
// combo box), or empty.
std::u16string_view control_class_name(WORD ordinal);

} // namespace kestrel::user::dialog
