// The clipboard: one store of formats for the whole system, opened by one
// window (or task) at a time, owned by whoever emptied it last. Text is
// kept in both ANSI and UTF-16 on demand, and mirrored to the host's
// clipboard through the display driver.
#include "platform/user/services/services.h"

#include "platform/gdi/dib.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::user::services {
namespace {

struct Entry {
    UINT format = 0;
    HANDLE data = nullptr;    // nullptr: the owner renders it on request
    bool synthesised = false; // made by us from another text format
};

struct Clipboard {
    bool open = false;
    HWND opener = nullptr;
    bool opener_owns = false; // EmptyClipboard was called by the opener
    HWND owner = nullptr;
    bool changed = false;
    bool rendering = false; // the owner answers WM_RENDERFORMAT
    std::vector<Entry> entries;
    std::optional<std::u16string> host_text; // what we last saw on the host
    // GetClipboardSequenceNumber: one more for every change of the contents.
    DWORD sequence = 0;
};

Clipboard& cb() {
    static Clipboard c;
    return c;
}

bool is_text(UINT f) {
    return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT;
}

Entry* find(UINT format) {
    for (Entry& e : cb().entries)
        if (e.format == format)
            return &e;
    return nullptr;
}

void release(const Entry& e) {
    if (!e.data)
        return;
    switch (e.format) {
    case CF_BITMAP:
    case CF_PALETTE:
    case CF_DSPBITMAP:
        DeleteObject(e.data);
        return;
    case CF_ENHMETAFILE:
    case CF_DSPENHMETAFILE:
    case CF_OWNERDISPLAY:
        return; // not memory of ours to free
    default:
        if (e.format >= CF_GDIOBJFIRST && e.format <= CF_GDIOBJLAST) {
            DeleteObject(e.data);
            return;
        }
        if (e.format >= CF_PRIVATEFIRST && e.format <= CF_PRIVATELAST)
            return; // the owner frees private formats
        GlobalFree(e.data);
    }
}

void clear_entries() {
    for (const Entry& e : cb().entries)
        release(e);
    cb().entries.clear();
}

bool check_open(const char* api) {
    if (!kernel::gui_thread_check(api))
        return false;
    if (!cb().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    return true;
}

// The text of a memory block, up to its terminator and never past its end.
std::u16string wide_text(HANDLE h) {
    SIZE_T size = GlobalSize(h);
    auto p = static_cast<const char16_t*>(GlobalLock(h));
    if (!p)
        return {};
    std::size_t n = 0;
    while (n < size / 2 && p[n])
        ++n;
    std::u16string s(p, n);
    GlobalUnlock(h);
    return s;
}

std::string narrow_text(HANDLE h) {
    SIZE_T size = GlobalSize(h);
    auto p = static_cast<const char*>(GlobalLock(h));
    if (!p)
        return {};
    std::size_t n = 0;
    while (n < size && p[n])
        ++n;
    std::string s(p, n);
    GlobalUnlock(h);
    return s;
}

HGLOBAL block_of(const void* bytes, std::size_t n) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n);
    if (!g)
        return nullptr;
    std::memcpy(GlobalLock(g), bytes, n);
    GlobalUnlock(g);
    return g;
}

HGLOBAL wide_block(const std::u16string& s) {
    return block_of(s.c_str(), (s.size() + 1) * sizeof(char16_t));
}

std::optional<std::u16string> current_unicode();

UINT code_page(UINT format) {
    return format == CF_OEMTEXT ? CP_OEMCP : CP_ACP;
}

std::u16string to_wide(const std::string& s, UINT cp) {
    int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()),
                            reinterpret_cast<LPWSTR>(out.data()), n);
    return out;
}

