// TWindow: the root of every visible object of the framework. It holds the
// window handle, the rectangle, colours, brush, font, icon, cursor, menu,
// the child controls and the code blocks an application hangs on events.
//
// The methods are C++ virtuals registered by name (a send and a C++ call
// reach the same override). They live in three units:
//   window.cpp         data, New, Register, Create, Activate and the setters
//   window_events.cpp  the event methods the dispatcher sends, focus
//                      navigation, reflection, menus, DDE and tooltips
//   window_paint.cpp   geometry, docking, device contexts, double buffering,
//                      text and shapes, print and capture, End and Destroy
// window_class.cpp declares the class (members in order, class data, the
// message table) and holds the module state.
//
// Icons, cursors, scroll bars, menus, message bars and printers are reached
// by name through the messages they answer (source/winapi/kit.h); while a
// class is absent the path that needs it does nothing.
//
// Creation. TWindow::make(args) is TWindow():New(args), and
// TWindow::make({.nTop = 10, .cTitle = "Demo"}) the same by name of
// parameter (NewOptions; Activate, Move, Say, SayRect and SayBitmap take
// options structs too); make_internal does the same for windows the
// framework keeps for itself. Each class registers
// the Win32 class of its own name once, remembered in the class data
// lRegistered; a subclass without a flag of its own looks its Win32 class
// up by name. A framework window class is registered with COLOR_WINDOW + 1
// as its background, never with the handle of an object's brush (brushes
// are shared and ended while the class lives on); the object's oBrush
// paints the background. Create checks the marker 32768 on each coordinate:
// a marker becomes CW_USEDEFAULT and takes part in no arithmetic; with
// nBottom at the marker (the MDI frame's form) nRight and nBottom are the
// size. Coordinates beyond an int are pinned to its range (short of
// CW_USEDEFAULT) before the size is worked out. A failed creation raises
// the framework's error 6 (WNDCREATEERROR) and leaves the object unlinked.
//
// Activate. A window that does not exist (failed creation, destroyed) is
// not shown and runs no loop; lVisible becomes .F. Otherwise lVisible stays
// .T. while the window keeps its WS_VISIBLE style when Activate returns (a
// child inside a hidden parent included).
//
// Uses. oBrush, oFont and oIcon each hold one use of their object. A setter
// takes the new object's use before it ends the old one and does nothing to
// the counts when handed the object it holds; GetFont keeps the use of the
// font it makes or shares; a font wrapped from WM_GETFONT has one use and
// does not own its handle. Destroy ends each once.
//
// Painting. A window keeps one DC at a time: nested GetDC calls share it;
// inside a paint they get the paint's DC, which is the double buffer's
// memory DC while Paint runs. Paint fills with oBrush (the class background
// when there is none). A painting block that breaks out still frees the
// double buffer and leaves hDC on the paint's DC; a DC that cannot be had is
// never recorded (hDC stays NIL and GetDC answers 0). CoorsUpdate without a
// window keeps the stored rectangle; SetCoors ignores an object that is no
// rectangle; SaveToBmp answers whether its own write succeeded. The print
// path calls PRINTBEGIN, PAGEBEGIN, PAGEEND, PRINTEND by name and does
// nothing while they are not registered; a bitmap named in SayBitmap goes
// through TBitmap:Define when that class exists, else straight through
// READBITMAP / LOADBITMAP, freed after drawing.
//
// Destroy clears each member it releases (oBrush, oCursor, oDragCursor,
// oIcon, oFont, oMenu after its Destroy, oSysMenu, oVScroll, oHScroll) and,
// after bOnExit, its link up to the window it belonged to (oWnd), so a
// window and its controls never hold each other once the windows are gone
// (a dialog activated again gives its controls their oWnd back when it
// defines them). An owned object that breaks out of its End still leaves
// the window unlinked, out of the default window and with hWnd 0.
//
// Events. Each event method answers NIL for default processing or a
// number. The natives an event calls by name while they are registered are
// TIMEREVENT, DDEACK, DDETERMINATE, HELPTOPIC, HELPINDEX, GETHELPTOPIC,
// MENUDRAWITEM, MENUDRAW2007, MENUMEASUREITEM, ISSEPARATOR, MISTEXT and
// ISMISEPARATOR (TIMEREVENT and DDETERMINATE also get the receiving window's
// handle after the message's own argument). A string in OnClick, OnMouseMove
// or OnKeyDown names a method of the window. Key settings are the runtime's SetKey bindings
// (runtime/lib/keys.h): KeyDown / KeyChar take rt::key_action(nKey), so a
// binding whose condition block does not answer .T. leaves the key to the
// window. CtlColor asks a control for its brush (UM_COLOR) only when the
// control has an object, and a 0 answer counts as none: both give the
// default colours, never a null brush. FirstActiveCtrl / LastActiveCtrl
// answer a radio group's checked, enabled button, or the group's first
// button when none is both; the walk never leaves the group.
//
// DDE server: DdeInitiate sends WM_DDE_ACK with MAKELONG(app atom, topic
// atom). DdeExecute posts a positive acknowledgement whose lParam holds the
// status word (0x8000 | 1: fAck and the return code) in its low 32 bits and
// the command's memory handle, whole, in its high 32 bits (our handles fit
// 32 bits; the platform has no PackDDElParam).
//
// Icons: default_window_icon() extracts the first icon of "user.exe" once
// and keeps it in window_state() (0 while there is none); QueryDragIcon and
// iconic painting use it. Tooltips: one at a time, in window_state(); the
// holder object comes from make_internal, and ending a tooltip also
// destroys its control if End left it; a tip made while a highlighted menu
// item lets the screen update is ended as well. HelpTopic does not run
// inside itself, except in the parent it passes the request to, so the
// request climbs to the first topic on the way and never comes round twice.
// DropFiles finishes the drop however its block ends. SETDROPINFO /
// GETDROPINFO keep the value a dragged control carries to its drop target
// (read once).
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"
#include "source/classes/options.h"

