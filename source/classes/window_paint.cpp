// TWindow: geometry, docking, device contexts, double buffering, text and
// shapes, print and capture, and the end of a window's life.
#include "source/classes/window.h"

#include "runtime/lib/files.h"
#include "runtime/lib/text.h"
#include "source/classes/brush.h"
#include "source/classes/font.h"
#include "source/classes/paint_buffer.h"
#include "source/classes/rect.h"
#include "source/function/colors.h"
#include "source/function/valtochar.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dib.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/draw.h"
#include "source/winapi/fonts.h"
#include "source/winapi/geometry.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/palette.h"
#include "source/winapi/registry.h"
#include "source/winapi/resources.h"
#include "source/winapi/window_paint.h"

#include <win32/wingdi.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

bool window_exists(HWND h) {
    return h && IsWindow(h);
}

// The text form of any value the Say methods are given.
std::string text_of(const Value& v) {
    return v.is_string() ? v.to_std_string() : val_to_char(v);
}

WPARAM wparam(const Value& v) {
    return static_cast<WPARAM>(v.as_int());
}
LPARAM lparam(const Value& v) {
    return static_cast<LPARAM>(v.as_int());
}

} // namespace

// ---------------------------------------------------------------------------
// Geometry

namespace {

// How nWidth and nHeight measure: the window's outer size when it exists
// (set first when a number is given), else the stored edges'.
struct Extent {
    TWindow::Slot low, high;
    bool (*set)(HWND, int);
    int (*get)(HWND);
};
constexpr Extent kWidth{TWindow::k_nLeft, TWindow::k_nRight, &set_window_width, &window_width};
constexpr Extent kHeight{TWindow::k_nTop, TWindow::k_nBottom, &set_window_height, &window_height};

Value measure(TWindow& w, Args a, const Extent& e) {
    const HWND h = w.hwnd();
    if (!window_exists(h))
        return w.member(e.high) - w.member(e.low) + Value(1);
    if (a.pcount() > 0 && a[0].is_number())
        e.set(h, coord_arg(a[0]));
    return Value(e.get(h));
}

} // namespace

Value TWindow::nWidth(Args a) {
    return measure(*this, a, kWidth);
}

Value TWindow::nHeight(Args a) {
    return measure(*this, a, kHeight);
}

Value TWindow::CoorsUpdate(Args) {
    // Without a window there is nothing to read: the stored rectangle stays
    // rather than collapsing to zeros.
    const HWND h = hwnd();
    if (!window_exists(h))
        return {};
    const RECT r = window_coors(h);
    member(k_nTop) = Value(static_cast<int>(r.top));
    member(k_nLeft) = Value(static_cast<int>(r.left));
    member(k_nBottom) = Value(static_cast<int>(r.bottom));
    member(k_nRight) = Value(static_cast<int>(r.right));
    return {};
}

Value TWindow::Move(Args a) {
    const int top = coord_arg(a[0].is_nil() ? member(k_nTop) : a[0]);
    const int left = coord_arg(a[1].is_nil() ? member(k_nLeft) : a[1]);
    const int width = coord_arg(a[2].is_nil() ? nWidth({}) : a[2]);
    const int height = coord_arg(a[3].is_nil() ? nHeight({}) : a[3]);
    move_window(hwnd(), top, left, width, height, logical_arg(a[4], true));
    CoorsUpdate({});
    return {};
}

Value TWindow::SetSize(Args a) {
    set_window_size(hwnd(), coord_arg(a[0]), coord_arg(a[1]), logical_arg(a[2], true));
    CoorsUpdate({});
    return {};
}

Value TWindow::SetCoors(Args a) {
    const Value& rect = a[0];
    if (!rect.is_object())
        return {};
    const Value top = send_if_answered(rect, "nTop");
    const Value left = send_if_answered(rect, "nLeft");
    const Value bottom = send_if_answered(rect, "nBottom");
    const Value right = send_if_answered(rect, "nRight");
    // Something that is no rectangle moves nothing and leaves the members
    // numbers.
    if (!top.is_number() || !left.is_number() || !bottom.is_number() || !right.is_number())
        return {};
    SetBounds({left, top, right, bottom});
    member(k_nTop) = top;
    member(k_nLeft) = left;
    member(k_nBottom) = bottom;
    member(k_nRight) = right;
    return {};
}

