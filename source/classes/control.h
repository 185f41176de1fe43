// TControl: what every control shares. A control gets its window in one of
// two ways: created at once in a parent window that exists (Create with its
// Win32 class, AddControl, SetFont), or described before its dialog exists
// (DefControl) and attached by id when the dialog initialises (Initiate:
// GetDlgItem, Link, font, the parent's brush when transparent; an id with
// no item raises the framework's error 1).
//
// Ids. GetNewId hands out 101, 102, ... up to 30000 (one counter, nInitID,
// for every control class), then starts again at 101; an id a control of
// the same parent still holds is passed over.
//
// Messages. The parent reflects notifications to the control: UM_CLICK ->
// Click, UM_CHANGE -> Change, UM_COLOR -> Colors(hDC) (the brush the parent
// answers), UM_LOSTFOCUS -> KSLostFocus. WM_KILLFOCUS goes to KillFocus;
// WM_GETDLGCODE to GetDlgCode(nKey, nMsg) with the message the dialog
// manager asks about, so nLastKey is taken from key presses (WM_KEYDOWN)
// only: a typed '(' (40) or '&' (38) is no arrow. Up and Down count only
// for a control that takes the arrows itself; for the others the dialog
// manager moves the focus through the group, and that is the one move. Mouse coordinates are
// read as signed 16-bit numbers, so -1 stays -1.
//
// Validation runs after the focus has moved: KillFocus posts UM_LOSTFOCUS,
// and KSLostFocus asks lValid under the parent's lValidating mark, giving
// the focus back when it fails, else ForWhen (AEvalWhen, then on by
// nLastKey: oJump, GoNextCtrl or GoPrevCtrl). Clicking a cancel button
// (lCancel) skips the validation of the control the focus leaves.
//
// Keys. Tab and Shift+Tab go through the parent's GoNextCtrl / GoPrevCtrl;
// Enter presses the dialog's default push button when it is another
// button; Esc goes to the parent.
//
// Docking: nAlign reads 1 (none) .. 6 (client) from the parent's oTop,
// oLeft, oBottom, oRight and oClient; assigning re-docks the parent.
//
// End validates and closes the window; the control leaves its parent's
// aControls when its window is destroyed, so a control that refused to end
// is still reachable. HelpTopic shows a string topic (HELPTOPIC) or a pop-up
// for a number (HELPPOPUP) while those functions are registered.
//
// Design mode (lDrag): the control moves and resizes with the mouse on a
// grid (SETGRIDSIZE, 8 x 8 by default), with eight handles around the
// focused control (internal windows: they never become the default
// window) and the rubber band of CTRLDRAWFOCUS, drawn in XOR on the window
// DC of the dialog (or top-level window) holding the control, lined up with
// the control on the screen. Outside design mode a control with
// oDragCursor is dragged: the drop sends UM_DROPOVER to the window under
// the mouse with the point in this control's client coordinates.
#pragma once

#include "source/classes/window.h"

#include <cstdint>

