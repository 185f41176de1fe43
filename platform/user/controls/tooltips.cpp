// The tooltip control. It is written against the public window API only, as
// any other control library would be: tools are rectangles of windows (or
// whole windows), the windows of subclassing tools are subclassed to watch
// the mouse, and the tip is a popup that shows after the initial delay and
// hides on a button, on leaving the tool and after the autopop delay. The
// owner hears TTN_SHOW and TTN_POP and gives the text of callback tools
// through TTN_GETDISPINFO; tracking tools show where the program says.
#include <win32/commctrl.h>
#include <win32/winbase.h>
#include <win32/wingdi.h>
#include <win32/winnls.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutopopTimer = 2;
constexpr int kDefaultInitial = 500;
constexpr int kCursorDrop = 20; // below the hot spot, clear of the arrow
constexpr int kPadX = 4;        // border and margin, each side
constexpr int kPadY = 2;        // border and margin above the text
// ... and below it: a line of text keeps two rows of room above its tallest
// letters inside its cell and none below its descenders, so the margin below
// is larger by those two rows, and the text sits in the middle of the tip.
constexpr int kPadBelow = kPadY + 2;
constexpr int kBalloonPad = 8;
constexpr int kBalloonCorner = 15;
constexpr int kTitleGap = 2;
constexpr int kIconGap = 4; // between the title's icon and its text
// What a caller's text buffer is taken to hold when the message names no
// size: the owner's szText in TTN_GETDISPINFO is that long too.
constexpr size_t kTextBuffer = 80;

struct GdiDeleter {
    void operator()(void* h) const { DeleteObject(static_cast<HGDIOBJ>(h)); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;

struct IconDeleter {
    void operator()(void* h) const { DestroyIcon(static_cast<HICON>(h)); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::u16string text;
    bool callback = false;   // the owner gives the text each time it shows
    bool ansi_owner = false; // ...through TTN_GETDISPINFOA rather than W
    LPARAM lparam = 0;

    // The window whose mouse messages belong to this tool.
    HWND window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
    bool tracked() const { return flags & TTF_TRACK; }
    bool hit(HWND w, POINT client) const {
        if (flags & TTF_IDISHWND)
            return window() == w;
        return hwnd == w && PtInRect(&rect, client);
    }
};

enum class Phase { Idle, Waiting, Shown, Popped };

struct Tip {
    HWND self = nullptr;
    bool gone = false; // the window is destroyed; whoever still holds us lets go
    std::vector<Tool> tools;
    bool active = true;
    int max_width = -1;
    std::u16string title;
    UINT_PTR title_icon = TTI_NONE; // a TTI_ code, or the copy below
    Icon own_icon;
    std::optional<COLORREF> text_color, back_color;
    int initial = kDefaultInitial, autopop = 10 * kDefaultInitial, reshow = kDefaultInitial / 5;
    HFONT font = nullptr; // WM_SETFONT's; the caller owns it
    Font bold;
    std::optional<size_t> current;
    Phase phase = Phase::Idle;
    RECT margin{};       // TTM_SETMARGIN's, inside the padding
    POINT anchor{};      // the cursor on the screen when the tool was entered
    std::u16string text; // the current tool's text as shown
    bool tracking = false;
    POINT track{};
    // A tip that was up a moment ago makes the next one quick: entering a
    // tool before this tick waits only the reshow delay.
    DWORD warm_until = 0;
    bool popping = false; // TTN_POP is being sent
};

// Shared, so that a message in progress keeps its tip alive while the
// owner's answer to a notification destroys the window.
using TipRef = std::shared_ptr<Tip>;

std::map<HWND, TipRef>& tips() {
    static std::map<HWND, TipRef> all;
    return all;
}

TipRef tip_of(HWND h) {
    auto it = tips().find(h);
    return it == tips().end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Subclassing: one record per watched window, listing the tips that watch it.

struct Watched {
    WNDPROC previous = nullptr;
    std::vector<HWND> tips;
};

std::map<HWND, Watched>& watched() {
    static std::map<HWND, Watched> all;
    return all;
}

void relay(Tip& tip, HWND w, UINT msg, LPARAM lp);

LRESULT CALLBACK watch_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = watched().find(w);
    if (it == watched().end())
        return DefWindowProcW(w, msg, wp, lp);
    WNDPROC previous = it->second.previous;
    std::vector<HWND> listeners = it->second.tips; // a relay may add or drop tools
    for (HWND t : listeners)
        if (TipRef tip = tip_of(t))
            relay(*tip, w, msg, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        watched().erase(w);
    }
    return CallWindowProcW(previous, w, msg, wp, lp);
}

void watch(HWND w, HWND tip) {
    if (!IsWindow(w))
        return;
    auto it = watched().find(w);
    if (it != watched().end()) {
        it->second.tips.push_back(tip);
        return;
    }
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watch_proc)));
    if (!previous)
        return;
    watched()[w] = Watched{previous, {tip}};
}

// Drops one watch of `tip` on `w`. The window keeps our procedure while
// someone subclassed it after us, since unhooking then would cut them off;
// it forwards everything and unhooks itself on WM_NCDESTROY.
void unwatch(HWND w, HWND tip) {
    auto it = watched().find(w);
    if (it == watched().end())
        return;
    auto& list = it->second.tips;
    if (auto pos = std::find(list.begin(), list.end(), tip); pos != list.end())
        list.erase(pos);
    if (!list.empty())
        return;
    auto ours = reinterpret_cast<LONG_PTR>(&watch_proc);
    if (GetWindowLongPtrW(w, GWLP_WNDPROC) != ours)
        return;
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
    watched().erase(it);
}