std::string to_narrow(const std::u16string& s, UINT cp) {
    auto w = reinterpret_cast<LPCWSTR>(s.data());
    int n = WideCharToMultiByte(cp, 0, w, static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(cp, 0, w, static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Asks the owner for data it promised (SetClipboardData with no handle).
void render(Entry& e) {
    if (e.data || !cb().owner || !IsWindow(cb().owner))
        return;
    UINT format = e.format;
    cb().rendering = true;
    SendMessageW(cb().owner, WM_RENDERFORMAT, format, 0);
    cb().rendering = false;
}

// The stored text of the first real text format, as UTF-16.
std::optional<std::u16string> current_unicode() {
    for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}) {
        Entry* e = find(f);
        if (!e || e->synthesised)
            continue;
        render(*e);
        e = find(f);
        if (!e || !e->data)
            continue;
        if (f == CF_UNICODETEXT)
            return wide_text(e->data);
        return to_wide(narrow_text(e->data), code_page(f));
    }
    return std::nullopt;
}

// Text the host put on its clipboard since we last looked replaces what we
// hold, owned by nobody.
void sync_from_host() {
    std::optional<std::u16string> host = display().clipboard_text();
    if (!host || host == cb().host_text)
        return;
    cb().host_text = host;
    clear_entries();
    cb().owner = nullptr;
    cb().opener_owns = false;
    cb().entries.push_back({CF_UNICODETEXT, wide_block(*host), false});
    ++cb().sequence;
}

void push_to_host() {
    std::optional<std::u16string> text = current_unicode();
    if (!text)
        return;
    display().set_clipboard_text(*text);
    // Remember the host's own copy: a host may store the text in its own
    // form (line ends, say), and that must not read as someone else's copy.
    cb().host_text = display().clipboard_text();
}

// A packed DIB of a bitmap, 1 bpp with a black and white table for a
// monochrome one and 32 bpp otherwise: with a BITMAPINFOHEADER as CF_DIB
// carries it, or a BITMAPV5HEADER (sRGB) as CF_DIBV5 does.
HGLOBAL dib_of_bitmap(HBITMAP hbm, bool v5) {
    BITMAP bm{};
    if (!GetObjectW(hbm, sizeof bm, &bm))
        return nullptr;
    const bool mono = bm.bmBitsPixel == 1;
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{{sizeof(BITMAPINFOHEADER), bm.bmWidth, bm.bmHeight, 1, static_cast<WORD>(mono ? 1 : 32),
            BI_RGB, 0, 0, 0, mono ? 2u : 0u, 0},
           {}};
    const std::size_t head = v5 ? sizeof(BITMAPV5HEADER) : sizeof(BITMAPINFOHEADER);
    const std::size_t table = mono ? 2 * sizeof(RGBQUAD) : 0;
    const std::size_t stride =
        ((static_cast<std::size_t>(bm.bmWidth) * (mono ? 1 : 32) + 31) / 32) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(bm.bmHeight);
    info.h.biSizeImage = static_cast<DWORD>(bytes);
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, head + table + bytes);
    if (!g)
        return nullptr;
    auto* block = static_cast<BYTE*>(GlobalLock(g));
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, hbm, 0, static_cast<UINT>(bm.bmHeight), block + head + table,
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    std::memcpy(block, &info.h, sizeof info.h);
    if (v5) {
        auto* h = reinterpret_cast<BITMAPV5HEADER*>(block);
        h->bV5Size = sizeof(BITMAPV5HEADER);
        h->bV5CSType = LCS_sRGB;
        h->bV5Intent = 4; // LCS_GM_IMAGES
    }
    std::memcpy(block + head, info.colors, table);
    GlobalUnlock(g);
    if (rows != bm.bmHeight) {
        GlobalFree(g);
        return nullptr;
    }
    return g;
}

// A bitmap of a packed DIB, read no further than its block.
HBITMAP bitmap_of_dib(HANDLE dib) {
    const SIZE_T size = GlobalSize(dib);
    const void* p = size ? GlobalLock(dib) : nullptr;
    if (!p)
        return nullptr;
    std::shared_ptr<gdi::Surface> s = gdi::decode_packed_dib(p, size);
    GlobalUnlock(dib);
    return s ? bitmap_from_surface(*s) : nullptr;
}

// The data of a real (not synthesised) entry, rendered if it was promised.
HANDLE real_data(UINT format) {
    Entry* e = find(format);
    if (!e || e->synthesised)
        return nullptr;
    render(*e);
    e = find(format);
    return e ? e->data : nullptr;
}

bool is_picture(UINT f) {
    return f == CF_BITMAP || f == CF_DIB || f == CF_DIBV5;
}