namespace kestrel {

#define KESTREL_TCONTROL_DATA(X)                                                                   \
    X(bSetGet, rt::Value(), 0)                                                                     \
    X(bChange, rt::Value(), 0)                                                                     \
    X(bDragBegin, rt::Value(), 0)                                                                  \
    X(lCaptured, rt::Value(), 'L')                                                                 \
    X(lDrag, rt::Value(), 'L')                                                                     \
    X(lMouseDown, rt::Value(), 'L')                                                                \
    X(lUpdate, rt::Value(), 'L')                                                                   \
    X(l3DLook, rt::Value(false), 'L')                                                              \
    X(nLastRow, rt::Value(), 'N')                                                                  \
    X(nLastCol, rt::Value(), 'N')                                                                  \
    X(nMResize, rt::Value(), 'N')                                                                  \
    X(nDlgCode, rt::Value(), 0)                                                                    \
    X(oJump, rt::Value(), 0)                                                                       \
    X(l97Look, rt::Value(), 'L')                                                                   \
    X(bSysKeyDown, rt::Value(), 0)                                                                 \
    X(nClientBevel, rt::Value(), 'N')                                                              \
    X(lTransparent, rt::Value(false), 0)

// TWindow's methods a control answers in its own way.
#define KESTREL_TCONTROL_OVERRIDES(X)                                                              \
    X(HandleEvent)                                                                                 \
    X(GotFocus)                                                                                    \
    X(LostFocus)                                                                                   \
    X(KillFocus)                                                                                   \
    X(SetFocus)                                                                                    \
    X(KeyDown)                                                                                     \
    X(KeyChar)                                                                                     \
    X(SysCommand)                                                                                  \
    X(LButtonDown)                                                                                 \
    X(LButtonUp)                                                                                   \
    X(LDblClick)                                                                                   \
    X(MouseMove)                                                                                   \
    X(EraseBkGnd)                                                                                  \
    X(Move)                                                                                        \
    X(nWidth)                                                                                      \
    X(nHeight)                                                                                     \
    X(End)                                                                                         \
    X(Destroy)                                                                                     \
    X(HelpTopic)                                                                                   \
    X(Paint)

// The control's own methods.
#define KESTREL_TCONTROL_METHODS(X)                                                                \
    X(Redefine)                                                                                    \
    X(Initiate)                                                                                    \
    X(cToChar)                                                                                     \
    X(GetNewId)                                                                                    \
    X(Click)                                                                                       \
    X(Colors)                                                                                      \
    X(KSLostFocus)                                                                                 \
    X(ForWhen)                                                                                     \
    X(GetDlgCode)                                                                                  \
    X(SysChar)                                                                                     \
    X(SysKeyDown)                                                                                  \
    X(DragBegin)                                                                                   \
    X(CheckDots)                                                                                   \
    X(ShowDots)                                                                                    \
    X(HideDots)                                                                                    \
    X(MResize)                                                                                     \
    X(Default)                                                                                     \
    X(nAlign)                                                                                      \
    X(Inspect)                                                                                     \
    X(VarPut)                                                                                      \
    X(VarGet)                                                                                      \
    X(l3D)                                                                                         \
    X(ChangeFocus)                                                                                 \
    X(Display)

class TControl : public TWindow {
public:
    explicit TControl(rt::Class& cls) : TWindow(cls) {}
    static rt::Class& klass();

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TCONTROL_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TWindow::member;

#define KESTREL_TCONTROL_DECLARE(Name) rt::Value Name(rt::Args args) override;
#define KESTREL_TCONTROL_DECLARE_NEW(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TCONTROL_OVERRIDES(KESTREL_TCONTROL_DECLARE)
    KESTREL_TCONTROL_METHODS(KESTREL_TCONTROL_DECLARE_NEW)
#undef KESTREL_TCONTROL_DECLARE
#undef KESTREL_TCONTROL_DECLARE_NEW
    // Move by name of parameter, as every window.
    using TWindow::Move;

private:
    bool design_mode() const;
    // The parent's member by name (NIL without a parent).
    rt::Value parent_get(std::string_view name) const;
    void parent_set(std::string_view name, rt::Value v);
    bool parent_validating() const;
    // Design-mode tracking.
    void design_button_down(int row, int col);
    void design_track(int row, int col);
    void design_button_up(int row, int col);
    static inline std::size_t base_ = 0;
};

// The control module's state, on the GUI thread only.
struct ControlState {
    int grid_x = 8, grid_y = 8;       // SETGRIDSIZE
    int start_row = 0, start_col = 0; // where a design-mode move or resize began
    bool dragging = false;            // a drag and drop in progress
    void reset() { *this = ControlState{}; }
};
ControlState& control_state();
// The module state and the class data (the id counter, the handles).
void reset_controls();

// CTRLDRAWFOCUS( hWnd [, nDRow, nDCol, nRow, nCol, nMode] ): the design-mode
// rubber band around the control, in XOR (drawing it twice erases it).
void ctrl_draw_focus(HWND control, int drow = 0, int dcol = 0, int row = 0, int col = 0,
                     int mode = 0);
// The band's rectangle in the coordinates of the window it is drawn on
// (the frame lies 2 pixels outside it), and that window.
struct FocusBand {
    HWND surface = nullptr;
    RECT rect{};
};
FocusBand focus_band(HWND control, int drow = 0, int dcol = 0, int row = 0, int col = 0,
                     int mode = 0);

} // namespace kestrel
