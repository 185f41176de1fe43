// TButtonBmp: the class, construction and binding, the picture, painting
// and the events that repaint it.
#include "source/classes/buttonbmp.h"

#include "source/classes/control_kit.h"
#include "source/classes/font.h"
#include "source/classes/paint_buffer.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/create.h"
#include "source/winapi/dib.h"
#include "source/winapi/draw.h"
#include "source/winapi/fonts.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"

#include <win32/windows.h>
#include <win32/winuser_ctl.h>

#include <algorithm>
#include <string>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// The caption's side of the face.
enum class Side { None, Top, Bottom, Left, Right };

// The comparison is exact, so the name must be in capitals; New and Redefine convert it before
// storing it. An unknown name counts as none given.
Side side_named(const Value& pos) {
    if (!pos.is_string())
        return Side::None;
    const std::string_view p = pos.str();
    if (p == "TEXTTOP")
        return Side::Top;
    if (p == "TEXTBOTTOM")
        return Side::Bottom;
    if (p == "TEXTLEFT")
        return Side::Left;
    if (p == "TEXTRIGHT")
        return Side::Right;
    return Side::None;
}

// The side a button's alignment style puts the caption on; the vertical
// placement counts first.
Side side_of_style(DWORD style) {
    // BS_VCENTER is the top and bottom bits together, so a vertically centred button matches
    // neither case and goes on to the horizontal bits. A style with both BS_TOP and BS_LEFT
    // answers Top.
    switch (style & BS_VCENTER) {
    case BS_TOP:
        return Side::Top;
    case BS_BOTTOM:
        return Side::Bottom;
    default:
        break;
    }
    // BS_CENTER is likewise both horizontal bits, so a centred caption and one with no alignment
    // both give None.
    switch (style & BS_CENTER) {
    case BS_LEFT:
        return Side::Left;
    case BS_RIGHT:
        return Side::Right;
    default:
        return Side::None;
    }
}

// The alignment style that draws the caption on `side`.
DWORD style_for(Side side) {
    // The reverse of side_of_style for the four sides: a style holding just this bit leads back to
    // the same side.
    switch (side) {
    case Side::Top:
        return BS_TOP;
    case Side::Bottom:
        return BS_BOTTOM;
    case Side::Left:
        return BS_LEFT;
    case Side::Right:
        return BS_RIGHT;
    case Side::None:
        break;
    }
    return 0;
}

// Covers both directions, so that clearing it leaves no old vertical bit to outrank a new
// horizontal one.
constexpr DWORD kAlignment = BS_CENTER | BS_VCENTER;

// The room a caption takes beside the bitmap: the bitmap's margins are 9
// pixels in all, the caption's (frame, face and a gap) 13.
constexpr int kBitmapMargin = 9;
constexpr int kCaptionMargin = 13;

std::string caption_text(const Value& caption) {
    return caption.is_string() ? caption.to_std_string() : std::string();
}

// The caption's side: the one named, else the one the style gives, else
// below the bitmap while there is a caption.
Side caption_side(const Value& pos, DWORD style, const Value& caption) {
    if (const Side named = side_named(pos); named != Side::None)
        return named;
    if (const Side styled = side_of_style(style); styled != Side::None)
        return styled;
    // A caption with no side named or styled goes below the bitmap; with no caption the bitmap is
    // centred.
    return caption_text(caption).empty() ? Side::None : Side::Bottom;
}

// The look, fixed by the first object made.
bool skinned() {
    // The setting is copied once and kept in the shared state, so later changes to
    // create_state().skins do not give some buttons one look and some the other.
    auto& s = button_bmp_state();
    if (!s.skins)
        s.skins = create_state().skins;
    return *s.skins;
}

// Used as the class's factory, so the look is settled before the first object exists, whichever
// way that object is asked for.
rt::Ref<rt::Object> make_object(rt::Class& cls) {
    skinned();
    return rt::factory_of<TButtonBmp>(cls);
}

const bool registered = (TButtonBmp::klass(), true);

} // namespace