#include <win32/windows.h>
#include <win32/winuser.h>

#include <cstddef>

namespace kestrel {

// Instance data of TWindow in declaration order: X(name, initial, type).
// The type is 0 (any) or 'L' for the typed logicals.
#define KESTREL_TWINDOW_DATA(X)                                                                    \
    X(hWnd, rt::Value(), 0)                                                                        \
    X(nOldProc, rt::Value(), 0)                                                                    \
    X(bInit, rt::Value(), 0)                                                                       \
    X(bMoved, rt::Value(), 0)                                                                      \
    X(bLClicked, rt::Value(), 0)                                                                   \
    X(bLButtonUp, rt::Value(), 0)                                                                  \
    X(bKeyDown, rt::Value(), 0)                                                                    \
    X(bPainted, rt::Value(), 0)                                                                    \
    X(bMButtonDown, rt::Value(), 0)                                                                \
    X(bMButtonUp, rt::Value(), 0)                                                                  \
    X(bRClicked, rt::Value(), 0)                                                                   \
    X(bRButtonUp, rt::Value(), 0)                                                                  \
    X(bMouseWheel, rt::Value(), 0)                                                                 \
    X(bResized, rt::Value(), 0)                                                                    \
    X(bLDblClick, rt::Value(), 0)                                                                  \
    X(bWhen, rt::Value(), 0)                                                                       \
    X(bValid, rt::Value(), 0)                                                                      \
    X(bKeyChar, rt::Value(), 0)                                                                    \
    X(bMMoved, rt::Value(), 0)                                                                     \
    X(bGotFocus, rt::Value(), 0)                                                                   \
    X(bLostFocus, rt::Value(), 0)                                                                  \
    X(bDropFiles, rt::Value(), 0)                                                                  \
    X(bDdeInit, rt::Value(), 0)                                                                    \
    X(bDdeExecute, rt::Value(), 0)                                                                 \
    X(bCommNotify, rt::Value(), 0)                                                                 \
    X(bMenuSelect, rt::Value(), 0)                                                                 \
    X(bZip, rt::Value(), 0)                                                                        \
    X(bUnZip, rt::Value(), 0)                                                                      \
    X(bDropOver, rt::Value(), 0)                                                                   \
    X(bOnExit, rt::Value(), 0)                                                                     \
    X(bCopy, rt::Value(), 0)                                                                       \
    X(bCut, rt::Value(), 0)                                                                        \
    X(bFind, rt::Value(), 0)                                                                       \
    X(bPaste, rt::Value(), 0)                                                                      \
    X(bPrint, rt::Value(), 0)                                                                      \
    X(bUnDo, rt::Value(), 0)                                                                       \
    X(bReDo, rt::Value(), 0)                                                                       \
    X(bDelete, rt::Value(), 0)                                                                     \
    X(bSelectAll, rt::Value(), 0)                                                                  \
    X(bFindNext, rt::Value(), 0)                                                                   \
    X(bReplace, rt::Value(), 0)                                                                    \
    X(bProperties, rt::Value(), 0)                                                                 \
    X(cCaption, rt::Value(), 0)                                                                    \
    X(cPS, rt::Value(), 0)                                                                         \
    X(cVarName, rt::Value(), 0)                                                                    \
    X(nPaintCount, rt::Value(), 0)                                                                 \
    X(cMsg, rt::Value(), 0)                                                                        \
    X(cToolTip, rt::Value(), 0)                                                                    \
    X(Cargo, rt::Value(), 0)                                                                       \
    X(hDC, rt::Value(), 0)                                                                         \
    X(nId, rt::Value(), 0)                                                                         \
    X(lActive, rt::Value(true), 'L')                                                               \
    X(lCancel, rt::Value(), 'L')                                                                   \
    X(lFocused, rt::Value(), 'L')                                                                  \
    X(lVisible, rt::Value(), 'L')                                                                  \
    X(lDesign, rt::Value(), 'L')                                                                   \
    X(lVbx, rt::Value(), 'L')                                                                      \
    X(lValidating, rt::Value(), 'L')                                                               \
    X(lBalloon, rt::Value(), 0)                                                                    \
    X(nTop, rt::Value(0), 0)                                                                       \
    X(nLeft, rt::Value(0), 0)                                                                      \
    X(nBottom, rt::Value(0), 0)                                                                    \
    X(nRight, rt::Value(0), 0)                                                                     \
    X(nStyle, rt::Value(), 0)                                                                      \
    X(nExStyle, rt::Value(), 0)                                                                    \
    X(nChrHeight, rt::Value(), 0)                                                                  \
    X(nChrWidth, rt::Value(), 0)                                                                   \
    X(nLastKey, rt::Value(), 0)                                                                    \
    X(nClrPane, rt::Value(), 0)                                                                    \
    X(nClrText, rt::Value(), 0)                                                                    \
    X(bClrGrad, rt::Value(), 0)                                                                    \
    X(nResult, rt::Value(), 0)                                                                     \
    X(nHelpId, rt::Value(), 0)                                                                     \
    X(hCtlFocus, rt::Value(), 0)                                                                   \
    X(aControls, rt::Value(), 0)                                                                   \
    X(aMinMaxInfo, rt::Value(), 0)                                                                 \
    X(oBar, rt::Value(), 0)                                                                        \
    X(oBrush, rt::Value(), 0)                                                                      \
    X(oCursor, rt::Value(), 0)                                                                     \
    X(oFont, rt::Value(), 0)                                                                       \
    X(oIcon, rt::Value(), 0)                                                                       \
    X(oMenu, rt::Value(), 0)                                                                       \
    X(oSysMenu, rt::Value(), 0)                                                                    \
    X(oPopup, rt::Value(), 0)                                                                      \
    X(oMsgBar, rt::Value(), 0)                                                                     \
    X(oWnd, rt::Value(), 0)                                                                        \
    X(oVScroll, rt::Value(), 0)                                                                    \
    X(oHScroll, rt::Value(), 0)                                                                    \
    X(oDragCursor, rt::Value(), 0)                                                                 \
    X(oCtlFocus, rt::Value(), 0)                                                                   \
    X(oTop, rt::Value(), 0)                                                                        \
    X(oLeft, rt::Value(), 0)                                                                       \
    X(oBottom, rt::Value(), 0)                                                                     \
    X(oRight, rt::Value(), 0)                                                                      \
    X(oClient, rt::Value(), 0)                                                                     \
    X(bSocket, rt::Value(), 0)                                                                     \
    X(bTaskBar, rt::Value(), 0)                                                                    \
    X(bEraseBkGnd, rt::Value(), 0)                                                                 \
    X(OnClick, rt::Value(), 0)                                                                     \
    X(OnMouseMove, rt::Value(), 0)                                                                 \
    X(OnKeyDown, rt::Value(), 0)                                                                   \
    X(OnMove, rt::Value(), 0)                                                                      \
    X(OnPaint, rt::Value(), 0)                                                                     \
    X(OnResize, rt::Value(), 0)                                                                    \
    X(nPosition, rt::Value(), 0)

// Every method of TWindow: X(Name). Registered under that name; the
// accessors cTitle, nWidth and nHeight also answer their assignment form.
#define KESTREL_TWINDOW_METHODS_CREATE(X)                                                          \
    X(New)                                                                                         \
    X(Register)                                                                                    \
    X(Create)                                                                                      \
    X(Activate)                                                                                    \
    X(AddControl)                                                                                  \
    X(SetColor)                                                                                    \
    X(SetBrush)                                                                                    \
    X(SetFont)                                                                                     \
    X(GetFont)                                                                                     \
    X(SelFont)                                                                                     \
    X(SelColor)                                                                                    \
    X(SetIcon)                                                                                     \
    X(SetMenu)

#define KESTREL_TWINDOW_METHODS_EVENTS(X)                                                          \
    X(HandleEvent)                                                                                 \
    X(LButtonDown)                                                                                 \
    X(LButtonUp)                                                                                   \
    X(LDblClick)                                                                                   \
    X(RButtonDown)                                                                                 \
    X(RButtonUp)                                                                                   \
    X(MButtonDown)                                                                                 \
    X(MButtonUp)                                                                                   \
    X(MouseWheel)                                                                                  \
    X(MouseMove)                                                                                   \
    X(NcMouseMove)                                                                                 \
    X(KeyDown)                                                                                     \
    X(KeyChar)                                                                                     \
    X(GotFocus)                                                                                    \
    X(LostFocus)                                                                                   \
    X(KillFocus)                                                                                   \
    X(NcActivate)                                                                                  \
    X(SetFocus)                                                                                    \
    X(lWhen)                                                                                       \
    X(AEvalWhen)                                                                                   \
    X(GoNextCtrl)                                                                                  \
    X(GoPrevCtrl)                                                                                  \
    X(FirstActiveCtrl)                                                                             \
    X(LastActiveCtrl)                                                                              \
    X(Command)                                                                                     \
    X(Notify)                                                                                      \
    X(DrawItem)                                                                                    \
    X(MeasureItem)                                                                                 \
    X(CtlColor)                                                                                    \
    X(SysCommand)                                                                                  \
    X(VScroll)                                                                                     \
    X(HScroll)                                                                                     \
    X(InitMenuPopup)                                                                               \
    X(MenuSelect)                                                                                  \
    X(MenuChar)                                                                                    \
    X(SetMsg)                                                                                      \
    X(Moved)                                                                                       \
    X(GetMinMaxInfo)                                                                               \
    X(QueryEndSession)                                                                             \
    X(QueryNewPalette)                                                                             \
    X(PaletteChanged)                                                                              \
    X(QueryDragIcon)                                                                               \
    X(DropFiles)                                                                                   \
    X(DropOver)                                                                                    \
    X(DdeInitiate)                                                                                 \
    X(DdeExecute)                                                                                  \
    X(DdeAck)                                                                                      \
    X(DdeTerminate)                                                                                \
    X(AsyncSelect)                                                                                 \
    X(CommNotify)                                                                                  \
    X(TaskBar)                                                                                     \
    X(Timer)                                                                                       \
    X(Help)                                                                                        \
    X(HelpF1)                                                                                      \
    X(HelpTopic)                                                                                   \
    X(Copy)                                                                                        \
    X(Cut)                                                                                         \
    X(Paste)                                                                                       \
    X(Delete)                                                                                      \
    X(Find)                                                                                        \
    X(FindNext)                                                                                    \
    X(Replace)                                                                                     \
    X(SelectAll)                                                                                   \
    X(UnDo)                                                                                        \
    X(ReDo)                                                                                        \
    X(Zip)                                                                                         \
    X(UnZip)                                                                                       \
    X(CheckToolTip)                                                                                \
    X(ShowToolTip)                                                                                 \
    X(DestroyToolTip)

#define KESTREL_TWINDOW_METHODS_PAINT(X)                                                           \
    X(nWidth)                                                                                      \
    X(nHeight)                                                                                     \
    X(CoorsUpdate)                                                                                 \
    X(Move)                                                                                        \
    X(SetSize)                                                                                     \
    X(SetCoors)                                                                                    \
    X(SetBounds)                                                                                   \
    X(Center)                                                                                      \
    X(GetRect)                                                                                     \
    X(GetCliRect)                                                                                  \
    X(ReSize)                                                                                      \
    X(Hide)                                                                                        \
    X(Show)                                                                                        \
    X(Normal)                                                                                      \
    X(Maximize)                                                                                    \
    X(Minimize)                                                                                    \
    X(Restore)                                                                                     \
    X(Iconize)                                                                                     \
    X(IsIconic)                                                                                    \
    X(GoTop)                                                                                       \
    X(Capture)                                                                                     \
    X(Enable)                                                                                      \
    X(Disable)                                                                                     \
    X(ToolWindow)                                                                                  \
    X(Shadow)                                                                                      \
    X(ClientEdge)                                                                                  \
    X(SetText)                                                                                     \
    X(GetText)                                                                                     \
    X(cTitle)                                                                                      \
    X(SendMsg)                                                                                     \
    X(PostMsg)                                                                                     \
    X(GetDC)                                                                                       \
    X(ReleaseDC)                                                                                   \
    X(BeginPaint)                                                                                  \
    X(EndPaint)                                                                                    \
    X(Paint)                                                                                       \
    X(EraseBkGnd)                                                                                  \
    X(DispBegin)                                                                                   \
    X(DispEnd)                                                                                     \
    X(Refresh)                                                                                     \
    X(Update)                                                                                      \
    X(Say)                                                                                         \
    X(SayRect)                                                                                     \
    X(SayBitmap)                                                                                   \
    X(Box)                                                                                         \
    X(Line)                                                                                        \
    X(Circle)                                                                                      \
    X(SetPixel)                                                                                    \
    X(FloodFill)                                                                                   \
    X(GetWidth)                                                                                    \
    X(nGetChrHeight)                                                                               \
    X(nVertRes)                                                                                    \
    X(nHorzRes)                                                                                    \
    X(Print)                                                                                       \
    X(HardCopy)                                                                                    \
    X(SaveToBmp)                                                                                   \
    X(End)                                                                                         \
    X(lValid)                                                                                      \
    X(Destroy)

// The parameters of the long positional methods, in order: X(type, name)
// with the types of source/classes/options.h. Each becomes an options struct
// of the same order (TWindow::NewOptions, ...).
#define KESTREL_TWINDOW_NEW_PARAMS(X)                                                              \
    X(Number, nTop)                                                                                \
    X(Number, nLeft)                                                                               \
    X(Number, nBottom)                                                                             \
    X(Number, nRight)                                                                              \
    X(String, cTitle)                                                                              \
    X(Number, nStyle)                                                                              \
    X(Object<>, oMenu)                                                                             \
    X(Object<TBrush>, oBrush)                                                                      \
    X(Value, xIcon)                                                                                \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Logical, lVScroll)                                                                           \
    X(Logical, lHScroll)                                                                           \
    X(Number, nClrFore)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Object<>, oCursor)                                                                           \
    X(String, cBorder)                                                                             \
    X(Logical, lSysMenu)                                                                           \
    X(Logical, lCaption)                                                                           \
    X(Logical, lMin)                                                                               \
    X(Logical, lMax)                                                                               \
    X(Logical, lPixel)

