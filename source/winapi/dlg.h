// Dialog calls: the in-memory templates (CDLG2CHR, CCTRL2CHR), the modal
// path every dialog box of the framework runs through (it collects the
// runtime's garbage once the dialog ends), the modeless creation calls and
// the dialog units.
//
// Templates. CDLG2CHR(nItems, nTop, nLeft, nBottom, nRight, cCaption,
// nStyle [, nPointSize, cFaceName]) is a DLGTEMPLATE header: style (2 reads
// WS_POPUP | 2 with the extended style WS_EX_TRANSPARENT, WS_VISIBLE alone
// reads WS_POPUP | WS_CAPTION), the extended style, the item count, x, y,
// cx = nRight - nLeft + 1, cy = nBottom - nTop + 1 (16 bits each), no menu,
// the system class, the caption from the OEM code page; with the font part
// (more than 7 arguments) the point size and the face name follow and the
// style carries DS_SETFONT. The header is padded to 4 bytes when 7 or more
// arguments are given. CCTRL2CHR(nTop, nLeft, nBottom, nRight, nId, nStyle,
// cClass, cCaption) is one DLGITEMTEMPLATE: the class by name (OEM code
// page), the caption from the ANSI code page, no creation data, padded to 4
// bytes. Both are built in a buffer that grows: any caption length fits.
//
// Results. DIALOGBOX and DIALOGBOXINDIRECT answer the dialog manager's
// result whole: -1 only for a call that failed, so a dialog ended with
// ENDDIALOG (which passes its result in 16 bits, as Windows 3 did) never
// reads as a failure. The dialog object keeps the value End was given.
//
// DIALOGBOX(hInstance, xRes, hWndOwner, oDlg) runs a dialog resource (a
// name, or a number as an integer id); DIALOGBOXINDIRECT(hInstance,
// cTemplate, hWndOwner, oDlg) a template, copied whole into moveable global
// memory under the wait cursor (0 for an empty template, nothing run).
// CREATEDLG / CREATEDLGINDIRECT are the modeless forms (0 when the template
// is empty or the call fails); they leave the loop-running flag alone.
// ENDDIALOG(hDlg, nResult) ends with the result reduced to 16 bits.
// GETDLGBASEUNITS() is GetDialogBaseUnits().
#pragma once

#include "source/winapi/dispatch.h"
#include "source/winapi/registry.h"

#include "runtime/collector.h"
#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <cstdint>
#include <optional>
#include <string>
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

// The dialog manager's failure value.
inline constexpr INT_PTR kDialogFailed = -1;

INT_PTR dialog_box_indirect(HINSTANCE instance, std::string_view dlg_template, HWND owner,
                            const rt::Value& dialog);
INT_PTR dialog_box(HINSTANCE instance, const rt::Value& resource, HWND owner,
                   const rt::Value& dialog);
HWND create_dialog_indirect(HINSTANCE instance, std::string_view dlg_template, HWND owner,
                            const rt::Value& dialog);
HWND create_dialog(HINSTANCE instance, const rt::Value& resource, HWND owner,
                   const rt::Value& dialog);

// Pixels to the dialog units of the system's base units
// (GetDialogBaseUnits): 4 units across and 8 down per base unit, truncated
// towards zero, as the dialog manager maps them back.
struct PixelsToUnits {
    std::int64_t bx = 8, by = 16;
    std::int64_t x(std::int64_t px) const { return 4 * px / bx; }
    std::int64_t y(std::int64_t px) const { return 8 * px / by; }
};
PixelsToUnits pixels_to_units();

// The font part of a template header.
struct TemplateFont {
    int point_size = 0;
    std::string_view face;
};

struct TemplateHeader {
    std::int64_t items = 0;
    std::int64_t top = 0, left = 0, bottom = 0, right = 0;
    std::string_view caption;
    std::int64_t style = 0;
    std::optional<TemplateFont> font;
    bool padded = true; // CDLG2CHR pads once given its style
};
std::string dialog_template_header(const TemplateHeader& h);

struct TemplateItem {
    std::int64_t top = 0, left = 0, bottom = 0, right = 0;
    std::int64_t id = 0;
    std::int64_t style = 0;
    std::string_view class_name;
    std::string_view caption;
};
std::string dialog_template_item(const TemplateItem& item);

} // namespace kestrel
