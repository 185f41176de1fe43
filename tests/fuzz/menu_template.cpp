// Menu templates from outside (resources, LoadMenuIndirect): the reader
// must refuse or accept every byte string without reading past its end,
// and a menu it makes must be whole enough to walk and destroy.
#include "platform/user/menu/template.h"

#include <win32/winuser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

int walk(HMENU m, int depth) {
    if (depth > 64)
        std::abort(); // deeper than any menu the reader may make
    int n = GetMenuItemCount(m);
    for (int i = 0; i < n; ++i)
        if (HMENU sub = GetSubMenu(m, i))
            walk(sub, depth + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HMENU m = kestrel::user::menu::menu_from_template(std::span<const BYTE>(data, size));
    if (!m)
        return 0;
    if (walk(m, 0) < 0 || !DestroyMenu(m))
        std::abort();
    return 0;
}
