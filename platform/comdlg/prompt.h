// The questions and warnings the common dialogs put to the user, with the
// buttons and answers of a message box (MB_OK, MB_YESNO; IDOK, IDYES, IDNO).
#pragma once

#include <win32/winuser.h>

#include <string_view>

namespace kestrel::comdlg {

int prompt(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);

} // namespace kestrel::comdlg
