// The tooltip control. It is written against the public window API only, as
// any other control library would be: tools are rectangles of windows (or
// whole windows), the windows of subclassing tools are subclassed to watch
// the mouse, and the tip is a popup that shows after the initial delay and
// hides on a button, on leaving the tool and after the autopop delay.
#include <win32/commctrl.h>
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
constexpr int kPadY = 2;
constexpr int kBalloonPad = 8;
constexpr int kBalloonCorner = 15;
constexpr int kTitleGap = 2;

struct GdiDeleter {
    void operator()(void* h) const { DeleteObject(static_cast<HGDIOBJ>(h)); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::u16string text;
    LPARAM lparam = 0;

    // The window whose mouse messages belong to this tool.
    HWND window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
    bool hit(HWND w, POINT client) const {
        if (flags & TTF_IDISHWND)
            return window() == w;
        return hwnd == w && PtInRect(&rect, client);
    }
};

enum class Phase { Idle, Waiting, Shown, Popped };

struct Tip {
    HWND self = nullptr;
    std::vector<Tool> tools;
    bool active = true;
    int max_width = -1;
    std::u16string title;
    std::optional<COLORREF> text_color, back_color;
    int initial = kDefaultInitial, autopop = 10 * kDefaultInitial, reshow = kDefaultInitial / 5;
    HFONT font = nullptr; // WM_SETFONT's; the caller owns it
    Font bold;
    std::optional<size_t> current;
    Phase phase = Phase::Idle;
    POINT anchor{}; // the cursor on the screen when the tool was entered
};

std::map<HWND, std::unique_ptr<Tip>>& tips() {
    static std::map<HWND, std::unique_ptr<Tip>> all;
    return all;
}

Tip* tip_of(HWND h) {
    auto it = tips().find(h);
    return it == tips().end() ? nullptr : it->second.get();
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
        if (Tip* tip = tip_of(t))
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

std::u16string copy(LPCWSTR s) {
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}

// A tool's text: a string, a string resource id, or the callback marker,
// which we keep as no text (the owner is not asked).
template <typename Char>
std::u16string tool_text(HINSTANCE hinst, const Char* text) {
    if (!text || text == reinterpret_cast<const Char*>(-1))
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

// Reads a TOOLINFO of either width. Sizes shorter than the first version or
// longer than the structure we know are refused; lParam is read only when the
// caller's structure has it.
template <typename Info>
std::optional<Tool> read_info(LPARAM lp, bool want_text) {
    auto* info = reinterpret_cast<const Info*>(lp);
    if (!info || info->cbSize < offsetof(Info, lParam) || info->cbSize > sizeof(Info))
        return std::nullopt;
    Tool t;
    t.flags = info->uFlags;
    t.hwnd = info->hwnd;
    t.id = info->uId;
    t.rect = info->rect;
    if (want_text)
        t.text = tool_text(info->hinst, info->lpszText);
    if (info->cbSize >= offsetof(Info, lpReserved))
        t.lparam = info->lParam;
    return t;
}

std::optional<size_t> find_tool(const Tip& tip, HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < tip.tools.size(); ++i)
        if (tip.tools[i].hwnd == hwnd && tip.tools[i].id == id)
            return i;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Showing and hiding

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
    RECT title{}, body{};
};

Layout lay_out(Tip& tip, const Tool& tool) {
    Layout out;
    HDC dc = GetDC(tip.self);
    int pad_x = balloon(tip) ? kBalloonPad : kPadX;
    int pad_y = balloon(tip) ? kBalloonPad : kPadY;
    int wrap = tip.max_width >= 0 ? std::max(1, tip.max_width - 2 * pad_x) : -1;
    SIZE title = measure(dc, title_font(tip), tip.title, DT_SINGLELINE | DT_NOPREFIX, -1);
    SIZE body = measure(dc, body_font(tip), tool.text, text_format(tip), wrap);
    ReleaseDC(tip.self, dc);
    int gap = title.cy && body.cy ? kTitleGap : 0;
    out.title = {pad_x, pad_y, pad_x + title.cx, pad_y + title.cy};
    out.body = {pad_x, pad_y + title.cy + gap, pad_x + body.cx, pad_y + title.cy + gap + body.cy};
    out.window = {std::max(title.cx, body.cx) + 2 * pad_x, title.cy + gap + body.cy + 2 * pad_y};
    return out;
}

// Below and right of the cursor; moved left or above it when that would run
// off the screen.
POINT place(POINT cursor, SIZE size) {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    POINT p{cursor.x, cursor.y + kCursorDrop};
    if (p.x + size.cx > sw)
        p.x = sw - size.cx;
    if (p.y + size.cy > sh)
        p.y = cursor.y - size.cy;
    p.x = std::max<LONG>(p.x, 0);
    p.y = std::max<LONG>(p.y, 0);
    return p;
}

void hide(Tip& tip, Phase next) {
    KillTimer(tip.self, kInitialTimer);
    KillTimer(tip.self, kAutopopTimer);
    tip.phase = next;
    if (IsWindowVisible(tip.self))
        ShowWindow(tip.self, SW_HIDE);
}

void show(Tip& tip) {
    KillTimer(tip.self, kInitialTimer);
    if (!tip.current || !tip.active)
        return;
    const Tool& tool = tip.tools[*tip.current];
    if (tool.text.empty() && tip.title.empty()) {
        tip.phase = Phase::Popped;
        return;
    }
    SIZE size = lay_out(tip, tool).window;
    POINT at = place(tip.anchor, size);
    if (balloon(tip))
        SetWindowRgn(
            tip.self,
            CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, kBalloonCorner, kBalloonCorner),
            FALSE);
    SetWindowPos(tip.self, HWND_TOPMOST, at.x, at.y, size.cx, size.cy,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip.self, nullptr, TRUE);
    tip.phase = Phase::Shown;
    SetTimer(tip.self, kAutopopTimer, UINT(tip.autopop), nullptr);
}

bool may_show(const Tip& tip, HWND w) {
    if (!tip.active)
        return false;
    if (GetWindowLongPtrW(tip.self, GWL_STYLE) & TTS_ALWAYSTIP)
        return true;
    return GetActiveWindow() == GetAncestor(w, GA_ROOT);
}

void mouse_at(Tip& tip, HWND w, POINT client) {
    std::optional<size_t> hit;
    for (size_t i = 0; i < tip.tools.size() && !hit; ++i)
        if (tip.tools[i].hit(w, client))
            hit = i;
    if (hit == tip.current && tip.phase != Phase::Idle)
        return;
    hide(tip, Phase::Idle);
    tip.current = hit;
    if (!hit || !may_show(tip, w))
        return;
    tip.anchor = client;
    ClientToScreen(w, &tip.anchor);
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, w, 0};
    TrackMouseEvent(&tme);
    tip.phase = Phase::Waiting;
    SetTimer(tip.self, kInitialTimer, UINT(tip.initial), nullptr);
}