ButtonBmpState& button_bmp_state() {
    // A local static is built on first use, so it is ready even when called while other statics
    // are being initialized.
    static ButtonBmpState s;
    return s;
}

rt::Class& TButtonBmp::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TButtonBmp", &TButton::klass(), &make_object);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TBUTTONBMP_DATA);
#define KESTREL_TBUTTONBMP_REGISTER(Name) KESTREL_METHOD(c, TButtonBmp, Name);
        KESTREL_TBUTTONBMP_OVERRIDES(KESTREL_TBUTTONBMP_REGISTER)
        KESTREL_TBUTTONBMP_METHODS(KESTREL_TBUTTONBMP_REGISTER)
#undef KESTREL_TBUTTONBMP_REGISTER
        c.add_method("_nAlphaLevel", &TButtonBmp::nAlphaLevel, [](rt::Object& s, Args a) {
            // Assigning nAlphaLevel arrives here as one argument, which the method takes as a
            // level to keep. The qualified call runs this class's version even if a derived class
            // overrides it.
            return static_cast<TButtonBmp&>(s).TButtonBmp::nAlphaLevel(a);
        });
        return c;
    }();
    return c;
}

rt::Ref<TButtonBmp> TButtonBmp::make(Args args) {
    return make_by_new<TButtonBmp>(args);
}

rt::Ref<TButtonBmp> TButtonBmp::redefine(Args args) {
    return make_by<TButtonBmp>("ReDefine", args);
}

void TButtonBmp::load_picture() {
    // Overwrites the old handle without deleting it, so a button that already has a picture must
    // go through drop_picture first, as LoadBitmap does.
    member(k_hBitmap) = handle_value(file_or_resource_bitmap(get_resources(), member(k_cBitmap)));
    HasAlpha({});
}

void TButtonBmp::drop_picture() {
    if (const auto bitmap = value_handle<HBITMAP>(member(k_hBitmap)))
        delete_object(bitmap);
    // Zeroing the slot makes a second call harmless and lets Paint see that there is no picture.
    member(k_hBitmap) = int_value(0);
}

// New( <TButton's 17>, cBitmap, cPosText )
Value TButtonBmp::New(Args a) {
    // Padded to 19 so that every index below exists, however few arguments came in.
    std::vector<Value> args(a.begin(), a.end());
    args.resize(19);
    // An empty string keeps TButton::New from putting in its "&Button" caption.
    if (!args[2].is_string())
        args[2] = Value("");
    member(k_cBitmap) = args[17];
    member(k_cPosText) = Value(rt::upper(caption_text(args[18])));
    // Loaded before TButton::New runs, because the default size is measured from the picture.
    load_picture();

    const HBITMAP bitmap = value_handle<HBITMAP>(member(k_hBitmap));
    const SIZE picture{bmp_width(bitmap), bmp_height(bitmap)};
    const std::string caption = caption_text(args[2]);
    const Value parent = control_kit::parent_or_default(args[3]);
    // The same choice TButton::New makes, so the caption is measured in the font it will be drawn
    // with.
    const Value font = or_default(args[8], send_if_answered(parent, "oFont"));
    const SIZE label = get_label_extent(nullptr, caption, font_handle(font));
    // A 32 x 32 picture alone gives a face of 41 x 41.
    SIZE size{picture.cx + kBitmapMargin, picture.cy + kBitmapMargin};
    // There is no window yet, hence style 0: the side is the one named, or below the bitmap when
    // there is a caption.
    switch (caption_side(member(k_cPosText), 0, args[2])) {
    case Side::Top:
    case Side::Bottom:
        // The caption's margin replaces the bitmap's along the stacked direction. A 40 x 13
        // caption with the 32 x 32 picture gives a height of 41 + 13 + 4 = 58 and a width of
        // max(41, 53) = 53.
        size.cy += label.cy + kCaptionMargin - kBitmapMargin;
        size.cx = std::max<LONG>(size.cx, label.cx + kCaptionMargin);
        break;
    case Side::Left:
    case Side::Right:
        // The same caption beside the picture gives a width of 41 + 40 + 4 = 85 and a height of
        // max(41, 22) = 41.
        size.cx += label.cx + kCaptionMargin - kBitmapMargin;
        size.cy = std::max<LONG>(size.cy, label.cy + kBitmapMargin);
        break;
    case Side::None:
        break;
    }
    // A size the caller gave is kept, even if the picture does not fit in it.
    if (!args[5].is_number())
        args[5] = int_value(size.cx);
    if (!args[6].is_number())
        args[6] = int_value(size.cy);
    // Cut back to the parameters TButton::New knows.
    args.resize(17);
    return TButton::New(args);
}

