// TListBox: the list box control and its bound variable.
#include "source/classes/listbox.h"

#include "source/classes/control_kit.h"

#include "runtime/class_data.h"
#include "runtime/function.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/text.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/listbox.h"
#include "source/winapi/registry.h"
#include "source/winapi/resources.h"

#include <win32/winbase.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>
#include <win32/winuser_lists.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel {

using rt::Args;
using rt::Symbol;
using rt::Value;

namespace {

// Drives a Windows list box whose texts are held twice, in aItems and in the control, with the
// chosen item bound to a variable through the bSetGet block. New works out a style and hands
// creation to control_kit, while Redefine stores settings and leaves the filling to Initiate; both
// paths reach Default, which fills the control and selects the variable's item. Select and the
// swaps move the selection and send Change, which writes the variable, raises changed_ and runs
// bChange; LostFocus writes again if changed_ is up. Editing methods must alter aItems and the
// control in step, since one position is used for both: 1-based in this class, 0-based in the
// messages.
Value properties() {
    return Value::array({"aItems", "cTitle", "cVarName", "l3D", "nClrText", "nClrPane", "nAlign",
                         "nTop", "nLeft", "nWidth", "nHeight", "oFont", "Cargo"});
}

// A value that is not a string becomes empty text, so a number or NIL in aItems shows as a blank
// line and sorts and compares as "".
std::string text_of(const Value& v) {
    return v.is_string() ? v.to_std_string() : std::string();
}

// The form in which items are compared: " Two " and "TWO" both give "TWO".
std::string key_of(const Value& v) {
    return rt::upper(rt::lib::alltrim(text_of(v)));
}

// Sorts a copy and writes it back element by element, so the array object stays the same. The
// comparison is by byte, so "Zoo" comes before "apple"; items with equal text keep their order.
void sort_items(rt::Array& a) {
    std::vector<Value> sorted(a.begin(), a.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Value& x, const Value& y) { return text_of(x) < text_of(y); });
    for (std::size_t i = 0; i < sorted.size(); ++i)
        a[i] = sorted[i];
}

} // namespace

rt::Class& TListBox::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TListBox", &TControl::klass(), &rt::factory_of<TListBox>);
        // base_ is where this class's own data slots begin; member() adds a Slot to it, so no
        // TListBox data may be reached before klass() has run.
        base_ = KESTREL_ADD_DATA(c, KESTREL_TLISTBOX_DATA);
        c.add_class_data("aProperties", properties());
#define KESTREL_TLISTBOX_REGISTER(Name) KESTREL_METHOD(c, TListBox, Name);
        KESTREL_TLISTBOX_OVERRIDES(KESTREL_TLISTBOX_REGISTER)
        KESTREL_TLISTBOX_METHODS(KESTREL_TLISTBOX_REGISTER)
#undef KESTREL_TLISTBOX_REGISTER
        return c;
    }();
    return c;
}

namespace {
// The comma expression runs klass() during static initialization, so the class is defined even if
// no C++ code asks for it.
const bool registered = (TListBox::klass(), true);
} // namespace

rt::Ref<TListBox> TListBox::make(Args args) {
    return make_by_new<TListBox>(args);
}

// Creates a bare object and sends it ReDefine; the reference returned is to whatever that send
// answers, cast back to TListBox.
rt::Ref<TListBox> TListBox::redefine(Args args) {
    static const Symbol kReDefine = rt::intern("ReDefine");
    const Value made = rt::send(Value(klass().instantiate()), kReDefine, args);
    return rt::Ref<TListBox>(rt::object_cast<TListBox>(made));
}

// The handle is read from hWnd at each call, so this works from the moment a window is bound.
// SendMessageA returns after the control has handled the message, which lets callers pass the text
// of a temporary string.
LRESULT TListBox::send(UINT msg, WPARAM wp, LPARAM lp) const {
    return SendMessageA(value_handle<HWND>(member(TWindow::k_hWnd)), msg, wp, lp);
}

