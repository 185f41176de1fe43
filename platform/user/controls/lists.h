// What the list box and the combo box share: the order of item texts, the
// directory listing behind LB_DIR / CB_DIR and the DlgDir calls, and the
// hooks between a combo box and its popup list.
#pragma once

#include <win32/winuser.h>

#include <functional>
#include <string>
#include <string_view>

namespace kestrel::user::controls {

// Compares two item texts without regard to case: below 0, 0 or above 0.
int compare_nocase(std::u16string_view a, std::u16string_view b);
// `text` begins with `prefix`, without regard to case.
bool starts_nocase(std::u16string_view text, std::u16string_view prefix);

// The names LB_DIR lists for `file_pattern` and the DDL_ flags, each handed to
// `add` ("name", "[folder]", "[-c-]"); false when the file_pattern cannot be read.
bool list_directory(std::u16string_view file_pattern, UINT flags,
                    const std::function<void(const std::u16string&)>& add);

// DlgDirList and DlgDirListComboBox over either control: `reset`, `dir`
// and `get_text` are the control's messages, `sel` its GETCURSEL.
struct DirMessages {
    UINT reset, dir, get_cursel, get_textlen, get_text;
};
int dlg_dir_list(HWND dlg, LPWSTR file_pattern, int id, int static_id, UINT flags,
                 const DirMessages& m);
BOOL dlg_dir_select(HWND dlg, LPWSTR out, int count, int id, const DirMessages& m);
extern const DirMessages kListDirMessages;
extern const DirMessages kComboDirMessages;

// The popup list of a combo box tells the combo box that the user ended it:
// with a choice (`chosen`) or by going away.
void combo_list_ended(HWND combo, bool chosen);
// The list box's window class for a combo box's popup list.
inline constexpr char16_t kComboListClass[] = u"ComboLBox";

} // namespace kestrel::user::controls
