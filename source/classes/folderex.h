// TFolderEx: a tabbed folder painted by the framework. Rows of rounded,
// gradient-filled tabs, each with a caption (an "&" marks its hot key) and
// an optional bitmap (alpha-blended when it carries alpha, else drawn with
// its top-left pixel transparent), sit above a framed page area. Each tab
// owns a page, a modeless child TDialog the application fills with
// controls; one page shows at a time. A click on a tab, Alt with a tab's
// letter on one of its pages, or SetOption selects a tab; the tab under the
// mouse is highlighted; tabs can be disabled, hidden and shown again.
//
// Keys: Ctrl+Tab and Ctrl+PgDn select the next shown, enabled tab,
// Ctrl+Shift+Tab and Ctrl+PgUp the previous one, wrapping round, wherever
// the focus is on the folder or its pages. The folder takes them through a
// message filter (WH_MSGFILTER, MSGF_DIALOGBOX) while it has a window, so
// both a modal dialog's loop and the modeless pages' loop (dialog_message)
// bring them here before the dialog manager sees them. From a page the
// focus goes on to the new page's first tab stop; on the folder it stays.
//
// Layout: CalPos (CALPOSITION, source/winapi/folder_layout.h) breaks the
// tabs into rows justified to the folder's width. Some layout is always
// formed: a tab too wide for the folder gets a row of its own and is
// clipped. aOrder lists the rows from the page area up; ChangeOrder moves
// the selected tab's row next to the page area, the rows after it
// following cyclically above, and places the pages below the strip.
//
// Pages: each page is made with the folder's oBrush and lTransparent .T.,
// so its controls show the page's background; a page paints with its own
// brush once it is given one (SetBrush) and with the folder's until then.
// Pages are control parents (DS_CONTROL) inside a folder that is a control
// parent, so Tab and Shift+Tab move from the page's controls on to the
// dialog's and back.
//
// Selection is always a visible tab: numbers outside 1..n, hidden tabs and
// disabled tabs are not selected by SetOption, clicks or hot keys; HideTab
// on the selected tab moves the selection to the nearest visible enabled
// tab (forwards first), or the nearest visible one when every other is
// disabled.
//
// Bitmaps: LoadBitmaps and SetBitmap take a bitmap handle, a resource id or
// name, or a ".bmp" file name (FnAddBitmap). The folder deletes the bitmaps
// it made once no tab holds them (on replacement and in Destroy); a handle
// it was given stays the caller's and is never deleted.
//
// Tab fills: bClrTabs( oFolder, nTab ) answers the tab's brush. A number is
// a brush made for this fill, which the folder deletes after it; a TBrush
// object, a stock brush or the handle of a live TBrush is shared and is left
// alone; a handle that is no brush fills nothing and is left alone too. The
// default block, SetFldColors, answers the folder's own gradient brush for
// the tab's state: made once for the tab's size and that state's gradient,
// kept for the paints after, and deleted when the size or the gradient
// changes or the folder ends. It is shared like a TBrush's: neither the
// fill nor a caller deletes it.
//
// bPopup( oFolder, nTab ) on a right click answers a popup TMenu, which the
// folder activates at the mouse; any other answer is ignored.
//
// With lAdjust the folder is its parent's client control (oClient): it
// fills the parent's client area beside the parent's bars (AdjClient) and
// lays its tabs out again whenever its size changes.
//
// A double click selects as a click does: the rows move when a tab is
// selected, so the second click of a quick pair often lands on another tab.
//
// Painting is double-buffered and background erasing is suppressed.
//
// ReDefine( nId, oWnd, aBitmaps, aPrompts, nFolderHeight, aHelps, nRound,
// bAction, bClrTabs, bClrText, aAlign, lAdjust, nSeparator, nOption,
// bPopup ) takes the folder from a dialog resource's control of class
// "TFOLDEREX", with New's other parameters.
#pragma once

#include "source/classes/control.h"
#include "source/classes/options.h"

#include <win32/windows.h>

#include <vector>