// Puts an empty array in place of a value that is not one, so callers can use the reference
// without a test. Assigning k_aItems anew makes an earlier reference stale.
rt::Array& TListBox::items() {
    if (!member(k_aItems).is_array())
        member(k_aItems) = Value::array();
    return *member(k_aItems).array_ptr();
}

// Counts aItems, not the control's lines, and answers 0 without creating an array when there is
// none.
std::int64_t TListBox::count() const {
    const rt::Array* a = member(k_aItems).array_ptr();
    return a ? static_cast<std::int64_t>(a->size()) : 0;
}

// Asks the window's style, not a stored flag, so it also holds for a dialog item whose style came
// from the resource. It needs a live window to give a meaningful answer.
bool TListBox::multiple() const {
    const HWND h = value_handle<HWND>(member(TWindow::k_hWnd));
    return (GetWindowLongA(h, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

Value TListBox::var_get() const {
    return eval_if_block(member(TControl::k_bSetGet));
}

void TListBox::var_put(const Value& v) {
    eval_if_block(member(TControl::k_bSetGet), {v});
}

// Takes the first match, so among duplicates the later ones are not found by text. Empty text
// matches the first item that is blank or not a string. With "One" and "Two", " two " answers 2.
std::int64_t TListBox::find(const Value& text) {
    const std::string wanted = key_of(text);
    const rt::Array& a = items();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (key_of(a[i]) == wanted)
            return static_cast<std::int64_t>(i) + 1;
    return 0;
}

std::int64_t TListBox::position_or_selected(const Value& n) const {
    if (n.is_number())
        return n.as_int();
    // With nothing selected LB_GETCURSEL gives LB_ERR, which is -1, so the answer is 0 and the
    // callers' n < 1 test turns it away.
    return send(LB_GETCURSEL) + 1;
}

// Entries holding a null handle are skipped. The array is then replaced by an empty one, so no
// handle is deleted twice and SetBitmaps can rely on aBitmaps being an array.
void TListBox::delete_bitmaps() {
    if (const rt::Array* a = member(k_aBitmaps).array_ptr())
        for (const Value& b : *a)
            if (HGDIOBJ h = value_handle<HGDIOBJ>(b))
                delete_object(h);
    member(k_aBitmaps) = Value::array();
}

// The index is 0-based. LB_INSERTSTRING puts the text exactly there, even in a control with
// LBS_SORT, where LB_ADDSTRING would choose the place.
void TListBox::insert_string(std::int64_t index, const Value& text) {
    send(LB_INSERTSTRING, static_cast<WPARAM>(index),
         reinterpret_cast<LPARAM>(text_of(text).c_str()));
}

// New( nRow, nCol, bSetGet, aItems, nWidth, nHeight, bChange, oWnd, bValid,
//      nClrFore, nClrBack, lPixel, lDesign, bLDblClick, oFont, cMsg,
//      lUpdate, bWhen, aBitmaps, bDrawItem, lMulti, lSort )
Value TListBox::New(Args a) {
    static const Symbol kSetColor = rt::intern("SetColor");
    static const Symbol kGetNewId = rt::intern("GetNewId");
    static const Symbol kDefault = rt::intern("Default");
    const bool pixel = logical_arg(a[11], false);
    const bool design = logical_arg(a[12], false);
    const Value wnd = control_kit::parent_or_default(a[7]);
    const std::int64_t width = or_default(a[4], Value(40)).as_int();
    const std::int64_t height = or_default(a[5], Value(40)).as_int();

    control_kit::place(*this, a[0], a[1], width, height, pixel);

    member(k_aItems) = a[3].is_array() ? a[3] : Value::array();
    // Without a bSetGet a block that answers NIL stands in, so the variable reads as NIL, which is
    // not a number, and writes to it have no effect.
    member(TControl::k_bSetGet) =
        a[2].is_nil() ? rt::make_block([](Args) { return Value(); }) : a[2];
    member(TControl::k_bChange) = a[6];
    member(TWindow::k_bLDblClick) = a[13];
    member(TWindow::k_oWnd) = wnd;
    const Value font = a[14].is_nil() ? send_if_answered(wnd, "oFont") : a[14];
    hold_font(font);
    // This must come before the style is built: SetBitmaps turns lOwnerDraw on, and the owner-draw
    // style bits below depend on it.
    if (!a[18].is_nil())
        SetBitmaps({a[18]});
    else
        member(k_lOwnerDraw) = false;

    DWORD style =
        LBS_NOTIFY | WS_TABSTOP | LBS_USETABSTOPS | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL;
    if (design)
        style |= WS_CLIPSIBLINGS;
    // LBS_HASSTRINGS makes an owner-drawn control keep its own copy of each text. Without it the
    // control would store the pointer passed to it, which here belongs to a temporary string.
    if (logical_arg(member(k_lOwnerDraw), false))
        style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    // This style bit is what multiple() later finds in the window, and so what switches Select,
    // GetSelItems and the others to multiple selection.
    if (logical_arg(a[20], false))
        style |= LBS_MULTIPLESEL;
    if (logical_arg(a[21], false))
        style |= LBS_SORT;
    member(TWindow::k_nStyle) = Value::integer(style);

    member(TWindow::k_nId) = rt::send(*this, kGetNewId);
    member(TWindow::k_bValid) = a[8];
    member(TControl::k_lDrag) = design;
    member(TControl::k_lCaptured) = false;
    member(TWindow::k_cMsg) = a[15];
    member(TControl::k_lUpdate) = logical_arg(a[16], false);
    member(TWindow::k_bWhen) = a[17];
    member(k_bDrawItem) = a[19];
    const Value fore = or_default(a[9], Value(GetSysColor(COLOR_WINDOWTEXT)));
    const Value back = a[9].is_nil() ? Value(GetSysColor(COLOR_WINDOW)) : a[10];
    rt::send(*this, kSetColor, {fore, back});

    // The callback captures font by reference, so it has to run before New returns. Default is
    // sent by name, so a derived class's own Default is the one that fills the list.
    control_kit::create_or_describe(*this, wnd, "LISTBOX", design, [this, &font] {
        rt::send(*this, kDefault);
        if (!font.is_nil())
            TWindow::SetFont({font});
    });
    return self_value();
}

// ReDefine( nId, bSetGet, aItems, bChange, oWnd, nHelpId, aBitmaps, bValid,
//           cFileSpec, nClrFore, nClrBack, bLDblClick, cMsg, lUpdate, bWhen,
//           bDrawItem ): the style is the dialog item's.
Value TListBox::Redefine(Args a) {
    static const Symbol kSetColor = rt::intern("SetColor");
    const Value wnd = control_kit::parent_or_default(a[4]);
    member(TWindow::k_nId) = a[0];
    // No window exists yet. Initiate tests this handle before it sends Default, so the list is
    // filled once the dialog item is bound.
    member(TWindow::k_hWnd) = Value(0);
    member(k_aItems) = a[2].is_array() ? a[2] : Value::array();
    // As in New, a missing bSetGet is replaced by a block that reads as NIL and ignores writes.
    member(TControl::k_bSetGet) =
        a[1].is_nil() ? rt::make_block([](Args) { return Value(); }) : a[1];
    member(TControl::k_bChange) = a[3];
    member(TWindow::k_bLDblClick) = a[11];
    member(TWindow::k_oWnd) = wnd;
    member(TWindow::k_nHelpId) = a[5];
    member(TWindow::k_bValid) = a[7];
    member(k_cFileSpec) = a[8];
    member(TControl::k_lDrag) = false;
    member(TControl::k_lCaptured) = false;
    member(TWindow::k_cMsg) = a[12];
    member(TControl::k_lUpdate) = logical_arg(a[13], false);
    member(TWindow::k_bWhen) = a[14];
    member(k_bDrawItem) = a[15];
    if (!a[6].is_nil())
        SetBitmaps({a[6]});
    else
        member(k_lOwnerDraw) = false;
    const Value fore = or_default(a[9], Value(GetSysColor(COLOR_WINDOWTEXT)));
    const Value back = a[9].is_nil() ? Value(GetSysColor(COLOR_WINDOW)) : a[10];
    rt::send(*this, kSetColor, {fore, back});
    // The parent is told of the control if it answers DefControl. Nothing is sent to the list box
    // itself here, as it has no handle.
    send_if_answered(wnd, "DefControl", {self_value()});
    return self_value();
}

Value TListBox::Initiate(Args a) {
    static const Symbol kDefault = rt::intern("Default");
    // The base method goes first; the handle is tested after it, and without one the list stays
    // unfilled.
    TControl::Initiate(a);
    if (value_handle<HWND>(member(TWindow::k_hWnd)))
        rt::send(*this, kDefault);
    return {};
}

// Default(): fills the control from aItems (sorted first when the control
// sorts, the files of cFileSpec added) and selects the variable's item,
// or nothing when it names none. The variable is not written.
Value TListBox::Default(Args) {
    // Read before the list is filled; NIL is then treated as empty text and looked up as an item.
    Value v = var_get();
    if (v.is_nil())
        v = Value("");
    rt::Array& list = items();
    const HWND h = value_handle<HWND>(member(TWindow::k_hWnd));
    const bool sorted = (GetWindowLongA(h, GWL_STYLE) & LBS_SORT) != 0;
    if (sorted)
        sort_items(list);
    // A blank pattern adds no files. The names are appended to aItems in lower case, so running
    // Default again with the same array would append them again.
    if (const std::string pattern = text_of(member(k_cFileSpec));
        !rt::lib::alltrim(pattern).empty()) {
        const Value files = rt::call_function("DIRECTORY", {Value(pattern)});
        if (const rt::Array* f = files.array_ptr())
            for (const Value& entry : *f)
                if (const rt::Array* e = entry.array_ptr(); e && !e->empty())
                    list.push_back(Value(rt::lib::lower(text_of(e->at1(1)))));
        // With a file pattern the whole list is sorted, given items and file names together,
        // whatever the control's style.
        sort_items(list);
    }
    // NIL items are turned into "" in aItems itself. The texts are appended to what the control
    // already holds, which is why SetItems empties it first through Reset.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].is_nil())
            list[i] = Value("");
        send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text_of(list[i]).c_str()));
    }
    // A number is taken as the position, anything else is looked up by text. In a list of three, 2
    // selects index 1, while 0 or 5 is not known and -1 is sent, which clears the selection.
    const std::int64_t pos = v.is_number() ? v.as_int() : find(v);
    const bool known = pos >= 1 && pos <= count();
    send(LB_SETCURSEL, known ? static_cast<WPARAM>(pos - 1) : static_cast<WPARAM>(-1));
    // Lowered last, so a variable that names no item keeps its value when the focus leaves before
    // any change.
    changed_ = false;
    return {};
}

