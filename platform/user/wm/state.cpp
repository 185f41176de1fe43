// The window manager's process-wide state and the checks every entry point
// makes.
#include "platform/gdi/dc.h"
#include "platform/gdi/text/codepage.h"
#include "platform/kernel/thread.h"
#include "platform/user/compositor.h"
#include "platform/user/hooks.h"
#include "platform/user/services/seam.h"
#include "platform/user/wm.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

namespace kestrel::user {

namespace {

// Holds the window manager's one state object, with the handle checks and string helpers built
// round it. The owning pointer is a function-local static made on first use, and g_user_state is a
// bare alias that make_user_state and reset_user_state set and clear with it. Window lookups by
// parent or desktop read that state, so it must exist before they are called; the string helpers
// need none of it.
std::unique_ptr<UserState>& state_slot() {
    static std::unique_ptr<UserState> state;
    return state;
}

} // namespace

UserState::UserState() = default;
UserState::~UserState() = default;

UserState* g_user_state = nullptr;

UserState& make_user_state() {
    auto& slot = state_slot();
    if (!slot) {
        // The state is published before the two calls below it because create_desktop works
        // through user_state(), and classes come first because it dereferences the desktop class
        // it finds.
        slot = std::make_unique<UserState>();
        g_user_state = slot.get();
        register_system_classes();
        create_desktop();
        services::register_service_classes();
    }
    return *slot;
}

void reset_user_state() {
    auto& slot = state_slot();
    if (!slot)
        return;
    // Hooks go first: the windows' destruction is no hook's business.
    reset_hooks();
    // Destroy the top-level windows the way DestroyWindow would, so that
    // every procedure sees its WM_DESTROY and nothing is left holding DCs.
    for (int guard = 0; guard < 64; ++guard) {
        // The desktop is looked up on each pass because DestroyWindow runs window procedures. The
        // cap ends the loop if a call leaves the front window in place.
        Window* desk = lookup_window(slot->desktop);
        if (!desk || desk->children.empty())
            break;
        DestroyWindow(desk->children.front());
    }
    g_user_state = nullptr;
    slot.reset();
    drop_posts_from_other_threads();
    services::reset_services();
}

Window* checked_window(HWND h) {
    Window* w = lookup_window(h);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::shared_ptr<Window> share_window(HWND h) {
    return user_state().windows.share(kernel::to_value(h));
}

bool is_top_level(const Window& w) {
    return w.parent == user_state().desktop && !is_desktop(w);
}

// Gives the desktop for the desktop itself, and null when a parent handle no longer resolves.
Window* top_level_of(Window& w) {
    Window* cur = &w;
    while (cur && !is_top_level(*cur) && !is_desktop(*cur))
        cur = lookup_window(cur->parent);
    return cur;
}

std::u16string ansi_to_wide(std::string_view s) {
    return gdi::ansi_to_wide(s.data(), static_cast<int>(s.size()));
}

std::string wide_to_ansi(std::u16string_view s) {
    return gdi::wide_to_ansi(s);
}

std::u16string wide_from(LPCWSTR s) {
    return s ? std::u16string(s) : std::u16string();
}

namespace {
// Atom 49 becomes "#49". A null name counts as atom 0 and would become "#0", so callers test for
// null first.
std::u16string atom_name(ULONG_PTR atom) {
    std::string digits = "#" + std::to_string(atom);
    return std::u16string(digits.begin(), digits.end());
}
} // namespace

std::u16string name_from(LPCSTR s) {
    if (IS_INTRESOURCE(s))
        return atom_name(reinterpret_cast<ULONG_PTR>(s));
    return ansi_to_wide(s);
}

std::u16string name_from(LPCWSTR s) {
    if (IS_INTRESOURCE(s))
        return atom_name(reinterpret_cast<ULONG_PTR>(s));
    return std::u16string(s);
}

namespace {
// Folds ASCII and Latin-1 letters by subtracting 32, so 0xE9 becomes 0xC9. 0xF7 is the division
// sign, not a letter, and stays as it is.
char16_t fold(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 32);
    return c;
}
} // namespace

bool equal_nocase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

} // namespace kestrel::user
