// TWindow: New, Register, Create, Activate and the setters of colours,
// brush, font, icon and menu.
//
// Shared objects (brushes, fonts, icons) are held with one use each: a
// setter that stores one takes a use for the window first and only then
// gives up the one it replaces, so storing the object already held, or a
// cached object equal to it, never frees it under the window. Destroy gives
// the uses back with one End each.
#include "source/classes/window.h"

#include "runtime/lib/files.h"
#include "source/classes/brush.h"
#include "source/classes/font.h"
#include "source/function/colors.h"
#include "source/winapi/create.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/fonts.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

#include <win32/shellapi.h>
#include <win32/wingdi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace kestrel {

namespace {

using rt::Args;
using rt::Symbol;
using rt::Value;

// Coordinates at this value are left to Windows (CW_USEDEFAULT).
constexpr std::int64_t kDefaultMarker = 32768;

// Character cell of windows: rows and columns of New become pixels.
constexpr int kCellHeight = 16;
constexpr int kCellWidth = 8;

// One use more of a shared object (NIL counts as 0). An object that keeps
// no count (an application's own, handed in by mistake) is left alone.
void add_use(const Value& shared) {
    rt::Object* o = shared.object_ptr();
    if (!o || !rt::obj_has_msg(shared, "_nCount"))
        return;
    const Value count = o->get("nCount");
    o->set("nCount", Value(count.as_int() + 1));
}

void end_object(const Value& shared) {
    static const Symbol kEnd = rt::intern("End");
    if (shared.is_object())
        rt::send(shared, kEnd);
}

// An icon given to New as a string names an icon file when one exists,
// else an icon resource.
Value icon_from_name(const Value& name) {
    const Value none;
    if (rt::lib::file_exists(name.str()))
        return new_if_class("TICON", "New", {none, none, none, name});
    return new_if_class("TICON", "New", {none, none, name});
}

// The style New builds when none is given.
struct StyleRequest {
    std::string_view border;
    bool caption, sys_menu, min, max, vscroll, hscroll;
};

std::int64_t built_style(const StyleRequest& r) {
    std::int64_t style = WS_CLIPCHILDREN;
    if (r.border == "NONE")
        style |= static_cast<std::int64_t>(static_cast<DWORD>(WS_POPUP));
    if (r.border == "SINGLE")
        style |= WS_THICKFRAME;
    if (r.caption) {
        style |= WS_CAPTION;
        if (r.sys_menu)
            style |= WS_SYSMENU;
        if (r.min)
            style |= WS_MINIMIZEBOX;
        if (r.max)
            style |= WS_MAXIMIZEBOX;
    }
    if (r.vscroll)
        style |= WS_VSCROLL;
    if (r.hscroll)
        style |= WS_HSCROLL;
    return style;
}

// Where CreateWindow puts the window. Each coordinate is checked for the
// marker on its own: a marker is never part of arithmetic. With the bottom
// at the marker (the MDI frame's form) nRight and nBottom are the size.
struct Placement {
    int x, y, width, height;
};

// Windows takes ints: a value beyond their range is pinned to the nearest
// end (short of CW_USEDEFAULT, which the low end is), and the arithmetic
// below is done on such values only, so it cannot overflow.
int pinned(std::int64_t v) {
    constexpr std::int64_t kLowest = std::int64_t{std::numeric_limits<int>::min()} + 1;
    return static_cast<int>(std::clamp<std::int64_t>(v, kLowest, std::numeric_limits<int>::max()));
}

int passed(std::int64_t v) {
    return v == kDefaultMarker ? CW_USEDEFAULT : pinned(v);
}

Placement placement(std::int64_t top, std::int64_t left, std::int64_t bottom, std::int64_t right) {
    Placement p{passed(left), passed(top), 0, 0};
    if (bottom == kDefaultMarker) {
        p.width = passed(right);
        p.height = CW_USEDEFAULT;
        return p;
    }
    const bool width_known = left != kDefaultMarker && right != kDefaultMarker;
    p.width = width_known ? pinned(std::int64_t{pinned(right)} - pinned(left) + 1) : CW_USEDEFAULT;
    p.height = top != kDefaultMarker ? pinned(std::int64_t{pinned(bottom)} - pinned(top) + 1)
                                     : CW_USEDEFAULT;
    return p;
}

// A member that is NIL takes its default.
void default_member(Value& member, Value fallback) {
    if (member.is_nil())
        member = std::move(fallback);
}

} // namespace