Value TListBox::GetPos(Args) {
    return int_value(send(LB_GETCURSEL) + 1);
}

// GetSel(): the selected position, as GetPos answers it.
Value TListBox::GetSel(Args a) {
    return GetPos(a);
}

// The text comes from aItems, while GetItem reads it from the control. NIL is the answer when
// nothing is selected.
Value TListBox::GetSelText(Args) {
    const std::int64_t n = send(LB_GETCURSEL) + 1;
    if (n < 1 || n > count())
        return {};
    return items().at1(static_cast<std::size_t>(n));
}

Value TListBox::GetItem(Args a) {
    return lbx_get_item(value_handle<HWND>(member(TWindow::k_hWnd)), int_arg(a[0]));
}

Value TListBox::Len(Args) {
    return int_value(send(LB_GETCOUNT));
}

// The control does not notify its parent of a selection made by message, so Change is sent by
// hand. In a multiple list the item is added to those already selected; in a single one it
// replaces the selection.
Value TListBox::Select(Args a) {
    static const Symbol kChange = rt::intern("Change");
    if (multiple())
        SetSel({a[0]});
    else
        send(LB_SETCURSEL, static_cast<WPARAM>(a[0].as_int() - 1));
    return rt::send(*this, kChange);
}

Value TListBox::GoTop(Args) {
    return Select({int_value(1)});
}

