// Creating and destroying windows, and what a window holds: longs, text and
// properties.
#include "platform/user/hooks.h"
#include "platform/user/menu_bar.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <algorithm>
#include <cstring>

namespace kestrel::user {

namespace {

// Creates and destroys windows, keeps them in order among their siblings, and serves their longs,
// text and properties. Both CreateWindowEx forms fill one argument record and meet in
// create_window, which enters the window in the handle table and its parent's list before sending
// the creation messages. DestroyWindow handles the hook, the owned windows and the hiding, then
// destroy_tree sends the messages and free_window takes each window out of the table. Messages and
// hooks may destroy the very window being worked on, so creation and destruction look the handle
// up again after them and hold a shared pointer meanwhile.
struct CreateArgs {
    DWORD exstyle;
    // Always wide, with an atom spelled "#n" by name_from.
    std::u16string cls_name;
    LPCVOID cls_arg; // the caller's class pointer, handed back in CREATESTRUCT
    std::u16string title;
    // The caller's own pointer, in the caller's character set; null when no title was given, which
    // the wide copy alone could not tell from an empty one.
    LPCVOID title_arg;
    DWORD style;
    int x, y, cx, cy;
    HWND parent;
    // Stored as the window's id, so for a child it carries the control id.
    HMENU menu;
    HINSTANCE instance;
    LPVOID param;
    // Tells which character set the two raw pointers are in, and so which CREATESTRUCT form is
    // sent.
    bool unicode;
};

// Steps run 0, 26, 52 and so on to 182, then start again at 0 with the ninth window.
int cascade_step() {
    static int n = 0;
    return (n++ % 8) * 26;
}

// CW_USEDEFAULT and the other documented defaults for the position and size.
void apply_defaults(CreateArgs& a, bool child) {
    SIZE screen = driver().screen_size();
    // Children and popups get no cascade: a defaulted position or size is simply zero. In both
    // branches x alone decides for x and y, and cx alone for cx and cy, so a y given beside a
    // defaulted x is dropped.
    if (child || (a.style & WS_POPUP)) {
        if (a.x == CW_USEDEFAULT)
            a.x = a.y = 0;
        if (a.cx == CW_USEDEFAULT)
            a.cx = a.cy = 0;
        return;
    }
    if (a.x == CW_USEDEFAULT) {
        // The counter moves only when a position is defaulted. The first such window lands at
        // 24,24 and the second at 50,50.
        int step = cascade_step();
        a.x = 24 + step;
        a.y = 24 + step;
    }
    if (a.cx == CW_USEDEFAULT) {
        // Three quarters of the screen: 1024 by 768 gives 768 by 576.
        a.cx = screen.cx * 3 / 4;
        a.cy = screen.cy * 3 / 4;
    }
}

// Builds the object only. It has no handle, no owner and no place in the parent's list until
// create_window supplies them.
std::shared_ptr<Window> new_window(const CreateArgs& a, std::shared_ptr<WindowClass> cls,
                                   Window* parent) {
    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->unicode = cls->unicode;
    w->style = a.style;
    w->exstyle = a.exstyle;
    w->instance = a.instance;
    // The extra bytes start at zero, and their number fixes the range that read_extra and set_long
    // accept.
    w->extra.assign(static_cast<std::size_t>(cls->wnd_extra), 0);
    w->parent = parent->handle;
    w->id = reinterpret_cast<LONG_PTR>(a.menu);
    w->text = a.title;
    w->window = placed_rect(a.x, a.y, a.cx, a.cy);
    // Client and window are the same until calc_client runs after WM_NCCREATE.
    w->client = w->window;
    w->normal = w->window;
    // Every overlapped window has a caption and clips its siblings; a frame
    // that is raised gets WS_EX_WINDOWEDGE.
    if (!(w->style & (WS_CHILD | WS_POPUP)))
        w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    // Runs after the caption is added above, so every overlapped window gets the edge. WS_CAPTION
    // is two bits, border and dialog frame, hence the comparison with the full mask: a popup with
    // only a border does not count as captioned.
    if (!(w->style & WS_CHILD) &&
        ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & (WS_THICKFRAME | WS_DLGFRAME)) ||
         (w->exstyle & WS_EX_DLGMODALFRAME)))
        w->exstyle |= WS_EX_WINDOWEDGE;
    return w;
}

// Shared by the ANSI and wide structures. The name and class pointers differ in type and are left
// to the caller. Position, size and styles come from the window, not the arguments, so defaults
// already resolved are what the receiver sees.
template <class CS>
void fill_create_struct(CS& cs, const CreateArgs& a, const Window& w) {
    cs.lpCreateParams = a.param;
    cs.hInstance = a.instance;
    cs.hMenu = a.menu;
    cs.hwndParent = a.parent;
    cs.cy = w.window.bottom - w.window.top;
    cs.cx = w.window.right - w.window.left;
    cs.y = w.window.top;
    cs.x = w.window.left;
    cs.style = static_cast<LONG>(w.style);
    cs.dwExStyle = w.exstyle;
}