rt::Ref<TWindow> TWindow::make_internal(rt::Args args) {
    // Put back however New ends, a BREAK included.
    struct Internal {
        bool saved = window_state().creating_internal;
        Internal() { window_state().creating_internal = true; }
        ~Internal() { window_state().creating_internal = saved; }
    } internal;
    return make(args);
}

// New( nTop, nLeft, nBottom, nRight, cTitle, nStyle, oMenu, oBrush, xIcon,
//      oWnd, lVScroll, lHScroll, nClrFore, nClrBack, oCursor, cBorder,
//      lSysMenu, lCaption, lMin, lMax, lPixel )
rt::Value TWindow::New(rt::Args a) {
    static const Symbol kRegister = rt::intern("Register");
    static const Symbol kCreate = rt::intern("Create");
    static const Symbol kSetColor = rt::intern("SetColor");
    static const Symbol kGetFont = rt::intern("GetFont");

    Value top = or_default(a[0], Value(2));
    Value left = or_default(a[1], Value(2));
    Value bottom = or_default(a[2], Value(20));
    Value right = or_default(a[3], Value(70));
    const Value& menu = a[6];
    const Value& icon = a[8];
    const bool vscroll = logical_arg(a[10], false);
    const bool hscroll = logical_arg(a[11], false);
    const Value fore = or_default(a[12], Value(GetSysColor(COLOR_WINDOWTEXT)));
    const Value back = or_default(a[13], Value(GetSysColor(COLOR_WINDOW)));
    const Value border = or_default(a[15], Value("SINGLE"));

    std::int64_t style = a[5].as_int();
    if (style == 0)
        style = built_style({border.str(), logical_arg(a[17], true), logical_arg(a[16], true),
                             logical_arg(a[18], true), logical_arg(a[19], true), vscroll, hscroll});

    if (!logical_arg(a[20], false)) {
        top = top * Value(kCellHeight);
        left = left * Value(kCellWidth);
        bottom = bottom * Value(kCellHeight);
        right = right * Value(kCellWidth);
    }
    member(k_nTop) = top;
    member(k_nLeft) = left;
    member(k_nBottom) = bottom;
    member(k_nRight) = right;

    member(k_nStyle) = Value::integer(style);
    member(k_cCaption) = a[4];
    member(k_oCursor) = a[14];
    member(k_oMenu) = menu;
    member(k_oWnd) = a[9];
    member(k_oIcon) = icon.is_string() ? icon_from_name(icon) : icon;
    member(k_lVisible) = true;
    member(k_aControls) = Value::array();
    member(k_nLastKey) = 0;
    member(k_lValidating) = false;

    rt::send(*this, kRegister);
    rt::send(*this, kCreate);
    rt::send(*this, kSetColor, {fore, back, a[7]});

    if (menu.is_object())
        SetMenu({menu});

    Value self = self_value();
    if (vscroll)
        member(k_oVScroll) =
            new_if_class("TSCROLLBAR", "WinNew", {Value(), Value(), Value(), true, self});
    if (hscroll)
        member(k_oHScroll) =
            new_if_class("TSCROLLBAR", "WinNew", {Value(), Value(), Value(), false, self});

    rt::send(*this, kGetFont);
    if (!window_state().creating_internal)
        rt::call_function("SETWNDDEFAULT", {self});
    return self;
}