// For an empty list the position is 0, which reaches a single-selection control as index -1 and
// clears the selection.
Value TListBox::GoBottom(Args) {
    return Select({int_value(count())});
}

// A missing second argument means select; false deselects. Position 0 becomes index -1, which
// LB_SETSEL applies to all items. Change is not sent, so the variable stays as it was.
Value TListBox::SetSel(Args a) {
    const bool on = logical_arg(a[1], true);
    send(LB_SETSEL, on ? 1 : 0, static_cast<LPARAM>(a[0].as_int() - 1));
    return {};
}

Value TListBox::IsMultipleSel(Args) {
    return Value(multiple());
}

// A single-selection list answers 0 even when an item is selected, because LB_GETSELCOUNT is an
// error for such a control.
Value TListBox::GetSelCount(Args) {
    return int_value(multiple() ? send(LB_GETSELCOUNT) : 0);
}

// A single-selection list answers the number 0 rather than an array, so a caller must check
// multiple() before walking the result, as aSelections does.
Value TListBox::GetSelItems(Args) {
    if (!multiple())
        return int_value(0);
    return lbx_get_sel_items(value_handle<HWND>(member(TWindow::k_hWnd)));
}

// Adds the given positions to the selection; items already selected stay so. Ignored for a
// single-selection list or when no array is given.
Value TListBox::SetSelItems(Args a) {
    if (!multiple())
        return {};
    if (const rt::Array* positions = a[0].array_ptr())
        for (const Value& n : *positions)
            SetSel({n});
    return {};
}