bool transparent_tool(const Tip& tip) {
    return tip.current && (tip.tools[*tip.current].flags & TTF_TRANSPARENT);
}

// Moving from a tool onto its own transparent tip is not leaving the tool.
bool cursor_over_transparent_tip(const Tip& tip) {
    POINT p;
    return transparent_tool(tip) && IsWindowVisible(tip.self) && GetCursorPos(&p) &&
           WindowFromPoint(p) == tip.self;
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
        if (tip.current && tip.tools[*tip.current].window() == w)
            hide(tip, Phase::Popped);
        return;
    case WM_MOUSELEAVE:
        if (cursor_over_transparent_tip(tip))
            return;
        [[fallthrough]];
    case WM_NCDESTROY:
        if (tip.current && tip.tools[*tip.current].window() == w) {
            hide(tip, Phase::Idle);
            tip.current.reset();
        }
        return;
    default:
        return;
    }
}

// The mouse on the tip itself: a transparent tool's tip hands it on to the
// tool's window, any other tip gets out of the way.
void mouse_on_tip(Tip& tip, UINT msg, WPARAM wp, LPARAM lp) {
    if (!transparent_tool(tip)) {
        hide(tip, Phase::Popped);
        return;
    }
    HWND to = tip.tools[*tip.current].window();
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    MapWindowPoints(tip.self, to, &p, 1);
    SendMessageW(to, msg, wp, MAKELPARAM(p.x, p.y));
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
        Layout l = lay_out(tip, tip.tools[*tip.current]);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, fore);
        HGDIOBJ old = SelectObject(dc, title_font(tip));
        if (!tip.title.empty())
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(tip.title.c_str()), int(tip.title.size()),
                      &l.title, DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, body_font(tip));
        const std::u16string& text = tip.tools[*tip.current].text;
        if (!text.empty())
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &l.body,
                      text_format(tip));
        SelectObject(dc, old);
    }
    DeleteObject(fill);
    DeleteObject(edge);
    EndPaint(tip.self, &ps);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT add_tool(Tip& tip, std::optional<Tool> tool) {
    if (!tool)
        return FALSE;
    tip.tools.push_back(std::move(*tool));
    const Tool& t = tip.tools.back();
    if (t.flags & TTF_SUBCLASS)
        watch(t.window(), tip.self);
    return TRUE;
}

