// TFolderEx: the class, its construction and pages, the layout's row order,
// painting, the mouse and hot keys, and the tabs' states and bitmaps.
#include "source/classes/folderex.h"

#include "source/classes/brush.h"
#include "source/classes/control_kit.h"
#include "source/classes/dialog.h"
#include "source/classes/font.h"
#include "source/classes/paint_buffer.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/brushes.h"
#include "source/winapi/dib.h"
#include "source/winapi/draw.h"
#include "source/winapi/folder_layout.h"
#include "source/winapi/geometry.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"
#include "source/winapi/resources.h"

#include "runtime/function.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/text.h"

#include <win32/windows.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace kestrel {

namespace {

using rt::Args;
using rt::Symbol;
using rt::Value;

// COLORREF keeps red in the low byte, so the plain number for kCaption adds up as 21 + 66 * 256 +
// 139 * 65536 = 9126421.
constexpr COLORREF kFrame = RGB(99, 109, 123);
constexpr COLORREF kCaption = 9126421; // RGB(21, 66, 139)
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Calling klass() while static objects are being initialised defines the class at start-up, so it
// exists before a folder has been made from C++.
const bool registered = (TFolderEx::klass(), true);

// One gradient entry {fraction, from, to}. The fractions of a list are shares of the tab's height
// or width and add up to 1 in the default lists, as in 0.25 + 0.75.
Value segment(double fraction, COLORREF from, COLORREF to) {
    return Value::array({Value(fraction), int_value(from), int_value(to)});
}

// {a, b, c} and {{a, b, c}} are the same list.
Value check_array(const Value& v) {
    // One level is unwrapped, and only when the outer list has a single item that is itself an
    // array: {{"A", "B"}} becomes {"A", "B"}, while {"A"} and {{"A"}, {"B"}} come back unchanged.
    const rt::Array* a = v.array_ptr();
    if (a && a->size() == 1 && (*a)[0].is_array())
        return (*a)[0];
    return v;
}

// `v` as an array of `n` entries: what it holds, then NILs.
Value padded(const Value& v, std::size_t n) {
    // The result is a new list of exactly `n` entries: {"a"} with n = 3 gives {"a", NIL, NIL}, a
    // list of five loses its last two, and a value that is no array gives three NILs.
    Value out = Value::array();
    const rt::Array* a = check_array(v).array_ptr();
    for (std::size_t i = 0; i < n; ++i)
        out.array_ptr()->push_back(a && i < a->size() ? (*a)[i] : Value());
    return out;
}

Value filled(std::size_t n, const Value& v) {
    Value out = Value::array();
    for (std::size_t i = 0; i < n; ++i)
        out.array_ptr()->push_back(v);
    return out;
}

// Element `i` (1-based) of an array member; NIL outside it.
const Value& at(const Value& array, int i) {
    // A miss answers a reference to this shared NIL, so lookups can be nested: at(at(pos, 9), 1)
    // with three tabs is NIL. A hit refers into the array itself and must not be used after the
    // array has been resized or replaced.
    static const Value none;
    const rt::Array* a = array.array_ptr();
    return a && i >= 1 && static_cast<std::size_t>(i) <= a->size() ? (*a)[std::size_t(i - 1)]
                                                                   : none;
}

// Writes outside the list are dropped and the list never grows, so the per-tab lists keep the
// length they were made with.
void put(Value& array, int i, const Value& v) {
    rt::Array* a = array.array_ptr();
    if (a && i >= 1 && static_cast<std::size_t>(i) <= a->size())
        (*a)[std::size_t(i - 1)] = v;
}

// An aPos entry is {x, y}, the tab's top left corner in the folder's client pixels. These two
// readers are the one place that knows the order.
int pos_x(const Value& pos, int i) {
    return folder_metric(at(at(pos, i), 1));
}
int pos_y(const Value& pos, int i) {
    return folder_metric(at(at(pos, i), 2));
}

// Tells the brushes GDI owns from those a block may have created. tab_brush uses it to decide
// whether the folder may delete what bClrTabs answered.
bool is_stock_brush(HBRUSH b) {
    for (int stock :
         {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, DC_BRUSH})
        if (b == GetStockObject(stock))
            return true;
    return false;
}

// A block may answer the bare handle of a brush that some TBrush object still uses. Deleting it
// after one fill would leave that object with a dead handle, so the framework's list of brushes is
// searched first.
bool held_by_a_brush_object(HBRUSH b) {
    if (const rt::Array* list = brush_state().brushes.array_ptr())
        for (const Value& brush : *list)
            if (brush_handle(brush) == b)
                return true;
    return false;
}

// What bClrTabs answered: the brush, and whether it was made for this
// fill (and so is the folder's to delete).
struct TabBrush {
    HBRUSH brush = nullptr;
    bool fresh = false;
};

// A handle of another kind (a bitmap, a pen) is not the folder's to use or
// delete.
TabBrush tab_brush(const Value& answer) {
    // A brush object keeps its handle, so the answer is not marked as fresh and paint_tab leaves
    // it alone.
    if (answer.is_object())
        return {brush_handle(answer), false};
    const auto b = value_handle<HBRUSH>(answer);
    if (!b || GetObjectType(b) != OBJ_BRUSH)
        return {};
    // Fresh means neither stock nor held by a brush object. The folder's own cached gradients also
    // pass this test, which is why paint_tab asks keeps_fill as well before it deletes.
    return {b, !is_stock_brush(b) && !held_by_a_brush_object(b)};
}

// A gradient description ({fraction, from, to} segments) as it stands, and
// whether two descriptions are alike: the list and its segments are copied
// and compared item by item, so a segment changed in place is seen.
Value gradient_copy(const Value& gradient, int depth = 2) {
    const rt::Array* a = gradient.array_ptr();
    // Depth 2 copies the list and its segments; the numbers inside a segment are reached at depth
    // 0 and returned as they are. A value that is not an array is returned unchanged too.
    if (!a || depth == 0)
        return gradient;
    Value out = Value::array();
    for (const Value& item : *a)
        out.array_ptr()->push_back(gradient_copy(item, depth - 1));
    return out;
}

bool same_gradient(const Value& x, const Value& y, int depth = 2) {
    const rt::Array* a = x.array_ptr();
    const rt::Array* b = y.array_ptr();
    // Items that are no arrays, and anything at depth 0, are compared directly. {{1, a, b}} and
    // another list with equal contents are therefore alike although they are different arrays.
    if (!a || !b || depth == 0)
        return x.same(y);
    if (a->size() != b->size())
        return false;
    for (std::size_t i = 0; i < a->size(); ++i)
        if (!same_gradient((*a)[i], (*b)[i], depth - 1))
            return false;
    return true;
}

// The brush the folder's parent paints with, for the strip around the tabs.
HBRUSH parent_brush(const Value& parent) {
    return brush_handle(send_if_answered(parent, "oBrush"));
}

// Fills `r` with the parent's brush lined up with the parent's own
// painting: its origin is the parent's, seen from the folder.
void fill_with_parent(HDC dc, const RECT& r, HBRUSH brush, int left, int top) {
    if (!brush)
        return;
    POINT old{};
    // With the folder at left 10 and top 20 the origin becomes (-10, -20), so the folder's pixel
    // (0, 0) shows what the parent has at (10, 20). With an 8 x 8 pattern that is its cell (2, 4),
    // and no seam shows at the folder's edge.
    SetBrushOrgEx(dc, -left, -top, &old);
    FillRect(dc, &r, brush);
    // The origin belongs to the DC, so it is put back before other brushes are used for the tabs
    // and the page area.
    SetBrushOrgEx(dc, old.x, old.y, nullptr);
}

// The stock GUI font, wrapped in a TFont that does not own it (a font of
// the cache would be changed for every other holder).
Value gui_font() {
    const auto h = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The object is filled in by hand from what GDI reports about the font, without going through
    // New. lDestroy is .F. because the handle is a stock object shared by the whole process.
    Value font(TFont::klass().instantiate());
    rt::Object& f = *font.object_ptr();
    LOGFONTA lf{};
    GetObjectA(h, sizeof lf, &lf);
    f.set("hFont", handle_value(h));
    f.set("cFaceName", Value(std::string(lf.lfFaceName)));
    f.set("nInpHeight", Value(static_cast<int>(lf.lfHeight)));
    f.set("nWeight", Value(static_cast<int>(lf.lfWeight)));
    f.set("nCount", Value(1));
    f.set("lDestroy", false);
    return font;
}

// Whether the caption's first "&" marks the key's letter, in either case.
bool marks(const Value& caption, std::int64_t key) {
    if (!caption.is_string())
        return false;
    const std::string text = caption.to_std_string();
    // Only the first "&" counts, and one at the very end marks nothing. For "&File" and the key
    // 102 ("f") the letter found is "F", which lowers to 102 and matches.
    const auto amp = text.find('&');
    if (amp == std::string::npos || amp + 1 >= text.size())
        return false;
    const auto c = static_cast<unsigned char>(text[amp + 1]);
    return std::tolower(c) == std::tolower(static_cast<unsigned char>(key & 0xFF));
}

} // namespace

