// The reader of menu templates, for LoadMenu, LoadMenuIndirect and the menu
// a dialog template names.
#pragma once

#include <win32/winuser.h>

#include <span>

namespace kestrel::user::menu {

// A menu made from template bytes, read no further than their end; nullptr
// with ERROR_INVALID_DATA when they are truncated or malformed.
HMENU menu_from_template(std::span<const BYTE> bytes);

} // namespace kestrel::user::menu