// Sends a creation message with a CREATESTRUCT in the caller's character
// set; call_proc converts it for a window of the other set.
LRESULT send_create(HWND h, UINT msg, const CreateArgs& a) {
    // A window already gone answers -1. For WM_CREATE that reads as failure; for WM_NCCREATE it is
    // nonzero, and the lookup that follows in create_window catches it.
    Window* w = lookup_window(h);
    if (!w)
        return -1;
    if (a.unicode) {
        // Built afresh for each message, so what a WM_NCCREATE handler writes into its structure
        // does not reach WM_CREATE.
        CREATESTRUCTW cs{};
        fill_create_struct(cs, a, *w);
        cs.lpszName = static_cast<LPCWSTR>(a.title_arg);
        cs.lpszClass = static_cast<LPCWSTR>(a.cls_arg);
        return send(h, msg, 0, reinterpret_cast<LPARAM>(&cs), true);
    }
    CREATESTRUCTA cs{};
    fill_create_struct(cs, a, *w);
    cs.lpszName = static_cast<LPCSTR>(a.title_arg);
    cs.lpszClass = static_cast<LPCSTR>(a.cls_arg);
    return send(h, msg, 0, reinterpret_cast<LPARAM>(&cs), false);
}

// Declared early because create_window has to undo a refused creation.
void free_window(HWND h);

// HCBT_CREATEWND, before the window hears of itself: each hook reads the
// creation structure in its own set and may move or size the window, or
// answer nonzero to refuse it.
bool cbt_create(Window& w, const CreateArgs& a) {
    HWND h = w.handle;
    // Hooks of either character set may be installed, so both forms are prepared. These strings
    // are locals because the structures point into them until call_hooks returns.
    std::string title_a = wide_to_ansi(a.title);
    std::string cls_a = IS_INTRESOURCE(a.cls_arg) ? std::string() : wide_to_ansi(a.cls_name);
    CREATESTRUCTW cw{};
    CREATESTRUCTA ca{};
    fill_create_struct(cw, a, w);
    fill_create_struct(ca, a, w);
    cw.lpszName = a.title_arg ? reinterpret_cast<LPCWSTR>(a.title.c_str()) : nullptr;
    ca.lpszName = a.title_arg ? title_a.c_str() : nullptr;
    // An atom is not a string, so its value is passed on as given instead of its "#n" spelling.
    if (IS_INTRESOURCE(a.cls_arg)) {
        cw.lpszClass = static_cast<LPCWSTR>(a.cls_arg);
        ca.lpszClass = static_cast<LPCSTR>(a.cls_arg);
    } else {
        cw.lpszClass = reinterpret_cast<LPCWSTR>(a.cls_name.c_str());
        ca.lpszClass = cls_a.c_str();
    }
    CBT_CREATEWNDW bw{&cw, HWND_TOP};
    CBT_CREATEWNDA ba{&ca, HWND_TOP};
    LRESULT refused = call_hooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(h),
                                 reinterpret_cast<LPARAM>(&bw), reinterpret_cast<LPARAM>(&ba));
    if (refused) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A hook may have destroyed the window even while allowing it.
    Window* cur = lookup_window(h);
    if (!cur)
        return false;
    // Whichever form a hook changed wins.
    auto moved = [&](const auto& cs) {
        return cs.x != w.window.left || cs.y != w.window.top ||
               cs.cx != w.window.right - w.window.left || cs.cy != w.window.bottom - w.window.top;
    };
    // Compared with the rectangle from before the hooks, which is still unchanged here. If the
    // ANSI form differs in any value, all four are taken from it: a window at 10,10 whose ANSI x
    // was set to 20 ends at 20,10 with its size kept. Otherwise the wide form is used, and if no
    // hook touched it the values are the old ones. When both were changed, the ANSI form wins.
    const bool ansi_moved = moved(ca);
    const int x = ansi_moved ? ca.x : cw.x, y = ansi_moved ? ca.y : cw.y;
    const int cx = ansi_moved ? ca.cx : cw.cx, cy = ansi_moved ? ca.cy : cw.cy;
    cur->window = placed_rect(x, y, cx, cy);
    cur->client = cur->window;
    cur->normal = cur->window;
    return true;
}

