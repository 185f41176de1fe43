// The message box behind MessageBox, MessageBoxEx and MessageBoxIndirect in
// both character sets; the other system boxes build on the same dialog.
#pragma once

#include <win32/winuser.h>

namespace kestrel::user::msgbox {

// Shows the box and answers the id of the button that ended it, or 0 with
// the last error set when the style or the owner is not valid.
int show(const MSGBOXPARAMSW& p);

} // namespace kestrel::user::msgbox
