// The window painting natives.
#include "source/winapi/window_paint.h"

#include "runtime/frame.h"
#include "runtime/function.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/geometry.h"
#include "source/winapi/handles.h"
#include "source/winapi/resources.h"

#include <cstdint>
#include <string>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// Record slots, 0-based: {hWnd, hDC, hMemDC, hBitmap, hOldBitmap}.
enum RecordSlot : std::size_t { kWnd, kDC, kMemDC, kBitmap, kOldBitmap, kRecordSize };

// A null window or a failed query gives 0 by 0, which wnd_print treats as nothing to copy.
SIZE client_size(HWND wnd) {
    RECT r{};
    if (!wnd || !GetClientRect(wnd, &r))
        return SIZE{0, 0};
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Anything that is not a number, NIL included, selects the fallback, so a colour of 0 (black)
// stays distinct from no colour given.
COLORREF color_or(const Value& v, COLORREF fallback) {
    return v.is_number() ? static_cast<COLORREF>(v.as_int()) : fallback;
}

// Text colours, background mode, font and alignment of a DC, put back with
// the scope.
class TextState {
public:
    // Reads the old settings without changing the DC, so it must be built before the first change.
    // It must also end before the DC is released; the callers ensure that by declaring it after
    // their WindowDC.
    explicit TextState(HDC dc)
        : dc_(dc), fore_(GetTextColor(dc)), back_(GetBkColor(dc)), mode_(GetBkMode(dc)),
          align_(GetTextAlign(dc)) {}
    ~TextState() {
        // font_ is null unless select changed the font, and then there is nothing to put back.
        if (font_)
            SelectObject(dc_, font_);
        SetTextAlign(dc_, align_);
        SetBkMode(dc_, mode_);
        SetBkColor(dc_, back_);
        SetTextColor(dc_, fore_);
    }
    TextState(const TextState&) = delete;
    TextState& operator=(const TextState&) = delete;
    void select(HFONT font) {
        if (!font)
            return;
        HGDIOBJ old = SelectObject(dc_, font);
        // The first font replaced is the DC's own. A second select would get back the font chosen
        // by the first, so it must not overwrite the saved one.
        if (!font_)
            font_ = old;
    }

private:
    HDC dc_;
    COLORREF fore_;
    COLORREF back_;
    int mode_;
    UINT align_;
    HGDIOBJ font_ = nullptr;
};

TEXTMETRICA metrics(HDC dc) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return tm;
}

int text_length(std::string_view text) {
    return static_cast<int>(text.size());
}

// The natives' bodies; called by name the runtime has pushed the native's
// frame already, called from C++ the typed forms push it.
Value buffer_begin(HWND wnd, HDC dc) {
    const SIZE size = client_size(wnd);
    HDC mem = CreateCompatibleDC(dc);
    // The bitmap is made compatible with `dc`, not `mem`: a new memory DC holds a 1 by 1
    // monochrome bitmap, and a bitmap matched to it would be monochrome. If `mem` is null the
    // bitmap and the old bitmap stay null too, ks_add_resource ignores the null, and the record
    // carries zeros.
    HBITMAP bitmap = mem ? CreateCompatibleBitmap(dc, size.cx, size.cy) : nullptr;
    ks_add_resource(bitmap, "BMP");
    HGDIOBJ old = bitmap ? SelectObject(mem, bitmap) : nullptr;
    return Value::array({handle_value(wnd), handle_value(dc), handle_value(mem),
                         handle_value(bitmap), handle_value(old)});
}

} // namespace