// Positions 4, 5, 7, 8 and 19 are accepted and ignored.
#define KESTREL_TWINDOW_ACTIVATE_PARAMS(X)                                                         \
    X(String, cShow)                                                                               \
    X(Value, bLClicked)                                                                            \
    X(Value, bRClicked)                                                                            \
    X(Unused, unused4)                                                                             \
    X(Unused, unused5)                                                                             \
    X(Value, bPainted)                                                                             \
    X(Unused, unused7)                                                                             \
    X(Unused, unused8)                                                                             \
    X(Value, bUp)                                                                                  \
    X(Value, bDown)                                                                                \
    X(Value, bPgUp)                                                                                \
    X(Value, bPgDn)                                                                                \
    X(Value, bLeft)                                                                                \
    X(Value, bRight)                                                                               \
    X(Value, bPgLeft)                                                                              \
    X(Value, bPgRight)                                                                             \
    X(Value, bValid)                                                                               \
    X(Value, bDropFiles)                                                                           \
    X(Unused, unused19)

#define KESTREL_TWINDOW_MOVE_PARAMS(X)                                                             \
    X(Number, nTop)                                                                                \
    X(Number, nLeft)                                                                               \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Logical, lRepaint)

#define KESTREL_TWINDOW_SAY_PARAMS(X)                                                              \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(Value, xText)                                                                                \
    X(Value, xClrFore)                                                                             \
    X(Number, nClrBack)                                                                            \
    X(Object<TFont>, oFont)                                                                        \
    X(Logical, lPixel)                                                                             \
    X(Logical, lTransparent)                                                                       \
    X(Number, nAlign)