// ---------------------------------------------------------------------------
// Text

std::u16string widen(LPCSTR s) {
    if (!s)
        return {};
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 1)
        return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, reinterpret_cast<LPWSTR>(out.data()), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string narrow(const std::u16string& s) {
    if (s.empty())
        return {};
    auto src = reinterpret_cast<LPCWSTR>(s.data());
    int n = WideCharToMultiByte(CP_ACP, 0, src, int(s.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, src, int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::u16string copy(LPCWSTR s) {
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}

template <typename Char>
bool is_callback(const Char* text) {
    return text == reinterpret_cast<const Char*>(-1);
}

// A pointer the caller handed us to write text into: not a resource id and
// not the callback marker.
template <typename Char>
bool is_buffer(const Char* p) {
    return p && !is_callback(p) && !IS_INTRESOURCE(p);
}

// A tool's text: a string or a string resource id. The callback marker has
// no text of its own; the owner is asked when the tip shows.
template <typename Char>
std::u16string tool_text(HINSTANCE hinst, const Char* text) {
    if (!text || is_callback(text))
        return {};
    if (IS_INTRESOURCE(text)) {
        LPCWSTR res = nullptr;
        int n = LoadStringW(hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)),
                            reinterpret_cast<LPWSTR>(&res), 0);
        return n > 0 ? std::u16string(reinterpret_cast<const char16_t*>(res), size_t(n))
                     : std::u16string();
    }
    if constexpr (std::is_same_v<Char, char>)
        return widen(text);
    else
        return copy(text);
}

// Writes `s` into a caller's buffer of `room` characters, cut to fit and
// always terminated.
template <typename Char>
void copy_out(const std::u16string& s, Char* buf, size_t room) {
    if (!is_buffer(buf) || room == 0)
        return;
    if constexpr (std::is_same_v<Char, char>) {
        std::string a = narrow(s);
        size_t n = std::min(a.size(), room - 1);
        std::copy_n(a.data(), n, buf);
        buf[n] = '\0';
    } else {
        size_t n = std::min(s.size(), room - 1);
        std::copy_n(s.data(), n, buf);
        buf[n] = u'\0';
    }
}

// A TOOLINFO of either width. Sizes shorter than the first version or longer
// than the structure we know are refused; lParam is there only when the
// caller's structure has it.
template <typename Info>
Info* info_at(LPARAM lp) {
    auto* info = reinterpret_cast<Info*>(lp);
    if (!info || info->cbSize < offsetof(Info, lParam) || info->cbSize > sizeof(Info))
        return nullptr;
    return info;
}

template <typename Info>
bool has_lparam(const Info& info) {
    return info.cbSize >= offsetof(Info, lpReserved);
}

template <typename Info>
std::optional<Tool> read_info(LPARAM lp, bool want_text) {
    const Info* info = info_at<Info>(lp);
    if (!info)
        return std::nullopt;
    Tool t;
    t.flags = info->uFlags;
    t.hwnd = info->hwnd;
    t.id = info->uId;
    t.rect = info->rect;
    t.hinst = info->hinst;
    if (want_text) {
        t.callback = is_callback(info->lpszText);
        t.text = tool_text(info->hinst, info->lpszText);
    }
    if (has_lparam(*info))
        t.lparam = info->lParam;
    return t;
}

// Fills a caller's TOOLINFO. The text goes into the caller's buffer, which
// the message gives no size for, so at most kTextBuffer characters.
template <typename Info>
void write_info(Info& info, const Tool& t) {
    using Char = std::remove_pointer_t<decltype(info.lpszText)>;
    info.uFlags = t.flags;
    info.hwnd = t.hwnd;
    info.uId = t.id;
    info.rect = t.rect;
    info.hinst = t.hinst;
    if (has_lparam(info))
        info.lParam = t.lparam;
    if (t.callback)
        info.lpszText = reinterpret_cast<Char*>(-1);
    else
        copy_out(t.text, info.lpszText, kTextBuffer);
}

std::optional<size_t> find_tool(const Tip& tip, HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < tip.tools.size(); ++i)
        if (tip.tools[i].hwnd == hwnd && tip.tools[i].id == id)
            return i;
    return std::nullopt;
}

std::optional<size_t> find_tool(const Tip& tip, const Tool& key) {
    return find_tool(tip, key.hwnd, key.id);
}

// ---------------------------------------------------------------------------
// Notifications go to the window that holds the tool.

LRESULT notify(const Tip& tip, const Tool& tool, UINT code) {
    if (!IsWindow(tool.hwnd))
        return 0;
    NMHDR hdr{tip.self, tool.id, code};
    return SendMessageW(tool.hwnd, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&hdr));
}

// The owner says which form of TTN_GETDISPINFO it reads; one that does not
// answer gets its window's own character set.
bool wants_ansi(HWND owner, HWND self) {
    if (!IsWindow(owner))
        return false;
    LRESULT format = SendMessageW(owner, WM_NOTIFYFORMAT, WPARAM(self), NF_QUERY);
    if (format == NFR_UNICODE)
        return false;
    if (format == NFR_ANSI)
        return true;
    return !IsWindowUnicode(owner);
}

struct Answer {
    std::u16string text;
    bool keep = false; // TTF_DI_SETITEM: the tool keeps the text from now on
};