// Works on the array inside the record, so the zeros written at the end are what a second call
// finds. Anything that is not an array of at least five items is ignored.
void disp_end(const Value& record) {
    rt::Array* r = record.array_ptr();
    if (!r || r->size() < kRecordSize)
        return;
    const HWND wnd = value_handle<HWND>((*r)[kWnd]);
    const HDC dc = value_handle<HDC>((*r)[kDC]);
    const HDC mem = value_handle<HDC>((*r)[kMemDC]);
    const HBITMAP bitmap = value_handle<HBITMAP>((*r)[kBitmap]);
    const HGDIOBJ old = value_handle<HGDIOBJ>((*r)[kOldBitmap]);
    if (mem && dc) {
        const SIZE size = client_size(wnd);
        BitBlt(dc, 0, 0, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    }
    // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first.
    // Then delete_object frees the bitmap together with its resource record, and the memory DC
    // goes last.
    if (mem && old)
        SelectObject(mem, old);
    if (bitmap)
        delete_object(bitmap);
    if (mem)
        DeleteDC(mem);
    (*r)[kMemDC] = Value(0);
    (*r)[kBitmap] = Value(0);
    (*r)[kOldBitmap] = Value(0);
}

// `mem` must be the DC that holds the record's bitmap, since disp_end copies from it, selects the
// old bitmap into it and deletes it.
void dbuffer_end(HDC mem, const Value& record) {
    rt::Array* r = record.array_ptr();
    if (!r || r->size() < kRecordSize)
        return;
    (*r)[kMemDC] = handle_value(mem);
    disp_end(record);
}

void wsay(HWND wnd, HDC given, const SayText& say) {
    WindowDC dc(wnd, given);
    if (!dc.get())
        return;
    TextState state(dc.get());
    SetTextColor(dc.get(), color_or(say.fore, 0));
    SetBkColor(dc.get(), color_or(say.back, 0xFFFFFF));
    SetBkMode(dc.get(), say.transparent ? TRANSPARENT : OPAQUE);
    state.select(say.font);
    // 0 is also the value of TA_LEFT with TA_TOP, so passing it cannot switch a DC back from
    // another alignment.
    if (say.align != 0)
        SetTextAlign(dc.get(), say.align);
    int x = clamp_int_real(say.col);
    int y = clamp_int_real(say.row);
    if (!say.pixel) {
        // Measured after the font is selected, since the cell size is that of the new font. With
        // cells 8 wide and 16 high, row 1.5 and column 10 give y = 24 and x = 80.
        const TEXTMETRICA tm = metrics(dc.get());
        x = clamp_int_real(say.col * tm.tmAveCharWidth);
        y = clamp_int_real(say.row * tm.tmHeight);
    }
    TextOutA(dc.get(), x, y, say.text.data(), text_length(say.text));
}

void wsay_rect(HWND wnd, HDC given, double row, double col, std::string_view text, COLORREF fore,
               COLORREF back, int width) {
    WindowDC dc(wnd, given);
    if (!dc.get())
        return;
    TextState state(dc.get());
    SetTextColor(dc.get(), fore);
    SetBkColor(dc.get(), back);
    const TEXTMETRICA tm = metrics(dc.get());
    RECT r{};
    // With cells 8 wide and 16 high, row 2, column 3 and width 100 give top 32, bottom 48, left 24
    // and right 124. The right edge is summed in 64 bits and clamped, so a large width cannot
    // overflow an int.
    r.top = clamp_int_real(row * tm.tmHeight);
    r.bottom = clamp_int_real((row + 1) * tm.tmHeight);
    r.left = clamp_int_real(col * tm.tmAveCharWidth);
    r.right = clamp_int(std::int64_t{r.left} + width);
    // ETO_OPAQUE fills the whole rectangle with the background colour, including the part the text
    // does not reach.
    ExtTextOutA(dc.get(), r.left, r.top, ETO_OPAQUE, &r, text.data(),
                static_cast<UINT>(text.size()), nullptr);
}

int wnd_chr_height(HWND wnd, HFONT font) {
    WindowDC dc(wnd, nullptr);
    if (!dc.get())
        return 0;
    TextState state(dc.get());
    // The font is selected just for the measurement; `state` puts the previous one back before
    // `dc` goes. A null font measures what the DC already has.
    state.select(font);
    return static_cast<int>(metrics(dc.get()).tmHeight);
}

bool wnd_print(HWND wnd, HDC target, int x, int y, int scale) {
    if (!wnd || !target || !IsWindow(wnd))
        return false;
    if (scale == 0)
        scale = 1;
    const SIZE size = client_size(wnd);
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    WindowDC dc(wnd, nullptr);
    if (!dc.get())
        return false;
    // The client area is copied at its own size first and stretched from that copy. `mem` is
    // declared after `image` and so is destroyed before it, as the bitmap must be out of the DC
    // when it is deleted.
    Owned<HBITMAP> image(CreateCompatibleBitmap(dc.get(), size.cx, size.cy));
    MemDC mem(dc.get(), image.get());
    if (!image.get() || !mem)
        return false;
    BitBlt(mem.get(), 0, 0, size.cx, size.cy, dc.get(), 0, 0, SRCCOPY);
    // A 300 by 200 client area at scale 4 covers 1200 by 800 on the target. The products are
    // formed in 64 bits before clamping, and the answer is that of this last copy.
    return StretchBlt(target, x, y, clamp_int(std::int64_t{size.cx} * scale),
                      clamp_int(std::int64_t{size.cy} * scale), mem.get(), 0, 0, size.cx, size.cy,
                      SRCCOPY) != FALSE;
}

namespace {

HBITMAP window_capture(HWND wnd) {
    RECT r{};
    if (!wnd || !IsWindow(wnd) || !GetWindowRect(wnd, &r))
        return nullptr;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return nullptr;
    // GetWindowDC has its origin at the window's corner, frame included, which matches the size
    // taken from GetWindowRect.
    HDC dc = GetWindowDC(wnd);
    if (!dc)
        return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    {
        // The inner block ends the memory DC before the window DC is released and before the
        // bitmap is handed out; a bitmap can be selected into one DC at a time.
        MemDC mem(dc, bitmap);
        if (bitmap && mem)
            BitBlt(mem.get(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
    }
    ReleaseDC(wnd, dc);
    // From here the bitmap belongs to the caller, who frees it with delete_object so that its
    // record goes too.
    ks_add_resource(bitmap, "BMP");
    return bitmap;
}

} // namespace

Value disp_begin(HWND wnd, HDC dc) {
    // call_chain skips the native's frame and its caller by position. Without this frame a call
    // from C++ would lose one more caller from the chain.
    KESTREL_FRAME("KSDISPBEGIN");
    return buffer_begin(wnd, dc);
}

HBITMAP wnd_bitmap(HWND wnd) {
    KESTREL_FRAME("WNDBITMAP");
    return window_capture(wnd);
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

HWND wnd_arg(const Value& v) {
    return value_handle<HWND>(v);
}
HDC dc_arg(const Value& v) {
    return value_handle<HDC>(v);
}

// Calls buffer_begin rather than disp_begin, which would push a second KSDISPBEGIN frame and shift
// the recorded chain by one.
Value fn_ksdispbegin(Args a) {
    return buffer_begin(wnd_arg(a[0]), dc_arg(a[1]));
}
Value fn_ksdispend(Args a) {
    disp_end(a[0]);
    return {};
}
Value fn_dbufferend(Args a) {
    dbuffer_end(dc_arg(a[0]), a[1]);
    return {};
}
Value fn_wsay(Args a) {
    SayText say;
    say.row = a[2].as_double();
    say.col = a[3].as_double();
    say.text = a[4].str();
    // Colours travel as values, so that wsay can still tell NIL from a number; fn_wsayrect has to
    // settle its defaults itself because wsay_rect takes plain colours.
    say.fore = a[5];
    say.back = a[6];
    say.font = value_handle<HFONT>(a[7]);
    say.pixel = a[8].logical();
    say.transparent = a[9].logical();
    say.align = static_cast<UINT>(a[10].as_int());
    wsay(wnd_arg(a[0]), dc_arg(a[1]), say);
    return {};
}
Value fn_wsayrect(Args a) {
    wsay_rect(wnd_arg(a[0]), dc_arg(a[1]), a[2].as_double(), a[3].as_double(), a[4].str(),
              color_or(a[5], 0), color_or(a[6], 0xFFFFFF), clamp_int(a[7].as_int()));
    return {};
}
Value fn_nwndchrheight(Args a) {
    return Value(wnd_chr_height(wnd_arg(a[0]), value_handle<HFONT>(a[1])));
}
Value fn_wndprint(Args a) {
    return Value(wnd_print(wnd_arg(a[0]), dc_arg(a[1]), clamp_int(a[2].as_int()),
                           clamp_int(a[3].as_int()), clamp_int(a[4].as_int())));
}
Value fn_wndbitmap(Args a) {
    return handle_value(window_capture(wnd_arg(a[0])));
}

const rt::FunctionRegistrar r1("KSDISPBEGIN", &fn_ksdispbegin);
const rt::FunctionRegistrar r2("KSDISPEND", &fn_ksdispend);
const rt::FunctionRegistrar r3("DBUFFEREND", &fn_dbufferend);
const rt::FunctionRegistrar r4("WSAY", &fn_wsay);
const rt::FunctionRegistrar r5("WSAYRECT", &fn_wsayrect);
const rt::FunctionRegistrar r6("NWNDCHRHEIGHT", &fn_nwndchrheight);
const rt::FunctionRegistrar r7("WNDPRINT", &fn_wndprint);
const rt::FunctionRegistrar r8("WNDBITMAP", &fn_wndbitmap);

} // namespace

} // namespace kestrel