#define KESTREL_TWINDOW_SAYRECT_PARAMS(X)                                                          \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(String, cText)                                                                               \
    X(Number, nClrFore)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Number, nWidth)

#define KESTREL_TWINDOW_SAYBITMAP_PARAMS(X)                                                        \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(Value, xBitmap)                                                                              \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)

class TBrush;
class TFont;

class TWindow : public rt::Object {
public:
    // Only passes the class on to rt::Object; it creates no window and does not run New, which is
    // what make() is for. An object built directly through this constructor has therefore not been
    // through New's argument handling. The class arrives as a parameter instead of being taken
    // from klass(), so a subclass written in C++ can hand its own class object down through this
    // constructor. It is explicit so that an rt::Class is not silently converted to a TWindow.
    explicit TWindow(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TWINDOW_NEW_PARAMS);
    KESTREL_OPTIONS(ActivateOptions, KESTREL_TWINDOW_ACTIVATE_PARAMS);
    KESTREL_OPTIONS(MoveOptions, KESTREL_TWINDOW_MOVE_PARAMS);
    KESTREL_OPTIONS(SayOptions, KESTREL_TWINDOW_SAY_PARAMS);
    KESTREL_OPTIONS(SayRectOptions, KESTREL_TWINDOW_SAYRECT_PARAMS);
    KESTREL_OPTIONS(SayBitmapOptions, KESTREL_TWINDOW_SAYBITMAP_PARAMS);