// A bitmap, a DIB or a DIBV5 made from whichever of them was put there.
HANDLE picture(UINT format) {
    HBITMAP bm = static_cast<HBITMAP>(real_data(CF_BITMAP));
    bool own = false;
    if (!bm) {
        HANDLE dib = real_data(CF_DIB);
        if (!dib)
            dib = real_data(CF_DIBV5);
        if (!dib)
            return nullptr;
        bm = bitmap_of_dib(dib);
        own = true;
    }
    if (!bm || format == CF_BITMAP)
        return bm;
    HANDLE made = dib_of_bitmap(bm, format == CF_DIBV5);
    if (own)
        DeleteObject(bm);
    return made;
}

// Makes a format a program may ask for from another one that is there: the
// text formats from each other (and the text's locale), and the bitmap, DIB
// and DIBV5 from each other.
HANDLE synthesise(UINT format) {
    HANDLE made = nullptr;
    if (is_text(format)) {
        std::optional<std::u16string> text = current_unicode();
        if (!text)
            return nullptr;
        if (format == CF_UNICODETEXT) {
            made = wide_block(*text);
        } else {
            std::string n = to_narrow(*text, code_page(format));
            made = block_of(n.c_str(), n.size() + 1);
        }
    } else if (format == CF_LOCALE) {
        if (!current_unicode())
            return nullptr;
        const DWORD lcid = 0x0409; // the locale the ANSI and OEM pages stand for
        made = block_of(&lcid, sizeof lcid);
    } else if (is_picture(format)) {
        made = picture(format);
    }
    if (made)
        cb().entries.push_back({format, made, true});
    return made;
}

bool valid_data(UINT format, HANDLE h) {
    if (!h)
        return true; // rendered later
    switch (format) {
    case CF_BITMAP:
    case CF_DSPBITMAP:
        return GetObjectType(h) == OBJ_BITMAP;
    case CF_PALETTE:
        return GetObjectType(h) == OBJ_PAL;
    case CF_ENHMETAFILE:
    case CF_DSPENHMETAFILE:
        return kernel::handle_kind(kernel::to_value(h)) == kernel::HandleKind::EnhMetaFile;
    default:
        if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST)
            return GetObjectType(h) != 0;
        if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST)
            return true;
        return (GlobalFlags(h) & GMEM_INVALID_HANDLE) == 0;
    }
}

// The formats there are, in the order they were put there, then those
// that can be made from them.
std::vector<UINT> available() {
    std::vector<UINT> out;
    bool text = false, pictures = false;
    for (const Entry& e : cb().entries) {
        out.push_back(e.format);
        text = text || (is_text(e.format) && !e.synthesised);
        pictures = pictures || (is_picture(e.format) && !e.synthesised);
    }
    auto add = [&out](UINT f) {
        if (std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    };
    if (text)
        for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT, CF_LOCALE})
            add(f);
    if (pictures)
        for (UINT f : {CF_BITMAP, CF_DIB, CF_DIBV5})
            add(f);
    return out;
}

} // namespace

void reset_clipboard() {
    clear_entries();
    cb() = Clipboard{};
}

} // namespace kestrel::user::services

using namespace kestrel;
using namespace kestrel::user::services;