// Register( [nClassStyle] ): the Win32 class named after the object's class,
// once per class.
rt::Value TWindow::Register(rt::Args a) {
    const std::string name = rt::upper(class_name());
    Value* registered = cls().class_data("lRegistered");
    // A subclass without a flag of its own reads its parent's, which says
    // nothing about the subclass's Win32 class: that one is looked for by
    // name, and the parent's flag is left as it is.
    const bool inherited =
        registered && cls().parent() && cls().parent()->class_data("lRegistered") == registered;
    if (registered && registered->logical() && (!inherited || class_registered(nullptr, name)))
        return {};

    UINT style = a[0].is_number() ? static_cast<UINT>(a[0].as_int()) : CS_VREDRAW | CS_HREDRAW;
    default_member(member(k_nClrPane), Value(GetSysColor(COLOR_WINDOW)));
    if (member(k_oBrush).is_nil())
        member(k_oBrush) = Value(TBrush::make({Value(), member(k_nClrPane)}));
    style |= CS_GLOBALCLASS | CS_DBLCLKS;

    bool ok = class_registered(nullptr, name);
    if (!ok) {
        // The class paints the system's window colour, not the object's
        // brush: that brush is shared and use-counted, and the window's own
        // background fill paints with it. A handle the class kept would be
        // deleted under every other window of the class as soon as the
        // first one changed its colours.
        ClassArgs wanted;
        wanted.name = name;
        wanted.style = style;
        wanted.icon = value_handle<HICON>(send_if_answered(member(k_oIcon), "hIcon"));
        ok = register_class(wanted);
    }
    if (registered && !inherited)
        *registered = ok;
    return {};
}

// Create( [cClassName] ): the window from the object's members, linked into
// the registry.
rt::Value TWindow::Create(rt::Args a) {
    static const Symbol kLink = rt::intern("Link");

    const std::string cls_name = a[0].is_string() ? a[0].to_std_string() : rt::upper(class_name());
    default_member(member(k_cCaption), Value(""));
    default_member(member(k_nStyle), Value::integer(WS_OVERLAPPEDWINDOW));
    default_member(member(k_nTop), Value(0));
    default_member(member(k_nLeft), Value(0));
    default_member(member(k_nBottom), Value(10));
    default_member(member(k_nRight), Value(10));
    default_member(member(k_nId), Value(0));

    const Value& parent = member(k_oWnd);
    if (!parent.is_nil())
        member(k_nStyle) = Value::integer(member(k_nStyle).as_int() | WS_CHILD);

    const Placement p = placement(member(k_nTop).as_int(), member(k_nLeft).as_int(),
                                  member(k_nBottom).as_int(), member(k_nRight).as_int());
    const HWND parent_hwnd = value_handle<HWND>(send_if_answered(parent, "hWnd"));
    const HWND h = create_window(
        cls_name, member(k_cCaption).str(), static_cast<DWORD>(member(k_nStyle).as_int()), p.x, p.y,
        p.width, p.height, parent_hwnd, static_cast<std::intptr_t>(member(k_nId).as_int()));
    member(k_hWnd) = handle_value(h);
    if (!h) {
        wnd_create_error(self_value());
        return {};
    }
    rt::send(*this, kLink);
    return {};
}

namespace {

// Activate's cShow: matched without regard to case; anything else shows
// the window normally.
int show_command(const Value& show) {
    static constexpr std::array<std::string_view, 4> kShows{"HIDDEN", "NORMAL", "ICONIZED",
                                                            "MAXIMIZED"};
    static constexpr std::array<int, 4> kCommands{SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED,
                                                  SW_SHOWMAXIMIZED};
    const std::string wanted = show.is_string() ? rt::upper(show.str()) : std::string("NORMAL");
    for (std::size_t i = 0; i < kShows.size(); ++i)
        if (wanted == kShows[i])
            return kCommands[i];
    return SW_SHOWNORMAL;
}

void set_if_given(rt::Object& target, std::string_view member, const Value& v) {
    if (!v.is_nil())
        target.set(member, v);
}

// An MDI frame without its own line actions scrolls its client window's
// contents by this much.
constexpr int kMdiScrollStep = 20;

Value scroll_client_block(const Value& client, int dx, int dy, bool release_capture) {
    return rt::make_block(
        [dx, dy, release_capture](Args, rt::Captures c) {
            static const Symbol kHWnd = rt::intern("hWnd");
            const HWND h = value_handle<HWND>(rt::send(c[0], kHWnd));
            RECT r{};
            GetClientRect(h, &r);
            ScrollWindow(h, dx, dy, &r, &r);
            if (release_capture)
                ReleaseCapture();
        },
        client);
}

struct ScrollActions {
    std::string_view up, down, page_up, page_down;
};

void set_scroll_actions(const Value& bar, const ScrollActions& names, Args blocks) {
    rt::Object* o = bar.object_ptr();
    if (!o)
        return;
    const std::array<std::string_view, 4> members{names.up, names.down, names.page_up,
                                                  names.page_down};
    for (std::size_t i = 0; i < members.size(); ++i)
        set_if_given(*o, members[i], blocks[i]);
}

} // namespace