Value TWindow::SetBounds(Args a) {
    const int left = coord_arg(a[0]);
    const int top = coord_arg(a[1]);
    const int width = clamp_int(std::int64_t{coord_arg(a[2])} - left + 1);
    const int height = clamp_int(std::int64_t{coord_arg(a[3])} - top + 1);
    ::SetWindowPos(hwnd(), nullptr, left, top, width, height, SWP_NOZORDER);
    return {};
}

Value TWindow::Center(Args a) {
    center_window(hwnd(), value_handle<HWND>(send_if_answered(a[0], "hWnd")));
    return {};
}

namespace {
Value rect_object(const RECT& r) {
    auto n = [](LONG v) { return Value(static_cast<int>(v)); };
    return Value(TRect::make({n(r.top), n(r.left), n(r.bottom), n(r.right)}));
}
} // namespace

Value TWindow::GetRect(Args) {
    return rect_object(window_rect(hwnd()));
}

Value TWindow::GetCliRect(Args) {
    return rect_object(client_rect(hwnd()));
}

Value TWindow::ReSize(Args a) {
    CoorsUpdate({});
    const Value top = member(k_oTop);
    const Value bottom = member(k_oBottom);
    send_if_answered(top, "AdjTop");
    send_if_answered(bottom, "AdjBottom");
    const Value msg_bar = member(k_oMsgBar);
    if (!same_object(msg_bar, bottom))
        send_if_answered(msg_bar, "Adjust");
    const Value bar = member(k_oBar);
    if (!same_object(bar, top))
        send_if_answered(bar, "Adjust");
    send_if_answered(member(k_oLeft), "AdjLeft");
    send_if_answered(member(k_oRight), "AdjRight");
    send_if_answered(member(k_oClient), "AdjClient");
    if (const Value on_resize = member(k_OnResize); on_resize.is_block())
        on_resize.eval({self_value()});
    if (const Value resized = member(k_bResized); resized.is_block())
        resized.eval({a[0], a[1], a[2]});
    return {};
}

// ---------------------------------------------------------------------------
// Show state and decoration

Value TWindow::Hide(Args) {
    ::ShowWindow(hwnd(), SW_HIDE);
    return {};
}

Value TWindow::Show(Args) {
    ::ShowWindow(hwnd(), SW_SHOWNA);
    return {};
}

Value TWindow::Normal(Args) {
    ::ShowWindow(hwnd(), SW_SHOWNORMAL);
    return {};
}

Value TWindow::Maximize(Args) {
    ::ShowWindow(hwnd(), SW_MAXIMIZE);
    return {};
}

Value TWindow::Minimize(Args) {
    ::ShowWindow(hwnd(), SW_MINIMIZE);
    return {};
}

Value TWindow::Restore(Args) {
    ::ShowWindow(hwnd(), SW_RESTORE);
    return {};
}

Value TWindow::Iconize(Args) {
    ::CloseWindow(hwnd());
    return {};
}

Value TWindow::IsIconic(Args) {
    return Value(::IsIconic(hwnd()) != FALSE);
}

Value TWindow::GoTop(Args) {
    ::BringWindowToTop(hwnd());
    return {};
}

Value TWindow::Capture(Args) {
    return handle_value(::SetCapture(hwnd()));
}

Value TWindow::Enable(Args) {
    member(k_lActive) = true;
    if (window_exists(hwnd()))
        ::EnableWindow(hwnd(), TRUE);
    return {};
}

Value TWindow::Disable(Args) {
    member(k_lActive) = false;
    if (window_exists(hwnd()))
        ::EnableWindow(hwnd(), FALSE);
    return {};
}