    // TWindow():New( ... ) with New's arguments, positional or by name.
    static rt::Ref<TWindow> make(rt::Args args = {});
    static rt::Ref<TWindow> make(const NewOptions& o) { return make(o.args()); }
    // The same for windows the framework keeps for itself (the tooltip
    // holder, design-mode handles): they never become the default window,
    // so the controls created after them are not stolen.
    static rt::Ref<TWindow> make_internal(rt::Args args = {});

    // One slot per member, in declaration order: k_hWnd is hWnd, and so on
    // (k_ + the member name).
    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TWINDOW_DATA) };

    // A member by slot. Subclasses declared in C++ read TWindow's members
    // through this too.
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

    // hWnd as a handle (null for NIL or 0).
    HWND hwnd() const;

    // A font a constructor is given (or takes from its parent) becomes
    // oFont with the window's one use, which Destroy gives back.
    void hold_font(const rt::Value& font);

#define KESTREL_TWINDOW_DECLARE(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TWINDOW_METHODS_CREATE(KESTREL_TWINDOW_DECLARE)
    KESTREL_TWINDOW_METHODS_EVENTS(KESTREL_TWINDOW_DECLARE)
    KESTREL_TWINDOW_METHODS_PAINT(KESTREL_TWINDOW_DECLARE)