// ---------------------------------------------------------------------------
// The class

rt::Class& TFolderEx::klass() {
    // The class is built once, by whichever call comes first; later calls return the same object.
    // base_ is set in here, and the folder's member() slots are counted from it, so no instance
    // may be made before this has run.
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c =
            rt::Class::define("TFolderEx", &TControl::klass(), &rt::factory_of<TFolderEx>);
        c.add_class_data("lRegistered", Value(), 'L');
        base_ = KESTREL_ADD_DATA(c, KESTREL_TFOLDEREX_DATA);
#define KESTREL_TFOLDEREX_REGISTER(Name) KESTREL_METHOD(c, TFolderEx, Name);
        KESTREL_TFOLDEREX_OVERRIDES(KESTREL_TFOLDEREX_REGISTER)
        KESTREL_TFOLDEREX_METHODS(KESTREL_TFOLDEREX_REGISTER)
#undef KESTREL_TFOLDEREX_REGISTER
        return c;
    }();
    return c;
}

// Creation goes through the New message, so the arguments are the ones listed above
// TFolderEx::New.
rt::Ref<TFolderEx> TFolderEx::make(Args args) {
    return make_by_new<TFolderEx>(args);
}

rt::Ref<TFolderEx> TFolderEx::redefine(Args args) {
    return make_by<TFolderEx>("ReDefine", args);
}

// The number of tabs is the length of aPrompts and nothing else. The loops and range checks rest
// on it, so aPrompts has to be set before a method that works tab by tab is called; until then the
// answer is 0.
int TFolderEx::tabs() const {
    const rt::Array* a = member(k_aPrompts).array_ptr();
    return a ? static_cast<int>(a->size()) : 0;
}

// A missing or NIL entry counts as shown, so a tab is hidden only by an explicit .F. in aVisible.
// tab_enabled reads aEnable by the same rule.
bool TFolderEx::tab_visible(int tab) const {
    return logical_arg(at(member(k_aVisible), tab), true);
}

bool TFolderEx::tab_enabled(int tab) const {
    return logical_arg(at(member(k_aEnable), tab), true);
}

// The gate for SetOption: a number in range whose tab is both shown and enabled. HideTab goes
// round it by calling select directly, because it may have to settle on a disabled tab.
bool TFolderEx::valid_tab(const Value& tab) const {
    const int t = tab_number(tab);
    return t && tab_visible(t) && tab_enabled(t);
}

// What New and ReDefine share: the arguments both take, found at the
// positions of oWnd, aBitmaps and aPrompts; the ten after aPrompts are in
// the same order in both.
struct TFolderEx::Setup {
    // New passes prompts_at = 8, so the folder height is a[9] and the popup block a[19]. ReDefine
    // passes 3, which makes them a[4] and a[14]. A new argument in one of the two lists has to
    // keep this shared order.
    Setup(Args a, std::size_t wnd, std::size_t bitmaps_at, std::size_t prompts_at)
        : parent(control_kit::parent_or_default(a[wnd])), bitmaps(a[bitmaps_at]),
          prompts(a[prompts_at]), folder_height(a[prompts_at + 1]), helps(a[prompts_at + 2]),
          round(a[prompts_at + 3]), action(a[prompts_at + 4]), clr_tabs(a[prompts_at + 5]),
          clr_text(a[prompts_at + 6]), align(a[prompts_at + 7]), adjust(a[prompts_at + 8]),
          separator(a[prompts_at + 9]), option(a[prompts_at + 10]), popup(a[prompts_at + 11]) {}
    Value parent, bitmaps, prompts, folder_height, helps, round, action, clr_tabs, clr_text, align,
        adjust, separator, option, popup;
    // Set by New alone; a folder taken from a resource is not in design mode.
    bool design = false;
};

// New( nTop, nLeft, nWidth, nHeight, oWnd, aBitmaps, lPixel, lDesign,
//      aPrompts, nFolderHeight, aHelps, nRound, bAction, bClrTabs, bClrText,
//      aAlign, lAdjust, nSeparator, nOption, bPopup )
Value TFolderEx::New(Args a) {
    // lPixel affects the position only. Without it top 2 and left 10 become 30 and 60 (15 pixels a
    // row, 6 a column), while width and height are pixels in both cases and default to 200.
    const bool pixel = logical_arg(a[6], false);
    const int top = folder_metric(control_kit::number_or(a[0], 0));
    const int left = folder_metric(control_kit::number_or(a[1], 0));
    const int width = folder_metric(control_kit::number_or(a[2], 200));
    const int height = folder_metric(control_kit::number_or(a[3], 200));
    member(TWindow::k_nTop) = pixel ? top : top * 15;
    member(TWindow::k_nLeft) = pixel ? left : left * 6;
    // Bottom and right are the last pixels inside: top 30 with height 200 gives 229. Code that
    // reads the size back therefore uses right - left + 1.
    member(TWindow::k_nBottom) = member(TWindow::k_nTop).as_int() + height - 1;
    member(TWindow::k_nRight) = member(TWindow::k_nLeft).as_int() + width - 1;
    Setup s(a, 4, 5, 8);
    s.design = logical_arg(a[7], false);
    return setup(s);
}

// ReDefine( nId, oWnd, aBitmaps, aPrompts, nFolderHeight, aHelps, nRound,
//           bAction, bClrTabs, bClrText, aAlign, lAdjust, nSeparator,
//           nOption, bPopup )
Value TFolderEx::Redefine(Args a) {
    // The id has to be in place before setup, which asks GetNewId for one only when nId is NIL.
    member(TWindow::k_nId) = a[0];
    member(TWindow::k_hWnd) = 0;
    // Keeps Initiate from moving the control: its place comes from the dialog resource, and no
    // rectangle was given here.
    from_resource_ = true;
    return setup(Setup(a, 1, 2, 3));
}

