// reset_framework(): every subsystem's reset in one place.
#include "source/state.h"

#include "runtime/lib/keys.h"
#include "runtime/object.h"
#include "source/classes/brush.h"
#include "source/classes/buttonbmp.h"
#include "source/classes/control.h"
#include "source/classes/dde.h"
#include "source/classes/dialog.h"
#include "source/classes/font.h"
#include "source/classes/menu.h"
#include "source/classes/menuitem.h"
#include "source/classes/timer.h"
#include "source/classes/window.h"
#include "source/function/errorsys.h"
#include "source/function/filenames.h"
#include "source/function/pulldown.h"
#include "source/winapi/bitmap_state.h"
#include "source/winapi/create.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/menu_draw.h"
#include "source/winapi/registry.h"
#include "source/winapi/resources.h"

namespace kestrel {

// Call it only when no framework object is still in use: brushes, fonts and resource DLLs are
// released here, so handles kept elsewhere go stale.
void reset_framework() {
    registry_state().reset();
    event_state().reset();
    window_state().reset();
    pulldown_state().reset();
    menu_state().reset();
    menu_item_state().reset();
    menu_draw_state().reset();
    dialog_state().reset();
    reset_controls();
    button_bmp_state().reset();
    create_state().reset();
    timer_state().reset();
    error_sys_state().reset();
    dde_state().reset();
    file_name_state().reset();
    // The caches delete their GDI objects, which leave the resource list,
    // so the list is reset after them.
    brush_state().reset();
    font_state().reset();
    // Besides forgetting its tables this unloads the resource DLLs and clears the chosen module,
    // after which get_resources() answers with the application's own module again.
    bitmap_state().reset();
    resource_state().reset();
    rt::reset_keys();
    // Class handles count from 1, so the loop includes class_count() itself: with three classes it
    // visits 1, 2 and 3. Handles without a class and classes without this data are passed over.
    // The assignment goes through the pointer, so the class's own value changes.
    for (std::uint32_t h = 1; h <= rt::Class::class_count(); ++h)
        if (rt::Class* cls = rt::Class::by_handle(h))
            if (rt::Value* registered = cls->class_data("lRegistered"))
                *registered = rt::Value();
}

} // namespace kestrel