// Activate( cShow, bLClicked, bRClicked, -, -, bPainted, -, -, bUp, bDown,
//           bPgUp, bPgDn, bLeft, bRight, bPgLeft, bPgRight, bValid,
//           bDropFiles, - )
rt::Value TWindow::Activate(rt::Args a) {
    static const Symbol kAEvalWhen = rt::intern("AEvalWhen");
    static const Symbol kReSize = rt::intern("ReSize");

    const int show = show_command(or_default(a[0], Value("NORMAL")));
    member(k_nResult) = Value();
    member(k_lValidating) = false;

    const HWND h = hwnd();
    if (!a[16].is_nil())
        member(k_bValid) = a[16];
    if (!a[17].is_nil()) {
        member(k_bDropFiles) = a[17];
        DragAcceptFiles(h, TRUE);
    }

    const bool mdi_frame = rt::upper(class_name()) == "TMDIFRAME";
    const Value client = mdi_frame ? send_if_answered(self_value(), "oWndClient") : Value();
    rt::Object* hooks = mdi_frame ? client.object_ptr() : this;
    if (hooks) {
        set_if_given(*hooks, "bPainted", a[5]);
        set_if_given(*hooks, "bLClicked", a[1]);
        set_if_given(*hooks, "bRClicked", a[2]);
    }

    const Value owner = mdi_frame ? client : self_value();
    const Value vbar = send_if_answered(owner, "oVScroll");
    const Value hbar = send_if_answered(owner, "oHScroll");
    Value up = a[8], down = a[9], left = a[12], right = a[13];
    if (mdi_frame && client.is_object()) {
        if (up.is_nil())
            up = scroll_client_block(client, 0, kMdiScrollStep, false);
        if (down.is_nil())
            down = scroll_client_block(client, 0, -kMdiScrollStep, false);
        if (left.is_nil())
            left = scroll_client_block(client, kMdiScrollStep, 0, true);
        if (right.is_nil())
            right = scroll_client_block(client, -kMdiScrollStep, 0, true);
    }
    set_scroll_actions(vbar, {"bGoUp", "bGoDown", "bPageUp", "bPageDown"},
                       {up, down, a[10], a[11]});
    set_scroll_actions(hbar, {"bGoUp", "bGoDown", "bPageUp", "bPageDown"},
                       {left, right, a[14], a[15]});

    // Without a window (its creation failed, or it is gone) there is
    // nothing to show, and a loop run for it would wait for a quit that
    // nothing can send.
    if (!IsWindow(h)) {
        member(k_lVisible) = false;
        return {};
    }

    rt::send(*this, kAEvalWhen);

    ShowWindow(h, show);
    UpdateWindow(h);
    member(k_lVisible) = true;

    if (!loop_running())
        set_app_window(h);

    if (member(k_bInit).is_block())
        member(k_bInit).eval({self_value()});
    rt::send(*this, kReSize);

    if (member(k_oWnd).is_nil() && !loop_running())
        win_run(h);

    // A window activated while a loop runs is still on the screen when this
    // returns; only one that is gone (or hidden) is no longer visible. The
    // window's own flag decides: a child shown inside a parent that is not
    // up yet appears with it.
    const HWND now = hwnd();
    if (!IsWindow(now) || !(GetWindowLongA(now, GWL_STYLE) & WS_VISIBLE))
        member(k_lVisible) = false;
    return {};
}

