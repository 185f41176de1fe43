// TListBox: the LISTBOX control, its items in aItems in the control's own
// order, the chosen item bound to a variable through bSetGet: a number
// holds the 1-based position, anything else the item's text.
//
// The variable is read when the list is filled (Default: a value that is
// no item selects nothing), written on every selection change (Change,
// bChange after it) and on leaving the control, but only once the
// selection was changed since the list was filled. A sorted list inserts
// an added item where the control put it, aItems and aBitmaps with it.
//
// Owner-drawn lists (bitmaps given to New or ReDefine) keep their texts
// in the control too (LBS_HASSTRINGS) and paint through LBXDRAWITEM;
// aBitmaps are owned: replaced or destroyed, the list box deletes them.
// Enter is asked for (DLGC_WANTMESSAGE) and acted on as a key press.
#pragma once

#include "source/classes/control.h"
#include "source/classes/options.h"

namespace kestrel {

#define KESTREL_TLISTBOX_DATA(X)                                                                   \
    X(aItems, rt::Value(), 0)                                                                      \
    X(aBitmaps, rt::Value(), 0)                                                                    \
    X(lOwnerDraw, rt::Value(), 'L')                                                                \
    X(nBmpHeight, rt::Value(), 'N')                                                                \
    X(nBmpWidth, rt::Value(), 'N')                                                                 \
    X(cFileSpec, rt::Value(), 0)                                                                   \
    X(bDrawItem, rt::Value(), 0)

// The inherited methods the list box answers in its own way.
#define KESTREL_TLISTBOX_OVERRIDES(X)                                                              \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(Initiate)                                                                                    \
    X(Default)                                                                                     \
    X(GoTop)                                                                                       \
    X(LostFocus)                                                                                   \
    X(DrawItem)                                                                                    \
    X(HandleEvent)                                                                                 \
    X(LButtonUp)                                                                                   \
    X(MouseMove)                                                                                   \
    X(Destroy)                                                                                     \
    X(cToChar)                                                                                     \
    X(VScroll)

// The list box's own methods.
#define KESTREL_TLISTBOX_METHODS(X)                                                                \
    X(GetPos)                                                                                      \
    X(GetSel)                                                                                      \
    X(GetSelText)                                                                                  \
    X(GetItem)                                                                                     \
    X(Len)                                                                                         \
    X(Select)                                                                                      \
    X(GoBottom)                                                                                    \
    X(SetSel)                                                                                      \
    X(IsMultipleSel)                                                                               \
    X(GetSelCount)                                                                                 \
    X(GetSelItems)                                                                                 \
    X(SetSelItems)                                                                                 \
    X(aSelections)                                                                                 \
    X(Set)                                                                                         \
    X(SetItems)                                                                                    \
    X(Reset)                                                                                       \
    X(Add)                                                                                         \
    X(Modify)                                                                                      \
    X(Insert)                                                                                      \
    X(Del)                                                                                         \
    X(SwapUp)                                                                                      \
    X(SwapDown)                                                                                    \
    X(SetBitmaps)                                                                                  \
    X(Change)                                                                                      \
    X(FillMeasure)                                                                                 \
    X(cGenPrg)

#define KESTREL_TLISTBOX_NEW_PARAMS(X)                                                             \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(Value, bSetGet)                                                                              \
    X(Value, aItems)                                                                               \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Value, bChange)                                                                              \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Value, bValid)                                                                               \
    X(Value, nClrFore)                                                                             \
    X(Number, nClrBack)                                                                            \
    X(Logical, lPixel)                                                                             \
    X(Logical, lDesign)                                                                            \
    X(Value, bLDblClick)                                                                           \
    X(Object<>, oFont)                                                                             \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, aBitmaps)                                                                             \
    X(Value, bDrawItem)                                                                            \
    X(Logical, lMulti)                                                                             \
    X(Logical, lSort)

#define KESTREL_TLISTBOX_REDEFINE_PARAMS(X)                                                        \
    X(Number, nId)                                                                                 \
    X(Value, bSetGet)                                                                              \
    X(Value, aItems)                                                                               \
    X(Value, bChange)                                                                              \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Value, nHelpId)                                                                              \
    X(Value, aBitmaps)                                                                             \
    X(Value, bValid)                                                                               \
    X(String, cFileSpec)                                                                           \
    X(Value, nClrFore)                                                                             \
    X(Number, nClrBack)                                                                            \
    X(Value, bLDblClick)                                                                           \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, bDrawItem)

class TListBox : public TControl {
public:
    explicit TListBox(rt::Class& cls) : TControl(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TLISTBOX_NEW_PARAMS);
    KESTREL_OPTIONS(ReDefineOptions, KESTREL_TLISTBOX_REDEFINE_PARAMS);

    // TListBox():New( args ) and ReDefine( args ), positional or by name.
    static rt::Ref<TListBox> make(rt::Args args = {});
    static rt::Ref<TListBox> make(const NewOptions& o) { return make(o.args()); }
    static rt::Ref<TListBox> redefine(rt::Args args);
    static rt::Ref<TListBox> redefine(const ReDefineOptions& o) { return redefine(o.args()); }

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TLISTBOX_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TControl::member;

#define KESTREL_TLISTBOX_DECLARE(Name) rt::Value Name(rt::Args args) override;
#define KESTREL_TLISTBOX_DECLARE_NEW(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TLISTBOX_OVERRIDES(KESTREL_TLISTBOX_DECLARE)
    KESTREL_TLISTBOX_METHODS(KESTREL_TLISTBOX_DECLARE_NEW)
#undef KESTREL_TLISTBOX_DECLARE
#undef KESTREL_TLISTBOX_DECLARE_NEW
    using TWindow::Move;

private:
    LRESULT send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
    rt::Array& items();
    std::int64_t count() const;
    bool multiple() const;
    // The variable: read (NIL when there is no block) and written.
    rt::Value var_get() const;
    void var_put(const rt::Value& v);
    // The 1-based position of the first item equal to text, ignoring case
    // and surrounding blanks; 0 when there is none.
    std::int64_t find(const rt::Value& text);
    // n, or the selected position when n is NIL.
    std::int64_t position_or_selected(const rt::Value& n) const;
    void delete_bitmaps();
    void insert_string(std::int64_t index, const rt::Value& text);
    void swap_items(std::int64_t a, std::int64_t b);
    // The selection was changed since the list was filled.
    bool changed_ = false;
    static inline std::size_t base_ = 0;
};

} // namespace kestrel