#undef KESTREL_TWINDOW_DECLARE

    // The methods above by name of parameter, and Activate with all its
    // defaults (wnd->Activate()). A C++ subclass that overrides one of them
    // brings these back with `using TWindow::Say;`.
    rt::Value Activate() {
        return Activate(ActivateOptions{});
    }
    rt::Value Activate(const ActivateOptions& o) {
        return Activate(o.args());
    }
    rt::Value Move(const MoveOptions& o) {
        return Move(o.args());
    }
    rt::Value Say(const SayOptions& o) {
        return Say(o.args());
    }
    rt::Value SayRect(const SayRectOptions& o) {
        return SayRect(o.args());
    }
    rt::Value SayBitmap(const SayBitmapOptions& o) {
        return SayBitmap(o.args());
    }

private:
    // Where TWindow's slots start: after whatever the root declares.
    static inline std::size_t base_ = 0;
};

// The window class module's process-wide state, touched on the GUI thread
// only.
struct WindowState {
    // The tooltip: the holder object standing for the control shown (its
    // End destroys the control), the window whose tooltip was dealt with
    // last and that window's parent, whether one is up, and the handle of
    // the last control made.
    rt::Value tooltip;
    // A bare handle that does not keep the window alive. It can outlast the window it names, and
    // Windows may later give the same number to a new window, so equality with a current handle is
    // good evidence of the same window only while the old one still exists. Null means no window
    // is remembered. A non-null value does not by itself say that a tooltip is visible;
    // tooltip_shown answers that.
    HWND tooltip_owner = nullptr;
    // Stored beside the owner instead of being asked for when needed, because once the owner
    // window is destroyed Windows can no longer report its parent. The two handles describe one
    // window and have to change together; updating only the owner would pair it with the parent of
    // an earlier window. Null is ambiguous here: it is the initial value, but a top-level window
    // without an owner has no parent to report either, so test tooltip_owner to learn whether a
    // window is remembered.
    HWND tooltip_owner_parent = nullptr;
    // Kept as a flag of its own because the handles around it cannot answer the question. They
    // record the last window and the last control, and may still hold those values when nothing is
    // on screen, so a non-null tooltip_owner with this flag false is a valid combination. Code
    // that puts a tooltip up or takes it down has to keep the flag in step, or later decisions
    // about showing and hiding start from the wrong state.
    bool tooltip_shown = false;
    // The tooltip's own window, as opposed to tooltip_owner, which is the window the tip belongs
    // to. Removal is meant to go through the holder object in tooltip: destroying the window
    // straight from this handle would leave that holder standing for a window that is gone.
    // Windows lets only the thread that created a window destroy it, which is one more reason for
    // this state to stay on the GUI thread.
    HWND tooltip_control = nullptr;

    // SETDROPINFO / GETDROPINFO.
    rt::Value drop_info;

    // HelpTopic does not run inside itself.
    bool in_help_topic = false;

    // A New running for make_internal.
    bool creating_internal = false;

    // The icon shown and answered when a window has none (loaded once).
    HICON default_icon = nullptr;

    // The fields need different care when the state is cleared. The flags and rt::Value members
    // can simply be assigned, but HWND and HICON are bare handles with no destructor: setting
    // tooltip_control or default_icon to null forgets the handle without destroying the window or
    // the icon behind it. The starting values are the initialisers written on the fields,
    // including true for alpha. When a field is added to the structure, check whether this
    // function has to deal with it as well.
    void reset();
};
// Returns a reference, and callers should keep it as one: "auto& s = window_state();" works on the
// shared state, while "auto s = window_state();" makes a copy whose changes are lost. This matters
// most for in_help_topic and creating_internal, which act as guards: a nested call has to see the
// value its caller set. Whoever sets such a guard must also put it back on every way out,
// including early returns and exceptions, or later ordinary calls would be taken for nested or
// internal ones.
WindowState& window_state();

// The first icon of "user.exe", for windows without an icon of their own:
// extracted on first use and kept.
HICON default_window_icon();

} // namespace kestrel