template <typename Disp>
Answer ask_owner(const Tip& tip, const Tool& tool, UINT code) {
    using Char = std::remove_pointer_t<decltype(Disp::lpszText)>;
    Disp d{};
    d.hdr = NMHDR{tip.self, tool.id, code};
    d.lpszText = d.szText;
    d.uFlags = tool.flags;
    d.lParam = tool.lparam;
    SendMessageW(tool.hwnd, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&d));
    Answer a;
    a.keep = d.uFlags & TTF_DI_SETITEM;
    if (d.lpszText == d.szText) {
        // The owner may fill all of szText and leave no terminator.
        const Char* begin = d.szText;
        std::basic_string<Char> own(begin, std::find(begin, begin + kTextBuffer, Char(0)));
        a.text = tool_text(nullptr, own.c_str());
    } else {
        a.text = tool_text(d.hinst, static_cast<const Char*>(d.lpszText));
    }
    return a;
}

// The text tools[i] shows now. A callback tool asks its owner, who may do
// anything meanwhile, so nothing about the tools is trusted afterwards:
// nullopt when the tip or the tool went away.
std::optional<std::u16string> text_now(Tip& tip, size_t i) {
    if (!tip.tools[i].callback)
        return tip.tools[i].text;
    Tool key = tip.tools[i];
    Answer a = key.ansi_owner ? ask_owner<NMTTDISPINFOA>(tip, key, TTN_GETDISPINFOA)
                              : ask_owner<NMTTDISPINFOW>(tip, key, TTN_GETDISPINFOW);
    if (tip.gone)
        return std::nullopt;
    auto j = find_tool(tip, key);
    if (!j)
        return std::nullopt;
    if (a.keep) {
        tip.tools[*j].text = a.text;
        tip.tools[*j].callback = false;
    }
    return a.text;
}

// ---------------------------------------------------------------------------
// Layout

bool balloon(const Tip& tip) {
    return GetWindowLongPtrW(tip.self, GWL_STYLE) & TTS_BALLOON;
}

HFONT body_font(const Tip& tip) {
    return tip.font ? tip.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HFONT title_font(Tip& tip) {
    if (!tip.bold) {
        LOGFONTW lf{};
        if (!GetObjectW(body_font(tip), sizeof lf, &lf))
            return body_font(tip);
        lf.lfWeight = FW_BOLD;
        tip.bold.reset(CreateFontIndirectW(&lf));
    }
    return tip.bold ? tip.bold.get() : body_font(tip);
}

// The title's icon: one of the system's for a TTI_ code, or the program's.
HICON title_icon(const Tip& tip) {
    if (tip.own_icon)
        return tip.own_icon.get();
    switch (tip.title_icon) {
    case TTI_INFO:
    case TTI_INFO_LARGE:
        return LoadIconA(nullptr, IDI_INFORMATION);
    case TTI_WARNING:
    case TTI_WARNING_LARGE:
        return LoadIconA(nullptr, IDI_WARNING);
    case TTI_ERROR:
    case TTI_ERROR_LARGE:
        return LoadIconA(nullptr, IDI_ERROR);
    default:
        return nullptr;
    }
}

SIZE title_icon_size(const Tip& tip) {
    if (tip.title.empty() || !title_icon(tip))
        return {0, 0};
    bool large = tip.title_icon >= TTI_INFO_LARGE && tip.title_icon <= TTI_ERROR_LARGE;
    return {GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON),
            GetSystemMetrics(large ? SM_CYICON : SM_CYSMICON)};
}

UINT text_format(const Tip& tip) {
    UINT f = DT_LEFT | DT_TOP;
    if (GetWindowLongPtrW(tip.self, GWL_STYLE) & TTS_NOPREFIX)
        f |= DT_NOPREFIX;
    f |= tip.max_width >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
    return f;
}

SIZE measure(HDC dc, HFONT font, const std::u16string& s, UINT format, int max_width) {
    if (s.empty())
        return {0, 0};
    RECT r{0, 0, max_width >= 0 ? max_width : 0, 0};
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(s.c_str()), int(s.size()), &r, format | DT_CALCRECT);
    SelectObject(dc, old);
    return {r.right - r.left, r.bottom - r.top};
}

struct Layout {
    SIZE window{};
    RECT icon{}, title{}, body{};
};

// What lies between the window's edge and the text on each side: the
// border and padding of the tip's form, plus the program's margins.
RECT insets(const Tip& tip) {
    int pad_x = balloon(tip) ? kBalloonPad : kPadX;
    int pad_y = balloon(tip) ? kBalloonPad : kPadY;
    int pad_below = balloon(tip) ? kBalloonPad : kPadBelow;
    return {pad_x + tip.margin.left, pad_y + tip.margin.top, pad_x + tip.margin.right,
            pad_below + tip.margin.bottom};
}

// The title line (icon, then the bold title) above the text.
Layout lay_out(Tip& tip, const std::u16string& text) {
    Layout out;
    const RECT in = insets(tip);
    HDC dc = GetDC(tip.self);
    int wrap = tip.max_width >= 0 ? std::max<int>(1, tip.max_width - in.left - in.right) : -1;
    SIZE title = measure(dc, title_font(tip), tip.title, DT_SINGLELINE | DT_NOPREFIX, -1);
    SIZE body = measure(dc, body_font(tip), text, text_format(tip), wrap);
    ReleaseDC(tip.self, dc);
    SIZE icon = title_icon_size(tip);
    int icon_gap = icon.cx ? kIconGap : 0;
    SIZE head{icon.cx + icon_gap + title.cx, std::max(icon.cy, title.cy)};
    int gap = head.cy && body.cy ? kTitleGap : 0;
    out.icon = {in.left, in.top, in.left + icon.cx, in.top + icon.cy};
    int title_x = in.left + icon.cx + icon_gap;
    int title_y = in.top + (head.cy - title.cy) / 2;
    out.title = {title_x, title_y, title_x + title.cx, title_y + title.cy};
    int body_y = in.top + head.cy + gap;
    out.body = {in.left, body_y, in.left + body.cx, body_y + body.cy};
    out.window = {std::max(head.cx, body.cx) + in.left + in.right,
                  head.cy + gap + body.cy + in.top + in.bottom};
    return out;
}