// Sets the data first, then registers the class, fills the per-tab lists, creates or describes the
// window and makes the pages. When the window exists at the end, Default lays everything out at
// once; otherwise Initiate does that once the dialog has created the control.
Value TFolderEx::setup(const Setup& s) {
    static const Symbol kRegister = rt::intern("Register");
    static const Symbol kGetNewId = rt::intern("GetNewId");
    static const Symbol kDefault = rt::intern("Default");
    static const Symbol kCheckDots = rt::intern("CheckDots");
    static const Symbol kLoadBitmaps = rt::intern("LoadBitmaps");

    Value self = self_value();
    // A folder has at least one tab: no captions, {} and {{}} alike, take
    // the default ones.
    const Value given = check_array(s.prompts);
    const Value prompts = given.is_array() && given.len() > 0
                              ? given
                              : Value::array({Value("One"), Value("Two"), Value("Three")});
    const std::size_t n = prompts.len();

    // WS_CLIPCHILDREN keeps the folder's own painting, which fills its whole client area, from
    // drawing over the shown page.
    member(TWindow::k_nStyle) = Value::integer(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    member(TWindow::k_oWnd) = s.parent;
    if (member(TWindow::k_nId).is_nil())
        member(TWindow::k_nId) = rt::send(*this, kGetNewId);
    member(TControl::k_lDrag) = s.design;
    member(TControl::k_lCaptured) = false;
    member(k_nSeparator) = control_kit::number_or(s.separator, 3);
    member(k_nLastOver) = 0;
    const Value option = control_kit::number_or(s.option, 1);
    // A start tab outside 1..n falls back to 1: nOption 5 with three captions selects the first
    // tab.
    member(k_nOption) =
        option.as_int() >= 1 && option.as_int() <= std::int64_t(n) ? option : Value(1);
    member(k_nOver) = 0;
    member(k_nFolderHeight) = control_kit::number_or(s.folder_height, 25);
    member(k_aHelps) = padded(s.helps, n);
    member(k_nRound) = control_kit::number_or(s.round, 3);
    member(k_lWorking) = false;
    member(k_lAdjust) = logical_arg(s.adjust, false);
    member(k_nBmpTopMargin) = 0;
    member(k_bAction) = s.action;
    // One gradient list for each state of a tab. SetFldColors picks among them at paint time, so a
    // program may replace a list or change a segment in place and the next painting follows.
    member(k_aGradSel) = Value::array(
        {segment(0.25, RGB(255, 215, 0), RGB(205, 173, 0)), segment(0.75, kWhite, kWhite)});
    member(k_aGradOver) = Value::array({segment(0.5, RGB(200, 200, 200), RGB(240, 240, 240)),
                                        segment(0.5, RGB(240, 240, 240), kWhite)});
    member(k_aGradUnsel) = Value::array({segment(0.5, kWhite, RGB(240, 240, 240)),
                                         segment(0.5, RGB(240, 240, 240), RGB(200, 200, 200))});
    member(k_aGradOverUnsel) = Value::array({segment(0.25, RGB(100, 149, 237), RGB(100, 149, 237)),
                                             segment(0.75, kWhite, RGB(200, 200, 200))});
    member(k_aGradDis) = Value::array({segment(1, RGB(211, 211, 211), RGB(190, 190, 190))});

    // The folder's brush paints the page area and every page; set before
    // the class is registered, which would otherwise make one of its own.
    member(TWindow::k_nClrPane) = int_value(kWhite);
    member(TWindow::k_oBrush) = Value(TBrush::make({Value(), int_value(kWhite)}));
    rt::send(*this, kRegister);

    // The captions come before LoadBitmaps below, which asks tabs() how many entries its lists
    // need.
    member(k_aPrompts) = prompts;
    member(k_aVisible) = filled(n, Value(true));
    member(k_aEnable) = filled(n, Value(true));
    // The layout lists start empty. Paint and ChangeOrder return at once while aLines is empty, so
    // a folder not yet laid out can be asked to paint.
    member(k_aOrder) = Value::array();
    member(k_aLines) = Value::array();
    member(k_aPos) = Value::array();
    member(k_aSizes) = Value::array();

    member(TWindow::k_oFont) = gui_font();
    // The default block hands the work to SetFldColors, whose brush stays in the folder's cache. A
    // block of the program's own may answer a brush object or a handle; tab_brush sorts out who
    // deletes it.
    member(k_bClrTabs) = s.clr_tabs.is_block() ? s.clr_tabs : rt::make_block([](Args b) {
        return rt::send(b[0], "SetFldColors", {b[0], b[1]});
    });
    // The default text colour follows aEnable, read each time the tab is painted: the caption blue
    // for an enabled tab, the system's grey text for a disabled one.
    member(k_bClrText) = s.clr_text.is_block() ? s.clr_text : rt::make_block([](Args b) {
        const bool enabled = logical_arg(at(rt::send(b[0], "aEnable"), int_arg(b[1])), true);
        return int_value(enabled ? kCaption : GetSysColor(COLOR_GRAYTEXT));
    });
    member(k_aAlign) = padded(s.align, n);
    member(k_bPopup) = s.popup;
    rt::send(*this, kLoadBitmaps, {s.bitmaps});

    control_kit::create_or_describe(*this, s.parent, "TFOLDEREX", s.design, [] {});

    // The pages: modeless child dialogs, each the default window in turn.
    const bool in_dialog = rt::is_kind_of(s.parent, "TDIALOG");
    // A page is a tab stop of its own while it has no control to take the
    // focus, so Tab comes back into the folder and its keys reach it.
    const std::int64_t page_style = std::int64_t{WS_CHILD | WS_TABSTOP | DS_CONTROL} |
                                    (in_dialog ? 0 : std::int64_t{WS_CLIPCHILDREN});
    // The pages start out at about the folder's full size. place_pages moves them below the strip
    // once the height of the rows is known.
    const int width =
        folder_metric(member(TWindow::k_nRight)) - folder_metric(member(TWindow::k_nLeft)) + 1;
    const int height =
        folder_metric(member(TWindow::k_nBottom)) - folder_metric(member(TWindow::k_nTop)) + 1;
    const Value parent_font = send_if_answered(s.parent, "oFont");
    Value pages = Value::array();
    for (std::size_t i = 1; i <= n; ++i) {
        // The indexes follow TDialog's New parameters: 0 to 3 the rectangle, 8 nStyle, 11 oBrush,
        // 12 oWnd, 13 lPixel, 15 oFont and 16 nHelpId. The entries not set stay NIL and take the
        // dialog's defaults, so a change in that list has to be repeated here.
        std::vector<Value> args(20);
        args[0] = 0;
        args[1] = 1;
        args[2] = height;
        args[3] = width;
        args[8] = Value::integer(page_style);
        args[11] = member(TWindow::k_oBrush);
        args[12] = self;
        args[13] = true;
        args[15] = parent_font;
        args[16] = at(member(k_aHelps), int(i));
        const Value page(TDialog::make(args));
        page.object_ptr()->set("cVarName", Value("Page" + std::to_string(i)));
        rt::send(page, "Hide");
        // The page lies on the folder's brush, and this mark goes on before Default activates it.
        page.object_ptr()->set("lTransparent", true);
        pages.array_ptr()->push_back(page);
    }
    member(k_aDialogs) = pages;

    // A folder described for a dialog has no window yet and skips this; its Initiate sends Default
    // later.
    if (hwnd())
        rt::send(*this, kDefault);
    if (s.design)
        rt::send(*this, kCheckDots);
    return self;
}

Value TFolderEx::Initiate(Args a) {
    static const Symbol kDefault = rt::intern("Default");
    static const Symbol kMove = rt::intern("Move");
    // The rectangle is read before the base Initiate runs, so that the Move below uses the pixels
    // that were asked for.
    const int top = folder_metric(member(TWindow::k_nTop)),
              left = folder_metric(member(TWindow::k_nLeft));
    const int width = folder_metric(member(TWindow::k_nRight)) - left + 1;
    const int height = folder_metric(member(TWindow::k_nBottom)) - top + 1;
    Value result = TControl::Initiate(a);
    if (!hwnd())
        return result;
    // Dialog units round the template's rectangle; the tabs are laid out on
    // the folder's own pixels.
    if (!from_resource_ && width > 0 && height > 0)
        rt::send(*this, kMove,
                 {Value(top), Value(left), Value(width), Value(height), Value(false)});
    // Comes after the Move, because the tabs and the pages are placed by the folder's final size.
    rt::send(*this, kDefault);
    return result;
}

// Default(): lays out, activates and places the pages, shows the selected
// one.
Value TFolderEx::Default(Args) {
    static const Symbol kCalPos = rt::intern("CalPos");
    static const Symbol kChangeOrder = rt::intern("ChangeOrder");
    const HWND h = hwnd();
    // Activating the pages needs a parent window, so without one nothing is done and the caller
    // may ask again later.
    if (!h)
        return {};
    // Tab and Shift+Tab reach into the shown page.
    SetWindowLongA(h, GWL_EXSTYLE, GetWindowLongA(h, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    // Installed once for each folder and for this thread only. The test keeps a second Default
    // from overwriting the handle, which Destroy needs to take the hook off again.
    if (!keys_hook_)
        keys_hook_ =
            SetWindowsHookExA(WH_MSGFILTER, &TFolderEx::key_filter, nullptr, GetCurrentThreadId());
    // Activating pages runs program code that may drop the last other reference to the folder;
    // this one keeps it alive until the method returns.
    const rt::Ref<rt::Object> keep(this);
    if (logical_arg(member(k_lAdjust), false))
        if (rt::Object* parent = member(TWindow::k_oWnd).object_ptr()) {
            // The parent must know its client before AdjClient stretches the folder, and both come
            // before CalPos so that the tabs are laid out for the new width.
            parent->set("oClient", self_value());
            AdjClient({});
        }
    rt::send(*this, kCalPos);

    // Passed as the pages' bValid: it answers .F., so a page refuses a Close of its own and stays
    // as long as its folder.
    const Value never = rt::make_block([](Args) { return Value(false); });
    // A copy of the list, since the code that runs during Activate could change aDialogs while the
    // loop is going through it.
    const std::vector<Value> pages = member(k_aDialogs).array_ptr()
                                         ? member(k_aDialogs).array_ptr()->items()
                                         : std::vector<Value>();
    int tab = 0;
    for (const Value& page : pages) {
        ++tab;
        rt::Object* p = page.object_ptr();
        if (!p)
            continue;
        // The order is that of TDialog's Activate: the page's own click, move and paint blocks,
        // lCentered .F., the refusing bValid, lModal .F. (a modal page would block here), no
        // bInit, and the right click block.
        rt::send(page, "Activate",
                 {p->get("bLClicked"), p->get("bMoved"), p->get("bPainted"), Value(false), never,
                  Value(false), Value(), p->get("bRClicked")});
        // Activating makes the page visible; it is hidden again until it is the selected one.
        rt::send(page, "Hide");
        // A tab disabled before its page had a window.
        if (!tab_enabled(tab))
            rt::send(page, "Disable");
    }
    // The pages' activation may have closed the folder's window, and then there is nothing left to
    // arrange.
    if (!IsWindow(h))
        return {};
    // The selected tab's row goes next to the page area, and the pages
    // below the strip.
    rt::send(*this, kChangeOrder);
    if (const Value page = at(member(k_aDialogs), int_arg(member(k_nOption))); page.is_object())
        rt::send(page, "Show");
    return {};
}

Value TFolderEx::CalPos(Args) {
    // The rows and positions are worked out by the function CALPOSITION, which is called by name
    // and receives the folder itself.
    rt::call_function("CALPOSITION", {self_value()});
    return {};
}

// The first entry of aOrder is the row next to the page area, and all tabs of a row share one y. A
// row at y 1 with a folder height of 25 gives 26. CalPos must have run, since the answer rests on
// aLines, aOrder and aPos.
int TFolderEx::strip_bottom() const {
    const Value& lines = member(k_aLines);
    const int row = int_arg(at(member(k_aOrder), 1));
    const int first = int_arg(at(at(lines, row), 1));
    return pos_y(member(k_aPos), first) + folder_length(member(k_nFolderHeight));
}

void TFolderEx::place_pages() {
    const int strip = strip_bottom();
    const int width = folder_metric(rt::send(self_value(), "nWidth"));
    const int height = folder_metric(rt::send(self_value(), "nHeight"));
    const std::vector<Value> pages = member(k_aDialogs).array_ptr()
                                         ? member(k_aDialogs).array_ptr()->items()
                                         : std::vector<Value>();
    // With the strip ending at 26 in a folder of 200 x 200 a page gets top 27, left 1, width 198
    // and height 171. That leaves the frame round the page area uncovered. Hidden pages are moved
    // as well, so showing one needs no further placing.
    for (const Value& page : pages)
        if (page.is_object())
            rt::send(page, "Move",
                     {Value(strip + 1), Value(1), Value(width - 2), Value(height - strip - 3)});
}

// ChangeOrder(): the selected tab's row next to the page area, the rows
// after it following cyclically above it.
Value TFolderEx::ChangeOrder(Args) {
    static const Symbol kRefresh = rt::intern("Refresh");
    if (logical_arg(member(k_lWorking), false))
        return {};
    const rt::Array* lines = member(k_aLines).array_ptr();
    if (!lines || lines->empty())
        return {};
    const int rows = static_cast<int>(lines->size());
    const int option = int_arg(member(k_nOption));
    // Finds the row whose first to last tab number takes in the selected tab, which relies on a
    // row holding consecutive numbers. With the rows {1, 2, 3} and {4, 5} and tab 4 selected, sel
    // is 2.
    int sel = 0;
    for (int r = 1; r <= rows && !sel; ++r) {
        const Value& line = at(member(k_aLines), r);
        if (line.len() > 0 && int_arg(at(line, 1)) <= option &&
            option <= int_arg(at(line, int(line.len()))))
            sel = r;
    }
    // When the selected row is already next to the page nothing is reordered and no Refresh is
    // sent, so a caller that needs a repaint asks for it itself, as relayout does.
    if (sel && sel != int_arg(at(member(k_aOrder), 1))) {
        Value order = Value::array();
        // For three rows and sel 2 the terms are (1 + 0) % 3 + 1 = 2, then 3, then 1, so the order
        // becomes {2, 3, 1}: row 2 at the page, row 1 farthest from it.
        for (int k = 0; k < rows; ++k)
            order.array_ptr()->push_back(Value((sel - 1 + k) % rows + 1));
        member(k_aOrder) = order;
        const int fh = folder_length(member(k_nFolderHeight));
        Value& pos = member(k_aPos);
        for (int k = rows; k >= 1; --k) {
            const Value line = at(member(k_aLines), int_arg(at(order, k)));
            const int y = folder_row_y(k, rows, fh);
            for (std::size_t j = 1; j <= line.len(); ++j) {
                const int tab = int_arg(at(line, int(j)));
                // Only y changes; the tab keeps its x, since a row moves as a whole.
                put(pos, tab, Value::array({Value(pos_x(pos, tab)), Value(y)}));
            }
        }
        rt::send(*this, kRefresh);
    }
    // Done even when the order stays the same, because the folder's size or the number of rows may
    // have changed since the last call.
    place_pages();
    return {};
}

// ---------------------------------------------------------------------------
// Painting

Value TFolderEx::Display(Args) {
    paint_between_begin_and_end(*this);
    return Value(0);
}

Value TFolderEx::EraseBkGnd(Args) {
    // Tells Windows the background is already erased. Paint fills the whole client area, and a
    // separate erase before it would flicker.
    return Value(1);
}

void TFolderEx::paint_tab(HDC dc, int i) {
    const Value& pos = member(k_aPos);
    const int fh = folder_length(member(k_nFolderHeight));
    const int r = folder_length(member(k_nRound));
    const int x = pos_x(pos, i), y = pos_y(pos, i);
    const int w = folder_metric(at(member(k_aSizes), i));
    // A tab at y 1 is drawn from 0, so its outline starts at the folder's top edge. Other rows
    // start at their own y.
    const int t = y == 1 ? 0 : y;
    const Value self = self_value();

    if (HRGN region = CreateRoundRectRgn(x, t, x + w + 2, t + fh + 1, r, r)) {
        // The block gets the folder and the tab number and is asked once for each painting of the
        // tab, so a brush it creates on every call has to go again below.
        const TabBrush fill = tab_brush(eval_if_block(member(k_bClrTabs), {self, Value(i)}));
        if (fill.brush)
            FillRgn(dc, region, fill.brush);
        DeleteObject(region);
        // A cached gradient looks fresh to tab_brush but is needed for the next painting, so it is
        // excluded here. The brush is deleted only after the fill is done.
        if (fill.fresh && !keeps_fill(fill.brush))
            delete_object(fill.brush);
    }
    round_box(dc, x, t, x + w + 1, y + fh, r, r, kFrame, 1);
    // The white outline lies one pixel inside the frame colour and gives the tab a light inner
    // edge.
    round_box(dc, x + 1, t + 1, x + w, y + fh + 1, r, r, kWhite, 1);
    // With several rows the tab's bottom outline, the pixel rows y + fh - 1 and y + fh, is painted
    // over with the parent's brush.
    if (logical_arg(member(k_lMultiLine), false))
        fill_with_parent(
            dc, RECT{x, y + fh - 1, x + w, y + fh + 1}, parent_brush(member(TWindow::k_oWnd)),
            folder_metric(member(TWindow::k_nLeft)), folder_metric(member(TWindow::k_nTop)));

    RECT caption{x, y, x + w, y + fh};
    const auto bitmap = value_handle<HBITMAP>(at(member(k_aBitmaps), i));
    if (bitmap && GetObjectType(bitmap) == OBJ_BITMAP) {
        const int bw = bmp_width(bitmap), bh = bmp_height(bitmap);
        // Centres the bitmap vertically: y 1, height 25 and a bitmap 16 high give 1 + 12.5 - 8 =
        // 5.5, which is cut to row 5 when nBmpTopMargin is 0.
        const double by = y + fh / 2.0 - bh / 2.0;
        const Value& align_value = at(member(k_aAlign), i);
        // 0 is left, 1 right and 2 centred. NIL or another type counts as 0, and numbers out of
        // range are clamped, so 7 means centred.
        const int align =
            align_value.is_number()
                ? static_cast<int>(std::clamp<std::int64_t>(align_value.as_int(), 0, 2))
                : 0;
        // For x 10, a tab 80 wide and a bitmap 16 wide: left draws at 13 and the caption starts at
        // 26; right draws at 71 and the caption ends at 74; centred draws at 42 and the caption
        // keeps the full width, over the bitmap.
        int col = x + 3;
        if (align == 0) {
            caption.left = x + bw;
        } else if (align == 1) {
            col = x + w - bw - 3;
            caption.right = x + w - bw;
        } else {
            col = static_cast<int>(x + w / 2.0 - bw / 2.0);
        }
        const int row = static_cast<int>(folder_metric(member(k_nBmpTopMargin)) + by);
        // A bitmap with an alpha channel is blended at the tab's own level; one without is drawn
        // with its transparent colour left out, and aAlphaLevel has no effect on it.
        if (logical_arg(at(member(k_aHasAlpha), i), false))
            ab_paint(dc, col, row, bitmap, int_arg(at(member(k_aAlphaLevel), i)));
        else
            draw_transparent(dc, bitmap, row, col);
    }

    const Value& prompt = at(member(k_aPrompts), i);
    const std::string text = prompt.is_string() ? prompt.to_std_string() : std::string();
    constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    if (!tab_enabled(i)) {
        // A white copy one pixel up and to the left goes under the caption of a disabled tab,
        // which gives the engraved look. It must be drawn first, so that the real text lies on
        // top.
        const COLORREF old = SetTextColor(dc, kWhite);
        draw_text_transparent(
            dc, text,
            RECT{caption.left - 1, caption.top - 1, caption.right - 1, caption.bottom - 1},
            kFormat);
        SetTextColor(dc, old);
    }
    const COLORREF old =
        SetTextColor(dc, colour_arg(eval_if_block(member(k_bClrText), {self, Value(i)})));
    draw_text_transparent(dc, text, caption, kFormat);
    SetTextColor(dc, old);
}

Value TFolderEx::Paint(Args) {
    if (logical_arg(member(k_lWorking), false))
        return {};
    const rt::Array* lines = member(k_aLines).array_ptr();
    if (!lines || lines->empty())
        return {};
    // The colour blocks run program code during the painting, so the folder holds a reference to
    // itself until it is done.
    const rt::Ref<rt::Object> keep(this);
    PaintBuffer buffer(*this);
    // Read after the buffer has been set up, and used for all the drawing until buffer.end().
    const HDC dc = value_handle<HDC>(member(TWindow::k_hDC));
    RECT client{};
    GetClientRect(hwnd(), &client);
    const HBRUSH own = brush_handle(member(TWindow::k_oBrush));
    if (own)
        FillRect(dc, &client, own);

    const int strip = strip_bottom();
    const int left = folder_metric(member(TWindow::k_nLeft)),
              top = folder_metric(member(TWindow::k_nTop));
    // The strip gets the parent's brush before the tabs are drawn, so the gaps beside them and
    // their rounded corners look like the window behind the folder.
    fill_with_parent(dc, RECT{0, 0, client.right, strip}, parent_brush(member(TWindow::k_oWnd)),
                     left, top);

    const HGDIOBJ old_font = SelectObject(dc, font_handle(member(TWindow::k_oFont)));
    const int rows = static_cast<int>(lines->size());
    // From the farthest row to the one next to the page, so that where outlines overlap the nearer
    // row covers the one behind it.
    for (int k = rows; k >= 1; --k) {
        const Value line = at(member(k_aLines), int_arg(at(member(k_aOrder), k)));
        for (std::size_t j = 1; j <= line.len(); ++j) {
            const int tab = int_arg(at(line, int(j)));
            if (tab_visible(tab))
                paint_tab(dc, tab);
        }
    }

    const int width = client.right, height = client.bottom;
    const int r = folder_length(member(k_nRound));
    // The frame starts one pixel above the page area, on the lower edge of the nearest row, so it
    // also closes that row at the bottom.
    round_box(dc, 0, strip - 1, width, height - 1, r, r, kFrame, 1);
    if (own) {
        const RECT inner{3, strip, width - 3, strip + 1};
        FillRect(dc, &inner, own);
        const int option = int_arg(member(k_nOption));
        const int x = pos_x(member(k_aPos), option);
        // Opens the frame under the selected tab so that tab and page look like one sheet. With x
        // 1, width 60 and the strip at 26 it covers columns 2 to 60 and rows 24 to 26. It has to
        // come after the frame.
        const RECT open{x + 1, strip - 2, x + folder_metric(at(member(k_aSizes), option)),
                        strip + 1};
        FillRect(dc, &open, own);
    }
    if (old_font)
        SelectObject(dc, old_font);
    buffer.end();
    return {};
}

// SetFldColors( oFolder, nTab ): the tab's gradient for its state, as the
// folder's pattern brush for it.
Value TFolderEx::SetFldColors(Args a) {
    // Without a number the selected tab is meant. A number outside the tabs answers 0, which
    // tab_brush takes as no brush.
    const int tab = a[1].is_number() ? int_arg(a[1]) : int_arg(member(k_nOption));
    if (tab < 1 || tab > tabs())
        return int_value(0);
    const bool over = int_arg(member(k_nOver)) == tab;
    const bool selected = int_arg(member(k_nOption)) == tab;
    // Disabled wins over everything else, then selection, then the mouse: a disabled tab under the
    // mouse still gets aGradDis, and the selected one under the mouse aGradOver.
    const Slot state = !tab_enabled(tab) ? k_aGradDis
                       : selected        ? (over ? k_aGradOver : k_aGradSel)
                                         : (over ? k_aGradOverUnsel : k_aGradUnsel);
    // The slot number of the gradient also serves as the state in the cache key. The handle stays
    // the folder's: the caller may fill with it but need not delete it.
    return handle_value(tab_fill(tab, static_cast<int>(state), member(state)));
}

// The brush made for the tab in `state` is used again while the tab's size
// and the gradient are the ones it was painted for and it still lives (a
// caller may have deleted it); otherwise it gives way to a new one.
HBRUSH TFolderEx::tab_fill(int tab, int state, const Value& gradient) {
    const int width = folder_metric(at(member(k_aSizes), tab));
    const int height = folder_length(member(k_nFolderHeight));
    // At most one brush is kept for a tab and state, so moving the mouse back and forth uses the
    // brushes already made.
    const auto it = std::find_if(fills_.begin(), fills_.end(), [&](const TabFill& f) {
        return f.tab == tab && f.state == state;
    });
    if (it != fills_.end()) {
        if (it->width == width && it->height == height && same_gradient(it->gradient, gradient) &&
            GetObjectType(it->brush) == OBJ_BRUSH)
            return it->brush;
        // The old brush goes before the new one is made, and its entry with it, so fills_ holds no
        // handle that has been deleted here.
        delete_object(it->brush);
        fills_.erase(it);
    }
    const HBRUSH brush = gradient_brush(0, 0, width, height, gradient, Value(true));
    // A brush that could not be made is not remembered, and the next painting tries again. The
    // gradient is stored as a copy; keeping the list itself would hide a segment changed in place.
    if (brush)
        fills_.push_back({tab, state, width, height, gradient_copy(gradient), brush});
    return brush;
}

bool TFolderEx::keeps_fill(HBRUSH brush) const {
    return std::any_of(fills_.begin(), fills_.end(),
                       [&](const TabFill& f) { return f.brush == brush; });
}

// ---------------------------------------------------------------------------
// Mouse and keys

// MouseHover( nRow, nCol ): the lowest shown tab whose rectangle (edges
// included) holds the point, or 0.
Value TFolderEx::MouseHover(Args a) {
    const int row = int_arg(a[0]), col = int_arg(a[1]);
    const int fh = folder_length(member(k_nFolderHeight));
    const Value& pos = member(k_aPos);
    for (int i = 1; i <= tabs(); ++i) {
        // Hidden tabs and tabs without a position yet cannot be hit.
        if (!tab_visible(i) || !at(pos, i).is_array())
            continue;
        const int x = pos_x(pos, i), y = pos_y(pos, i);
        const int w = folder_metric(at(member(k_aSizes), i));
        // Neighbours may share an edge: with tabs at x 1 and 61, both 60 wide, column 61 lies in
        // both, and the lower number is answered.
        if (x <= col && col <= x + w && y <= row && row <= y + fh)
            return Value(i);
    }
    return Value(0);
}

Value TFolderEx::MouseMove(Args a) {
    static const Symbol kMouseHover = rt::intern("MouseHover");
    static const Symbol kRefresh = rt::intern("Refresh");
    const rt::Ref<rt::Object> keep(this);
    // nOver is set before the Refresh, because SetFldColors reads it to choose the gradient. It
    // becomes 0 over the strip's free space.
    member(k_nOver) = rt::send(*this, kMouseHover, {a[0], a[1]});
    rt::send(*this, kRefresh);
    // Windows drops the request once WM_MOUSELEAVE has been sent, so it is renewed on each move.
    // Without it the last tab would stay highlighted after the mouse has gone.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd(), 0};
    TrackMouseEvent(&track);
    return TControl::MouseMove(a);
}

Value TFolderEx::MouseLeave(Args) {
    static const Symbol kRefresh = rt::intern("Refresh");
    member(k_nOver) = 0;
    rt::send(*this, kRefresh);
    return {};
}

Value TFolderEx::HandleEvent(Args a) {
    static const Symbol kMouseLeave = rt::intern("MouseLeave");
    // TControl gets every other message. The position is taken apart as row from the high word and
    // column from the low word, the order the mouse methods use.
    if (a[0].as_int() == WM_MOUSELEAVE) {
        const auto lp = static_cast<std::uint64_t>(a[2].as_int());
        return rt::send(*this, kMouseLeave,
                        {int_value(std::int64_t((lp >> 16) & 0xFFFF)),
                         int_value(std::int64_t(lp & 0xFFFF)), a[1]});
    }
    return TControl::HandleEvent(a);
}

Value TFolderEx::LButtonDown(Args a) {
    static const Symbol kMouseHover = rt::intern("MouseHover");
    static const Symbol kSetOption = rt::intern("SetOption");
    static const Symbol kChangeOrder = rt::intern("ChangeOrder");
    // In design mode a press starts moving or sizing the control and must not change the tab.
    if (logical_arg(member(TControl::k_lDrag), false))
        return TControl::LButtonDown(a);
    const rt::Ref<rt::Object> keep(this);
    const Value tab = rt::send(*this, kMouseHover, {a[0], a[1]});
    // A press on the selected tab or beside the tabs does nothing. One on a disabled tab is noted
    // in nLastOver, but SetOption refuses it.
    if (tab.as_int() > 0 && tab.as_int() != member(k_nOption).as_int()) {
        member(k_nLastOver) = tab;
        rt::send(*this, kSetOption, {tab});
        // The window is asked for again, since the action run by SetOption may have closed it.
        if (hwnd())
            rt::send(*this, kChangeOrder);
    }
    return {};
}

Value TFolderEx::LDblClick(Args a) {
    if (logical_arg(member(TControl::k_lDrag), false))
        return TControl::LDblClick(a);
    // The second press of a quick pair arrives as a double click, so it is treated as a press and
    // fast clicking through the tabs loses none.
    return LButtonDown(a);
}

Value TFolderEx::RButtonDown(Args a) {
    static const Symbol kMouseHover = rt::intern("MouseHover");
    const Value& popup = member(k_bPopup);
    if (!popup.is_block())
        return {};
    const rt::Ref<rt::Object> keep(this);
    const Value tab = rt::send(*this, kMouseHover, {a[0], a[1]});
    if (tab.as_int() <= 0)
        return {};
    // The block receives the folder and the tab under the mouse. An answer that is no TMENU is
    // ignored, so the block may also do its work itself and answer NIL.
    const Value menu = popup.eval({self_value(), tab});
    if (rt::is_kind_of(menu, "TMENU"))
        rt::send(menu, "Activate", {a[0], a[1], self_value()});
    return {};
}

// GetHotPos( nKey ): the first other shown, enabled tab whose "&" letter is
// the key; nOption when there is none.
Value TFolderEx::GetHotPos(Args a) {
    const std::int64_t key = a[0].as_int();
    const int option = int_arg(member(k_nOption));
    for (int i = 1; i <= tabs(); ++i) {
        // The current tab is skipped, so two tabs with the same letter take turns: from tab 1 the
        // key leads to 2, and from 2 back to 1.
        if (i == option || !tab_enabled(i) || !tab_visible(i))
            continue;
        if (marks(at(member(k_aPrompts), i), key))
            return Value(i);
    }
    return member(k_nOption);
}

// SysCommand( nWParam, nLetter ): Alt+letter while the focus is on a page
// without a control of its own to take it.
Value TFolderEx::SysCommand(Args a) {
    static const Symbol kGetHotPos = rt::intern("GetHotPos");
    static const Symbol kSetOption = rt::intern("SetOption");
    // Windows uses the low four bits of the command itself, so they are masked off before the
    // comparison. A letter of 0 is Alt pressed alone, which is left to the default handling by
    // answering NIL.
    if ((static_cast<std::uint64_t>(a[0].as_int()) & 0xFFF0) != SC_KEYMENU || a[1].as_int() == 0)
        return {};
    const Value tab = rt::send(*this, kGetHotPos, {a[1]});
    if (tab.as_int() <= 0)
        return {};
    // When no other tab has the letter, `tab` is nOption itself and select returns without running
    // the action.
    rt::send(*this, kSetOption, {tab});
    return int_value(0);
}

void TFolderEx::step_tab(bool previous, bool from_page) {
    static const Symbol kSetOption = rt::intern("SetOption");
    const int n = tabs();
    const int option = int_arg(member(k_nOption));
    int tab = 0;
    for (int i = 1; i < n && !tab; ++i) {
        // Goes round the ends: with four tabs, forwards from 4 gives (3 + 1) % 4 + 1 = 1 and
        // backwards from 1 gives (0 + 3) % 4 + 1 = 4. The loop stops after n - 1 steps, so the
        // current tab is not offered again.
        const int k = ((option - 1 + (previous ? n - i : i)) % n + n) % n + 1;
        if (tab_visible(k) && tab_enabled(k))
            tab = k;
    }
    if (!tab)
        return;
    const rt::Ref<rt::Object> keep(this);
    const HWND h = hwnd();
    rt::send(*this, kSetOption, {Value(tab)});
    // The action may have closed the folder's window.
    if (!h || !IsWindow(h) || int_arg(member(k_nOption)) != tab)
        return;
    // select has moved the focus to the new page. When the key was pressed on the folder itself
    // the focus comes back, so the next Ctrl+Tab starts from the same place.
    if (!from_page) {
        ::SetFocus(h);
        return;
    }
    // A key pressed inside a page goes on to the first control of the new page. A page with no
    // such control keeps the focus select gave it.
    const HWND page = hwnd_of(at(member(k_aDialogs), tab));
    if (HWND first = tab_target(page, nullptr, false))
        ::SetFocus(first);
}

// The message filter: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp for
// the innermost folder holding the window the key is for.
LRESULT CALLBACK TFolderEx::key_filter(int code, WPARAM wp, LPARAM lp) {
    const auto* msg = reinterpret_cast<const MSG*>(lp);
    // A negative code has to be passed on unseen. GetKeyState is negative while a key is down, so
    // this lets through only key presses with Ctrl held and Alt not.
    if (code < 0 || !msg || msg->message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 ||
        GetKeyState(VK_MENU) < 0)
        return CallNextHookEx(nullptr, code, wp, lp);
    bool previous = false;
    switch (msg->wParam) {
    case VK_TAB:
        previous = GetKeyState(VK_SHIFT) < 0;
        break;
    case VK_NEXT:
        break;
    case VK_PRIOR:
        previous = true;
        break;
    default:
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    // Climbs from the window the key is for, so with a folder inside a page of another the inner
    // one is met first. The climb ends at the first window that is no child, and a key outside any
    // folder goes to the next hook.
    for (HWND h = msg->hwnd; h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD); h = GetParent(h)) {
        const Value folder = object_from_hwnd(h);
        if (!rt::is_kind_of(folder, "TFOLDEREX"))
            continue;
        static_cast<TFolderEx*>(folder.object_ptr())->step_tab(previous, h != msg->hwnd);
        // Swallows the key, so the dialog manager does not act on it too. With several folders on
        // the thread the same filter is installed several times, and not calling the next hook
        // keeps one key from stepping twice.
        return 1;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// ---------------------------------------------------------------------------
// Selection and the tabs' states

void TFolderEx::select(int tab) {
    const int old = int_arg(member(k_nOption));
    // Also ends the recursion when the action sets the tab that has just been selected.
    if (tab == old)
        return;
    const rt::Ref<rt::Object> keep(this);
    // Set before the pages change and the action runs, so code called from there already sees the
    // new tab.
    member(k_nOption) = Value(tab);
    const Value& pages = member(k_aDialogs);
    if (const Value page = at(pages, old); page.is_object())
        rt::send(page, "Hide");
    if (const Value page = at(pages, tab); page.is_object()) {
        rt::send(page, "Show");
        if (hwnd_of(page))
            rt::send(page, "SetFocus");
    }
    const HWND h = hwnd();
    // The action gets the new tab, the old one and the folder, after the pages have been swapped.
    // It may select yet another tab, and relayout below then works from whatever nOption holds.
    if (const Value& action = member(k_bAction); action.is_block())
        action.eval({Value(tab), Value(old), self_value()});
    // The action may have closed the folder's window.
    if (h && !IsWindow(h))
        return;
    relayout();
}

Value TFolderEx::SetOption(Args a) {
    // A hidden, disabled or unknown tab is ignored without an error, and the selection stays.
    if (valid_tab(a[0]))
        select(int_arg(a[0]));
    return {};
}

int TFolderEx::tab_number(const Value& tab) const {
    // 0 stands for "no such tab" throughout, so callers test the result as a truth value. With
    // three tabs 0, 4, "2" and NIL all give 0.
    if (!tab.is_number() || tab.as_int() < 1 || tab.as_int() > tabs())
        return 0;
    return int_arg(tab);
}

void TFolderEx::set_enabled(const Value& given, bool enabled) {
    static const Symbol kRefresh = rt::intern("Refresh");
    // NIL means the selected tab. Disabling that one does not move the selection: its page stays
    // in view, disabled.
    const int tab = tab_number(given.is_nil() ? member(k_nOption) : given);
    if (!tab || tab_enabled(tab) == enabled)
        return;
    put(member(k_aEnable), tab, Value(enabled));
    send_if_object(at(member(k_aDialogs), tab), enabled ? "Enable" : "Disable");
    rt::send(*this, kRefresh);
}

void TFolderEx::set_visible(int tab, bool visible) {
    static const Symbol kCalPos = rt::intern("CalPos");
    put(member(k_aVisible), tab, Value(visible));
    // Hiding or showing a tab shifts its neighbours, so the positions are worked out anew. The
    // callers send relayout afterwards, when the selection is settled as well.
    rt::send(*this, kCalPos);
}

void TFolderEx::relayout() {
    static const Symbol kChangeOrder = rt::intern("ChangeOrder");
    static const Symbol kRefresh = rt::intern("Refresh");
    rt::send(*this, kChangeOrder);
    // ChangeOrder repaints only when rows trade places, so the tabs' other changes need this
    // Refresh.
    rt::send(*this, kRefresh);
}

Value TFolderEx::EnableTab(Args a) {
    set_enabled(a[0], true);
    return {};
}

Value TFolderEx::DisableTab(Args a) {
    set_enabled(a[0], false);
    return {};
}

Value TFolderEx::HideTab(Args a) {
    const int tab = tab_number(a[0]);
    const int n = tabs();
    if (!tab || !tab_visible(tab))
        return {};
    int shown = 0;
    for (int i = 1; i <= n; ++i)
        shown += tab_visible(i);
    // The last shown tab cannot be hidden, which also guarantees that the search below finds a
    // tab.
    if (shown <= 1)
        return {};
    const rt::Ref<rt::Object> keep(this);
    set_visible(tab, false);
    if (tab == int_arg(member(k_nOption))) {
        // Forwards, then backwards: an enabled tab first, and a disabled
        // one rather than leave the selection on a hidden tab.
        int next = 0;
        // With four tabs, hiding 2 while 3 is disabled selects 4; with 3 and 4 disabled it selects
        // 1. With 1 disabled too, the second pass drops the condition and takes 3.
        for (bool need_enabled : {true, false}) {
            for (int i = tab + 1; i <= n && !next; ++i)
                if (tab_visible(i) && (!need_enabled || tab_enabled(i)))
                    next = i;
            for (int i = tab - 1; i >= 1 && !next; --i)
                if (tab_visible(i) && (!need_enabled || tab_enabled(i)))
                    next = i;
            if (next)
                break;
        }
        // Calls select and not SetOption, which would refuse a disabled tab. The page, focus and
        // action are handled as for any other change.
        select(next);
    }
    relayout();
    return {};
}

Value TFolderEx::ShowTab(Args a) {
    const int tab = tab_number(a[0]);
    if (!tab || tab_visible(tab))
        return {};
    const rt::Ref<rt::Object> keep(this);
    set_visible(tab, true);
    // A tab shown again does not become the selected one; only the strip is laid out and painted
    // again.
    relayout();
    return {};
}

// ReSize( nSizeType, nWidth, nHeight )
Value TFolderEx::ReSize(Args a) {
    static const Symbol kCalPos = rt::intern("CalPos");
    static const Symbol kCoorsUpdate = rt::intern("CoorsUpdate");
    static const Symbol kChangeOrder = rt::intern("ChangeOrder");
    if (logical_arg(member(k_lWorking), false))
        return {};
    const rt::Ref<rt::Object> keep(this);
    rt::send(*this, kCalPos);
    rt::send(*this, kCoorsUpdate);
    // Last of the three, since it places the pages by the new positions and the folder's new size.
    rt::send(*this, kChangeOrder);
    return TControl::ReSize(a);
}

// AdjClient(): fills the parent's client area between its docked bars.
Value TFolderEx::AdjClient(Args) {
    const Value& parent = member(TWindow::k_oWnd);
    // The bars are looked up on each call, so one the parent has gained or lost since the last
    // time is taken into account.
    const auto docked = [&parent](const char* side) {
        return hwnd_of(send_if_answered(parent, side));
    };
    adjust_client(hwnd(), docked("oTop"), docked("oBottom"), docked("oLeft"), docked("oRight"),
                  false, 0);
    return {};
}

Value TFolderEx::Update(Args) {
    if (const rt::Array* pages = member(k_aDialogs).array_ptr()) {
        // A copy, since a page's Update may run code that changes aDialogs.
        const std::vector<Value> each = pages->items();
        for (const Value& page : each)
            send_if_object(page, "Update");
    }
    return {};
}

// ---------------------------------------------------------------------------
// Bitmaps

HBITMAP folder_bitmap(const Value& source, bool& made) {
    // `made` tells the caller whether it has to delete the bitmap. It stays false for a handle
    // that was passed in and when nothing could be loaded.
    made = false;
    HBITMAP bitmap = nullptr;
    if (source.is_number() && source.as_int() != 0) {
        const auto h = value_handle<HBITMAP>(source);
        // A number that is a live GDI handle is used as it stands; otherwise its low word is taken
        // as a resource id of the program.
        if (GetObjectType(h))
            return h;
        bitmap = load_bitmap(GetModuleHandleA(nullptr),
                             MAKEINTRESOURCEA(static_cast<WORD>(source.as_int())));
    } else if (source.is_string()) {
        const std::string name = source.to_std_string();
        const std::string lower = rt::lib::lower(name);
        // "logo.BMP" is read as a file, the extension in either case, and "LOGO" is a resource
        // name. Another name with a dot, such as "logo.png", or an empty one gives no bitmap.
        if (lower.size() >= 4 && lower.ends_with(".bmp"))
            bitmap = read_bitmap(nullptr, name);
        else if (name.find('.') == std::string::npos && !name.empty())
            bitmap = load_bitmap(GetModuleHandleA(nullptr), name.c_str());
    }
    made = bitmap != nullptr;
    return bitmap;
}

// A bitmap the folder made goes once no tab holds it: the new list may
// name the folder's own handles again (LoadBitmaps( oFolder:aBitmaps )).
void TFolderEx::release_bitmap(const Value& handle) {
    const auto h = value_handle<HBITMAP>(handle);
    const auto it = std::find(owned_.begin(), owned_.end(), h);
    if (!h || it == owned_.end())
        return;
    // aBitmaps must already hold the new handles when this is called; while the old entry is still
    // in it, the bitmap would be found there and kept.
    if (const rt::Array* held = member(k_aBitmaps).array_ptr())
        for (const Value& v : *held)
            if (value_handle<HBITMAP>(v) == h)
                return;
    owned_.erase(it);
    delete_object(h);
}

Value TFolderEx::LoadBitmaps(Args a) {
    const std::size_t n = static_cast<std::size_t>(tabs());
    // A list longer than the captions keeps its extra entries and a shorter one is filled up with
    // NILs, so each tab has an entry in all three lists.
    const Value list = padded(a[0], std::max(n, check_array(a[0]).len()));
    const Value old = member(k_aBitmaps);
    Value bitmaps = Value::array(), alpha = Value::array(), levels = Value::array();
    for (const Value& source : *list.array_ptr()) {
        bool made = false;
        const HBITMAP h = folder_bitmap(source, made);
        if (made)
            owned_.push_back(h);
        bitmaps.array_ptr()->push_back(handle_value(h));
        alpha.array_ptr()->push_back(Value(h && has_alpha(h, nullptr)));
        // 255 is fully opaque. Loading a new list resets the levels set before, whereas SetBitmap
        // leaves the tab's level alone.
        levels.array_ptr()->push_back(Value(255));
    }
    member(k_aBitmaps) = bitmaps;
    member(k_aHasAlpha) = alpha;
    member(k_aAlphaLevel) = levels;
    // Only now, with the new list in place, can release_bitmap tell which of the old handles are
    // still in use.
    if (const rt::Array* replaced = old.array_ptr())
        for (const Value& h : *replaced)
            release_bitmap(h);
    return {};
}

// SetBitmap( xSource [, nTab = nOption] )
Value TFolderEx::SetBitmap(Args a) {
    const int i = tab_number(a[1].is_nil() ? member(k_nOption) : a[1]);
    if (!i)
        return {};
    // Kept as a value because the put below overwrites the entry; it is released afterwards, so
    // setting the same handle again does not delete it.
    const Value old = at(member(k_aBitmaps), i);
    bool made = false;
    const HBITMAP h = folder_bitmap(a[0], made);
    if (made)
        owned_.push_back(h);
    put(member(k_aBitmaps), i, handle_value(h));
    put(member(k_aHasAlpha), i, Value(h && has_alpha(h, nullptr)));
    release_bitmap(old);
    return {};
}

// SetAlphaLevel( nTab, nLevel )
Value TFolderEx::SetAlphaLevel(Args a) {
    const int tab = tab_number(a[0]);
    if (!tab)
        return {};
    // The level is stored as given and answered back. It is read when the tab is next painted, and
    // only for a bitmap with an alpha channel.
    put(member(k_aAlphaLevel), tab, a[1]);
    return a[1];
}

Value TFolderEx::Destroy(Args a) {
    // Entries for bitmaps about to be deleted are set to 0 first, so aBitmaps names no dead handle
    // afterwards. Handles the program supplied stay in the list and remain the program's to
    // delete.
    if (rt::Array* bitmaps = member(k_aBitmaps).array_ptr())
        for (Value& h : *bitmaps)
            if (std::find(owned_.begin(), owned_.end(), value_handle<HBITMAP>(h)) != owned_.end())
                h = 0;
    for (HBITMAP h : owned_)
        delete_object(h);
    // The lists are emptied and the hook handle is cleared below, so a second Destroy deletes
    // nothing twice.
    owned_.clear();
    for (const TabFill& f : fills_)
        delete_object(f.brush);
    fills_.clear();
    // The filter would otherwise stay on the thread after the folder is gone.
    if (keys_hook_)
        UnhookWindowsHookEx(keys_hook_);
    keys_hook_ = nullptr;
    return TControl::Destroy(a);
}

namespace {

Value FNADDBITMAP(Args a) {
    bool made = false;
    // `made` is dropped because no folder records this bitmap: one that was loaded here belongs to
    // the caller, who has to delete it.
    return handle_value(folder_bitmap(a[0], made));
}

const rt::FunctionRegistrar reg("FNADDBITMAP", &FNADDBITMAP);

} // namespace

} // namespace kestrel