namespace {
// No size, no move, no Z-order change, no activation, frame changed.
constexpr UINT kFrameChanged =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;

void add_ex_style(HWND h, LONG bits) {
    ::SetWindowLongA(h, GWL_EXSTYLE, ::GetWindowLongA(h, GWL_EXSTYLE) | bits);
    ::SetWindowPos(h, nullptr, 0, 0, 0, 0, kFrameChanged);
}
} // namespace

Value TWindow::ToolWindow(Args) {
    add_ex_style(hwnd(), WS_EX_TOOLWINDOW);
    return {};
}

Value TWindow::Shadow(Args) {
    const HWND h = hwnd();
    ::SetClassLongA(h, GCL_STYLE, static_cast<LONG>(::GetClassLongA(h, GCL_STYLE) | CS_DROPSHADOW));
    return {};
}

Value TWindow::ClientEdge(Args) {
    add_ex_style(hwnd(), WS_EX_CLIENTEDGE);
    ::InvalidateRect(hwnd(), nullptr, TRUE);
    return {};
}

// ---------------------------------------------------------------------------
// Text and messages

Value TWindow::SetText(Args a) {
    member(k_cCaption) = a[0];
    const std::string text = text_of(a[0].is_nil() ? Value("") : a[0]);
    ::SetWindowTextA(hwnd(), text.c_str());
    return {};
}

