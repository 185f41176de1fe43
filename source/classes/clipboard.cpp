// TClipBoard.
#include "source/classes/clipboard.h"

#include "source/winapi/clipboard.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

namespace kestrel {

using rt::Args;
using rt::Value;

// Puts the Windows clipboard behind a runtime class, with nFormat and oWnd as its only state. The
// text, bitmap and metafile methods go through place or read, each a full round trip from opening
// to closing, so they need no Open around them. SetData, GetData and Empty do not open anything
// themselves: they belong between Open and Close.
rt::Class& TClipBoard::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TClipBoard", nullptr, &rt::factory_of<TClipBoard>);
        // Keeps the index of the class's first slot. member() adds to it, so it has to be set
        // before any object is used.
        base_ = KESTREL_ADD_DATA(c, KESTREL_TCLIPBOARD_DATA);
        KESTREL_METHOD(c, TClipBoard, New);
        KESTREL_METHOD(c, TClipBoard, Open);
        KESTREL_METHOD(c, TClipBoard, Close);
        KESTREL_METHOD(c, TClipBoard, Empty);
        KESTREL_METHOD(c, TClipBoard, Clear);
        KESTREL_METHOD(c, TClipBoard, End);
        KESTREL_METHOD(c, TClipBoard, SetText);
        KESTREL_METHOD(c, TClipBoard, SetBitmap);
        KESTREL_METHOD(c, TClipBoard, SetMetaFile);
        KESTREL_METHOD(c, TClipBoard, GetText);
        KESTREL_METHOD(c, TClipBoard, GetBitmap);
        KESTREL_METHOD(c, TClipBoard, GetMetaFile);
        KESTREL_METHOD(c, TClipBoard, SetData);
        KESTREL_METHOD(c, TClipBoard, GetData);
        KESTREL_METHOD(c, TClipBoard, IsEmpty);
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TClipBoard::klass(), true);
} // namespace

rt::Ref<TClipBoard> TClipBoard::make(Args args) {
    return make_by_new<TClipBoard>(args);
}

// The window is chosen once, here: a main window created later is not picked up by an existing
// object.
Value TClipBoard::New(Args a) {
    member(k_nFormat) = or_default(a[0], Value(CF_TEXT));
    Value wnd = a[1];
    if (wnd.is_nil())
        wnd = main_window_object();
    if (wnd.is_nil())
        wnd = registry_state().default_window;
    member(k_oWnd) = wnd;
    return self_value();
}

bool TClipBoard::open() {
    return OpenClipboard(value_handle<HWND>(send_if_object(member(k_oWnd), "hWnd"))) != FALSE;
}

bool TClipBoard::place(int format, const Value& data) {
    if (!open())
        return false;
    // Has to come before placing: it frees the old contents and makes the opening window the
    // owner. All formats are lost, even if placing then fails.
    EmptyClipboard();
    const bool placed = set_clipboard_data(Value(format), data) != nullptr;
    // Closes even after a failed placing, since a clipboard left open is blocked for other
    // programs. Joining the two calls with && would skip it.
    const bool closed = CloseClipboard() != FALSE;
    return placed && closed;
}

// The fallback covers only a failed opening; when the format is absent, the answer is what
// get_clipboard_data gives.
Value TClipBoard::read(int format, const Value& fallback) {
    if (!open())
        return fallback;
    Value data = get_clipboard_data(Value(format));
    CloseClipboard();
    return data;
}

Value TClipBoard::Open(Args) {
    return Value(open());
}

Value TClipBoard::Close(Args) {
    return Value(CloseClipboard() != FALSE);
}

Value TClipBoard::Empty(Args) {
    return Value(EmptyClipboard() != FALSE);
}

// Unlike Empty, opens and closes by itself.
Value TClipBoard::Clear(Args) {
    if (!open())
        return Value(false);
    EmptyClipboard();
    return Value(CloseClipboard() != FALSE);
}

Value TClipBoard::End(Args a) {
    return Close(a);
}

Value TClipBoard::SetText(Args a) {
    return Value(place(CF_TEXT, a[0]));
}

Value TClipBoard::SetBitmap(Args a) {
    return Value(place(CF_BITMAP, send_if_object(a[0], "hBitmap")));
}

Value TClipBoard::SetMetaFile(Args a) {
    // Emptying first and then failing to place would lose what the
    // clipboard held: only a real metafile goes that way.
    const Value meta = send_if_object(a[0], "hMeta");
    if (GetObjectType(value_handle<HGDIOBJ>(meta)) != OBJ_ENHMETAFILE)
        return Value(false);
    return Value(place(CF_ENHMETAFILE, meta));
}

Value TClipBoard::GetText(Args) {
    return read(CF_TEXT, Value(""));
}

Value TClipBoard::GetBitmap(Args) {
    return read(CF_BITMAP, int_value(0));
}

Value TClipBoard::GetMetaFile(Args) {
    return read(CF_ENHMETAFILE, int_value(0));
}

Value TClipBoard::SetData(Args a) {
    return handle_value(set_clipboard_data(member(k_nFormat), a[0]));
}

Value TClipBoard::GetData(Args) {
    return get_clipboard_data(member(k_nFormat));
}

// Asks about nFormat, not the whole clipboard: with CF_BITMAP set and only text present, the
// answer is .T.
Value TClipBoard::IsEmpty(Args) {
    if (!open())
        return Value(true);
    const Value& format = member(k_nFormat);
    // A format that is no number becomes 0, which matches none of the three below and so counts as
    // empty.
    const std::int64_t f = format.is_number() ? format.as_int() : 0;
    const bool known = f == CF_TEXT || f == CF_BITMAP || f == CF_ENHMETAFILE;
    const bool empty = !known || !IsClipboardFormatAvailable(static_cast<UINT>(f));
    CloseClipboard();
    return Value(empty);
}

} // namespace kestrel