// ReDefine( <TButton's 10>, cBitmap, cPosText, cToolTip )
Value TButtonBmp::Redefine(Args a) {
    std::vector<Value> args(a.begin(), a.end());
    args.resize(13);
    // With an empty caption, Initiate leaves the window's text as it is.
    if (!args[8].is_string())
        args[8] = Value("");
    member(k_cBitmap) = args[10];
    member(k_cPosText) = Value(rt::upper(caption_text(args[11])));
    member(TWindow::k_cToolTip) = args[12];
    load_picture();
    args.resize(10);
    return TButton::Redefine(args);
}

Value TButtonBmp::LoadBitmap(Args a) {
    // The old picture goes first, as loading overwrites its handle. Nothing is redrawn here; the
    // new picture shows with the next paint.
    drop_picture();
    member(k_cBitmap) = a[0];
    load_picture();
    return {};
}

Value TButtonBmp::HasAlpha(Args) {
    // The answer is stored, so Paint does not have to examine the bitmap each time.
    member(k_lHasAlpha) = has_alpha(value_handle<HBITMAP>(member(k_hBitmap)), nullptr);
    return member(k_lHasAlpha);
}

// nAlphaLevel( [nLevel] ): a level given is kept; without one, bAlphaLevel
// (when set) works it out for the button.
Value TButtonBmp::nAlphaLevel(Args a) {
    // The number of arguments decides, not their value, so passing nil stores nil. A result from
    // bAlphaLevel is stored too; with neither, the level kept last is answered.
    if (a.pcount() > 0)
        member(k_hAlphaLevel) = a[0];
    else if (const Value level = member(k_bAlphaLevel); level.is_block())
        member(k_hAlphaLevel) = level.eval({self_value()});
    return member(k_hAlphaLevel);
}

POINT TButtonBmp::bitmap_place(SIZE face, SIZE bitmap) const {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_STYLE));
    const Side side = caption_side(member(k_cPosText), style, member(TWindow::k_cCaption));
    // Centred first, then one coordinate is moved away from the caption. On a 53 x 58 face a 32 x
    // 32 bitmap starts at x = 26 - 16 = 10; with the caption below, y is 7, and with it on top, y
    // is 58 - 6 - 32 = 20.
    POINT at{face.cx / 2 - bitmap.cx / 2, face.cy / 2 - bitmap.cy / 2};
    if (side == Side::Bottom)
        at.y = 7;
    else if (side == Side::Top)
        at.y = face.cy - 6 - bitmap.cy;
    else if (side == Side::Right)
        at.x = 7;
    else if (side == Side::Left)
        at.x = face.cx - 6 - bitmap.cx;
    return at;
}