LRESULT del_tool(Tip& tip, std::optional<Tool> key) {
    if (!key)
        return 0;
    auto i = find_tool(tip, key->hwnd, key->id);
    if (!i)
        return 0;
    if (tip.current == i) {
        hide(tip, Phase::Idle);
        tip.current.reset();
    } else if (tip.current && *tip.current > *i) {
        --*tip.current;
    }
    if (tip.tools[*i].flags & TTF_SUBCLASS)
        unwatch(tip.tools[*i].window(), tip.self);
    tip.tools.erase(tip.tools.begin() + std::ptrdiff_t(*i));
    return 0;
}

LRESULT new_rect(Tip& tip, std::optional<Tool> key) {
    if (!key)
        return 0;
    if (auto i = find_tool(tip, key->hwnd, key->id))
        tip.tools[*i].rect = key->rect;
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
    auto i = find_tool(tip, key->hwnd, key->id);
    if (!i)
        return 0;
    tip.tools[*i].text = std::move(key->text);
    if (tip.current == i && tip.phase == Phase::Shown)
        show(tip);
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
    KillTimer(self, kInitialTimer);
    KillTimer(self, kAutopopTimer);
    for (const Tool& t : tip.tools)
        if (t.flags & TTF_SUBCLASS)
            unwatch(t.window(), self);
    tips().erase(it);
}

LRESULT CALLBACK tip_proc(HWND self, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto tip = std::make_unique<Tip>();
        tip->self = self;
        tips()[self] = std::move(tip);
        return DefWindowProcW(self, msg, wp, lp);
    }
    Tip* tip = tip_of(self);
    if (!tip)
        return DefWindowProcW(self, msg, wp, lp);
    switch (msg) {
    case TTM_ADDTOOLA:
        return add_tool(*tip, read_info<TOOLINFOA>(lp, true));
    case TTM_ADDTOOLW:
        return add_tool(*tip, read_info<TOOLINFOW>(lp, true));
    case TTM_DELTOOLA:
        return del_tool(*tip, read_info<TOOLINFOA>(lp, false));
    case TTM_DELTOOLW:
        return del_tool(*tip, read_info<TOOLINFOW>(lp, false));
    case TTM_UPDATETIPTEXTA:
        return update_text(*tip, read_info<TOOLINFOA>(lp, true));
    case TTM_UPDATETIPTEXTW:
        return update_text(*tip, read_info<TOOLINFOW>(lp, true));
    case TTM_NEWTOOLRECTA:
        return new_rect(*tip, read_info<TOOLINFOA>(lp, false));
    case TTM_NEWTOOLRECTW:
        return new_rect(*tip, read_info<TOOLINFOW>(lp, false));
    case TTM_RELAYEVENT:
        return relay_event(*tip, lp);
    case TTM_GETTOOLCOUNT:
        return LRESULT(tip->tools.size());
    case TTM_ACTIVATE:
        tip->active = wp != 0;
        if (!tip->active)
            hide(*tip, Phase::Idle);
        return 0;
    case TTM_POP:
        hide(*tip, Phase::Popped);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int previous = tip->max_width;
        tip->max_width = int(lp) < 0 ? -1 : int(lp);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return tip->max_width;
    case TTM_SETTITLEA:
    case TTM_SETTITLEW:
        if (!lp)
            return FALSE;
        tip->title = msg == TTM_SETTITLEA ? widen(reinterpret_cast<LPCSTR>(lp))
                                          : copy(reinterpret_cast<LPCWSTR>(lp));
        return TRUE;
    case TTM_SETTIPTEXTCOLOR:
        tip->text_color = COLORREF(wp);
        return 0;
    case TTM_SETTIPBKCOLOR:
        tip->back_color = COLORREF(wp);
        return 0;
    case TTM_GETTIPTEXTCOLOR:
        return tip->text_color.value_or(GetSysColor(COLOR_INFOTEXT));
    case TTM_GETTIPBKCOLOR:
        return tip->back_color.value_or(GetSysColor(COLOR_INFOBK));
    case TTM_SETDELAYTIME:
        return set_delay(*tip, wp, lp);
    case TTM_GETDELAYTIME:
        return get_delay(*tip, wp);
    case WM_SETFONT:
        tip->font = reinterpret_cast<HFONT>(wp);
        tip->bold.reset();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(body_font(*tip));
    case WM_TIMER:
        if (wp == kInitialTimer)
            show(*tip);
        else if (wp == kAutopopTimer)
            hide(*tip, Phase::Popped);
        return 0;
    case WM_PAINT:
        paint(*tip);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        mouse_on_tip(*tip, msg, wp, lp);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProcW(self, msg, wp, lp);
        forget(self);
        return r;
    }
    default:
        return DefWindowProcW(self, msg, wp, lp);
    }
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
