// Where windows are: rectangles, coordinate mapping, hit testing by point,
// SetWindowPos and ShowWindow with the messages they send.
#include "platform/user/hooks.h"
#include "platform/user/look/nonclient.h"
#include "platform/user/menu_bar.h"
#include "platform/user/sysparams.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <algorithm>

namespace kestrel::user {

void offset_rect(RECT& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// Right and bottom are exclusive, so equal edges already mean empty, and so do crossed ones.
bool rect_empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that do not meet give crossed edges, which become all zeros. {0,0,10,10} and
// {20,0,30,10} first make {20,0,10,10}, then {0,0,0,0}.
RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (rect_empty(r))
        return RECT{0, 0, 0, 0};
    return r;
}

// Position and size are limited separately before they are added, so the right and bottom edges
// stay within twice kCoordLimit. A negative size becomes zero.
RECT placed_rect(int x, int y, int cx, int cy) {
    x = std::clamp(x, -kCoordLimit, kCoordLimit);
    y = std::clamp(y, -kCoordLimit, kCoordLimit);
    cx = std::clamp(cx, 0, kCoordLimit);
    cy = std::clamp(cy, 0, kCoordLimit);
    return RECT{x, y, x + cx, y + cy};
}

POINT client_origin(const Window& w) {
    POINT p{0, 0};
    const Window* cur = &w;
    while (cur && !is_desktop(*cur)) {
        p.x += cur->client.left;
        p.y += cur->client.top;
        cur = lookup_window(cur->parent);
    }
    return p;
}

namespace {
POINT parent_origin(const Window& w) {
    Window* p = lookup_window(w.parent);
    return p ? client_origin(*p) : POINT{0, 0};
}
} // namespace

RECT window_rect_screen(const Window& w) {
    RECT r = w.window;
    POINT o = parent_origin(w);
    offset_rect(r, o.x, o.y);
    return r;
}

RECT client_rect_screen(const Window& w) {
    RECT r = w.client;
    POINT o = parent_origin(w);
    offset_rect(r, o.x, o.y);
    return r;
}

bool really_visible(const Window& w) {
    const Window* cur = &w;
    while (cur && !is_desktop(*cur)) {
        if (!(cur->style & WS_VISIBLE))
            return false;
        cur = lookup_window(cur->parent);
    }
    return cur != nullptr;
}

int ncl_menu_height(const Window& w, const RECT* window_rect) {
    if (is_child(w) || w.id == 0)
        return 0;
    const MenuBarCallbacks& callbacks = menu_bar_callbacks();
    if (!callbacks.height)
        return look::kMenuBar;
    RECT wr = window_rect ? *window_rect : window_rect_screen(w);
    RECT bar = look::nc_layout(wr, w.style, w.exstyle, true).menu;
    return callbacks.height(w.handle, reinterpret_cast<HMENU>(w.id), bar.right - bar.left);
}

bool close_disabled(const Window& w) {
    if (w.cls->style & CS_NOCLOSE)
        return true;
    const MenuBarCallbacks& callbacks = menu_bar_callbacks();
    return callbacks.close_disabled && callbacks.close_disabled(w.handle);
}

namespace {
MenuBarCallbacks& callbacks_slot() {
    static MenuBarCallbacks callbacks;
    return callbacks;
}
} // namespace

void set_menu_bar_callbacks(MenuBarCallbacks callbacks) {
    callbacks_slot() = std::move(callbacks);
}

const MenuBarCallbacks& menu_bar_callbacks() {
    return callbacks_slot();
}

// Fills in the defaults, lets the window change them through WM_GETMINMAXINFO and returns the
// result. The message may destroy the window, so callers must look it up again before using it.
MINMAXINFO minmax_info(Window& w) {
    RECT work = work_area();
    // Only the outer frame: the caption and menu bar stay on the screen.
    int frame = look::nc_layout(RECT{0, 0, 100, 100}, w.style, w.exstyle, false).frame;
    MINMAXINFO mmi{};
    mmi.ptReserved = POINT{w.window.right - w.window.left, w.window.bottom - w.window.top};
    // A maximised window's frame hangs over the edges of the work area, as
    // documented for the default maximised position.
    mmi.ptMaxSize = POINT{work.right - work.left + 2 * frame, work.bottom - work.top + 2 * frame};
    // With a frame of 4 and a work area of 1024x740 at (0,0), the maximised window is 1032x748 at
    // (-4,-4), which puts its client edges at the edges of the work area.
    mmi.ptMaxPosition = POINT{work.left - frame, work.top - frame};
    mmi.ptMinTrackSize = POINT{sys_metric(SM_CXMINTRACK), sys_metric(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{sys_metric(SM_CXMAXTRACK), sys_metric(SM_CYMAXTRACK)};
    // If the metrics supply no usable limit, the maximum is taken a little above the maximised
    // size.
    if (mmi.ptMaxTrackSize.x <= 0)
        mmi.ptMaxTrackSize = POINT{mmi.ptMaxSize.x + 24, mmi.ptMaxSize.y + 24};
    // A child without a sizing border may shrink to nothing.
    if (!(w.style & WS_THICKFRAME) && is_child(w))
        mmi.ptMinTrackSize = POINT{0, 0};
    HWND h = w.handle;
    send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The handler may have left the maximum below the minimum; the minimum wins.
    mmi.ptMaxTrackSize.x = std::max(mmi.ptMaxTrackSize.x, mmi.ptMinTrackSize.x);
    mmi.ptMaxTrackSize.y = std::max(mmi.ptMaxTrackSize.y, mmi.ptMinTrackSize.y);
    return mmi;
}

void calc_client(Window& w, const RECT& window_rect, WINDOWPOS* pos) {
    HWND h = w.handle;
    if (!pos) {
        RECT r = window_rect;
        send(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
        if (Window* cur = lookup_window(h)) {
            if (r.right < r.left)
                r.right = r.left;
            if (r.bottom < r.top)
                r.bottom = r.top;
            cur->client = r;
        }
        return;
    }
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = window_rect;
    p.rgrc[1] = w.window;
    p.rgrc[2] = w.client;
    p.lppos = pos;
    send(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (Window* cur = lookup_window(h)) {
        RECT r = p.rgrc[0];
        if (r.right < r.left)
            r.right = r.left;
        if (r.bottom < r.top)
            r.bottom = r.top;
        cur->client = r;
    }
}

namespace {

bool same_size(const RECT& a, int cx, int cy) {
    return a.right - a.left == cx && a.bottom - a.top == cy;
}

// The parts of the parent a window leaves or newly covers, in the parent's
// client coordinates; the siblings below it and the parent repaint there.
void expose_in_parent(Window& w, const RECT& area) {
    Window* parent = lookup_window(w.parent);
    if (!parent || rect_empty(area))
        return;
    if (is_desktop(*parent)) {
        damage_screen(area);
        return;
    }
    gdi::Region r(area);
    redraw(*parent, &r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void invalidate_whole(Window& w) {
    redraw(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Owned windows stay above their owner, in the order they had.
void keep_owned_above(Window& owner) {
    Window* desk = lookup_window(user_state().desktop);
    auto& kids = desk->children;
    std::vector<HWND> owned;
    for (HWND c : kids)
        if (Window* cw = lookup_window(c); cw && cw->owner == owner.handle)
            owned.push_back(c);
    if (owned.empty())
        return;
    kids.erase(std::remove_if(
                   kids.begin(), kids.end(),
                   [&](HWND c) { return std::find(owned.begin(), owned.end(), c) != owned.end(); }),
               kids.end());
    auto at = std::find(kids.begin(), kids.end(), owner.handle);
    kids.insert(at, owned.begin(), owned.end());
}

// Applies a position already agreed through WM_WINDOWPOSCHANGING.
void apply_pos(Window& w, WINDOWPOS& pos, const RECT& new_window) {
    RECT old_window = w.window;
    RECT old_client = w.client;
    bool was_visible = w.style & WS_VISIBLE;
    UINT f = pos.flags;

    if (!(f & SWP_NOSIZE) || !(f & SWP_NOMOVE) || (f & SWP_FRAMECHANGED)) {
        calc_client(w, new_window, &pos);
        if (!lookup_window(pos.hwnd))
            return;
    }
    // Children keep their place in the parent's client area, so nothing of
    // theirs moves when we do.
    w.window = new_window;
    if ((f & SWP_NOSIZE) && (f & SWP_NOMOVE) && !(f & SWP_FRAMECHANGED))
        w.client = old_client;

    if (!(f & SWP_NOZORDER) && !is_desktop(w)) {
        link_window(w, pos.hwndInsertAfter);
        if (is_top_level(w) && !(f & SWP_NOOWNERZORDER))
            keep_owned_above(w);
    }
    if (f & SWP_SHOWWINDOW)
        w.style |= WS_VISIBLE;
    if (f & SWP_HIDEWINDOW)
        w.style &= ~WS_VISIBLE;
    if (f & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
        w.redraw_off = false;
    bool now_visible = w.style & WS_VISIBLE;

    if (is_top_level(w))
        ensure_surface(w);
    sync_layers();

    if (f & SWP_NOREDRAW)
        return;
    bool moved = old_window.left != w.window.left || old_window.top != w.window.top;
    bool sized =
        !same_size(old_window, w.window.right - w.window.left, w.window.bottom - w.window.top);
    if (was_visible && !now_visible) {
        if (!is_top_level(w))
            expose_in_parent(w, old_window);
        return;
    }
    if (!now_visible)
        return;
    if (!was_visible) {
        invalidate_whole(w);
        if (!is_top_level(w))
            expose_in_parent(w, w.window);
        return;
    }
    if (!is_top_level(w) && (moved || sized || !(f & SWP_NOZORDER))) {
        expose_in_parent(w, old_window);
        invalidate_whole(w);
        return;
    }
    if (f & SWP_FRAMECHANGED) {
        invalidate_whole(w);
        return;
    }
    if (sized) {
        UINT cs = w.cls->style;
        int ow = old_client.right - old_client.left, oh = old_client.bottom - old_client.top;
        int nw = w.client.right - w.client.left, nh = w.client.bottom - w.client.top;
        // The frame is drawn again whatever the class says; the client area
        // only where CS_HREDRAW / CS_VREDRAW or new room asks for it.
        gdi::Region frame_only;
        redraw(w, &frame_only, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
        if ((cs & CS_HREDRAW && ow != nw) || (cs & CS_VREDRAW && oh != nh)) {
            invalidate_whole(w);
            return;
        }
        // Only what was not there before needs painting.
        gdi::Region fresh(0, 0, nw, nh);
        fresh.subtract(RECT{0, 0, ow, oh});
        if (!fresh.empty())
            redraw(w, &fresh, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

} // namespace

bool set_window_pos(Window& w, HWND after, int x, int y, int cx, int cy, UINT flags) {
    HWND h = w.handle;
    if (is_desktop(w)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (w.style & WS_VISIBLE)
        flags &= ~SWP_SHOWWINDOW;
    else
        flags &= ~SWP_HIDEWINDOW;
    if (cx < 0)
        cx = 0;
    if (cy < 0)
        cy = 0;
    if (!(flags & SWP_NOSIZE) && same_size(w.window, cx, cy))
        flags |= SWP_NOSIZE;
    if (!(flags & SWP_NOMOVE) && w.window.left == x && w.window.top == y)
        flags |= SWP_NOMOVE;
    if (after == h)
        flags |= SWP_NOZORDER;
    if (!(flags & SWP_NOZORDER) && after != HWND_TOP && after != HWND_BOTTOM &&
        after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        Window* a = lookup_window(after);
        if (!a || a->parent != w.parent)
            flags |= SWP_NOZORDER;
    }
    if (!(flags & SWP_NOZORDER) && is_top_level(w)) {
        if (after == HWND_TOPMOST)
            w.exstyle |= WS_EX_TOPMOST;
        else if (after == HWND_NOTOPMOST)
            w.exstyle &= ~WS_EX_TOPMOST;
    }

    WINDOWPOS pos{h,
                  after,
                  (flags & SWP_NOMOVE) ? int(w.window.left) : x,
                  (flags & SWP_NOMOVE) ? int(w.window.top) : y,
                  (flags & SWP_NOSIZE) ? int(w.window.right - w.window.left) : cx,
                  (flags & SWP_NOSIZE) ? int(w.window.bottom - w.window.top) : cy,
                  flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!lookup_window(h))
            return false;
        pos.hwnd = h;
        if (pos.x == w.window.left && pos.y == w.window.top)
            pos.flags |= SWP_NOMOVE;
        if (same_size(w.window, pos.cx, pos.cy))
            pos.flags |= SWP_NOSIZE;
    }
    RECT new_window = placed_rect(pos.x, pos.y, pos.cx, pos.cy);
    const RECT old_client = w.client;
    apply_pos(w, pos, new_window);
    if (!lookup_window(h))
        return false;
    // WM_WINDOWPOSCHANGED also says whether the client area kept its size
    // and its place in the parent.
    if (same_size(w.client, old_client.right - old_client.left, old_client.bottom - old_client.top))
        pos.flags |= SWP_NOCLIENTSIZE;
    if (w.client.left == old_client.left && w.client.top == old_client.top)
        pos.flags |= SWP_NOCLIENTMOVE;

    if (is_top_level(w)) {
        if ((pos.flags & SWP_HIDEWINDOW))
            window_gone(w);
        else if (!(pos.flags & SWP_NOACTIVATE) && (w.style & WS_VISIBLE) &&
                 !(w.style & WS_DISABLED) && !(w.exstyle & WS_EX_NOACTIVATE))
            activate_window(h, WA_ACTIVE);
    } else if (pos.flags & SWP_HIDEWINDOW) {
        window_gone(w);
    } else if (!(pos.flags & SWP_NOACTIVATE) && is_child(w)) {
        // A child "activated" by a position change is told (MDI windows
        // take it as their activation).
        send(h, WM_CHILDACTIVATE, 0, 0);
    }
    if (!lookup_window(h))
        return false;
    // The flags the change actually had, as WM_WINDOWPOSCHANGED reports them.
    send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return true;
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

BOOL WINAPI GetWindowRect(HWND h, LPRECT out) {
    if (!kernel::gui_thread_check("GetWindowRect"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || !out)
        return FALSE;
    *out = window_rect_screen(*w);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND h, LPRECT out) {
    if (!kernel::gui_thread_check("GetClientRect"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || !out)
        return FALSE;
    *out = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT r, DWORD style, BOOL menu, DWORD exstyle) {
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Overlapped windows always have a caption.
    if (!(style & (WS_CHILD | WS_POPUP)))
        style |= WS_CAPTION;
    RECT in = look::nc_insets(style, exstyle, menu != FALSE);
    r->left -= in.left;
    r->top -= in.top;
    r->right += in.right;
    r->bottom += in.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(r, style, menu, 0);
}

BOOL WINAPI ClientToScreen(HWND h, LPPOINT p) {
    if (!kernel::gui_thread_check("ClientToScreen"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || !p)
        return FALSE;
    POINT o = client_origin(*w);
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND h, LPPOINT p) {
    if (!kernel::gui_thread_check("ScreenToClient"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || !p)
        return FALSE;
    POINT o = client_origin(*w);
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
    if (!kernel::gui_thread_check("MapWindowPoints"))
        return 0;
    Window* a = from ? checked_window(from) : lookup_window(user_state().desktop);
    Window* b = to ? checked_window(to) : lookup_window(user_state().desktop);
    if (!a || !b)
        return 0;
    POINT oa = client_origin(*a), ob = client_origin(*b);
    int dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (UINT i = 0; pts && i < n; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    SetLastError(0);
    return MAKELONG(dx, dy);
}

namespace {

// Right and bottom edges are outside. A shape narrows the hit further and is tested relative to
// the window's top left corner, not the screen.
bool window_contains(const Window& w, POINT screen) {
    RECT r = window_rect_screen(w);
    if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom)
        return false;
    if (w.shape)
        return w.shape->contains(screen.x - r.left, screen.y - r.top);
    return true;
}

// The deepest visible window under a screen point, by window rectangles.
HWND deepest_at(Window& w, POINT screen) {
    if (w.style & WS_MINIMIZE)
        return w.handle;
    RECT cr = client_rect_screen(w);
    if (screen.x < cr.left || screen.x >= cr.right || screen.y < cr.top || screen.y >= cr.bottom)
        return w.handle;
    for (HWND c : w.children) {
        Window* cw = lookup_window(c);
        if (!cw || !(cw->style & WS_VISIBLE) || !window_contains(*cw, screen))
            continue;
        // Disabled windows are passed over, as documented: the click goes
        // to what lies beneath.
        if (cw->style & WS_DISABLED)
            continue;
        return deepest_at(*cw, screen);
    }
    return w.handle;
}

HWND child_at(HWND parent, POINT pt, UINT flags) {
    Window* p = checked_window(parent);
    if (!p)
        return nullptr;
    RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!is_desktop(*p) &&
        (pt.x < cr.left || pt.x >= cr.right || pt.y < cr.top || pt.y >= cr.bottom))
        return nullptr;
    POINT o = client_origin(*p);
    POINT screen{pt.x + o.x, pt.y + o.y};
    for (HWND c : p->children) {
        Window* cw = lookup_window(c);
        if (!cw)
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(cw->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (cw->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (cw->exstyle & WS_EX_TRANSPARENT))
            continue;
        if (window_contains(*cw, screen))
            return c;
    }
    return parent;
}

} // namespace

HWND kestrel::user::window_at_below(POINT pt, HWND above) {
    Window* over = above ? lookup_window(above) : nullptr;
    const bool child = over && is_child(*over);
    Window* parent = lookup_window(child ? over->parent : user_state().desktop);
    if (!parent)
        return user_state().desktop;
    bool past = !over;
    for (HWND c : parent->children) {
        if (!past) {
            past = c == above;
            continue;
        }
        Window* cw = lookup_window(c);
        if (!cw || !(cw->style & WS_VISIBLE) || !window_contains(*cw, pt))
            continue;
        // Children that are disabled are passed over, as deepest_at does.
        if (child && (cw->style & WS_DISABLED))
            continue;
        return deepest_at(*cw, pt);
    }
    return parent->handle;
}

HWND WINAPI WindowFromPoint(POINT pt) {
    if (!kernel::gui_thread_check("WindowFromPoint"))
        return nullptr;
    return window_at_below(pt, nullptr);
}

HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
    if (!kernel::gui_thread_check("ChildWindowFromPointEx"))
        return nullptr;
    return child_at(parent, pt, flags);
}

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
    if (!kernel::gui_thread_check("ChildWindowFromPoint"))
        return nullptr;
    return child_at(parent, pt, CWP_ALL);
}

HWND WINAPI RealChildWindowFromPoint(HWND parent, POINT pt) {
    if (!kernel::gui_thread_check("RealChildWindowFromPoint"))
        return nullptr;
    return child_at(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

BOOL WINAPI SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    if (!kernel::gui_thread_check("SetWindowPos"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    auto keep = share_window(h);
    return set_window_pos(*w, after, x, y, cx, cy, flags);
}

BOOL WINAPI MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
    // The null insert-after value has no effect because SWP_NOZORDER is set.
    return SetWindowPos(h, nullptr, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND h) {
    // SWP_NOACTIVATE is left out, so raising a visible, enabled top-level window also activates
    // it.
    return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

// A batch of position requests, stored as given and carried out by EndDeferWindowPos.
struct DeferredPos {
    std::vector<WINDOWPOS> items;
};

kernel::HandleTable<DeferredPos>& defer_table() {
    static kernel::HandleTable<DeferredPos> table(kernel::HandleKind::DeferPos);
    return table;
}

} // namespace

HDWP WINAPI BeginDeferWindowPos(int n) {
    if (!kernel::gui_thread_check("BeginDeferWindowPos"))
        return nullptr;
    if (n < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return kernel::to_handle<HDWP>(defer_table().add(std::make_shared<DeferredPos>()));
}

HDWP WINAPI DeferWindowPos(HDWP d, HWND h, HWND after, int x, int y, int cx, int cy, UINT f) {
    if (!kernel::gui_thread_check("DeferWindowPos"))
        return nullptr;
    DeferredPos* dp = defer_table().get(kernel::to_value(d));
    if (!dp) {
        SetLastError(ERROR_INVALID_DWP_HANDLE);
        return nullptr;
    }
    if (!checked_window(h))
        return nullptr;
    dp->items.push_back(WINDOWPOS{h, after, x, y, cx, cy, f});
    return d;
}

BOOL WINAPI EndDeferWindowPos(HDWP d) {
    if (!kernel::gui_thread_check("EndDeferWindowPos"))
        return FALSE;
    auto dp = defer_table().remove(kernel::to_value(d));
    if (!dp) {
        SetLastError(ERROR_INVALID_DWP_HANDLE);
        return FALSE;
    }
    BOOL ok = TRUE;
    for (auto& p : dp->items)
        if (lookup_window(p.hwnd))
            ok &= SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
    return ok;
}

namespace {

SIZE minimized_size() {
    return SIZE{std::max(sys_metric(SM_CXMINIMIZED), 160),
                std::max(sys_metric(SM_CYMINIMIZED), 24)};
}

// The place of the slot'th minimised window along the bottom of a parent's
// client area `area` wide and high, left to right, rows upwards.
RECT minimized_slot(int slot, SIZE area) {
    const SIZE m = minimized_size();
    const int per_row = std::max(1, static_cast<int>(area.cx / m.cx));
    const int x = (slot % per_row) * m.cx;
    const int bottom = area.cy - (slot / per_row) * m.cy;
    return RECT{x, bottom - m.cy, x + m.cx, bottom};
}

SIZE parent_area(const Window& w) {
    Window* p = lookup_window(w.parent);
    if (!p || is_top_level(w))
        return screen_metrics();
    return SIZE{p->client.right - p->client.left, p->client.bottom - p->client.top};
}

RECT minimized_rect(const Window& w) {
    // Where the host shows minimised windows, a top-level one goes out of
    // sight, as Win32 hides it.
    if (is_top_level(w) && minimized_arrangement() == ARW_HIDE) {
        const SIZE m = minimized_size();
        return RECT{-32000, -32000, -32000 + m.cx, -32000 + m.cy};
    }
    int slot = 0;
    if (Window* p = lookup_window(w.parent))
        for (HWND c : p->children)
            if (Window* cw = lookup_window(c); cw && cw != &w && (cw->style & WS_MINIMIZE))
                ++slot;
    return minimized_slot(slot, parent_area(w));
}

// Leaves the minimised or maximised state and answers the restored rect.
RECT restored_rect(Window& w) {
    // Only reads the saved rectangle; ShowWindow itself changes the state bits.
    return w.normal;
}

} // namespace

// Lines up the minimised windows among a parent's children (the desktop's
// top-level windows for null) along its bottom; answers a row's height, or 0
// when there is nothing to arrange.
UINT WINAPI ArrangeIconicWindows(HWND parent) {
    if (!kernel::gui_thread_check("ArrangeIconicWindows"))
        return 0;
    Window* p = parent ? checked_window(parent) : lookup_window(user_state().desktop);
    if (!p)
        return 0;
    const bool top_level = is_desktop(*p);
    if (top_level && minimized_arrangement() == ARW_HIDE)
        return 0;
    std::vector<HWND> iconic;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (Window* cw = lookup_window(*it); cw && (cw->style & WS_MINIMIZE))
            iconic.push_back(*it);
    if (iconic.empty())
        return 0;
    const SIZE area =
        top_level ? screen_metrics()
                  : SIZE{p->client.right - p->client.left, p->client.bottom - p->client.top};
    for (std::size_t i = 0; i < iconic.size(); ++i) {
        RECT r = minimized_slot(static_cast<int>(i), area);
        SetWindowPos(iconic[i], nullptr, r.left, r.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return static_cast<UINT>(minimized_size().cy);
}

BOOL WINAPI ShowWindow(HWND h, int cmd) {
    if (!kernel::gui_thread_check("ShowWindow"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    auto keep = share_window(h);
    bool was_visible = w->style & WS_VISIBLE;
    UINT swp = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    bool show = true;
    RECT target = w->window;
    bool change_rect = false;
    DWORD old_state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    DWORD new_state = old_state;

    switch (cmd) {
    case SW_HIDE:
        if (!was_visible)
            return FALSE;
        show = false;
        swp |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
        new_state = WS_MINIMIZE;
        swp |= SWP_SHOWWINDOW;
        if (cmd != SW_SHOWMINIMIZED)
            swp |= SWP_NOACTIVATE;
        break;
    case SW_SHOWMAXIMIZED:
        new_state = WS_MAXIMIZE;
        swp |= SWP_SHOWWINDOW;
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
        if (cmd == SW_SHOWNOACTIVATE && old_state)
            new_state = 0;
        break;
    case SW_SHOW:
        swp |= SWP_SHOWWINDOW;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        swp |= SWP_SHOWWINDOW;
        if (old_state)
            new_state = 0;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!is_top_level(*w))
        swp |= SWP_NOACTIVATE | SWP_NOZORDER;
    else if (!(swp & SWP_NOACTIVATE))
        swp &= ~SWP_NOZORDER;

    if (new_state != old_state && hooked(WH_CBT)) {
        if (call_hooks(WH_CBT, HCBT_MINMAX, reinterpret_cast<WPARAM>(h), cmd))
            return was_visible;
        w = lookup_window(h);
        if (!w)
            return FALSE;
    }

    if (new_state != old_state) {
        if (old_state & WS_MINIMIZE) {
            // Asked before a minimised window opens again.
            if (!send(h, WM_QUERYOPEN, 0, 0))
                return was_visible;
            if (!(w = lookup_window(h)))
                return FALSE;
        }
        if (!old_state)
            w->normal = w->window;
        if (new_state == WS_MINIMIZE) {
            target = minimized_rect(*w);
        } else if (new_state == WS_MAXIMIZE) {
            MINMAXINFO mmi = minmax_info(*w);
            if (!(w = lookup_window(h)))
                return FALSE;
            target =
                RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y,
                     mmi.ptMaxPosition.x + mmi.ptMaxSize.x, mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
            if (is_child(*w)) {
                Window* p = lookup_window(w->parent);
                RECT in = look::nc_insets(w->style, w->exstyle, false);
                target = RECT{-in.left, -in.top, p->client.right - p->client.left + in.right,
                              p->client.bottom - p->client.top + in.bottom};
            }
        } else {
            target = restored_rect(*w);
        }
        w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | new_state;
        change_rect = true;
        swp &= ~(SWP_NOSIZE | SWP_NOMOVE);
        swp |= SWP_FRAMECHANGED | SWP_STATECHANGED;
    }

    if (show != was_visible) {
        send(h, WM_SHOWWINDOW, show, 0);
        if (!(w = lookup_window(h)))
            return FALSE;
    }
    if (!change_rect && show == was_visible && !(swp & SWP_SHOWWINDOW && !was_visible)) {
        // Nothing changes but the Z order and activation of a shown window.
        if (!(swp & SWP_NOACTIVATE) && is_top_level(*w))
            set_window_pos(*w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return was_visible;
    }
    set_window_pos(*w, HWND_TOP, target.left, target.top, target.right - target.left,
                   target.bottom - target.top, swp);
    if (!(w = lookup_window(h)))
        return was_visible;
    if (new_state == WS_MINIMIZE && cmd == SW_MINIMIZE && user_state().active == h)
        window_gone(*w);
    return was_visible;
}

BOOL WINAPI ShowOwnedPopups(HWND owner, BOOL show) {
    if (!kernel::gui_thread_check("ShowOwnedPopups"))
        return FALSE;
    if (!checked_window(owner))
        return FALSE;
    for (HWND c : std::vector<HWND>(lookup_window(user_state().desktop)->children)) {
        Window* cw = lookup_window(c);
        if (cw && cw->owner == owner && (cw->style & WS_POPUP))
            ShowWindow(c, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
    return TRUE;
}

BOOL WINAPI IsWindowVisible(HWND h) {
    if (!kernel::gui_thread_check("IsWindowVisible"))
        return FALSE;
    Window* w = lookup_window(h);
    return w && really_visible(*w);
}

BOOL WINAPI IsIconic(HWND h) {
    if (!kernel::gui_thread_check("IsIconic"))
        return FALSE;
    Window* w = lookup_window(h);
    return w && (w->style & WS_MINIMIZE);
}

BOOL WINAPI IsZoomed(HWND h) {
    if (!kernel::gui_thread_check("IsZoomed"))
        return FALSE;
    Window* w = lookup_window(h);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL WINAPI CloseWindow(HWND h) {
    if (!kernel::gui_thread_check("CloseWindow"))
        return FALSE;
    if (!checked_window(h))
        return FALSE;
    ShowWindow(h, SW_MINIMIZE);
    return TRUE;
}

BOOL WINAPI OpenIcon(HWND h) {
    if (!kernel::gui_thread_check("OpenIcon"))
        return FALSE;
    if (!checked_window(h))
        return FALSE;
    ShowWindow(h, SW_SHOWNORMAL);
    return TRUE;
}

BOOL WINAPI GetWindowInfo(HWND h, PWINDOWINFO out) {
    if (!kernel::gui_thread_check("GetWindowInfo"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || !out)
        return FALSE;
    out->rcWindow = window_rect_screen(*w);
    out->rcClient = client_rect_screen(*w);
    out->dwStyle = w->style;
    out->dwExStyle = w->exstyle;
    out->dwWindowStatus = w->active_frame ? WS_ACTIVECAPTION : 0;
    // The frame's width: how far the client area sits inside the window
    // on the left, and above the bottom edge.
    out->cxWindowBorders = static_cast<UINT>(out->rcClient.left - out->rcWindow.left);
    out->cyWindowBorders = static_cast<UINT>(out->rcWindow.bottom - out->rcClient.bottom);
    out->atomWindowType = w->cls->atom;
    out->wCreatorVersion = 0x0400;
    return TRUE;
}

// Draws the caption the other way (bInvert) or as the window's state is,
// and answers whether it looked active before.
BOOL WINAPI FlashWindow(HWND h, BOOL invert) {
    if (!kernel::gui_thread_check("FlashWindow"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    const bool was = w->active_frame;
    const bool active = h == user_state().active;
    SendMessageW(h, WM_NCACTIVATE, invert ? !was : active, 0);
    return was;
}

// Whether any top-level window other than the desktop is visible.
BOOL WINAPI AnyPopup() {
    if (!kernel::gui_thread_check("AnyPopup"))
        return FALSE;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h))
            return TRUE;
    return FALSE;
}

// No shell owns the desktop here.
HWND WINAPI GetShellWindow() {
    return nullptr;
}

BOOL WINAPI GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp) {
    if (!kernel::gui_thread_check("GetWindowPlacement"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || !wp)
        return FALSE;
    wp->flags = 0;
    wp->showCmd = !(w->style & WS_VISIBLE)   ? SW_HIDE
                  : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                             : SW_SHOWNORMAL;
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
    wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->window;
    return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp) {
    if (!kernel::gui_thread_check("SetWindowPlacement"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || !wp)
        return FALSE;
    const RECT& r = wp->rcNormalPosition;
    if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
        w->normal = r;
    else
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(h, static_cast<int>(wp->showCmd));
    return TRUE;
}

BOOL WINAPI EnableWindow(HWND h, BOOL enable) {
    if (!kernel::gui_thread_check("EnableWindow"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    bool was_disabled = w->style & WS_DISABLED;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        send(h, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        send(h, WM_CANCELMODE, 0, 0);
        if (!(w = lookup_window(h)))
            return TRUE;
        w->style |= WS_DISABLED;
        // A disabled window can hold neither the focus nor the capture.
        if (user_state().focus == h || IsChild(h, user_state().focus))
            SetFocus(nullptr);
        if (user_state().capture == h)
            ReleaseCapture();
        send(h, WM_ENABLE, FALSE, 0);
    }
    return was_disabled;
}

BOOL WINAPI IsWindowEnabled(HWND h) {
    if (!kernel::gui_thread_check("IsWindowEnabled"))
        return FALSE;
    Window* w = checked_window(h);
    return w && !(w->style & WS_DISABLED);
}

int WINAPI SetWindowRgn(HWND h, HRGN rgn, BOOL redraw_now) {
    if (!kernel::gui_thread_check("SetWindowRgn"))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    std::optional<gdi::Region> shape;
    if (rgn) {
        gdi::Region* r = gdi::region_from_handle(rgn);
        if (!r) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        shape = *r;
        // The system owns the region from now on.
        gdi::delete_region_handle(rgn);
    }
    RECT old = w->window;
    w->shape = std::move(shape);
    if (is_top_level(*w))
        sync_layers();
    else if (redraw_now)
        expose_in_parent(*w, old);
    if (redraw_now)
        invalidate_whole(*w);
    return 1;
}

int WINAPI GetWindowRgn(HWND h, HRGN rgn) {
    if (!kernel::gui_thread_check("GetWindowRgn"))
        return 0; // ERROR
    Window* w = checked_window(h);
    if (!w)
        return 0;
    gdi::Region* out = gdi::region_from_handle(rgn);
    if (!out || !w->shape)
        return 0;
    *out = *w->shape;
    return out->complexity();
}