// Gives the texts, not the positions, as a new array in both modes; with nothing selected in a
// single list it is empty.
Value TListBox::aSelections(Args) {
    Value out = Value::array();
    if (multiple()) {
        const Value picked = GetSelItems({});
        for (const Value& n : *picked.array_ptr())
            out.array_ptr()->push_back(GetItem({n}));
        return out;
    }
    if (const LRESULT sel = send(LB_GETCURSEL); sel != LB_ERR)
        out.array_ptr()->push_back(GetItem({int_value(sel + 1)}));
    return out;
}

// Selects by text and answers the position found. When there is no match it answers 0 and leaves
// the selection and the variable alone.
Value TListBox::Set(Args a) {
    const std::int64_t n = find(a[0]);
    if (n)
        Select({int_value(n)});
    return int_value(n);
}

Value TListBox::SetItems(Args a) {
    static const Symbol kChange = rt::intern("Change");
    static const Symbol kDefault = rt::intern("Default");
    // Reset comes first, as Default only appends to the control. It also blanks the variable, so
    // the old value does not steer the new list: the first item is selected and Change writes it.
    // With an empty list Change writes nothing, but bChange still runs.
    Reset({});
    member(k_aItems) = a[0].is_array() ? a[0] : Value::array();
    rt::send(*this, kDefault);
    send(LB_SETCURSEL, 0);
    return rt::send(*this, kChange);
}

Value TListBox::Reset(Args) {
    // The blank value keeps the variable's kind, 0 for a number and "" otherwise. Change and
    // Default look at that kind to decide between position and text.
    var_put(var_get().is_number() ? int_value(0) : Value(""));
    member(k_aItems) = Value::array();
    send(LB_RESETCONTENT);
    return {};
}