// AddControl( oControl ) -> .F.
rt::Value TWindow::AddControl(rt::Args a) {
    if (!member(k_aControls).is_array())
        member(k_aControls) = Value::array();
    member(k_aControls).array_ptr()->push_back(a[0]);
    member(k_lValidating) = false;
    return false;
}

// SetColor( xFore, nBack, oBrush )
rt::Value TWindow::SetColor(rt::Args a) {
    Value fore = a[0];
    Value back = a[1];
    if (fore.is_string()) {
        const ColorPair pair = color_pair_from_string(fore.str());
        fore = Value(pair.fore);
        back = Value(pair.back);
    }
    member(k_nClrText) = fore;
    member(k_nClrPane) = back;

    const Value old = member(k_oBrush);
    if (same_object(a[2], old))
        return {};
    Value brush = a[2];
    if (brush.is_object())
        add_use(brush);
    else
        brush = Value(TBrush::make({Value(), back, Value()}));
    member(k_oBrush) = brush;
    end_object(old);
    return {};
}

// SetBrush( oBrush )
rt::Value TWindow::SetBrush(rt::Args a) {
    static const Symbol kRefresh = rt::intern("Refresh");
    const Value old = member(k_oBrush);
    if (!same_object(a[0], old)) {
        add_use(a[0]);
        member(k_oBrush) = a[0];
        end_object(old);
    }
    rt::send(*this, kRefresh);
    return {};
}

namespace {

bool owns_handle(const Value& font) {
    return send_if_answered(font, "lDestroy").logical();
}

// What a font handle the window already has looks like: the cell height,
// the weight, the face and the width of "B".
struct WindowFont {
    long height = 0;
    long weight = 0;
    std::string face;
    int b_width = 0;
};

WindowFont measure_font(HWND wnd, HFONT font) {
    WindowFont m;
    const HDC dc = GetDC(wnd);
    if (!dc)
        return m;
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) {
        m.height = tm.tmHeight;
        m.weight = tm.tmWeight;
    }
    char face[LF_FACESIZE] = {};
    if (GetTextFaceA(dc, LF_FACESIZE, face) > 0)
        m.face.assign(face, strnlen(face, sizeof face));
    SIZE size{};
    if (GetTextExtentPoint32A(dc, "B", 1, &size))
        m.b_width = size.cx;
    SelectObject(dc, old);
    ReleaseDC(wnd, dc);
    return m;
}

// A TFont standing for a handle the window was given elsewhere, made
// without the constructor: one use (the window's), and never deleted by
// its End since the handle is not ours.
Value wrap_font(HFONT font, const WindowFont& m) {
    Value wrapper(TFont::klass().instantiate());
    rt::Object& f = *wrapper.object_ptr();
    f.set("hFont", handle_value(font));
    f.set("nCount", Value(1));
    f.set("nInpHeight", Value(m.height));
    f.set("nWeight", Value(m.weight));
    f.set("lBold", is_bold_weight(m.weight));
    f.set("cFaceName", Value(m.face));
    f.set("lDestroy", false);
    return wrapper;
}

} // namespace

// SetFont( oFont ). The font held in oFont carries exactly one use for the
// window: the new font gets its use before the old one gives its up, and
// the font already held is not counted again. Fonts that are different
// objects for the same handle give up the old use only when that cannot
// delete the handle the new one names.
rt::Value TWindow::SetFont(rt::Args a) {
    const Value& font = a[0];
    const Value old = member(k_oFont);
    if (!same_object(font, old)) {
        add_use(font);
        member(k_oFont) = font;
        if (font_handle(font) != font_handle(old) || !owns_handle(old))
            end_object(old);
    }
    if (const HWND h = hwnd(); h && font.is_object())
        SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_handle(font)), FALSE);
    return {};
}

