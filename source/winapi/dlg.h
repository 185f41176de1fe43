// Modal dialog calls: the one path every modal dialog box of the framework
// runs through, which collects the runtime's garbage once the dialog ends.
#pragma once

#include "source/winapi/dispatch.h"
#include "source/winapi/registry.h"

#include "runtime/collector.h"
#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <string_view>

namespace kestrel {

// Runs `show` (the dialog manager's modal call, with modal_dlg_proc as the
// dialog procedure) with the loop-running flag set and `dialog` on the modal
// stack, then collects: dialogs that have ended, with their controls and
// the blocks that name them, are freed once nothing else holds them. The
// dialog just ended is still its caller's; it goes at a later collection.
// Answers what `show` answered.
template <class Show>
INT_PTR run_modal_dialog(const rt::Value& dialog, Show&& show) {
    INT_PTR result;
    {
        LoopRunningScope running;
        ModalScope modal(dialog);
        result = show();
    }
    rt::collect();
    return result;
}

// DIALOGBOXINDIRECT(hInstance, cTemplate, hWndOwner, oDlg): the dialog built
// from an in-memory template (copied into moveable global memory for the
// call, under the wait cursor while it is copied), run modally for oDlg.
// Answers the dialog's result as an unsigned 16-bit number (the failure, -1,
// reads 65535), or 0 for an empty template.
int dialog_box_indirect(HINSTANCE instance, std::string_view dlg_template, HWND owner,
                        const rt::Value& dialog);

} // namespace kestrel
