// The clipboard natives.
#include "source/winapi/clipboard.h"

#include "runtime/frame.h"
#include "runtime/function.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/memory.h"
#include "source/winapi/resources.h"

#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

namespace kestrel {

namespace {

// By the Win32 rules a successful SetClipboardData hands the block to the system, which expects
// movable memory. Only a refusal leaves it ours, so the free must stay behind the success return.
HANDLE place_text(const rt::Value& data) {
    if (!data.is_string())
        return nullptr;
    HGLOBAL block = text_block(data.str(), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!block)
        return nullptr;
    if (HANDLE placed = SetClipboardData(CF_TEXT, block))
        return placed;
    GlobalFree(block);
    return nullptr;
}

HANDLE place_bitmap(const rt::Value& data) {
    // Owned keeps the copy until the clipboard accepts it; without the release below, a bitmap the
    // clipboard still uses would be deleted on return.
    Owned<HBITMAP> copy(copy_bitmap(value_handle<HBITMAP>(data)));
    if (!copy.get())
        return nullptr;
    HANDLE placed = SetClipboardData(CF_BITMAP, copy.get());
    if (placed)
        copy.release(); // the clipboard owns it now
    return placed;
}

// No copy is made, so once this succeeds the handle belongs to the system and the caller must not
// delete it. The type check turns away handles of other GDI objects, such as a bitmap.
HANDLE place_metafile(const rt::Value& data) {
    auto meta = value_handle<HENHMETAFILE>(data);
    if (!meta || GetObjectType(meta) != OBJ_ENHMETAFILE)
        return nullptr;
    return SetClipboardData(CF_ENHMETAFILE, meta);
}

} // namespace

HBITMAP copy_bitmap(HBITMAP bitmap) {
    int w = 0;
    int h = 0;
    if (!bitmap_size(bitmap, w, h))
        return nullptr;
    return resize_bmp(bitmap, w, h, false);
}

HANDLE set_clipboard_data(const rt::Value& format, const rt::Value& data) {
    // A format that is no number becomes 0, which matches no case and falls to the default.
    switch (format.is_number() ? format.as_int() : 0) {
    case CF_TEXT:
        return place_text(data);
    case CF_BITMAP:
        return place_bitmap(data);
    case CF_ENHMETAFILE:
        return place_metafile(data);
    default:
        return nullptr;
    }
}

namespace {

rt::Value read_clipboard(const rt::Value& format) {
    switch (format.is_number() ? format.as_int() : 0) {
    case CF_TEXT:
        return rt::Value(block_text(GetClipboardData(CF_TEXT)));
    case CF_BITMAP: {
        if (!IsClipboardFormatAvailable(CF_BITMAP))
            return int_value(0);
        // GetClipboardData lends a handle the clipboard still owns, so the script gets a duplicate
        // that outlives the next emptying.
        HBITMAP copy = copy_bitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
        ks_add_resource(copy, "BMP");
        return handle_value(copy);
    }
    case CF_ENHMETAFILE:
        if (!IsClipboardFormatAvailable(CF_ENHMETAFILE))
            return int_value(0);
        // This is the clipboard's own handle, not a duplicate: the script must not delete it or
        // rely on it once the clipboard is closed.
        return handle_value(GetClipboardData(CF_ENHMETAFILE));
    default:
        return {};
    }
}

} // namespace

rt::Value get_clipboard_data(const rt::Value& format) {
    // The copy's record names the callers of GETCLPDATA, by name or not.
    KESTREL_FRAME("GETCLPDATA");
    return read_clipboard(format);
}

namespace {

rt::Value OPENCLIPBOARD(rt::Args a) {
    return rt::Value(OpenClipboard(value_handle<HWND>(a[0])) != FALSE);
}
rt::Value CLOSECLIPBOARD(rt::Args) {
    return rt::Value(CloseClipboard() != FALSE);
}
// In Win32, emptying also makes the window that opened the clipboard its owner, so it belongs
// between opening and placing data.
rt::Value EMPTYCLIPBOARD(rt::Args) {
    return rt::Value(EmptyClipboard() != FALSE);
}
rt::Value SETCLIPBOARDDATA(rt::Args a) {
    if (a.size() < 2)
        return int_value(0);
    return handle_value(set_clipboard_data(a[0], a[1]));
}
rt::Value GETCLPDATA(rt::Args a) {
    return read_clipboard(a[0]);
}

const rt::FunctionRegistrar reg_open("OPENCLIPBOARD", &OPENCLIPBOARD);
const rt::FunctionRegistrar reg_close("CLOSECLIPBOARD", &CLOSECLIPBOARD);
const rt::FunctionRegistrar reg_empty("EMPTYCLIPBOARD", &EMPTYCLIPBOARD);
const rt::FunctionRegistrar reg_set("SETCLIPBOARDDATA", &SETCLIPBOARDDATA);
const rt::FunctionRegistrar reg_get("GETCLPDATA", &GETCLPDATA);

} // namespace

} // namespace kestrel