// The standard face with the caption on its side, then the bitmap.
Value TButtonBmp::Paint(Args) {
    const rt::Ref<rt::Object> keep(this);
    const HWND h = hwnd();
    const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    const Side side = caption_side(member(k_cPosText), style, member(TWindow::k_cCaption));
    // The standard face places the caption by the window's style, so the style must be right
    // before the face is drawn. It is written only when it differs.
    if (side != Side::None && (style & kAlignment) != style_for(side))
        SetWindowLongA(h, GWL_STYLE, static_cast<LONG>((style & ~kAlignment) | style_for(side)));

    PaintBuffer buffer(*this);
    // Read once the buffer is set up, so the face and the picture are drawn on the same device
    // context.
    const HDC dc = value_handle<HDC>(member(TWindow::k_hDC));
    if (const auto old = reinterpret_cast<WNDPROC>(member(TWindow::k_nOldProc).as_int()))
        CallWindowProcA(old, h, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // The face asked the parent for its colours, which may have ended the
    // button.
    if (!IsWindow(h))
        return Value(1);
    // Fetched after the face is drawn, since code run meanwhile may have replaced the picture.
    const HBITMAP bitmap = value_handle<HBITMAP>(member(k_hBitmap));
    RECT client{};
    GetClientRect(h, &client);
    if (bitmap) {
        // A pressed button has its picture moved one pixel right and down.
        const int d = (SendMessageA(h, BM_GETSTATE, 0, 0) & BST_PUSHED) ? 1 : 0;
        const POINT at = bitmap_place(SIZE{client.right, client.bottom},
                                      SIZE{bmp_width(bitmap), bmp_height(bitmap)});
        // An inactive button is drawn gray whatever its alpha. Note the order of the arguments:
        // draw_gray and draw_masked take the top first, ab_paint the left. A bAlphaLevel block
        // runs again at each alpha paint.
        if (!logical_arg(member(TWindow::k_lActive), true))
            draw_gray(dc, bitmap, at.y + d, at.x + d);
        else if (create_state().alpha && logical_arg(member(k_lHasAlpha), false))
            ab_paint(dc, at.x + d, at.y + d, bitmap, int_arg(nAlphaLevel({})));
        else
            draw_masked(dc, bitmap, at.y + d, at.x + d);
    }
    buffer.end();
    return Value(1);
}

Value TButtonBmp::Display(Args a) {
    if (skinned())
        return TButton::Display(a);
    paint_between_begin_and_end(*this);
    return int_value(0);
}

Value TButtonBmp::refreshed(Value result) {
    static const rt::Symbol kRefresh = rt::intern("Refresh");
    // The handler has already run when this is called, as its result is the argument, and it may
    // have destroyed the window. The result is passed on unchanged.
    if (IsWindow(hwnd()))
        rt::send(*this, kRefresh);
    return result;
}

Value TButtonBmp::MouseMove(Args a) {
    // With skins the base class's handling is enough; without them the message line is set and the
    // button repainted on each move.
    if (skinned())
        return TButton::MouseMove(a);
    const rt::Ref<rt::Object> keep(this);
    TButton::MouseMove(a);
    send_if_answered(member(TWindow::k_oWnd), "SetMsg", {member(TWindow::k_cMsg)});
    return refreshed({});
}

Value TButtonBmp::KeyDown(Args a) {
    // The key may run code that ends the button, and refreshed still uses the object afterwards.
    // The mouse handlers below hold it for the same reason.
    const rt::Ref<rt::Object> keep(this);
    return refreshed(TButton::KeyDown(a));
}

Value TButtonBmp::LButtonDown(Args a) {
    const rt::Ref<rt::Object> keep(this);
    return refreshed(TButton::LButtonDown(a));
}

Value TButtonBmp::LDblClick(Args a) {
    const rt::Ref<rt::Object> keep(this);
    return refreshed(TButton::LDblClick(a));
}

Value TButtonBmp::Enable(Args a) {
    // Paint chooses the gray or the normal picture by lActive, so a change of state needs a
    // repaint.
    return refreshed(TButton::Enable(a));
}

Value TButtonBmp::Disable(Args a) {
    return refreshed(TButton::Disable(a));
}

Value TButtonBmp::EraseBkGnd(Args) {
    // Nonzero tells Windows the background is dealt with, so it is not wiped before Paint covers
    // it.
    return Value(1);
}

Value TButtonBmp::HandleEvent(Args a) {
    // This message changes the focus and underline cues, which the standard button may redraw
    // without the picture; the refresh puts the picture back.
    if (static_cast<UINT>(a[0].as_int()) != WM_UPDATEUISTATE)
        return TButton::HandleEvent(a);
    const rt::Ref<rt::Object> keep(this);
    return refreshed(TButton::HandleEvent(a));
}

Value TButtonBmp::Destroy(Args a) {
    // Done before the base class tears the button down; a late paint then finds handle 0 and draws
    // no bitmap.
    drop_picture();
    return TButton::Destroy(a);
}

} // namespace kestrel