namespace kestrel {

#define KESTREL_TFOLDEREX_DATA(X)                                                                  \
    X(aPrompts, rt::Value(), 0)                                                                    \
    X(aDialogs, rt::Value(), 0)                                                                    \
    X(aEnable, rt::Value(), 0)                                                                     \
    X(aVisible, rt::Value(), 0)                                                                    \
    X(aHelps, rt::Value(), 0)                                                                      \
    X(aBitmaps, rt::Value(), 0)                                                                    \
    X(aHasAlpha, rt::Value(), 0)                                                                   \
    X(aAlphaLevel, rt::Value(), 0)                                                                 \
    X(aAlign, rt::Value(), 0)                                                                      \
    X(aSizes, rt::Value(), 0)                                                                      \
    X(aPos, rt::Value(), 0)                                                                        \
    X(aLines, rt::Value(), 0)                                                                      \
    X(aOrder, rt::Value(), 0)                                                                      \
    X(aGradSel, rt::Value(), 0)                                                                    \
    X(aGradOver, rt::Value(), 0)                                                                   \
    X(aGradUnsel, rt::Value(), 0)                                                                  \
    X(aGradOverUnsel, rt::Value(), 0)                                                              \
    X(aGradDis, rt::Value(), 0)                                                                    \
    X(bAction, rt::Value(), 0)                                                                     \
    X(bClrTabs, rt::Value(), 0)                                                                    \
    X(bClrText, rt::Value(), 0)                                                                    \
    X(bPopup, rt::Value(), 0)                                                                      \
    X(lAdjust, rt::Value(false), 'L')                                                              \
    X(lMultiLine, rt::Value(false), 'L')                                                           \
    X(lWorking, rt::Value(false), 'L')                                                             \
    X(nFolderHeight, rt::Value(), 0)                                                               \
    X(nOption, rt::Value(), 0)                                                                     \
    X(nOver, rt::Value(0), 0)                                                                      \
    X(nLastOver, rt::Value(0), 0)                                                                  \
    X(nSeparator, rt::Value(), 0)                                                                  \
    X(nRound, rt::Value(), 0)                                                                      \
    X(nBmpTopMargin, rt::Value(0), 0)

// Inherited methods the folder answers in its own way.
#define KESTREL_TFOLDEREX_OVERRIDES(X)                                                             \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(Initiate)                                                                                    \
    X(Default)                                                                                     \
    X(Paint)                                                                                       \
    X(Display)                                                                                     \
    X(EraseBkGnd)                                                                                  \
    X(HandleEvent)                                                                                 \
    X(MouseMove)                                                                                   \
    X(LButtonDown)                                                                                 \
    X(LDblClick)                                                                                   \
    X(RButtonDown)                                                                                 \
    X(SysCommand)                                                                                  \
    X(ReSize)                                                                                      \
    X(Update)                                                                                      \
    X(Destroy)

// The folder's own methods.
#define KESTREL_TFOLDEREX_METHODS(X)                                                               \
    X(CalPos)                                                                                      \
    X(ChangeOrder)                                                                                 \
    X(SetOption)                                                                                   \
    X(GetHotPos)                                                                                   \
    X(MouseHover)                                                                                  \
    X(MouseLeave)                                                                                  \
    X(EnableTab)                                                                                   \
    X(DisableTab)                                                                                  \
    X(HideTab)                                                                                     \
    X(ShowTab)                                                                                     \
    X(LoadBitmaps)                                                                                 \
    X(SetBitmap)                                                                                   \
    X(SetAlphaLevel)                                                                               \
    X(SetFldColors)                                                                                \
    X(AdjClient)

#define KESTREL_TFOLDEREX_NEW_PARAMS(X)                                                            \
    X(Number, nTop)                                                                                \
    X(Number, nLeft)                                                                               \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Value, aBitmaps)                                                                             \
    X(Logical, lPixel)                                                                             \
    X(Logical, lDesign)                                                                            \
    X(Value, aPrompts)                                                                             \
    X(Number, nFolderHeight)                                                                       \
    X(Value, aHelps)                                                                               \
    X(Number, nRound)                                                                              \
    X(Value, bAction)                                                                              \
    X(Value, bClrTabs)                                                                             \
    X(Value, bClrText)                                                                             \
    X(Value, aAlign)                                                                               \
    X(Logical, lAdjust)                                                                            \
    X(Number, nSeparator)                                                                          \
    X(Number, nOption)                                                                             \
    X(Value, bPopup)