// Add( cItem, nPos ): nPos items in front of the new one (all of them by
// default); a sorting control decides the place itself, and aItems (and
// aBitmaps) take the item where it went.
Value TListBox::Add(Args a) {
    rt::Array& list = items();
    const auto len = static_cast<std::int64_t>(list.size());
    const Value item = a[0].is_nil() ? Value("") : a[0];
    const HWND h = value_handle<HWND>(member(TWindow::k_hWnd));
    // Kept within 0 and the length, and used as a 0-based index. With three items, nPos 1 makes
    // the new one the second, and 9 or no nPos appends it.
    std::int64_t at = std::clamp<std::int64_t>(or_default(a[1], int_value(len)).as_int(), 0, len);
    if (GetWindowLongA(h, GWL_STYLE) & LBS_SORT) {
        const LRESULT placed =
            send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text_of(item).c_str()));
        // LB_ADDSTRING answers the index where the item went, or a negative error code; on failure
        // the item goes to the end of aItems.
        at = placed >= 0 && placed <= len ? placed : len;
        list.insert(static_cast<std::size_t>(at), item);
        // A null handle is put in at the same place so that the bitmaps after it still belong to
        // their items; delete_bitmaps skips it later.
        if (rt::Array* bitmaps = member(k_aBitmaps).array_ptr();
            bitmaps && static_cast<std::size_t>(at) < bitmaps->size())
            bitmaps->insert(static_cast<std::size_t>(at), int_value(0));
    } else if (at == len) {
        list.push_back(item);
        send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text_of(item).c_str()));
    } else {
        list.insert(static_cast<std::size_t>(at), item);
        insert_string(at, item);
    }
    // The new item becomes the current one without Change being sent, so neither the variable nor
    // changed_ is touched.
    send(LB_SETCURSEL, static_cast<WPARAM>(at));
    return {};
}

Value TListBox::Modify(Args a) {
    const std::int64_t n = position_or_selected(a[1]);
    if (n < 1 || n > count())
        return {};
    items()[static_cast<std::size_t>(n - 1)] = a[0];
    // A list box has no message to replace a text, so the line is deleted and inserted again at
    // the same index. Deleting drops the selection, hence the LB_SETCURSEL at the end.
    send(LB_DELETESTRING, static_cast<WPARAM>(n - 1));
    insert_string(n - 1, a[0]);
    send(LB_SETCURSEL, static_cast<WPARAM>(n - 1));
    return {};
}

Value TListBox::Insert(Args a) {
    const std::int64_t n = position_or_selected(a[1]);
    // One past the last position is allowed and appends: with three items, 4 is accepted and 5 is
    // ignored. With nothing selected and no position given, nothing is inserted.
    if (n < 1 || n > count() + 1)
        return {};
    items().insert(static_cast<std::size_t>(n - 1), a[0]);
    insert_string(n - 1, a[0]);
    return {};
}

Value TListBox::Del(Args a) {
    const std::int64_t n = position_or_selected(a[0]);
    if (n < 1 || n > count())
        return {};
    items().erase(static_cast<std::size_t>(n - 1));
    send(LB_DELETESTRING, static_cast<WPARAM>(n - 1));
    // count() is already one less here. Deleting 2 of 3 selects index 1, the item that moved up;
    // deleting 3 of 3 selects index 1, the new last; deleting the sole item sends -1 and selects
    // nothing.
    send(LB_SETCURSEL, static_cast<WPARAM>(std::min(n, count()) - 1));
    return {};
}

// Exchanges positions a and b (1-based) of aItems, and of aBitmaps where it
// holds both.
void TListBox::swap_items(std::int64_t a, std::int64_t b) {
    rt::Array& list = items();
    std::swap(list[static_cast<std::size_t>(a - 1)], list[static_cast<std::size_t>(b - 1)]);
    if (rt::Array* bitmaps = member(k_aBitmaps).array_ptr();
        bitmaps && static_cast<std::size_t>(std::max(a, b)) <= bitmaps->size())
        std::swap((*bitmaps)[static_cast<std::size_t>(a - 1)],
                  (*bitmaps)[static_cast<std::size_t>(b - 1)]);
}

