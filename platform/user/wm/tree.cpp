// The window tree: parents, owners, siblings, enumeration and search.
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <algorithm>

#include <unistd.h>

namespace kestrel::user {

namespace {

// Collects first, then calls: callbacks may create or destroy windows.
std::vector<HWND> children_of(const Window& w) {
    return w.children;
}

// Depth first: each child is followed by its own subtree before the next sibling. Handles are
// stored rather than pointers, so the caller can test whether each window still lives.
void descendants(const Window& w, std::vector<HWND>& out) {
    for (HWND c : w.children) {
        out.push_back(c);
        if (Window* cw = lookup_window(c))
            descendants(*cw, out);
    }
}

// A null class or title matches anything. Class names ignore case, titles must be equal to the
// letter, and a class may also be given as its atom: "#49152" matches a class whose atom is 49152.
bool text_matches(const Window& w, const std::u16string* cls, const std::u16string* title) {
    if (cls && !equal_nocase(w.cls->name, *cls)) {
        if (cls->size() < 2 || (*cls)[0] != u'#')
            return false;
        std::u16string atom = u"#" + [&] {
            std::string d = std::to_string(w.cls->atom);
            return std::u16string(d.begin(), d.end());
        }();
        if (atom != *cls)
            return false;
    }
    if (title && w.text != *title)
        return false;
    return true;
}

// Looks at direct children only, in sibling order, with a null parent meaning the desktop. The
// search starts just behind the given window, so passing the last result back finds the next
// match; a window that is not a child of this parent ends it at once.
HWND find_child(HWND parent, HWND after, const std::u16string* cls, const std::u16string* title) {
    Window* p = parent ? checked_window(parent) : lookup_window(user_state().desktop);
    if (!p)
        return nullptr;
    auto kids = p->children;
    auto it = kids.begin();
    if (after) {
        it = std::find(kids.begin(), kids.end(), after);
        if (it == kids.end())
            return nullptr;
        ++it;
    }
    for (; it != kids.end(); ++it) {
        Window* w = lookup_window(*it);
        if (w && text_matches(*w, cls, title))
            return *it;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

// The child list runs from front to back, so next means lower and previous means higher. A window
// missing from the list leaves the iterator at the end, and both neighbour cases test for that
// before stepping.
HWND sibling(const Window& w, UINT cmd) {
    Window* p = lookup_window(w.parent);
    if (!p || p->children.empty())
        return nullptr;
    auto& kids = p->children;
    auto it = std::find(kids.begin(), kids.end(), w.handle);
    switch (cmd) {
    case GW_HWNDFIRST:
        return kids.front();
    case GW_HWNDLAST:
        return kids.back();
    case GW_HWNDNEXT:
        return (it == kids.end() || it + 1 == kids.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == kids.begin() || it == kids.end()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

} // namespace

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

HWND WINAPI GetDesktopWindow() {
    if (!kernel::gui_thread_check("GetDesktopWindow"))
        return nullptr;
    return user_state().desktop;
}

namespace {
// GetParent's answer: a child's parent, a popup's owner, nothing for an
// overlapped window (owned or not) and the desktop.
HWND parent_or_owner(const Window& w) {
    // Tested first, so a child answers its parent even if an owner is recorded.
    if (is_child(w))
        return is_desktop(w) ? nullptr : w.parent;
    return (w.style & WS_POPUP) ? w.owner : nullptr;
}
} // namespace

HWND WINAPI GetParent(HWND h) {
    if (!kernel::gui_thread_check("GetParent"))
        return nullptr;
    Window* w = checked_window(h);
    return w ? parent_or_owner(*w) : nullptr;
}

HWND WINAPI GetAncestor(HWND h, UINT how) {
    if (!kernel::gui_thread_check("GetAncestor"))
        return nullptr;
    Window* w = checked_window(h);
    if (!w || is_desktop(*w))
        return nullptr;
    switch (how) {
    // The plain parent link: a top-level window answers the desktop here, where GetParent would
    // give its owner or null.
    case GA_PARENT:
        return w->parent;
    case GA_ROOT:
        return top_level_of(*w)->handle;
    case GA_ROOTOWNER: {
        // Up the chain GetParent answers, as far as it goes.
        Window* root = w;
        // A child in an owned popup climbs to the popup, then to the popup's owner, and stops
        // where the owner has neither parent nor owner to give. The cap ends the walk if owner
        // links form a ring.
        for (int guard = 0; guard < 10000; ++guard) {
            Window* up = lookup_window(parent_or_owner(*root));
            if (!up || is_desktop(*up))
                break;
            root = up;
        }
        return root->handle;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Moves a window under another parent, or under the desktop for null, keeping its place on the
// screen. Answers the old parent, or null on failure.
HWND WINAPI SetParent(HWND h, HWND new_parent) {
    if (!kernel::gui_thread_check("SetParent"))
        return nullptr;
    Window* w = checked_window(h);
    if (!w || is_desktop(*w))
        return nullptr;
    Window* np = new_parent ? checked_window(new_parent) : lookup_window(user_state().desktop);
    if (!np)
        return nullptr;
    // A window may not become its own descendant.
    for (Window* a = np; a; a = lookup_window(a->parent))
        if (a == w) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    HWND old = w->parent;
    bool visible = w->style & WS_VISIBLE;
    if (visible)
        ShowWindow(h, SW_HIDE);
    // Hiding can run the window's own procedure, which may destroy it, so the pointer is fetched
    // again.
    w = lookup_window(h);
    if (!w)
        return nullptr;
    // Measured before the parent changes, because the stored rectangles are relative to the parent
    // and the offsets below need the old screen position.
    RECT screen = window_rect_screen(*w);
    unlink_window(*w);
    w->parent = np->handle;
    // Only top-level windows have owners; a window moved into another
    // leaves its owner, so it no longer goes when the owner does.
    w->owner = nullptr;
    POINT org = client_origin(*np);
    // With the window at screen x 300, the new client origin at 100 and a stored left of 50, dx is
    // 150. The left edge becomes 200, which is 300 on the screen again.
    int dx = screen.left - org.x - w->window.left;
    int dy = screen.top - org.y - w->window.top;
    offset_rect(w->window, dx, dy);
    offset_rect(w->client, dx, dy);
    // Only a top-level window keeps a surface of its own. The test reads the parent link, so it
    // must come after the new parent is stored.
    if (is_top_level(*w))
        ensure_surface(*w);
    else
        w->surface.reset();
    link_window(*w, HWND_TOP);
    if (visible)
        ShowWindow(h, SW_SHOWNA);
    sync_layers();
    return old;
}

HWND WINAPI GetWindow(HWND h, UINT cmd) {
    if (!kernel::gui_thread_check("GetWindow"))
        return nullptr;
    Window* w = checked_window(h);
    if (!w)
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
        return sibling(*w, cmd);
    case GW_OWNER:
        return is_child(*w) ? nullptr : w->owner;
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front();
    case GW_ENABLEDPOPUP: {
        Window* desk = lookup_window(user_state().desktop);
        // The first match from the top of the z-order: owned directly by this window, visible and
        // not disabled. No match answers null without setting an error.
        for (HWND c : desk->children) {
            Window* cw = lookup_window(c);
            if (cw && cw->owner == h && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED))
                return c;
        }
        return nullptr;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND WINAPI GetNextWindow(HWND h, UINT cmd) {
    return GetWindow(h, cmd);
}

HWND WINAPI GetTopWindow(HWND h) {
    if (!kernel::gui_thread_check("GetTopWindow"))
        return nullptr;
    Window* w = h ? checked_window(h) : lookup_window(user_state().desktop);
    if (!w || w->children.empty())
        return nullptr;
    return w->children.front();
}

// Climbs parent links only while the window is a child, so an owned popup is no child of its
// owner, and a window is not its own child. A grandchild counts, being reached in two steps.
BOOL WINAPI IsChild(HWND parent, HWND h) {
    if (!kernel::gui_thread_check("IsChild"))
        return FALSE;
    Window* w = lookup_window(h);
    while (w && is_child(*w)) {
        if (w->parent == parent)
            return TRUE;
        w = lookup_window(w->parent);
    }
    return FALSE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC fn, LPARAM lp) {
    if (!kernel::gui_thread_check("EnumWindows"))
        return FALSE;
    if (!fn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (HWND h : children_of(*lookup_window(user_state().desktop))) {
        // An earlier callback may have destroyed this window, and its handle is then skipped.
        // Windows created during the enumeration are not in the copied list and are not reported.
        if (!lookup_window(h))
            continue;
        if (!fn(h, lp))
            return FALSE;
    }
    return TRUE;
}

BOOL WINAPI EnumThreadWindows(DWORD, WNDENUMPROC fn, LPARAM lp) {
    return EnumWindows(fn, lp);
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp) {
    if (!kernel::gui_thread_check("EnumChildWindows"))
        return FALSE;
    Window* p = parent ? checked_window(parent) : lookup_window(user_state().desktop);
    if (!p || !fn)
        return FALSE;
    std::vector<HWND> all;
    // The whole subtree is listed before the first callback, so callbacks cannot disturb the
    // recursion. With a null parent this covers windows at every depth.
    descendants(*p, all);
    for (HWND h : all) {
        if (!lookup_window(h))
            continue;
        if (!fn(h, lp))
            return FALSE;
    }
    return TRUE;
}

HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR cls, LPCWSTR title) {
    if (!kernel::gui_thread_check("FindWindowExW"))
        return nullptr;
    // Absent and empty differ: a null title matches any window, while an empty one matches only
    // windows without text. That is why pointers to these locals are passed, or null.
    std::u16string c = cls ? name_from(cls) : std::u16string();
    std::u16string t = title ? std::u16string(title) : std::u16string();
    return find_child(parent, after, cls ? &c : nullptr, title ? &t : nullptr);
}

HWND WINAPI FindWindowExA(HWND parent, HWND after, LPCSTR cls, LPCSTR title) {
    if (!kernel::gui_thread_check("FindWindowExA"))
        return nullptr;
    std::u16string c = cls ? name_from(cls) : std::u16string();
    std::u16string t = title ? ansi_to_wide(title) : std::u16string();
    return find_child(parent, after, cls ? &c : nullptr, title ? &t : nullptr);
}

HWND WINAPI FindWindowA(LPCSTR cls, LPCSTR title) {
    return FindWindowExA(nullptr, nullptr, cls, title);
}

HWND WINAPI FindWindowW(LPCWSTR cls, LPCWSTR title) {
    return FindWindowExW(nullptr, nullptr, cls, title);
}

// Answers the calling process and thread for any live handle; the window only has to exist.
DWORD WINAPI GetWindowThreadProcessId(HWND h, LPDWORD pid) {
    if (!kernel::gui_thread_check("GetWindowThreadProcessId"))
        return 0;
    if (!checked_window(h))
        return 0;
    if (pid)
        *pid = static_cast<DWORD>(::getpid());
    return static_cast<DWORD>(::gettid());
}