BOOL WINAPI OpenClipboard(HWND hwnd) {
    if (!kernel::gui_thread_check("OpenClipboard"))
        return FALSE;
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Clipboard& c = cb();
    if (c.open) {
        // The window that has it open may open it again; nobody else may.
        if (c.opener == hwnd)
            return TRUE;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    sync_from_host();
    c.open = true;
    c.opener = hwnd;
    c.opener_owns = c.owner && c.owner == hwnd;
    c.changed = false;
    return TRUE;
}

BOOL WINAPI CloseClipboard() {
    if (!check_open("CloseClipboard"))
        return FALSE;
    Clipboard& c = cb();
    if (c.changed)
        push_to_host();
    c.open = false;
    c.opener = nullptr;
    c.opener_owns = false;
    c.changed = false;
    return TRUE;
}

BOOL WINAPI EmptyClipboard() {
    if (!check_open("EmptyClipboard"))
        return FALSE;
    Clipboard& c = cb();
    HWND previous = c.owner;
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_DESTROYCLIPBOARD, 0, 0);
    clear_entries();
    c.owner = c.opener;
    c.opener_owns = true;
    c.changed = true;
    ++c.sequence;
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
    if (!kernel::gui_thread_check("SetClipboardData"))
        return nullptr;
    Clipboard& c = cb();
    if (!c.open && !c.rendering) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if ((!c.opener_owns && !c.rendering) || !format) {
        // Only the owner, who emptied the clipboard, may put data on it.
        SetLastError(format ? ERROR_CLIPBOARD_NOT_OPEN : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!valid_data(format, data)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (Entry* old = find(format)) {
        if (old->data != data)
            release(*old);
        old->data = data;
        old->synthesised = false;
    } else {
        c.entries.push_back({format, data, false});
    }
    // What was made from the old contents is stale now.
    if (is_text(format) || is_picture(format))
        std::erase_if(c.entries, [](const Entry& e) {
            if (e.synthesised)
                release(e);
            return e.synthesised;
        });
    c.changed = true;
    ++c.sequence;
    return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
    if (!check_open("GetClipboardData"))
        return nullptr;
    if (Entry* e = find(format)) {
        render(*e);
        e = find(format);
        return e ? e->data : nullptr;
    }
    return synthesise(format);
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
    if (!kernel::gui_thread_check("IsClipboardFormatAvailable"))
        return FALSE;
    if (!cb().open)
        sync_from_host();
    auto formats = available();
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

UINT WINAPI EnumClipboardFormats(UINT format) {
    if (!check_open("EnumClipboardFormats"))
        return 0;
    auto formats = available();
    SetLastError(ERROR_SUCCESS);
    if (format == 0)
        return formats.empty() ? 0 : formats.front();
    auto it = std::find(formats.begin(), formats.end(), format);
    if (it == formats.end() || ++it == formats.end())
        return 0;
    return *it;
}

// The first of the list that is there; -1 when only other formats are.
int WINAPI GetPriorityClipboardFormat(UINT* list, int count) {
    if (!kernel::gui_thread_check("GetPriorityClipboardFormat"))
        return 0;
    if (!cb().open)
        sync_from_host();
    auto formats = available();
    if (formats.empty())
        return 0;
    for (int i = 0; list && i < count; ++i)
        if (std::find(formats.begin(), formats.end(), list[i]) != formats.end())
            return static_cast<int>(list[i]);
    return -1;
}

int WINAPI CountClipboardFormats() {
    if (!kernel::gui_thread_check("CountClipboardFormats"))
        return 0;
    return static_cast<int>(available().size());
}

UINT WINAPI RegisterClipboardFormatW(LPCWSTR name) {
    if (!kernel::gui_thread_check("RegisterClipboardFormatW"))
        return 0;
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Named formats share the global atom table, whose string atoms start
    // at 0xC000; the same name in any case is the same format.
    return GlobalAddAtomW(name);
}

UINT WINAPI RegisterClipboardFormatA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string wide = to_wide(name, CP_ACP);
    return RegisterClipboardFormatW(reinterpret_cast<LPCWSTR>(wide.c_str()));
}

int WINAPI GetClipboardFormatNameW(UINT format, LPWSTR out, int max) {
    if (!kernel::gui_thread_check("GetClipboardFormatNameW"))
        return 0;
    if (format < 0xC000 || format > 0xFFFF || !out || max <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return static_cast<int>(GlobalGetAtomNameW(static_cast<ATOM>(format), out, max));
}

int WINAPI GetClipboardFormatNameA(UINT format, LPSTR out, int max) {
    if (!kernel::gui_thread_check("GetClipboardFormatNameA"))
        return 0;
    if (format < 0xC000 || format > 0xFFFF || !out || max <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return static_cast<int>(GlobalGetAtomNameA(static_cast<ATOM>(format), out, max));
}

DWORD WINAPI GetClipboardSequenceNumber() {
    if (!kernel::gui_thread_check("GetClipboardSequenceNumber"))
        return 0;
    sync_from_host();
    return cb().sequence;
}

HWND WINAPI GetClipboardOwner() {
    HWND o = cb().owner;
    return o && IsWindow(o) ? o : nullptr;
}

HWND WINAPI GetOpenClipboardWindow() {
    return cb().open ? cb().opener : nullptr;
}
