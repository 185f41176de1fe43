// Beep, and the count of its rings that tests read.
#include "platform/user/services/services.h"

#include "platform/kernel/thread.h"

namespace kestrel::user::services {
namespace {
int g_beeps = 0;
}

int beep_count() {
    return g_beeps;
}

void reset_beeps() {
    g_beeps = 0;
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
    ++user::services::g_beeps;
    user::services::display().beep(0xFFFFFFFF);
    return TRUE;
}