// Pushes `p` back onto the screen for a tip of `size`; `flip_above` is where
// it goes when it would run off the bottom.
POINT keep_on_screen(POINT p, SIZE size, LONG flip_above) {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (p.x + size.cx > sw)
        p.x = sw - size.cx;
    if (p.y + size.cy > sh)
        p.y = flip_above - size.cy;
    p.x = std::max<LONG>(p.x, 0);
    p.y = std::max<LONG>(p.y, 0);
    return p;
}

RECT tool_on_screen(const Tool& t) {
    RECT r{};
    if (t.flags & TTF_IDISHWND) {
        GetWindowRect(t.window(), &r);
        return r;
    }
    r = t.rect;
    MapWindowPoints(t.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Where the tip goes: at the tracking point (exactly, with TTF_ABSOLUTE),
// centred below the tool (TTF_CENTERTIP), or below and right of the cursor.
POINT position(const Tip& tip, const Tool& tool, SIZE size) {
    bool centred = tool.flags & TTF_CENTERTIP;
    if (tip.tracking) {
        if (tool.flags & TTF_ABSOLUTE)
            return tip.track;
        POINT p{centred ? tip.track.x - size.cx / 2 : tip.track.x, tip.track.y};
        return keep_on_screen(p, size, tip.track.y);
    }
    if (centred) {
        RECT r = tool_on_screen(tool);
        return keep_on_screen(POINT{(r.left + r.right - size.cx) / 2, r.bottom}, size, r.top);
    }
    return keep_on_screen(POINT{tip.anchor.x, tip.anchor.y + kCursorDrop}, size, tip.anchor.y);
}

// ---------------------------------------------------------------------------
// Showing and hiding

void hide(Tip& tip, Phase next) {
    KillTimer(tip.self, kInitialTimer);
    KillTimer(tip.self, kAutopopTimer);
    tip.phase = next;
    if (!IsWindowVisible(tip.self))
        return;
    if (next == Phase::Idle)
        tip.warm_until = GetTickCount() + DWORD(tip.initial);
    if (tip.current && !tip.popping) {
        tip.popping = true;
        notify(tip, tip.tools[*tip.current], TTN_POP);
        tip.popping = false;
        if (tip.gone)
            return;
    }
    ShowWindow(tip.self, SW_HIDE);
}

// Shows the current tool's tip: its text (asked for when it is a callback),
// sized, announced with TTN_SHOW and, unless the owner placed it then, put
// where position() says.
void show(Tip& tip) {
    KillTimer(tip.self, kInitialTimer);
    if (!tip.current || !tip.active)
        return;
    Tool key = tip.tools[*tip.current];
    std::optional<std::u16string> text = text_now(tip, *tip.current);
    if (tip.gone)
        return;
    tip.current = find_tool(tip, key);
    if (!text || !tip.current) {
        hide(tip, Phase::Idle);
        tip.current.reset();
        return;
    }
    if (text->empty() && tip.title.empty()) {
        hide(tip, Phase::Popped); // an update may have emptied a tip that is up
        return;
    }
    tip.text = std::move(*text);
    SIZE size = lay_out(tip, tip.text).window;
    if (balloon(tip))
        SetWindowRgn(
            tip.self,
            CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, kBalloonCorner, kBalloonCorner),
            FALSE);
    SetWindowPos(tip.self, HWND_TOPMOST, 0, 0, size.cx, size.cy, SWP_NOACTIVATE | SWP_NOMOVE);
    tip.phase = Phase::Shown;
    bool placed = notify(tip, tip.tools[*tip.current], TTN_SHOW) != 0;
    if (tip.gone || tip.phase != Phase::Shown || !tip.current)
        return;
    if (!placed) {
        POINT at = position(tip, tip.tools[*tip.current], size);
        SetWindowPos(tip.self, nullptr, at.x, at.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowPos(tip.self, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip.self, nullptr, TRUE);
    if (!tip.tracking)
        SetTimer(tip.self, kAutopopTimer, UINT(tip.autopop), nullptr);
}

bool may_show(const Tip& tip, HWND w) {
    if (!tip.active)
        return false;
    if (GetWindowLongPtrW(tip.self, GWL_STYLE) & TTS_ALWAYSTIP)
        return true;
    return GetActiveWindow() == GetAncestor(w, GA_ROOT);
}

// The tool under a point of w's client area. Tracking tools never show for
// the mouse.
std::optional<size_t> tool_at(const Tip& tip, HWND w, POINT client) {
    for (size_t i = 0; i < tip.tools.size(); ++i)
        if (!tip.tools[i].tracked() && tip.tools[i].hit(w, client))
            return i;
    return std::nullopt;
}

void mouse_at(Tip& tip, HWND w, POINT client) {
    if (tip.tracking)
        return;
    std::optional<size_t> hit = tool_at(tip, w, client);
    if (hit == tip.current && tip.phase != Phase::Idle)
        return;
    bool warm = tip.phase == Phase::Shown || int(GetTickCount() - tip.warm_until) < 0;
    hide(tip, Phase::Idle);
    if (tip.gone)
        return;
    hit = tool_at(tip, w, client); // TTN_POP may have changed the tools
    tip.current = hit;
    if (!hit || !may_show(tip, w))
        return;
    tip.anchor = client;
    ClientToScreen(w, &tip.anchor);
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, w, 0};
    TrackMouseEvent(&tme);
    tip.phase = Phase::Waiting;
    SetTimer(tip.self, kInitialTimer, UINT(warm ? tip.reshow : tip.initial), nullptr);
}

bool transparent_tool(const Tip& tip) {
    return tip.current && (tip.tools[*tip.current].flags & TTF_TRANSPARENT);
}

HWND window_at(const Tip& tip, POINT screen) {
    return reinterpret_cast<HWND>(
        SendMessageW(tip.self, TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&screen)));
}

// Moving from a tool onto its own transparent tip is not leaving the tool.
bool cursor_over_transparent_tip(const Tip& tip) {
    POINT p;
    return transparent_tool(tip) && IsWindowVisible(tip.self) && GetCursorPos(&p) &&
           window_at(tip, p) == tip.self;
}

void relay(Tip& tip, HWND w, UINT msg, LPARAM lp) {
    switch (msg) {
    case WM_MOUSEMOVE:
        mouse_at(tip, w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
        // Gone until the mouse enters another tool.
        if (!tip.tracking && tip.current && tip.tools[*tip.current].window() == w)
            hide(tip, Phase::Popped);
        return;
    case WM_MOUSELEAVE:
        if (tip.tracking || cursor_over_transparent_tip(tip))
            return;
        [[fallthrough]];
    case WM_NCDESTROY:
        if (tip.current && tip.tools[*tip.current].window() == w) {
            hide(tip, Phase::Idle);
            tip.current.reset();
            tip.tracking = false;
        }
        return;
    default:
        return;
    }
}

// The mouse on the tip itself: a transparent tool's tip hands it on to the
// tool's window, any other tip gets out of the way.
void mouse_on_tip(Tip& tip, UINT msg, WPARAM wp, LPARAM lp) {
    if (tip.tracking)
        return;
    if (!transparent_tool(tip)) {
        hide(tip, Phase::Popped);
        return;
    }
    HWND to = tip.tools[*tip.current].window();
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    MapWindowPoints(tip.self, to, &p, 1);
    SendMessageW(to, msg, wp, MAKELPARAM(p.x, p.y));
}

// TTM_POPUP: the tip of the tool under the cursor, now.
void pop_up(Tip& tip) {
    POINT p;
    if (tip.tracking || !GetCursorPos(&p))
        return;
    HWND w = window_at(tip, p);
    if (tip.gone)
        return;
    POINT client = p;
    std::optional<size_t> hit;
    if (IsWindow(w) && ScreenToClient(w, &client))
        hit = tool_at(tip, w, client);
    if (!hit)
        hit = tip.current;
    if (!hit)
        return;
    Tool key = tip.tools[*hit];
    hide(tip, Phase::Idle);
    if (tip.gone)
        return;
    tip.current = find_tool(tip, key);
    tip.anchor = p;
    show(tip);
}

// ---------------------------------------------------------------------------
// Painting

void paint(Tip& tip) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tip.self, &ps);
    RECT client;
    GetClientRect(tip.self, &client);
    COLORREF fore = tip.text_color.value_or(GetSysColor(COLOR_INFOTEXT));
    COLORREF back = tip.back_color.value_or(GetSysColor(COLOR_INFOBK));
    HBRUSH fill = CreateSolidBrush(back);
    HBRUSH edge = CreateSolidBrush(fore);
    FillRect(dc, &client, fill);
    if (balloon(tip)) {
        HRGN outline =
            CreateRoundRectRgn(0, 0, client.right, client.bottom, kBalloonCorner, kBalloonCorner);
        FrameRgn(dc, outline, edge, 1, 1);
        DeleteObject(outline);
    } else {
        FrameRect(dc, &client, edge);
    }
    if (tip.current) {
        Layout l = lay_out(tip, tip.text);
        if (HICON icon = title_icon(tip); icon && l.icon.right > l.icon.left)
            DrawIconEx(dc, l.icon.left, l.icon.top, icon, l.icon.right - l.icon.left,
                       l.icon.bottom - l.icon.top, 0, nullptr, DI_NORMAL);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, fore);
        HGDIOBJ old = SelectObject(dc, title_font(tip));
        if (!tip.title.empty())
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(tip.title.c_str()), int(tip.title.size()),
                      &l.title, DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, body_font(tip));
        if (!tip.text.empty())
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(tip.text.c_str()), int(tip.text.size()),
                      &l.body, text_format(tip));
        SelectObject(dc, old);
    }
    DeleteObject(fill);
    DeleteObject(edge);
    EndPaint(tip.self, &ps);
}

