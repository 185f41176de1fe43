// The services' view of the display driver, the classes they register at
// start-up, and their reset for tests.
#include "platform/user/services/services.h"

#include "platform/user/controls/kit.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/wm.h"

namespace kestrel::user::services {

DisplayDriver& display() {
    return driver();
}

void register_service_classes() {
    dialog::ensure_dialog_class();
    controls::register_controls();
}

void reset_services() {
    reset_clipboard();
    reset_caret();
    reset_drops();
    reset_accelerators();
    reset_icons();
    reset_beeps();
    dialog::reset_dialogs();
}

} // namespace kestrel::user::services