Value TWindow::GetText(Args) {
    const HWND h = hwnd();
    const int length = ::GetWindowTextLengthA(h);
    if (length <= 0)
        return Value("");
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = ::GetWindowTextA(h, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return Value(text);
}

Value TWindow::cTitle(Args a) {
    if (a.pcount() > 0 && !a[0].is_nil())
        SetText({a[0]});
    return GetText({});
}

Value TWindow::SendMsg(Args a) {
    return Value::integer(static_cast<std::int64_t>(
        ::SendMessageA(hwnd(), static_cast<UINT>(a[0].as_int()), wparam(a[1]), lparam(a[2]))));
}

Value TWindow::PostMsg(Args a) {
    return Value(::PostMessageA(hwnd(), static_cast<UINT>(a[0].as_int()), wparam(a[1]),
                                lparam(a[2])) != FALSE);
}

// ---------------------------------------------------------------------------
// Device contexts
//
// One DC is held at a time: nested GetDC calls share it, and inside a paint
// they get the paint's DC (the memory DC while double buffering).

Value TWindow::GetDC(Args) {
    // A DC that could not be had is not recorded: a recorded 0 would be
    // handed out by every later GetDC and never taken again.
    if (member(k_hDC).is_nil())
        if (const HDC dc = ::GetDC(hwnd()))
            member(k_hDC) = handle_value(dc);
    member(k_nPaintCount) = Value(coord_arg(member(k_nPaintCount)) + 1);
    return member(k_hDC).is_nil() ? Value(0) : member(k_hDC);
}

Value TWindow::ReleaseDC(Args) {
    const int count = coord_arg(member(k_nPaintCount)) - 1;
    member(k_nPaintCount) = Value(count > 0 ? count : 0);
    if (count > 0 || member(k_hDC).is_nil())
        return {};
    // A DC that will not go stays recorded, so it is not lost.
    if (::ReleaseDC(hwnd(), value_handle<HDC>(member(k_hDC))))
        member(k_hDC) = Value();
    return {};
}

Value TWindow::BeginPaint(Args) {
    member(k_nPaintCount) = Value(coord_arg(member(k_nPaintCount)) + 1);
    PAINTSTRUCT ps{};
    member(k_hDC) = handle_value(::BeginPaint(hwnd(), &ps));
    member(k_cPS) = Value(std::string_view(reinterpret_cast<const char*>(&ps), sizeof ps));
    return {};
}

Value TWindow::EndPaint(Args) {
    const int count = coord_arg(member(k_nPaintCount)) - 1;
    member(k_nPaintCount) = Value(count > 0 ? count : 0);
    const Value ps_bytes = member(k_cPS);
    if (ps_bytes.is_string() && ps_bytes.len() == sizeof(PAINTSTRUCT)) {
        PAINTSTRUCT ps{};
        std::memcpy(&ps, ps_bytes.str().data(), sizeof ps);
        ::EndPaint(hwnd(), &ps);
    }
    member(k_cPS) = Value();
    member(k_hDC) = Value();
    return Value(0);
}

namespace {

void paint_iconic(TWindow& w, HWND h, HDC dc) {
    const UINT erase = w.is_kind_of("TMDICHILD") ? WM_ERASEBKGND : WM_ICONERASEBKGND;
    ::SendMessageA(h, erase, reinterpret_cast<WPARAM>(dc), 0);
    HICON icon = value_handle<HICON>(send_if_answered(w.member(TWindow::k_oIcon), "hIcon"));
    if (!icon)
        icon = default_window_icon();
    if (icon)
        ::DrawIcon(dc, 0, 0, icon);
}

// The background of a paint: the window's brush, or its class's when it has
// none, so a window without a brush still paints its own colour and not the
// memory bitmap's black.
void fill_background(HWND h, HDC dc, const Value& brush) {
    HBRUSH b = brush_handle(brush);
    if (!b)
        b = reinterpret_cast<HBRUSH>(::GetClassLongPtrA(h, GCLP_HBRBACKGROUND));
    if (!b)
        return;
    const RECT r = client_rect(h);
    ::FillRect(dc, &r, b);
}

} // namespace

Value TWindow::Paint(Args) {
    const HWND h = hwnd();
    if (::IsIconic(h)) {
        paint_iconic(*this, h, value_handle<HDC>(member(k_hDC)));
        return Value(0);
    }
    PaintBuffer buffer(*this);
    const Value dc = member(k_hDC);
    if (const Value erase = member(k_bEraseBkGnd); erase.is_block())
        erase.eval({dc});
    else
        fill_background(h, value_handle<HDC>(dc), member(k_oBrush));
    Value result(0);
    if (const Value painted = member(k_bPainted); painted.is_block())
        result = painted.eval({dc, member(k_cPS), self_value()});
    buffer.end();
    return result;
}

Value TWindow::EraseBkGnd(Args) {
    return Value(1);
}

Value TWindow::DispBegin(Args) {
    Value record = disp_begin(hwnd(), value_handle<HDC>(member(k_hDC)));
    member(k_hDC) = record.array_ptr()->at1(3);
    return record;
}

Value TWindow::DispEnd(Args a) {
    const Value& record = a[0];
    const rt::Array* r = record.array_ptr();
    if (!r || r->size() < 3)
        return {};
    disp_end(record);
    // Back to the DC the buffer was made for; a buffer made with none (a
    // Paint called outside a paint) leaves none, so the next GetDC takes one.
    const Value dc = r->at1(2);
    member(k_hDC) = value_handle<HDC>(dc) ? dc : Value();
    return {};
}

Value TWindow::Refresh(Args a) {
    ::InvalidateRect(hwnd(), nullptr, logical_arg(a[0], true) ? TRUE : FALSE);
    return {};
}

Value TWindow::Update(Args) {
    const Value controls = member(k_aControls);
    const rt::Array* list = controls.array_ptr();
    if (!list)
        return {};
    // A copy: a refresh may add or remove controls.
    const std::vector<Value> items = list->items();
    for (const Value& control : items) {
        const rt::Object* obj = control.object_ptr();
        if (!obj)
            continue;
        const std::string name = rt::lib::upper(obj->class_name());
        if (name == "TFOLDER" || name == "TFOLDEREX")
            send_if_answered(control, "Update");
        else if (send_if_answered(control, "lUpdate").logical())
            send_if_answered(control, "Refresh");
    }
    return {};
}

// ---------------------------------------------------------------------------
// Text and shapes: each takes the DC with GetDC and gives it back.

namespace {

// GetDC for the scope, ReleaseDC when it ends.
class HeldDC {
public:
    explicit HeldDC(TWindow& w) : w_(w), dc_(value_handle<HDC>(w.GetDC({}))) {}
    ~HeldDC() { w_.ReleaseDC({}); }
    HeldDC(const HeldDC&) = delete;
    HeldDC& operator=(const HeldDC&) = delete;
    HDC get() const { return dc_; }

private:
    TWindow& w_;
    HDC dc_;
};

} // namespace

Value TWindow::Say(Args a) {
    SayText say;
    say.row = a[0].as_double();
    say.col = a[1].as_double();
    const std::string text = text_of(a[2]);
    say.text = text;
    say.fore = member(k_nClrText);
    say.back = member(k_nClrPane);
    if (a[3].is_string()) {
        // A colour string gives both colours.
        const ColorPair pair = color_pair_from_string(a[3].str());
        say.fore = Value::integer(pair.fore);
        say.back = Value::integer(pair.back);
    } else {
        if (!a[3].is_nil())
            say.fore = a[3];
        if (!a[4].is_nil())
            say.back = a[4];
    }
    say.font = font_handle(a[5].is_nil() ? member(k_oFont) : a[5]);
    say.pixel = logical_arg(a[6], false);
    say.transparent = logical_arg(a[7], false);
    say.align = static_cast<UINT>(coord_arg(a[8]));
    HeldDC dc(*this);
    wsay(hwnd(), dc.get(), say);
    return {};
}

Value TWindow::SayRect(Args a) {
    const std::string text = text_of(a[2]);
    HeldDC dc(*this);
    wsay_rect(hwnd(), dc.get(), a[0].as_double(), a[1].as_double(), text, colour_arg(a[3]),
              colour_arg(a[4], 0xFFFFFF), coord_arg(a[5]));
    return {};
}

namespace {

// A bitmap named by a string, loaded for one drawing: through the bitmap
// class when it is there, else straight from the file or the resource
// module. The destructor gives back whatever was loaded.
class NamedBitmap {
public:
    NamedBitmap(TWindow& owner, HDC dc, const std::string& name) {
        const bool is_file = rt::lib::file_exists(name);
        if (rt::Class* cls = rt::Class::find("TBITMAP")) {
            holder_ = Value(cls->instantiate());
            const Value file = is_file ? Value(name) : Value();
            const Value res = is_file ? Value() : Value(name);
            // A constructor that throws runs no destructor: what Define
            // loaded before breaking out is given back here.
            try {
                rt::send(holder_, "Define", {res, file, owner.self_value()});
                bitmap_ = value_handle<HBITMAP>(send_if_answered(holder_, "hBitmap"));
                palette_ = value_handle<HPALETTE>(send_if_answered(holder_, "hPalette"));
            } catch (...) {
                send_if_answered(holder_, "End");
                throw;
            }
            return;
        }
        owned_ = is_file ? read_bitmap(dc, name) : load_bitmap(resource_module(), name.c_str());
        bitmap_ = owned_;
    }
    ~NamedBitmap() {
        if (holder_.is_object())
            send_if_answered(holder_, "End");
        if (owned_)
            delete_object(owned_);
    }
    NamedBitmap(const NamedBitmap&) = delete;
    NamedBitmap& operator=(const NamedBitmap&) = delete;
    HBITMAP bitmap() const { return bitmap_; }
    HPALETTE palette() const { return palette_; }

private:
    static HINSTANCE resource_module() {
        if (HMODULE m = get_resources())
            return m;
        return ::GetModuleHandleA(nullptr);
    }

    Value holder_;
    HBITMAP owned_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HPALETTE palette_ = nullptr;
};

} // namespace

Value TWindow::SayBitmap(Args a) {
    HeldDC dc(*this);
    const int row = coord_arg(a[0]);
    const int col = coord_arg(a[1]);
    const int width = coord_arg(a[3]);
    const int height = coord_arg(a[4]);
    const COLORREF pane = colour_arg(member(k_nClrPane));
    const Value& source = a[2];
    if (source.is_string()) {
        const NamedBitmap named(*this, dc.get(), source.to_std_string());
        if (named.bitmap())
            pal_bmp_draw(dc.get(), row, col, named.bitmap(), named.palette(), width, height, 0,
                         false, pane);
        return {};
    }
    // A bitmap object or a bitmap handle.
    HBITMAP bitmap = source.is_object() ? value_handle<HBITMAP>(send_if_answered(source, "hBitmap"))
                                        : value_handle<HBITMAP>(source);
    HPALETTE palette = value_handle<HPALETTE>(send_if_answered(source, "hPalette"));
    if (bitmap)
        pal_bmp_draw(dc.get(), row, col, bitmap, palette, width, height, 0, false, pane);
    return {};
}

Value TWindow::Box(Args a) {
    HeldDC dc(*this);
    wnd_box(dc.get(), coord_arg(a[0]), coord_arg(a[1]), coord_arg(a[2]), coord_arg(a[3]));
    return {};
}

Value TWindow::Line(Args a) {
    HeldDC dc(*this);
    ::MoveToEx(dc.get(), coord_arg(a[1]), coord_arg(a[0]), nullptr);
    ::LineTo(dc.get(), coord_arg(a[3]), coord_arg(a[2]));
    return {};
}

Value TWindow::Circle(Args a) {
    HeldDC dc(*this);
    const int row = coord_arg(a[0]);
    const int col = coord_arg(a[1]);
    const std::int64_t width = coord_arg(a[2]);
    ::Ellipse(dc.get(), col, row, clamp_int(col + width - 1), clamp_int(row + width - 1));
    return {};
}

Value TWindow::SetPixel(Args a) {
    HeldDC dc(*this);
    return Value::integer(static_cast<std::int64_t>(
        ::SetPixel(dc.get(), coord_arg(a[0]), coord_arg(a[1]), colour_arg(a[2]))));
}

Value TWindow::FloodFill(Args a) {
    return Value(::FloodFill(value_handle<HDC>(member(k_hDC)), coord_arg(a[0]), coord_arg(a[1]),
                             colour_arg(a[2])) != FALSE);
}

Value TWindow::GetWidth(Args a) {
    const std::string text = text_of(a[0]);
    const HFONT font = font_handle(a[1].is_nil() ? member(k_oFont) : a[1]);
    HeldDC dc(*this);
    return Value(get_text_width(dc.get(), text, font));
}

Value TWindow::nGetChrHeight(Args) {
    member(k_nChrHeight) = Value(wnd_chr_height(hwnd(), font_handle(member(k_oFont))));
    return member(k_nChrHeight);
}

Value TWindow::nVertRes(Args) {
    HeldDC dc(*this);
    return Value(::GetDeviceCaps(dc.get(), VERTRES));
}

Value TWindow::nHorzRes(Args) {
    HeldDC dc(*this);
    return Value(::GetDeviceCaps(dc.get(), HORZRES));
}

// ---------------------------------------------------------------------------
// Printing and capture

namespace {

// The DC a print job draws on: its output DC, or its DC.
HDC printer_dc(const Value& printer) {
    if (rt::obj_has_msg(printer, "hDCOut"))
        return value_handle<HDC>(rt::send(printer, "hDCOut"));
    return value_handle<HDC>(send_if_answered(printer, "hDC"));
}

} // namespace

Value TWindow::Print(Args a) {
    if (const Value print = member(k_bPrint); print.is_block())
        return print.eval({self_value()});
    const int row = coord_arg(a[1]);
    const int col = coord_arg(a[2]);
    const int scale = coord_arg(a[3], 4);
    Value printer = a[0];
    const bool own_job = !printer.is_object();
    if (own_job) {
        printer = call_if_registered("PRINTBEGIN", {GetText({}), Value(false)});
        if (!printer.is_object())
            return {};
        call_if_registered("PAGEBEGIN");
        sys_refresh();
    }
    wnd_print(hwnd(), printer_dc(printer), row, col, scale);
    if (own_job) {
        call_if_registered("PAGEEND");
        call_if_registered("PRINTEND");
    }
    return {};
}

Value TWindow::HardCopy(Args a) {
    const Value printer =
        call_if_registered("PRINTBEGIN", {cTitle({}), Value(logical_arg(a[1], true))});
    if (!printer.is_object())
        return {};
    call_if_registered("PAGEBEGIN");
    Refresh({});
    sys_refresh();
    Print({printer, Value(0), Value(0), a[0]});
    call_if_registered("PAGEEND");
    call_if_registered("PRINTEND");
    return {};
}

Value TWindow::SaveToBmp(Args a) {
    // The answer is whether this write succeeded, not whether some file of
    // that name is there (an older one may be).
    if (!a[0].is_string() || a[0].len() == 0)
        return Value(false);
    const HBITMAP bitmap = wnd_bitmap(hwnd());
    if (!bitmap)
        return Value(false);
    const HGLOBAL dib = dib_from_bitmap(bitmap, nullptr);
    const bool written = dib && dib_write(a[0].str(), dib);
    if (dib)
        global_free(dib);
    delete_object(bitmap);
    return Value(written);
}

// ---------------------------------------------------------------------------
// The end of a window

Value TWindow::End(Args) {
    Value valid = lValid({});
    if (valid.logical())
        ::PostMessageA(hwnd(), WM_CLOSE, 0, 0);
    return valid;
}

Value TWindow::lValid(Args) {
    const Value valid = member(k_bValid);
    if (!valid.is_block())
        return Value(true);
    return valid.eval({self_value()});
}

namespace {

// Sends `message` to the object in the member and clears the member, so a
// window shown again never paints or points with what it gave up.
void release_member(TWindow& w, TWindow::Slot slot, std::string_view message) {
    const Value held = w.member(slot);
    if (!held.is_object())
        return;
    w.member(slot) = Value();
    send_if_answered(held, message);
}

bool is_modeless_dialog(TWindow& w) {
    if (!w.is_kind_of("TDIALOG"))
        return false;
    const Value modal = send_if_answered(w.self_value(), "lModal");
    return modal.is_logical() && !modal.logical();
}

} // namespace

namespace {

void release_owned(TWindow& w) {
    release_member(w, TWindow::k_oBrush, "End");
    release_member(w, TWindow::k_oCursor, "End");
    release_member(w, TWindow::k_oDragCursor, "End");
    release_member(w, TWindow::k_oIcon, "End");
    release_member(w, TWindow::k_oFont, "End");
    release_member(w, TWindow::k_oMenu, "Destroy");
    release_member(w, TWindow::k_oSysMenu, "End");
    release_member(w, TWindow::k_oVScroll, "Destroy");
    release_member(w, TWindow::k_oHScroll, "Destroy");
}

// Out of the registry and the tables that name the window; hWnd becomes 0.
void forget_window(TWindow& w, HWND h) {
    send_if_answered(w.self_value(), "UnLink");
    if (h == app_window())
        ::PostQuitMessage(0);
    if (is_modeless_dialog(w))
        deregister_dialog(h);
    if (Value& fallback = registry_state().default_window; fallback.object_ptr() == &w)
        fallback = Value();
    w.member(TWindow::k_hWnd) = Value(0);
}

} // namespace

Value TWindow::Destroy(Args) {
    const HWND h = hwnd();
    if (!h)
        return {};
    // Unlinking may drop the registry's reference, the last one.
    const rt::Ref<rt::Object> keep(this);
    // The window is gone whatever its objects do when they are ended: one
    // that breaks out still leaves the object unlinked and forgotten, not in
    // the registry for a window that no longer exists.
    try {
        release_owned(*this);
    } catch (...) {
        forget_window(*this, h);
        throw;
    }
    forget_window(*this, h);
    if (const Value on_exit = member(k_bOnExit); on_exit.is_block())
        on_exit.eval();
    // The link up to the window this one belonged to goes last: the window
    // holds its controls, and without it the pair goes as soon as the
    // program lets go of the window, not at the next collection.
    member(k_oWnd) = Value();
    return {};
}

} // namespace kestrel