// ---------------------------------------------------------------------------
// Tools

void start_watching(Tip& tip, const Tool& t) {
    if (t.flags & TTF_SUBCLASS)
        watch(t.window(), tip.self);
}

void stop_watching(Tip& tip, const Tool& t) {
    if (t.flags & TTF_SUBCLASS)
        unwatch(t.window(), tip.self);
}

// A watched tool added under a cursor that is already there (a program
// that makes its tip on the first mouse move, as the cursor comes to rest)
// would wait for the next move, which a resting mouse never makes: it
// starts its wait as if the mouse had just moved onto it.
void wait_if_resting_on(Tip& tip, size_t index) {
    const Tool& t = tip.tools[index];
    POINT at;
    if (!(t.flags & TTF_SUBCLASS) || t.tracked() || tip.current || !GetCursorPos(&at))
        return;
    HWND under = WindowFromPoint(at);
    POINT client = at;
    if (under != t.window() || !ScreenToClient(under, &client) || !t.hit(under, client))
        return;
    mouse_at(tip, under, client);
}

LRESULT add_tool(Tip& tip, std::optional<Tool> tool) {
    if (!tool)
        return FALSE;
    if (tool->callback)
        tool->ansi_owner = wants_ansi(tool->hwnd, tip.self);
    if (tip.gone)
        return FALSE;
    tip.tools.push_back(std::move(*tool));
    start_watching(tip, tip.tools.back());
    wait_if_resting_on(tip, tip.tools.size() - 1);
    return TRUE;
}