void TWindow::hold_font(const Value& font) {
    if (same_object(font, member(k_oFont)))
        return;
    add_use(font);
    end_object(member(k_oFont));
    member(k_oFont) = font;
}

// GetFont() -> oFont: the parent's font, else the one the window has, else
// a new one of the system face. Each is held with one use.
rt::Value TWindow::GetFont(rt::Args) {
    const HWND h = hwnd();
    const Value& parent = member(k_oWnd);
    if (member(k_oFont).is_nil() && parent.is_object()) {
        const Value shared = send_if_answered(parent, "oFont");
        if (shared.is_object()) {
            member(k_oFont) = shared;
            add_use(shared);
            if (h)
                SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_handle(shared)), FALSE);
        }
    }
    if (member(k_oFont).is_nil() && h) {
        if (const auto font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0))) {
            const WindowFont m = measure_font(h, font);
            member(k_oFont) = wrap_font(font, m);
            member(k_nChrHeight) = Value(m.height);
            member(k_nChrWidth) = Value(m.b_width);
        }
    }
    // The new font's use from its constructor is the window's.
    if (member(k_oFont).is_nil())
        member(k_oFont) = Value(TFont::make({Value(get_sys_font()), Value(0), Value(-12)}));
    return member(k_oFont);
}

// SelFont(): the font dialog (from the current font when there is one).
rt::Value TWindow::SelFont(rt::Args) {
    static const Symbol kRefresh = rt::intern("Refresh");
    const Value old = member(k_oFont);
    Value chosen;
    if (old.is_nil())
        chosen = Value(TFont::make({Value(), Value(), Value(), true}));
    else
        chosen = send_if_answered(old, "Choose", {member(k_nClrText)});

    // A new font comes with a use of its own, which becomes the window's;
    // Choose has already ended the font it replaces. The same font back
    // (a cancelled dialog) changes nothing.
    if (chosen.is_object() && !same_object(chosen, old)) {
        member(k_oFont) = chosen;
        if (const HWND h = hwnd())
            SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_handle(chosen)), FALSE);
    }
    rt::send(*this, kRefresh);
    return {};
}

// SelColor( [lFore] ): the colour dialog for the text or the background.
rt::Value TWindow::SelColor(rt::Args a) {
    static const Symbol kRefresh = rt::intern("Refresh");
    const bool fore = logical_arg(a[0], false);
    const Value current = member(fore ? k_nClrText : k_nClrPane);
    const Value picked = call_if_registered("CHOOSECOLOR", {current});
    if (!picked.is_number())
        return {};
    if (fore)
        SetColor({picked, member(k_nClrPane)});
    else
        SetColor({member(k_nClrText), picked});
    rt::send(*this, kRefresh);
    return {};
}

// SetIcon( oIcon )
rt::Value TWindow::SetIcon(rt::Args a) {
    const Value& icon = a[0];
    const Value old = member(k_oIcon);
    member(k_oIcon) = icon;
    // Ending the icon just stored would destroy it under the window.
    if (!same_object(icon, old))
        end_object(old);
    if (icon.is_object()) {
        const Value handle = send_if_answered(icon, "hIcon");
        SendMessageA(hwnd(), WM_SETICON, 0, static_cast<LPARAM>(handle.as_int()));
    }
    return {};
}

// SetMenu( oMenu )
rt::Value TWindow::SetMenu(rt::Args a) {
    const Value& menu = a[0];
    member(k_oMenu) = menu;
    if (!menu.is_object())
        return {};
    rt::Object& m = *menu.object_ptr();
    if (rt::obj_has_msg(menu, "_oWnd"))
        m.set("oWnd", self_value());
    // The menu natives are reached by name; without them a menu is only
    // stored.
    call_if_registered("SETMENU", {member(k_hWnd), send_if_answered(menu, "hMenu")});
    const Value table = send_if_answered(menu, "oAccTable");
    if (table.is_object())
        send_if_answered(table, "Activate");
    return {};
}

} // namespace kestrel
