// The built-in cursor and icon pictures, drawn by our own code so that
// they look the same everywhere: the IDC_* cursors in black and white and
// the IDI_* icons in colour, each 32 x 32.
#pragma once

#include "platform/user/services/ico.h"

namespace kestrel::user::services {

inline constexpr int kSystemCursorCount = 14;
// The cursors in LoadCursor id order (IDC_ARROW, IDC_IBEAM, ... IDC_HELP).
IconImage system_cursor_image(int index);

// IDI_APPLICATION (32512) ... IDI_SHIELD (32518); nullopt for other ids.
std::optional<IconImage> system_icon_image(ULONG_PTR id);

} // namespace kestrel::user::services