LRESULT del_tool(Tip& tip, std::optional<Tool> key) {
    if (!key || !find_tool(tip, *key))
        return 0;
    if (tip.current && tip.tools[*tip.current].hwnd == key->hwnd &&
        tip.tools[*tip.current].id == key->id) {
        hide(tip, Phase::Idle);
        tip.current.reset();
        tip.tracking = false;
    }
    auto i = find_tool(tip, *key);
    if (tip.gone || !i)
        return 0;
    if (tip.current && *tip.current > *i)
        --*tip.current;
    stop_watching(tip, tip.tools[*i]);
    tip.tools.erase(tip.tools.begin() + std::ptrdiff_t(*i));
    return 0;
}

LRESULT new_rect(Tip& tip, std::optional<Tool> key) {
    if (!key)
        return 0;
    if (auto i = find_tool(tip, *key))
        tip.tools[*i].rect = key->rect;
    return 0;
}

// Everything of a tool but its key; a new window or subclassing flag moves
// the watch.
LRESULT set_tool_info(Tip& tip, std::optional<Tool> tool) {
    if (!tool)
        return 0;
    if (tool->callback)
        tool->ansi_owner = wants_ansi(tool->hwnd, tip.self);
    auto i = find_tool(tip, *tool);
    if (tip.gone || !i)
        return 0;
    stop_watching(tip, tip.tools[*i]);
    tip.tools[*i] = std::move(*tool);
    start_watching(tip, tip.tools[*i]);
    if (tip.current == i && tip.phase == Phase::Shown)
        show(tip);
    return 0;
}

// Tools that are not subclassed see the mouse through the program, which
// hands its mouse messages on.
LRESULT relay_event(Tip& tip, LPARAM lp) {
    auto* msg = reinterpret_cast<const MSG*>(lp);
    if (!msg || !IsWindow(msg->hwnd))
        return 0;
    relay(tip, msg->hwnd, msg->message, msg->lParam);
    return 0;
}

LRESULT update_text(Tip& tip, std::optional<Tool> key) {
    if (!key)
        return 0;
    auto i = find_tool(tip, *key);
    if (!i)
        return 0;
    tip.tools[*i].text = std::move(key->text);
    tip.tools[*i].callback = key->callback;
    if (key->callback)
        tip.tools[*i].ansi_owner = wants_ansi(key->hwnd, tip.self);
    if (!tip.gone && tip.current == i && tip.phase == Phase::Shown)
        show(tip);
    return 0;
}

template <typename Info>
LRESULT get_tool_info(const Tip& tip, LPARAM lp) {
    Info* info = info_at<Info>(lp);
    if (!info)
        return FALSE;
    auto i = find_tool(tip, info->hwnd, info->uId);
    if (!i)
        return FALSE;
    write_info(*info, tip.tools[*i]);
    return TRUE;
}

template <typename Info>
LRESULT enum_tools(const Tip& tip, WPARAM index, LPARAM lp) {
    Info* info = info_at<Info>(lp);
    if (!info || index >= tip.tools.size())
        return FALSE;
    write_info(*info, tip.tools[index]);
    return TRUE;
}

// With no structure it only says whether there is a current tool.
template <typename Info>
LRESULT get_current_tool(const Tip& tip, LPARAM lp) {
    if (!tip.current)
        return FALSE;
    if (!lp)
        return TRUE;
    Info* info = info_at<Info>(lp);
    if (!info)
        return FALSE;
    write_info(*info, tip.tools[*tip.current]);
    return TRUE;
}

template <typename HitTest>
LRESULT hit_test(const Tip& tip, LPARAM lp) {
    auto* ht = reinterpret_cast<HitTest*>(lp);
    if (!ht || !info_at<decltype(ht->ti)>(reinterpret_cast<LPARAM>(&ht->ti)))
        return FALSE;
    for (const Tool& t : tip.tools)
        if (t.hit(ht->hwnd, ht->pt)) {
            write_info(ht->ti, t);
            return TRUE;
        }
    return FALSE;
}

// The text into the caller's buffer of wParam characters (kTextBuffer when
// it names none). A callback tool's owner is asked, as for showing.
template <typename Info>
LRESULT get_text(Tip& tip, WPARAM room, LPARAM lp) {
    Info* info = info_at<Info>(lp);
    if (!info || !is_buffer(info->lpszText))
        return 0;
    auto* buffer = info->lpszText;
    size_t size = room ? size_t(room) : kTextBuffer;
    auto i = find_tool(tip, info->hwnd, info->uId);
    std::optional<std::u16string> text = i ? text_now(tip, *i) : std::nullopt;
    copy_out(text.value_or(std::u16string()), buffer, size);
    return 0;
}