// Overlapped windows and anything with a sizing frame have their size limited; plain popups and
// children get the size they ask for.
bool wants_minmax(DWORD style) {
    return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

// Takes its arguments by value because it rewrites parent, position and size on the way. Answers
// null if any stage fails or if the window is destroyed while being created.
HWND create_window(CreateArgs a) {
    // With both WS_CHILD and WS_POPUP set, the window is treated as a popup: it goes under the
    // desktop, and the given parent becomes its owner.
    bool child = (a.style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
    Window* desk = lookup_window(user_state().desktop);
    Window* parent = desk;
    HWND owner = nullptr;
    // Treated as no parent at all, so the window goes under the desktop without an owner, while a
    // WS_CHILD window fails just below.
    if (a.parent == HWND_MESSAGE)
        a.parent = nullptr;
    if (child) {
        parent = a.parent ? checked_window(a.parent) : nullptr;
        if (!parent) {
            // Set only when no parent was given. For a bad handle checked_window has already
            // recorded its own error, which must not be overwritten.
            if (!a.parent)
                SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
    } else if (a.parent) {
        Window* o = checked_window(a.parent);
        if (!o)
            return nullptr;
        // The owner is always a top-level window.
        o = top_level_of(*o);
        // The desktop owns nothing, so naming it as parent gives an unowned window.
        owner = o && !is_desktop(*o) ? o->handle : nullptr;
    }
    // Found before the defaults are applied, so a failed creation does not use up a cascade step.
    auto cls = find_class(a.cls_name, a.instance);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    apply_defaults(a, child);
    // Negative sizes become zero, so the rectangle cannot be turned inside out.
    if (a.cx < 0)
        a.cx = 0;
    if (a.cy < 0)
        a.cy = 0;

    auto wp = new_window(a, cls, parent);
    wp->owner = owner;
    // WS_VISIBLE, WS_MINIMIZE and WS_MAXIMIZE are applied after WM_CREATE.
    DWORD show_bits = wp->style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    // Handlers running during creation see the window hidden and in its normal state; the saved
    // bits choose the ShowWindow call at the end.
    wp->style &= ~show_bits;
    HWND h = to_hwnd(user_state().windows.add(wp));
    // Nothing is linked or counted yet, so dropping the shared pointer undoes everything.
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The handle must be set before link_window, which puts it in the parent's list.
    wp->handle = h;
    // Balanced by the decrement in free_window, so every later exit that disposes of the window
    // must go through there.
    ++cls->windows;
    // A new top-level window goes on top (below the topmost ones); a new
    // child at the bottom of its siblings, so children enumerate in the
    // order they were made.
    link_window(*wp, child ? HWND_BOTTOM : HWND_TOP);
    if (hooked(WH_CBT) && !cbt_create(*wp, a)) {
        // The window has not received a message yet, so it is freed without WM_DESTROY or
        // WM_NCDESTROY.
        if (lookup_window(h))
            free_window(h);
        return nullptr;
    }

    if (wants_minmax(wp->style)) {
        // The limits belong to the window, and the lookup below covers its being destroyed while
        // they are fetched. A requested width of 50 with a minimum of 120 becomes 120; the top
        // left corner stays and the far edges move.
        MINMAXINFO mmi = minmax_info(*wp);
        int cx = std::clamp<int>(a.cx, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
        int cy = std::clamp<int>(a.cy, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
        if (!lookup_window(h))
            return nullptr;
        wp->window.right = wp->window.left + cx;
        wp->window.bottom = wp->window.top + cy;
        wp->normal = wp->window;
    }

    // Zero refuses the window. WM_CREATE was never sent, so no WM_DESTROY follows, only
    // WM_NCDESTROY, and then the window is freed.
    if (!send_create(h, WM_NCCREATE, a)) {
        if (lookup_window(h))
            send(h, WM_NCDESTROY, 0, 0);
        if (lookup_window(h))
            free_window(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!lookup_window(h))
        return nullptr;
    wp->nccreated = true;
    // The client area is worked out before WM_CREATE, so that handler can already lay out children
    // in it.
    calc_client(*wp, wp->window, nullptr);
    // Only -1 refuses here. The window is past its first message, so it goes the full
    // DestroyWindow way. The error is set last, since handlers run during the destruction may
    // change it.
    if (send_create(h, WM_CREATE, a) == -1) {
        if (lookup_window(h))
            DestroyWindow(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!lookup_window(h))
        return nullptr;

    // The size sent is that of the client area, not the whole window.
    RECT cr = wp->client;
    send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right - cr.left, cr.bottom - cr.top));
    // The rectangle is read again because the WM_SIZE handler may have moved the window. The
    // position sent is the client corner as stored, relative to the parent.
    if (Window* w = lookup_window(h))
        send(h, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
    if (!lookup_window(h))
        return nullptr;
    // Sent only after the child has seen its own creation messages, with the message in the low
    // word and the child's id, cut to sixteen bits, in the high word.
    if (child && !(wp->exstyle & WS_EX_NOPARENTNOTIFY))
        send(wp->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, wp->id),
             reinterpret_cast<LPARAM>(h));
    if (!lookup_window(h))
        return nullptr;

    // Minimized wins over maximized if both are asked for. A maximized window is shown even
    // without WS_VISIBLE, while a minimized one without it takes SW_MINIMIZE.
    if (show_bits & WS_MINIMIZE)
        ShowWindow(h, (show_bits & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    else if (show_bits & WS_MAXIMIZE)
        ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (show_bits & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    // Showing runs handlers too, so a handle is answered only if it still names a window.
    return lookup_window(h) ? h : nullptr;
}

// Goes over all handles, since owners keep no list of what they own. Each is looked up when its
// turn comes, because destroying one may take others along, and windows already on their way out
// are skipped. Windows owned by an owned one go in the nested DestroyWindow.
void destroy_owned(HWND owner) {
    for (kernel::HandleValue v : user_state().windows.handles()) {
        Window* w = lookup_window(to_hwnd(v));
        if (w && w->owner == owner && !w->destroying)
            DestroyWindow(w->handle);
    }
}

// WM_DESTROY from the top down, WM_NCDESTROY from the bottom up; each window
// leaves the table after its WM_NCDESTROY.
void destroy_tree(HWND h) {
    // Holds the object through all the handlers below. For a parent P with a child C the order is:
    // P gets WM_DESTROY, C gets WM_DESTROY, C gets WM_NCDESTROY, and P gets WM_NCDESTROY.
    auto keep = share_window(h);
    if (!keep)
        return;
    // Set before the first message, so a DestroyWindow call from a handler returns at once instead
    // of starting a second teardown.
    keep->destroying = true;
    send(h, WM_DESTROY, 0, 0);
    window_gone(*keep);
    // A copy, because each destroyed child takes itself out of the parent's list.
    std::vector<HWND> kids = keep->children;
    for (HWND c : kids)
        if (Window* cw = lookup_window(c); cw && !cw->destroying)
            destroy_tree(c);
    // Children a handler created while we were busy go too.
    while (!keep->children.empty()) {
        // Each branch must remove the front entry or the loop would not end: a dead handle is
        // erased, a child already being destroyed is unlinked, and a live one is unlinked when
        // free_window is reached through destroy_tree.
        HWND c = keep->children.front();
        Window* cw = lookup_window(c);
        if (!cw) {
            keep->children.erase(keep->children.begin());
            continue;
        }
        if (cw->destroying) {
            unlink_window(*cw);
            continue;
        }
        destroy_tree(c);
    }
    // The handle still resolves here, so a WM_NCDESTROY handler can use the window's data; it is
    // freed only afterwards.
    if (lookup_window(h))
        send(h, WM_NCDESTROY, 0, 0);
    // A window's menu bar and system menu are destroyed with it.
    if (const MenuBarCallbacks& callbacks = menu_bar_callbacks(); callbacks.destroyed)
        callbacks.destroyed(h);
    if (lookup_window(h))
        free_window(h);
}

// Removes a window without sending it any message, and does nothing for a handle already gone.
// Both destroy_tree and refused creations end here.
void free_window(HWND h) {
    auto w = share_window(h);
    if (!w)
        return;
    w->destroying = true;
    // On the way through destroy_tree this has already been called once for the same window, so
    // window_gone must bear a second call.
    window_gone(*w);
    purge_window_messages(h);
    // Taken out of the parent's list before the handle leaves the table, so the list does not keep
    // a handle that resolves to nothing.
    unlink_window(*w);
    --w->cls->windows;
    window_dcs_gone(*w);
    auto removed = user_state().windows.remove(kernel::to_value(h));
    // While a message is being sent, callers further up the stack may still hold a plain reference
    // to this window. The object is parked instead of released, so those references stay valid.
    if (user_state().send_depth > 0)
        user_state().graveyard.push_back(std::move(removed));
    if (!w->children.empty()) {
        // Children still listed are freed the same way, again without messages.
        for (HWND c : std::vector<HWND>(w->children))
            free_window(c);
    }
    sync_layers();
}

} // namespace

// The desktop is built by hand because create_window needs it as the parent for other windows. It
// gets no creation messages and is linked under nothing. Its class must be registered beforehand,
// since the lookup result is used without a test.
void create_desktop() {
    UserState& s = user_state();
    auto cls = find_class(u"#32769", nullptr);
    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->unicode = true;
    w->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_POPUP;
    SIZE screen = driver().screen_size();
    w->window = RECT{0, 0, screen.cx, screen.cy};
    w->client = w->window;
    w->normal = w->window;
    ++cls->windows;
    w->handle = to_hwnd(s.windows.add(w));
    s.desktop = w->handle;
}

// Puts the window in its parent's list, which runs from front to back, directly behind the given
// window or at one of the special places. Any old entry is removed first, so the same call also
// moves a window already listed.
void link_window(Window& w, HWND after) {
    Window* parent = lookup_window(w.parent);
    if (!parent)
        return;
    auto& kids = parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), w.handle), kids.end());
    // The window's own style decides its band, not which special handle was passed: HWND_TOP,
    // HWND_TOPMOST and HWND_NOTOPMOST are handled alike, so the style must be up to date before
    // this call.
    bool topmost = (w.exstyle & WS_EX_TOPMOST) != 0;
    auto is_topmost = [](HWND c) {
        Window* cw = lookup_window(c);
        return cw && (cw->exstyle & WS_EX_TOPMOST);
    };
    // Topmost windows stay above the others.
    auto first_plain =
        std::find_if(kids.begin(), kids.end(), [&](HWND c) { return !is_topmost(c); });
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        // Given topmost T1 and T2 above plain A and B, a plain top-level window goes between T2
        // and A, while a topmost one goes in front of T1. Children have no bands and go straight
        // to the front.
        if (topmost || !is_top_level(w))
            kids.insert(kids.begin(), w.handle);
        else
            kids.insert(first_plain, w.handle);
        return;
    }
    if (after == HWND_BOTTOM) {
        // The bottom for a topmost window is the end of the topmost band, still above the first
        // plain window.
        if (topmost && is_top_level(w))
            kids.insert(first_plain, w.handle);
        else
            kids.push_back(w.handle);
        return;
    }
    auto it = std::find(kids.begin(), kids.end(), after);
    // A handle that is not a sibling puts the window in front of all the others.
    if (it == kids.end()) {
        kids.insert(kids.begin(), w.handle);
        return;
    }
    kids.insert(it + 1, w.handle);
}

// The parent link in the window itself stays, so link_window can put it back under the same
// parent.
void unlink_window(Window& w) {
    Window* parent = lookup_window(w.parent);
    if (!parent)
        return;
    auto& kids = parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), w.handle), kids.end());
}