#define KESTREL_TFOLDEREX_REDEFINE_PARAMS(X)                                                       \
    X(Number, nId)                                                                                 \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Value, aBitmaps)                                                                             \
    X(Value, aPrompts)                                                                             \
    X(Number, nFolderHeight)                                                                       \
    X(Value, aHelps)                                                                               \
    X(Number, nRound)                                                                              \
    X(Value, bAction)                                                                              \
    X(Value, bClrTabs)                                                                             \
    X(Value, bClrText)                                                                             \
    X(Value, aAlign)                                                                               \
    X(Logical, lAdjust)                                                                            \
    X(Number, nSeparator)                                                                          \
    X(Number, nOption)                                                                             \
    X(Value, bPopup)

class TFolderEx : public TControl {
public:
    explicit TFolderEx(rt::Class& cls) : TControl(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TFOLDEREX_NEW_PARAMS);
    KESTREL_OPTIONS(RedefineOptions, KESTREL_TFOLDEREX_REDEFINE_PARAMS);

    // TFolderEx():New( ... ), positional or by name.
    static rt::Ref<TFolderEx> make(rt::Args args = {});
    static rt::Ref<TFolderEx> make(const NewOptions& o) { return make(o.args()); }
    // TFolderEx():ReDefine( ... ), positional or by name.
    static rt::Ref<TFolderEx> redefine(rt::Args args);
    static rt::Ref<TFolderEx> redefine(const RedefineOptions& o) { return redefine(o.args()); }

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TFOLDEREX_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TControl::member;

#define KESTREL_TFOLDEREX_DECLARE(Name) rt::Value Name(rt::Args args) override;
#define KESTREL_TFOLDEREX_DECLARE_NEW(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TFOLDEREX_OVERRIDES(KESTREL_TFOLDEREX_DECLARE)
    KESTREL_TFOLDEREX_METHODS(KESTREL_TFOLDEREX_DECLARE_NEW)
#undef KESTREL_TFOLDEREX_DECLARE
#undef KESTREL_TFOLDEREX_DECLARE_NEW

    // The number of tabs.
    int tabs() const;

private:
    struct Setup;
    rt::Value setup(const Setup& s);
    // A tab number in 1..n, or 0.
    int tab_number(const rt::Value& tab) const;
    // Tab `tab` is in range, shown, enabled.
    bool valid_tab(const rt::Value& tab) const;
    void set_enabled(const rt::Value& tab, bool enabled);
    void set_visible(int tab, bool visible);
    // The selected row next to the pages, the pages placed, a repaint.
    void relayout();
    bool tab_visible(int tab) const;
    bool tab_enabled(int tab) const;
    // Selects `tab` without asking whether it is enabled.
    void select(int tab);
    void place_pages();
    int strip_bottom() const;
    void paint_tab(HDC dc, int tab);
    // The bitmaps the folder made, and so deletes.
    void release_bitmap(const rt::Value& handle);
    // Ctrl+Tab and its kin: the next or previous shown, enabled tab.
    void step_tab(bool previous, bool from_page);
    static LRESULT CALLBACK key_filter(int code, WPARAM wp, LPARAM lp);
    HHOOK keys_hook_ = nullptr;
    std::vector<HBITMAP> owned_;
    // The gradient brushes SetFldColors made: one per tab and state, with
    // the size and gradient each was painted for.
    struct TabFill {
        int tab = 0, state = 0, width = 0, height = 0;
        rt::Value gradient;
        HBRUSH brush = nullptr;
    };
    HBRUSH tab_fill(int tab, int state, const rt::Value& gradient);
    bool keeps_fill(HBRUSH brush) const;
    std::vector<TabFill> fills_;
    // Made by ReDefine: the dialog resource gives the rectangle.
    bool from_resource_ = false;
    static inline std::size_t base_ = 0;
};

// FnAddBitmap( xSource [, hInstance] ): a bitmap handle from a handle, a
// resource id or name, or a ".bmp" file; 0 for anything else. `made` says
// whether the handle is a new one (a handle passed in is not).
HBITMAP folder_bitmap(const rt::Value& source, bool& made);

} // namespace kestrel