// The size the tip of a tool has, as MAKELONG(width, height).
LRESULT bubble_size(Tip& tip, std::optional<Tool> key) {
    std::optional<size_t> i = key ? find_tool(tip, *key) : std::nullopt;
    if (!i)
        return 0;
    std::optional<std::u16string> text = text_now(tip, *i);
    if (tip.gone || !text)
        return 0;
    SIZE size = lay_out(tip, *text).window;
    return MAKELONG(size.cx, size.cy);
}

// ---------------------------------------------------------------------------
// The rest of the messages

// Between the rectangle a text takes and the window that shows it.
LRESULT adjust_rect(const Tip& tip, bool larger, RECT* r) {
    if (!r)
        return FALSE;
    const RECT in = insets(tip);
    int sign = larger ? 1 : -1;
    r->left -= sign * in.left;
    r->top -= sign * in.top;
    r->right += sign * in.right;
    r->bottom += sign * in.bottom;
    return TRUE;
}

LRESULT set_title(Tip& tip, WPARAM icon, LPARAM lp, bool ansi) {
    if (!lp)
        return FALSE;
    tip.title = ansi ? widen(reinterpret_cast<LPCSTR>(lp)) : copy(reinterpret_cast<LPCWSTR>(lp));
    tip.own_icon.reset();
    tip.title_icon = icon;
    // Anything past the codes is an icon of the program's, of which we keep
    // a copy so the program may destroy its own.
    if (icon > TTI_ERROR_LARGE) {
        tip.own_icon.reset(CopyIcon(reinterpret_cast<HICON>(icon)));
        if (!tip.own_icon)
            tip.title_icon = TTI_NONE;
    }
    return TRUE;
}

LRESULT get_title(const Tip& tip, LPARAM lp) {
    auto* t = reinterpret_cast<TTGETTITLE*>(lp);
    if (!t || t->dwSize < sizeof(TTGETTITLE))
        return 0;
    t->uTitleBitmap = UINT(tip.title_icon);
    copy_out(tip.title, t->pszTitle, t->cch);
    return 0;
}

LRESULT track_activate(Tip& tip, bool on, std::optional<Tool> key) {
    if (!on) {
        if (tip.tracking) {
            hide(tip, Phase::Idle);
            tip.tracking = false;
            tip.current.reset();
        }
        return 0;
    }
    if (!key)
        return 0;
    auto i = find_tool(tip, *key);
    if (!i || !tip.tools[*i].tracked())
        return 0;
    hide(tip, Phase::Idle);
    if (tip.gone || !(i = find_tool(tip, *key)))
        return 0;
    tip.tracking = true;
    tip.current = i;
    show(tip);
    return 0;
}