namespace {

// Reads a value of the given width from the extra bytes. Zero is also a legal value, so only the
// last error tells a bad index apart.
LONG_PTR read_extra(const Window& w, int index, std::size_t width) {
    // The negative test must come first, because adding the unsigned width would turn a negative
    // index into a huge or wrapped number. With 8 extra bytes, index 4 is good for a 4-byte read
    // but not for an 8-byte one, as 12 exceeds 8.
    if (index < 0 || index + width > w.extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (width == sizeof(LONG)) {
        LONG v = 0;
        // Copied bytewise because the offset need not be aligned. A LONG is sign-extended into the
        // result, a WORD zero-extended.
        std::memcpy(&v, w.extra.data() + index, sizeof v);
        return v;
    }
    if (width == sizeof(WORD)) {
        WORD v = 0;
        std::memcpy(&v, w.extra.data() + index, sizeof v);
        return v;
    }
    LONG_PTR v = 0;
    std::memcpy(&v, w.extra.data() + index, sizeof v);
    return v;
}

// Indexes from zero up address the extra bytes, negative ones name fields. The width matters only
// for the bytes: fields come back whole, and the narrower entry points cut them.
LONG_PTR get_long(const Window& w, int index, std::size_t width, bool unicode) {
    if (index >= 0)
        return read_extra(w, index, width);
    switch (index) {
    case GWLP_WNDPROC:
        // Depends on both the window's character set and the caller's, so the A and W forms need
        // not answer the same value.
        return proc_for_caller(w.proc, w.unicode, unicode);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w.instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(is_child(w) ? w.parent : w.owner);
    case GWL_ID:
        return w.id;
    case GWL_STYLE:
        // The cast through LONG sign-extends: a style with WS_POPUP, the top bit, comes back as a
        // negative number.
        return static_cast<LONG>(w.style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w.exstyle);
    case GWLP_USERDATA:
        return w.userdata;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Stores a style or extended style between the two notifications. The handle is copied first
// because the window may be destroyed by the first of them.
void set_style(Window& w, int index, DWORD value) {
    STYLESTRUCT ss{index == GWL_STYLE ? w.style : w.exstyle, value};
    HWND h = w.handle;
    send(h, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    Window* cur = lookup_window(h);
    if (!cur)
        return;
    if (index == GWL_STYLE) {
        bool was_visible = cur->style & WS_VISIBLE;
        // Takes the value from the structure, not the argument, so a WM_STYLECHANGING handler can
        // alter what is stored.
        cur->style = ss.styleNew;
        // The layers follow visibility, so other style changes do not call for a sync here.
        if (was_visible != bool(cur->style & WS_VISIBLE))
            sync_layers();
    } else {
        cur->exstyle = ss.styleNew;
    }
    send(h, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
}

LONG_PTR set_long(Window& w, int index, LONG_PTR value, std::size_t width, bool unicode) {
    if (index >= 0) {
        // Reports a bad index itself; the test below repeats the range check only to keep the
        // write from happening.
        LONG_PTR old = read_extra(w, index, width);
        if (index + width > w.extra.size())
            return 0;
        // Copies just the width asked for. On a little-endian machine these are the low bytes of
        // the value, so a word at index 2 changes bytes 2 and 3 alone.
        std::memcpy(w.extra.data() + index, &value, width);
        return old;
    }
    // Read before anything changes, and in the caller's character set. For an unknown index this
    // call also sets the error, so the default case only returns.
    LONG_PTR old = get_long(w, index, width, unicode);
    switch (index) {
    case GWLP_WNDPROC: {
        // A window cannot be left without a procedure: a null one answers
        // the current procedure and leaves it in place.
        if (!value)
            break;
        // Yields the procedure together with the character set it expects. Both are stored, so
        // IsWindowUnicode follows the newest procedure.
        ProcRef p = proc_from_caller(value, unicode);
        w.proc = p.proc;
        w.unicode = p.unicode;
        remember_proc(p.proc, p.unicode);
        break;
    }
    case GWLP_HINSTANCE:
        w.instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        // For a child this is a real move, and the answer is SetParent's. For other windows only
        // the owner link is replaced, and the window stays where it is.
        if (is_child(w))
            return reinterpret_cast<LONG_PTR>(SetParent(w.handle, reinterpret_cast<HWND>(value)));
        w.owner = reinterpret_cast<HWND>(value);
        break;
    case GWL_ID:
        w.id = value;
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE:
        // The notifications may destroy the window, so it is not touched after this call; the old
        // value is already in hand.
        set_style(w, index, static_cast<DWORD>(value));
        break;
    case GWLP_USERDATA:
        w.userdata = value;
        break;
    default:
        return 0;
    }
    return old;
}

// Cuts the text to leave room for the terminator and answers the length without it: "Hello" into a
// buffer of 4 gives "Hel" and 3.
template <class Char, class Conv>
int copy_text(const std::u16string& text, Char* out, int max, Conv conv) {
    if (!out || max <= 0)
        return 0;
    auto s = conv(text);
    int n = std::min<int>(static_cast<int>(s.size()), max - 1);
    std::copy_n(s.begin(), n, out);
    out[n] = 0;
    return n;
}

// Property names are atoms: case does not matter; integer atoms are "#n".
std::vector<std::pair<std::u16string, HANDLE>>::iterator find_prop(Window& w,
                                                                   const std::u16string& key) {
    return std::find_if(w.props.begin(), w.props.end(),
                        [&](auto& p) { return equal_nocase(p.first, key); });
}

bool set_prop(HWND h, const std::u16string& key, HANDLE data) {
    Window* w = checked_window(h);
    if (!w)
        return false;
    auto it = find_prop(*w, key);
    // An existing entry keeps its first spelling and only its data is replaced, so a name is
    // listed once whatever its case.
    if (it != w->props.end())
        it->second = data;
    else
        w->props.emplace_back(key, data);
    return true;
}

HANDLE get_prop(HWND h, const std::u16string& key) {
    Window* w = checked_window(h);
    if (!w)
        return nullptr;
    auto it = find_prop(*w, key);
    // A property stored with null data looks the same as a missing one.
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE remove_prop(HWND h, const std::u16string& key) {
    Window* w = checked_window(h);
    if (!w)
        return nullptr;
    auto it = find_prop(*w, key);
    if (it == w->props.end())
        return nullptr;
    // The handle is saved before the entry goes and is given back to the caller; nothing here
    // closes it.
    HANDLE data = it->second;
    w->props.erase(it);
    return data;
}

} // namespace

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

HWND WINAPI CreateWindowExA(DWORD exstyle, LPCSTR cls, LPCSTR title, DWORD style, int x, int y,
                            int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance,
                            LPVOID param) {
    if (!kernel::gui_thread_check("CreateWindowExA"))
        return nullptr;
    // Checked here because name_from would take null for an atom and go looking for a class named
    // "#0".
    if (!cls) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The raw pointers travel beside the wide copies so that handlers get the caller's own
    // strings. They need to stay valid only until this call returns.
    CreateArgs a{exstyle,  name_from(cls),
                 cls,      title ? ansi_to_wide(title) : std::u16string(),
                 title,    style,
                 x,        y,
                 cx,       cy,
                 parent,   menu,
                 instance, param,
                 false};
    return create_window(std::move(a));
}

HWND WINAPI CreateWindowExW(DWORD exstyle, LPCWSTR cls, LPCWSTR title, DWORD style, int x, int y,
                            int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance,
                            LPVOID param) {
    if (!kernel::gui_thread_check("CreateWindowExW"))
        return nullptr;
    if (!cls) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CreateArgs a{exstyle, name_from(cls), cls,  wide_from(title), title, style, x, y, cx,
                 cy,      parent,         menu, instance,         param, true};
    return create_window(std::move(a));
}

// Answers TRUE when the window is gone or already going, and FALSE for a bad handle, the desktop
// or a hook's refusal.
BOOL WINAPI DestroyWindow(HWND h) {
    if (!kernel::gui_thread_check("DestroyWindow"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || is_desktop(*w)) {
        if (w)
            SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (w->destroying)
        return TRUE;
    // A nonzero answer from a hook keeps the window, and nothing has been changed by then.
    if (hooked(WH_CBT) && call_hooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(h), 0))
        return FALSE;
    // The hook may have destroyed the window itself, which counts as success.
    w = lookup_window(h);
    if (!w)
        return TRUE;
    // Keeps the object readable below, where handlers run between one step and the next.
    auto keep = share_window(h);
    // The parent is told while the child still exists, so it can still ask the child about itself.
    if (is_child(*w) && !(w->exstyle & WS_EX_NOPARENTNOTIFY))
        send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id),
             reinterpret_cast<LPARAM>(h));
    if (!lookup_window(h))
        return TRUE;
    // Owned windows go completely before their owner receives its own WM_DESTROY.
    destroy_owned(h);
    if (!lookup_window(h))
        return TRUE;
    // Hidden before WM_DESTROY is sent; the flags leave position, size, order and activation
    // alone.
    if (keep->style & WS_VISIBLE)
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (!lookup_window(h))
        return TRUE;
    destroy_tree(h);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND h) {
    if (!kernel::gui_thread_check("IsWindow"))
        return FALSE;
    // Uses the plain lookup, so asking about a dead handle does not set the last error as the
    // other calls do.
    return lookup_window(h) != nullptr;
}

BOOL WINAPI IsWindowUnicode(HWND h) {
    if (!kernel::gui_thread_check("IsWindowUnicode"))
        return FALSE;
    Window* w = checked_window(h);
    return w && w->unicode;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND h, int index) {
    if (!kernel::gui_thread_check("GetWindowLongPtrA"))
        return 0;
    Window* w = checked_window(h);
    return w ? get_long(*w, index, sizeof(LONG_PTR), false) : 0;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND h, int index) {
    if (!kernel::gui_thread_check("GetWindowLongPtrW"))
        return 0;
    Window* w = checked_window(h);
    return w ? get_long(*w, index, sizeof(LONG_PTR), true) : 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND h, int index, LONG_PTR v) {
    if (!kernel::gui_thread_check("SetWindowLongPtrA"))
        return 0;
    Window* w = checked_window(h);
    return w ? set_long(*w, index, v, sizeof(LONG_PTR), false) : 0;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND h, int index, LONG_PTR v) {
    if (!kernel::gui_thread_check("SetWindowLongPtrW"))
        return 0;
    Window* w = checked_window(h);
    return w ? set_long(*w, index, v, sizeof(LONG_PTR), true) : 0;
}

LONG WINAPI GetWindowLongA(HWND h, int index) {
    if (!kernel::gui_thread_check("GetWindowLongA"))
        return 0;
    Window* w = checked_window(h);
    // Reads four extra bytes, where the LongPtr forms read a full pointer; a field is cut to its
    // low 32 bits.
    return w ? static_cast<LONG>(get_long(*w, index, sizeof(LONG), false)) : 0;
}

LONG WINAPI GetWindowLongW(HWND h, int index) {
    if (!kernel::gui_thread_check("GetWindowLongW"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<LONG>(get_long(*w, index, sizeof(LONG), true)) : 0;
}

LONG WINAPI SetWindowLongA(HWND h, int index, LONG v) {
    if (!kernel::gui_thread_check("SetWindowLongA"))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    // Style words are unsigned bit sets; keep them from sign-extending.
    LONG_PTR value = (index == GWL_STYLE || index == GWL_EXSTYLE)
                         ? static_cast<LONG_PTR>(static_cast<DWORD>(v))
                         : v;
    return static_cast<LONG>(set_long(*w, index, value, sizeof(LONG), false));
}

LONG WINAPI SetWindowLongW(HWND h, int index, LONG v) {
    if (!kernel::gui_thread_check("SetWindowLongW"))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    // WS_POPUP arrives as a negative LONG. Going through DWORD makes it 0x80000000 instead of a
    // value with all upper bits set.
    LONG_PTR value = (index == GWL_STYLE || index == GWL_EXSTYLE)
                         ? static_cast<LONG_PTR>(static_cast<DWORD>(v))
                         : v;
    return static_cast<LONG>(set_long(*w, index, value, sizeof(LONG), true));
}

// Words are the extra bytes; of the fields, only those whose low word means
// something alone are read, and none is written: a procedure, a handle or a
// style cut to sixteen bits would be no value at all.
WORD WINAPI GetWindowWord(HWND h, int index) {
    // Decides up front which indexes are accepted; for the fields, the low word is then cut from
    // what get_long answers.
    const bool taken =
        index >= 0 || index == GWLP_ID || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT;
    return word_entry("GetWindowWord", h, taken,
                      [&](Window& w) { return get_long(w, index, sizeof(WORD), true); });
}

WORD WINAPI SetWindowWord(HWND h, int index, WORD v) {
    return word_entry("SetWindowWord", h, index >= 0,
                      [&](Window& w) { return set_long(w, index, v, sizeof(WORD), true); });
}

int WINAPI GetDlgCtrlID(HWND h) {
    if (!kernel::gui_thread_check("GetDlgCtrlID"))
        return 0;
    Window* w = checked_window(h);
    // A window that is not a child may hold a menu handle in its id, so it answers 0.
    return w && is_child(*w) ? static_cast<int>(w->id) : 0;
}

HWND WINAPI GetDlgItem(HWND parent, int id) {
    if (!kernel::gui_thread_check("GetDlgItem"))
        return nullptr;
    Window* p = checked_window(parent);
    if (!p)
        return nullptr;
    // Direct children only, from the front; when two share an id, the one nearer the front is
    // found.
    for (HWND c : p->children)
        if (Window* cw = lookup_window(c); cw && static_cast<int>(cw->id) == id)
            return c;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

namespace {

// GetWindowText asks the window itself (WM_GETTEXT), in the caller's
// character set.
template <class Char, class Send>
int window_text(const char* api, HWND h, Char* out, int max, Send send_message) {
    if (!kernel::gui_thread_check(api) || !checked_window(h) || !out || max <= 0)
        return 0;
    // Cleared first, so a window that leaves WM_GETTEXT unanswered gives an empty string. The
    // length returned is whatever the window answers.
    out[0] = 0;
    return static_cast<int>(
        send_message(h, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(out)));
}

} // namespace

int WINAPI GetWindowTextA(HWND h, LPSTR out, int max) {
    return window_text("GetWindowTextA", h, out, max, SendMessageA);
}

int WINAPI GetWindowTextW(HWND h, LPWSTR out, int max) {
    return window_text("GetWindowTextW", h, out, max, SendMessageW);
}

int WINAPI InternalGetWindowText(HWND h, LPWSTR out, int max) {
    if (!kernel::gui_thread_check("InternalGetWindowText"))
        return 0;
    Window* w = checked_window(h);
    // Reads the stored text directly and sends no message, so the window's own handling of
    // WM_GETTEXT has no say here.
    return w ? copy_text(w->text, out, max, [](auto& s) { return s; }) : 0;
}

int WINAPI GetWindowTextLengthA(HWND h) {
    if (!kernel::gui_thread_check("GetWindowTextLengthA"))
        return 0;
    if (!checked_window(h))
        return 0;
    return static_cast<int>(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0));
}

int WINAPI GetWindowTextLengthW(HWND h) {
    if (!kernel::gui_thread_check("GetWindowTextLengthW"))
        return 0;
    if (!checked_window(h))
        return 0;
    return static_cast<int>(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextA(HWND h, LPCSTR text) {
    if (!kernel::gui_thread_check("SetWindowTextA"))
        return FALSE;
    if (!checked_window(h))
        return FALSE;
    // The window decides whether the text changes, and its nonzero answer is reported as success.
    return SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

BOOL WINAPI SetWindowTextW(HWND h, LPCWSTR text) {
    if (!kernel::gui_thread_check("SetWindowTextW"))
        return FALSE;
    if (!checked_window(h))
        return FALSE;
    return SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

BOOL WINAPI SetPropA(HWND h, LPCSTR key, HANDLE data) {
    if (!kernel::gui_thread_check("SetPropA"))
        return FALSE;
    // A null key would otherwise be stored as the integer atom "#0".
    if (!key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return set_prop(h, name_from(key), data);
}

BOOL WINAPI SetPropW(HWND h, LPCWSTR key, HANDLE data) {
    if (!kernel::gui_thread_check("SetPropW"))
        return FALSE;
    if (!key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return set_prop(h, name_from(key), data);
}

HANDLE WINAPI GetPropA(HWND h, LPCSTR key) {
    if (!kernel::gui_thread_check("GetPropA"))
        return nullptr;
    // A null key answers null like a missing property, without setting an error.
    return key ? get_prop(h, name_from(key)) : nullptr;
}

HANDLE WINAPI GetPropW(HWND h, LPCWSTR key) {
    if (!kernel::gui_thread_check("GetPropW"))
        return nullptr;
    return key ? get_prop(h, name_from(key)) : nullptr;
}

HANDLE WINAPI RemovePropA(HWND h, LPCSTR key) {
    if (!kernel::gui_thread_check("RemovePropA"))
        return nullptr;
    return key ? remove_prop(h, name_from(key)) : nullptr;
}

HANDLE WINAPI RemovePropW(HWND h, LPCWSTR key) {
    if (!kernel::gui_thread_check("RemovePropW"))
        return nullptr;
    return key ? remove_prop(h, name_from(key)) : nullptr;
}

// Answers -1 when there is nothing to enumerate or the call is refused, otherwise the last
// callback's answer; a zero stops the walk and is returned.
int WINAPI EnumPropsA(HWND h, PROPENUMPROCA fn) {
    if (!kernel::gui_thread_check("EnumPropsA"))
        return -1;
    Window* w = checked_window(h);
    if (!w || !fn)
        return -1;
    auto props = w->props; // the callback may change the list
    int last = -1;
    for (auto& [key, data] : props) {
        // This string lives for one callback only, so a callback that wants the name later must
        // copy it.
        std::string name = wide_to_ansi(key);
        last = fn(h, name.c_str(), data);
        if (!last)
            break;
    }
    return last;
}

int WINAPI EnumPropsW(HWND h, PROPENUMPROCW fn) {
    if (!kernel::gui_thread_check("EnumPropsW"))
        return -1;
    Window* w = checked_window(h);
    if (!w || !fn)
        return -1;
    // The copy also keeps the key strings alive: the callback gets pointers into it, and they hold
    // even if it removes the property.
    auto props = w->props;
    int last = -1;
    for (auto& [key, data] : props) {
        last = fn(h, key.c_str(), data);
        if (!last)
            break;
    }
    return last;
}