Value TListBox::SwapUp(Args) {
    static const Symbol kChange = rt::intern("Change");
    const std::int64_t n = send(LB_GETCURSEL) + 1;
    if (n <= 1 || n > count())
        return {};
    // aItems is swapped first, so its entry n - 2 is already the moved item. With n = 3, line
    // index 2 is deleted and its text inserted at index 1; the neighbour slides down by itself and
    // needs no message.
    swap_items(n, n - 1);
    send(LB_DELETESTRING, static_cast<WPARAM>(n - 1));
    insert_string(n - 2, items()[static_cast<std::size_t>(n - 2)]);
    send(LB_SETCURSEL, static_cast<WPARAM>(n - 2));
    return rt::send(*this, kChange);
}

Value TListBox::SwapDown(Args) {
    static const Symbol kChange = rt::intern("Change");
    const std::int64_t n = send(LB_GETCURSEL) + 1;
    if (n < 1 || n >= count())
        return {};
    swap_items(n, n + 1);
    // The deletion moves the neighbour up, so the text goes back in at index n. With n = 1, index
    // 0 is deleted, the second line takes its place, and the moved item is inserted and selected
    // at index 1.
    send(LB_DELETESTRING, static_cast<WPARAM>(n - 1));
    insert_string(n, items()[static_cast<std::size_t>(n)]);
    send(LB_SETCURSEL, static_cast<WPARAM>(n));
    return rt::send(*this, kChange);
}

// SetBitmaps( aBitmaps, hResources ): files by name, resources by name,
// handles as they are; the size is the first bitmap's that could be had.
Value TListBox::SetBitmaps(Args a) {
    const HMODULE resources = a[1].is_nil() ? get_resources() : value_handle<HMODULE>(a[1]);
    // Set before the argument is looked at, so even a value that is not an array makes the list
    // owner-drawn, with no bitmaps and size 0.
    member(k_lOwnerDraw) = true;
    delete_bitmaps();
    member(k_nBmpHeight) = int_value(0);
    member(k_nBmpWidth) = int_value(0);
    const rt::Array* given = a[0].array_ptr();
    if (!given)
        return {};
    rt::Array& held = *member(k_aBitmaps).array_ptr();
    for (const Value& entry : *given) {
        HBITMAP bmp = nullptr;
        if (entry.is_string()) {
            bmp = file_or_resource_bitmap(resources, entry);
        } else {
            bmp = value_handle<HBITMAP>(entry);
        }
        // A bitmap that could not be had is stored as a null handle rather than left out, so
        // position n in aBitmaps still goes with item n.
        held.push_back(handle_value(bmp));
        if (bmp && member(k_nBmpHeight).as_int() == 0) {
            member(k_nBmpHeight) = int_value(bmp_height(bmp));
            member(k_nBmpWidth) = int_value(bmp_width(bmp));
        }
    }
    return {};
}

// Change(): the variable takes the selection, then bChange( self ).
Value TListBox::Change(Args) {
    changed_ = true;
    // An empty list leaves the variable alone. Otherwise a numeric variable takes the 1-based
    // position, 0 for no selection, and any other takes the item's text, or "" for none.
    if (count() > 0) {
        const LRESULT sel = send(LB_GETCURSEL);
        if (var_get().is_number())
            var_put(int_value(sel + 1));
        else
            var_put(sel >= 0 && sel < count() ? items()[static_cast<std::size_t>(sel)] : Value(""));
    }
    // Runs after the variable is written, so the block sees the new value.
    if (const Value change = member(TControl::k_bChange); change.is_block())
        change.eval({self_value()});
    return {};
}

Value TListBox::LostFocus(Args a) {
    // Keeps this object alive through the base handler, since its members are still read
    // afterwards. The selection is also read beforehand.
    const rt::Ref<rt::Object> keep(this);
    const LRESULT sel = send(LB_GETCURSEL);
    TControl::LostFocus(a);
    // With no selection, or none changed since Default, the variable is not written, so merely
    // passing through the control does not alter it.
    if (sel == LB_ERR || sel < 0 || !changed_)
        return {};
    if (var_get().is_number())
        var_put(int_value(sel + 1));
    else
        var_put(sel < count() ? items()[static_cast<std::size_t>(sel)] : Value(""));
    return {};
}