LRESULT track_position(Tip& tip, LPARAM lp) {
    tip.track = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (!tip.tracking || !tip.current || tip.phase != Phase::Shown)
        return 0;
    RECT r;
    GetWindowRect(tip.self, &r);
    POINT at = position(tip, tip.tools[*tip.current], SIZE{r.right - r.left, r.bottom - r.top});
    SetWindowPos(tip.self, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LRESULT set_delay(Tip& tip, WPARAM which, LPARAM lp) {
    int ms = int(short(LOWORD(lp)));
    bool reset = ms < 0;
    switch (which) {
    case TTDT_AUTOMATIC: {
        int base = reset ? kDefaultInitial : ms;
        tip.initial = base;
        tip.autopop = 10 * base;
        tip.reshow = base / 5;
        break;
    }
    case TTDT_INITIAL:
        tip.initial = reset ? kDefaultInitial : ms;
        break;
    case TTDT_AUTOPOP:
        tip.autopop = reset ? 10 * tip.initial : ms;
        break;
    case TTDT_RESHOW:
        tip.reshow = reset ? tip.initial / 5 : ms;
        break;
    default:
        break;
    }
    return 0;
}

LRESULT get_delay(const Tip& tip, WPARAM which) {
    switch (which) {
    case TTDT_AUTOPOP:
        return tip.autopop;
    case TTDT_RESHOW:
        return tip.reshow;
    default:
        return tip.initial;
    }
}

void forget(HWND self) {
    auto it = tips().find(self);
    if (it == tips().end())
        return;
    Tip& tip = *it->second;
    tip.gone = true;
    KillTimer(self, kInitialTimer);
    KillTimer(self, kAutopopTimer);
    for (const Tool& t : tip.tools)
        stop_watching(tip, t);
    tips().erase(it);
}

// The messages about tools; nullopt for any other.
std::optional<LRESULT> tool_message(Tip& tip, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case TTM_ADDTOOLA:
        return add_tool(tip, read_info<TOOLINFOA>(lp, true));
    case TTM_ADDTOOLW:
        return add_tool(tip, read_info<TOOLINFOW>(lp, true));
    case TTM_DELTOOLA:
        return del_tool(tip, read_info<TOOLINFOA>(lp, false));
    case TTM_DELTOOLW:
        return del_tool(tip, read_info<TOOLINFOW>(lp, false));
    case TTM_UPDATETIPTEXTA:
        return update_text(tip, read_info<TOOLINFOA>(lp, true));
    case TTM_UPDATETIPTEXTW:
        return update_text(tip, read_info<TOOLINFOW>(lp, true));
    case TTM_NEWTOOLRECTA:
        return new_rect(tip, read_info<TOOLINFOA>(lp, false));
    case TTM_NEWTOOLRECTW:
        return new_rect(tip, read_info<TOOLINFOW>(lp, false));
    case TTM_SETTOOLINFOA:
        return set_tool_info(tip, read_info<TOOLINFOA>(lp, true));
    case TTM_SETTOOLINFOW:
        return set_tool_info(tip, read_info<TOOLINFOW>(lp, true));
    case TTM_GETTOOLINFOA:
        return get_tool_info<TOOLINFOA>(tip, lp);
    case TTM_GETTOOLINFOW:
        return get_tool_info<TOOLINFOW>(tip, lp);
    case TTM_ENUMTOOLSA:
        return enum_tools<TOOLINFOA>(tip, wp, lp);
    case TTM_ENUMTOOLSW:
        return enum_tools<TOOLINFOW>(tip, wp, lp);
    case TTM_GETCURRENTTOOLA:
        return get_current_tool<TOOLINFOA>(tip, lp);
    case TTM_GETCURRENTTOOLW:
        return get_current_tool<TOOLINFOW>(tip, lp);
    case TTM_HITTESTA:
        return hit_test<TTHITTESTINFOA>(tip, lp);
    case TTM_HITTESTW:
        return hit_test<TTHITTESTINFOW>(tip, lp);
    case TTM_GETBUBBLESIZE:
        return bubble_size(tip, read_info<TOOLINFOW>(lp, false));
    case TTM_GETTEXTA:
        return get_text<TOOLINFOA>(tip, wp, lp);
    case TTM_GETTEXTW:
        return get_text<TOOLINFOW>(tip, wp, lp);
    case TTM_GETTOOLCOUNT:
        return LRESULT(tip.tools.size());
    case TTM_RELAYEVENT:
        return relay_event(tip, lp);
    case TTM_TRACKACTIVATE:
        return track_activate(tip, wp != 0, read_info<TOOLINFOW>(lp, false));
    case TTM_TRACKPOSITION:
        return track_position(tip, lp);
    default:
        return std::nullopt;
    }
}

LRESULT tip_message(Tip& tip, UINT msg, WPARAM wp, LPARAM lp) {
    if (std::optional<LRESULT> r = tool_message(tip, msg, wp, lp))
        return *r;
    switch (msg) {
    case TTM_ACTIVATE:
        tip.active = wp != 0;
        if (!tip.active)
            hide(tip, Phase::Idle);
        return 0;
    case TTM_POP:
        hide(tip, Phase::Popped);
        return 0;
    case TTM_POPUP:
        pop_up(tip);
        return 0;
    case TTM_UPDATE:
        if (tip.phase == Phase::Shown)
            show(tip);
        return 0;
    case TTM_WINDOWFROMPOINT:
        return lp ? reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<POINT*>(lp))) : 0;
    case TTM_SETMARGIN:
        if (lp)
            tip.margin = *reinterpret_cast<const RECT*>(lp);
        return 0;
    case TTM_GETMARGIN:
        if (lp)
            *reinterpret_cast<RECT*>(lp) = tip.margin;
        return 0;
    case TTM_ADJUSTRECT:
        return adjust_rect(tip, wp != 0, reinterpret_cast<RECT*>(lp));
    case TTM_SETMAXTIPWIDTH: {
        int previous = tip.max_width;
        tip.max_width = int(lp) < 0 ? -1 : int(lp);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return tip.max_width;
    case TTM_SETTITLEA:
    case TTM_SETTITLEW:
        return set_title(tip, wp, lp, msg == TTM_SETTITLEA);
    case TTM_GETTITLE:
        return get_title(tip, lp);
    case TTM_SETTIPTEXTCOLOR:
        tip.text_color = COLORREF(wp);
        return 0;
    case TTM_SETTIPBKCOLOR:
        tip.back_color = COLORREF(wp);
        return 0;
    case TTM_GETTIPTEXTCOLOR:
        return tip.text_color.value_or(GetSysColor(COLOR_INFOTEXT));
    case TTM_GETTIPBKCOLOR:
        return tip.back_color.value_or(GetSysColor(COLOR_INFOBK));
    case TTM_SETDELAYTIME:
        return set_delay(tip, wp, lp);
    case TTM_GETDELAYTIME:
        return get_delay(tip, wp);
    case WM_SETFONT:
        tip.font = reinterpret_cast<HFONT>(wp);
        tip.bold.reset();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(body_font(tip));
    case WM_TIMER:
        if (wp == kInitialTimer)
            show(tip);
        else if (wp == kAutopopTimer)
            hide(tip, Phase::Popped);
        return 0;
    case WM_PAINT:
        paint(tip);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        mouse_on_tip(tip, msg, wp, lp);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProcW(tip.self, msg, wp, lp);
        forget(tip.self);
        return r;
    }
    default:
        return DefWindowProcW(tip.self, msg, wp, lp);
    }
}

LRESULT CALLBACK tip_proc(HWND self, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto tip = std::make_shared<Tip>();
        tip->self = self;
        tips()[self] = std::move(tip);
        return DefWindowProcW(self, msg, wp, lp);
    }
    TipRef tip = tip_of(self); // held for the whole message
    if (!tip)
        return DefWindowProcW(self, msg, wp, lp);
    return tip_message(*tip, msg, wp, lp);
}

void register_tooltips() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(nullptr, reinterpret_cast<LPCWSTR>(TOOLTIPS_CLASSW), &wc))
        return;
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS | CS_DROPSHADOW;
    wc.lpfnWndProc = &tip_proc;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = reinterpret_cast<LPCWSTR>(TOOLTIPS_CLASSW);
    RegisterClassExW(&wc);
}

} // namespace

extern "C" {

WINUSERAPI VOID WINAPI InitCommonControls(VOID) {
    register_tooltips();
}

WINUSERAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    register_tooltips();
    return TRUE;
}

} // extern "C"
