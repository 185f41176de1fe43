// The services' view of the display driver, and their reset for tests.
#include "platform/user/services/services.h"

#include "platform/kernel/thread.h"
#include "platform/user/controls/kit.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/wm.h"

namespace kestrel::user::services {
namespace {
int g_beeps = 0;
}

DisplayDriver& display() {
    return driver();
}

int beep_count() {
    return g_beeps;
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
    dialog::reset_dialogs();
    g_beeps = 0;
}

void count_beep() {
    ++g_beeps;
}

} // namespace kestrel::user::services

using namespace kestrel;

// The bell: this system has no tone generator, so every frequency rings the
// host's bell through the display driver.
BOOL WINAPI Beep(DWORD freq, DWORD) {
    if (!kernel::gui_thread_check("Beep"))
        return FALSE;
    if (freq < 0x25 || freq > 0x7FFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    user::services::count_beep();
    user::services::display().beep(0xFFFFFFFF);
    return TRUE;
}