Value TListBox::DrawItem(Args a) {
    if (!logical_arg(member(k_lOwnerDraw), false))
        return TControl::DrawItem(a);
    // The message's structure pointer arrives as an integer; a zero answers false and nothing is
    // drawn.
    const auto* dis =
        reinterpret_cast<const DRAWITEMSTRUCT*>(static_cast<std::intptr_t>(a[1].as_int()));
    if (!dis)
        return Value(false);
    return Value(lbx_draw_item(*dis, member(k_aBitmaps), member(k_aItems),
                               int_arg(member(k_nBmpWidth)), member(k_bDrawItem)));
}

// Gives lbx_measure the height of the first bitmap obtained, which is 0 when there was none.
Value TListBox::FillMeasure(Args a) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(static_cast<std::intptr_t>(a[0].as_int()));
    if (!mis)
        return Value(false);
    return Value(lbx_measure(*mis, int_arg(member(k_nBmpHeight))));
}

// Enter is asked for, so the dialog manager leaves it to the list box's
// own key press.
Value TListBox::HandleEvent(Args a) {
    // For WM_GETDLGCODE wParam is the key pressed, so other keys get the base class's answer.
    if (static_cast<UINT>(a[0].as_int()) == WM_GETDLGCODE && a[1].as_int() == VK_RETURN)
        return int_value(DLGC_WANTMESSAGE | DLGC_WANTARROWS | DLGC_WANTCHARS);
    return TControl::HandleEvent(a);
}

Value TListBox::LButtonUp(Args a) {
    static const Symbol kRefresh = rt::intern("Refresh");
    // lDrag was set from the design argument of New. Outside that mode the base answer is
    // returned; in it the list is refreshed after the base has handled the release, and 0 is
    // answered.
    if (!logical_arg(member(TControl::k_lDrag), false))
        return TControl::LButtonUp(a);
    TControl::LButtonUp(a);
    call_if_registered("SYSREFRESH");
    rt::send(*this, kRefresh);
    return int_value(0);
}

Value TListBox::MouseMove(Args a) {
    return control_kit::design_mode_answer(*this, TControl::MouseMove(a));
}

Value TListBox::Destroy(Args a) {
    // The bitmaps go before the base method runs. delete_bitmaps leaves an empty array, so a
    // second Destroy finds none to delete.
    if (!member(k_aBitmaps).is_nil())
        delete_bitmaps();
    return TControl::Destroy(a);
}

Value TListBox::cToChar(Args) {
    return TControl::cToChar({Value("LISTBOX")});
}

Value TListBox::cGenPrg(Args) {
    std::string items_text;
    const rt::Array& list = items();
    for (std::size_t i = 0; i < list.size(); ++i)
        items_text += (i ? ", \"" : "\"") + text_of(list[i]) + "\"";
    const std::int64_t top = member(TWindow::k_nTop).as_int();
    const std::int64_t left = member(TWindow::k_nLeft).as_int();
    // The right and bottom edges are inclusive, hence the + 1: left 10 and right 109 give a width
    // of 100.
    const std::int64_t width = member(TWindow::k_nRight).as_int() - left + 1;
    const std::int64_t height = member(TWindow::k_nBottom).as_int() - top + 1;
    auto str3 = [](std::int64_t n) { return rt::str(int_value(n), 3); };
    return Value("\r\n   @ " + str3(top) + ", " + str3(left) + " LISTBOX oLbx ITEMS { " +
                 items_text + " } ;\r\n      SIZE " + str3(width) + ", " + str3(height) +
                 " PIXEL OF oWnd\r\n");
}

// Answers NIL without calling the base method; the list box control does its own scrolling.
Value TListBox::VScroll(Args) {
    return {};
}

} // namespace kestrel
