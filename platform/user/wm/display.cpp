// The screen: the display driver, the compositor that stacks the top-level
// windows' backing stores, what the host does to the windows of a driver
// that shows each one on its own, and the snapshot a program can leave at
// idle.
#include "platform/gdi/dc.h"
#include "platform/kernel/codepage.h"
#include "platform/user/compositor.h"
#include "platform/user/services/seam.h"
#include "platform/user/sysparams.h"
#include "platform/user/wm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace kestrel::user {

namespace {

// Surface generations already accounted for by precise damage, per layer.
std::unordered_map<LayerKey, std::uint64_t>& seen_generations() {
    // Built on the first call and shared by the whole process. An entry holds the surface
    // generation last reported to the compositor for that layer; present_screen compares against
    // it to find drawing nobody reported.
    static std::unordered_map<LayerKey, std::uint64_t> seen;
    return seen;
}

Compositor& compositor() {
    UserState& s = user_state();
    if (!s.compositor) {
        driver();
        s.compositor =
            std::make_unique<Compositor>(s.driver->screen_size(), s.driver->per_window());
    }
    return *s.compositor;
}

// Both the layer list and the damage calls use this key, so they must derive it the same way for
// damage to reach the right layer.
LayerKey key_of(const Window& w) {
    return kernel::to_value(w.handle);
}

// Menus, list boxes that drop down and tooltips are popups of the host's
// kinds, so that its window manager neither frames nor focuses them.
HostWindowKind host_kind(const Window& w) {
    const std::u16string& cls = w.cls ? w.cls->name : std::u16string();
    if (equal_nocase(cls, u"tooltips_class32"))
        return HostWindowKind::Tooltip;
    if (equal_nocase(cls, u"#32768") || equal_nocase(cls, u"ComboLBox"))
        return HostWindowKind::Popup;
    if ((w.exstyle & WS_EX_TOOLWINDOW) && (w.style & WS_CAPTION) != WS_CAPTION &&
        (w.style & WS_POPUP))
        return HostWindowKind::Popup;
    return HostWindowKind::Normal;
}

// The host's task bar lists what ours would: unowned windows and those
// that ask for it, never tool windows.
bool in_taskbar(const Window& w) {
    if (w.exstyle & WS_EX_APPWINDOW)
        return true;
    return !(w.exstyle & WS_EX_TOOLWINDOW) && !w.owner;
}

// Host window icons as pictures, per layer; made again only when the icon
// handle changes, and dropped with the window.
struct CachedIcon {
    HICON icon = nullptr;
    std::shared_ptr<const HostPicture> picture;
};
std::unordered_map<LayerKey, CachedIcon>& icon_cache() {
    static std::unordered_map<LayerKey, CachedIcon> cache;
    return cache;
}

std::shared_ptr<const HostPicture> host_icon(const Window& w, HostWindowKind kind) {
    auto& cache = icon_cache();
    HICON icon = w.icon_small ? w.icon_small : w.icon_big;
    if (!icon && w.cls)
        icon = w.cls->icon_small ? w.cls->icon_small : w.cls->icon;
    // A window with no icon of its own or of its class shows the system's
    // application icon in the host's task bar and switcher, as on Win32.
    if (!icon && kind == HostWindowKind::Normal)
        icon = LoadIconA(nullptr, IDI_APPLICATION);
    CachedIcon& c = cache[key_of(w)];
    if (c.icon != icon || (icon && !c.picture)) {
        c.icon = icon;
        c.picture.reset();
        if (auto pic = services::cursor_image(icon))
            c.picture = std::make_shared<const HostPicture>(std::move(*pic));
    }
    return c.picture;
}

// Counts the maybe_snapshot passes made since the picture was taken.
int snapshot_rounds = 0;

bool any_visible_top_level() {
    for (HWND c : lookup_window(user_state().desktop)->children)
        if (Window* w = lookup_window(c); w && (w->style & WS_VISIBLE))
            return true;
    return false;
}

// KESTREL_SNAPSHOT: once the program first sits idle with a window on the
// screen, the screen goes to the file and the program is asked to close.
void maybe_snapshot() {
    const char* path = std::getenv("KESTREL_SNAPSHOT");
    if (!path || !*path)
        return;
    UserState& s = user_state();
    if (!s.snapshot_done) {
        if (!any_visible_top_level() || next_paint_window(nullptr))
            return;
        if (!compositor().write_png(path))
            std::fprintf(stderr, "kestrel: cannot write the snapshot %s\n", path);
        s.snapshot_done = true;
        snapshot_rounds = 0;
    }
    std::vector<HWND> tops = lookup_window(s.desktop)->children;
    if (tops.empty())
        return;
    ++snapshot_rounds;
    if (snapshot_rounds > 50) {
        // The program would not close; make it.
        for (HWND h : tops)
            if (lookup_window(h))
                DestroyWindow(h);
        PostQuitMessage(0);
        return;
    }
    // Enabled windows first: a modal dialog closes before its owner.
    for (HWND h : tops) {
        Window* w = lookup_window(h);
        if (w && !(w->style & WS_DISABLED) && (w->style & WS_VISIBLE)) {
            post(h, WM_CLOSE, 0, 0);
            return;
        }
    }
    for (HWND h : tops)
        if (lookup_window(h)) {
            post(h, WM_CLOSE, 0, 0);
            return;
        }
}

} // namespace

namespace {
// Where the host shows windows of its own, it shows minimised ones too: ours
// are then out of sight; on a screen of our own they line the bottom.
int arrangement_of(DisplayDriver& d) {
    return d.name() == "host" ? ARW_HIDE : ARW_BOTTOMLEFT;
}
} // namespace

DisplayDriver& driver() {
    UserState& s = user_state();
    if (!s.driver) {
        s.driver = create_display_driver();
        s.driver->set_clock([] { return now(); });
        set_screen_metrics(s.driver->screen_size(), s.driver->work_area());
        set_minimized_arrangement(arrangement_of(*s.driver));
    }
    return *s.driver;
}

void install_driver(std::unique_ptr<DisplayDriver> d) {
    UserState& s = user_state();
    s.driver = std::move(d);
    s.driver->set_clock([] { return now(); });
    set_screen_metrics(s.driver->screen_size(), s.driver->work_area());
    set_minimized_arrangement(arrangement_of(*s.driver));
    s.compositor.reset();
    seen_generations().clear();
    icon_cache().clear();
    sync_layers();
}

void ensure_surface(Window& w) {
    // A window of no width or height still gets a surface of at least one pixel each way.
    int cx = std::max<int>(1, w.window.right - w.window.left);
    int cy = std::max<int>(1, w.window.bottom - w.window.top);
    if (w.surface && w.surface->width() == cx && w.surface->height() == cy)
        return;
    auto fresh = gdi::Surface::create(cx, cy, 32);
    // When no surface can be made, the window keeps what it had, which may be none.
    if (!fresh)
        return;
    if (w.surface) {
        // What was painted stays where it was; the rest is repainted.
        int mw = std::min(cx, w.surface->width()), mh = std::min(cy, w.surface->height());
        // Copied row by row, four bytes to a 32-bit pixel. Going from 300x200 to 400x150 copies
        // 150 rows of 1200 bytes.
        for (int y = 0; y < mh; ++y)
            std::memcpy(fresh->row(y), w.surface->row(y), static_cast<std::size_t>(mw) * 4);
    }
    // The old surface is held here until the DCs that draw on it have been moved to the new one.
    std::shared_ptr<gdi::Surface> old = std::exchange(w.surface, std::move(fresh));
    // Recorded as seen, so the swap alone does not count as unreported drawing.
    seen_generations()[key_of(w)] = w.surface->generation();
    if (old)
        rebind_window_dcs(old, w.surface);
}

void sync_layers() {
    UserState& s = user_state();
    if (!s.driver)
        driver();
    Window* desk = lookup_window(s.desktop);
    if (!desk)
        return;
    const bool host = s.driver->per_window();
    std::vector<Layer> layers;
    for (HWND c : desk->children) {
        Window* w = lookup_window(c);
        if (!w)
            continue;
        if (!w->surface)
            ensure_surface(*w);
        Layer l;
        l.key = key_of(*w);
        l.surface = w->surface;
        l.rect = window_rect_screen(*w);
        l.shape = w->shape;
        l.visible = (w->style & WS_VISIBLE) != 0 || w->redraw_off;
        if (host) {
            l.kind = host_kind(*w);
            l.title = kernel::utf16_to_utf8(w->text);
            l.icon = host_icon(*w, l.kind);
            l.minimized = (w->style & WS_MINIMIZE) != 0;
            l.maximized = (w->style & WS_MAXIMIZE) != 0;
            l.sizable = (w->style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) != 0;
            l.active = w->handle == s.active;
            l.in_taskbar = in_taskbar(*w);
            l.owner = w->owner ? kernel::to_value(w->owner) : 0;
        }
        layers.push_back(std::move(l));
    }
    if (host)
        std::erase_if(icon_cache(), [&](const auto& entry) {
            return std::none_of(layers.begin(), layers.end(),
                                [&](const Layer& l) { return l.key == entry.first; });
        });
    compositor().set_layers(layers);
}

void damage_screen(const RECT& r) {
    compositor().damage(r);
}

// Layers exist for top-level windows, so drawing in a child is reported against its top-level
// window. A null area damages the whole layer.
void window_surface_changed(Window& w, const RECT* area) {
    Window* top = top_level_of(w);
    if (!top || is_desktop(*top) || !top->surface)
        return;
    LayerKey key = key_of(*top);
    if (area)
        compositor().damage_layer(key, *area);
    else
        compositor().damage_layer(key);
    // Without this, present_screen would see a new generation and damage the whole layer again,
    // losing the benefit of the precise area.
    seen_generations()[key] = top->surface->generation();
}

void present_screen() {
    UserState& s = user_state();
    Window* desk = lookup_window(s.desktop);
    if (!desk)
        return;
    // Titles, icons and activation reach host windows without a layer
    // change of their own.
    if (driver().per_window())
        sync_layers();
    // Anything drawn behind our back (a DC never released) still shows.
    for (HWND c : desk->children) {
        Window* w = lookup_window(c);
        if (!w || !w->surface)
            continue;
        auto& seen = seen_generations()[key_of(*w)];
        if (seen != w->surface->generation()) {
            compositor().damage_layer(key_of(*w));
            seen = w->surface->generation();
        }
    }
    Compositor& c = compositor();
    c.present(driver());
    maybe_snapshot();
}

std::shared_ptr<const gdi::Surface> screen_surface() {
    present_screen();
    compositor().compose();
    return compositor().frame_surface();
}

namespace {
// GDI's CreateDC("DISPLAY") draws on the composed screen, as GetDC(NULL)
// does. Registered when the library is loaded.
const bool g_screen_provider_registered = [] {
    gdi::set_screen_surface_provider(
        [] { return std::const_pointer_cast<gdi::Surface>(screen_surface()); });
    // A window DC draws into its top-level window's backing store, which
    // lies on the screen where that window is; the screen DC's is the screen.
    gdi::set_surface_origin_provider([](void* owner) {
        Window* w = lookup_window(static_cast<HWND>(owner));
        if (!w || is_desktop(*w))
            return POINT{0, 0};
        RECT r = window_rect_screen(*top_level_of(*w));
        return POINT{r.left, r.top};
    });
    return true;
}();
} // namespace

const gdi::Surface& screen_frame() {
    present_screen();
    compositor().compose();
    return compositor().frame();
}

void host_window_input(const RawInput& in) {
    const HWND h = to_hwnd(static_cast<kernel::HandleValue>(in.window));
    Window* w = lookup_window(h);
    if (!w || !is_top_level(*w))
        return;
    switch (in.kind) {
    case RawInputKind::FocusIn: {
        // A window disabled under a modal dialog hands the activation to
        // the topmost enabled window it owns, as a click on it would.
        HWND target = h;
        if (w->style & WS_DISABLED) {
            target = nullptr;
            for (HWND c : lookup_window(user_state().desktop)->children) {
                Window* o = lookup_window(c);
                if (o && o->owner == h && (o->style & (WS_DISABLED | WS_VISIBLE)) == WS_VISIBLE) {
                    target = c;
                    break;
                }
            }
        }
        // A minimised window the host brings back is activated by its
        // restore (WindowRestored follows), which also gives it the focus.
        if (Window* t = lookup_window(target);
            t && (t->style & (WS_VISIBLE | WS_MINIMIZE)) == WS_VISIBLE)
            activate_window(target, WA_ACTIVE);
        return;
    }
    case RawInputKind::WindowMoved:
        if ((w->window.left == in.pt.x && w->window.top == in.pt.y) || (w->style & WS_MINIMIZE))
            return;
        SetWindowPos(h, nullptr, in.pt.x, in.pt.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    case RawInputKind::WindowResized:
        if ((w->window.right - w->window.left == in.size.cx &&
             w->window.bottom - w->window.top == in.size.cy) ||
            (w->style & WS_MINIMIZE) || in.size.cx <= 0 || in.size.cy <= 0)
            return;
        SetWindowPos(h, nullptr, 0, 0, in.size.cx, in.size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    case RawInputKind::WindowClosed:
        if (!(w->style & WS_DISABLED))
            post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    case RawInputKind::WindowMinimized:
        if (!(w->style & WS_MINIMIZE))
            post(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    // Maximising and its undoing are sent, not posted: the host's new place
    // and size follow in the same batch, and the place to restore to is the
    // one before them.
    case RawInputKind::WindowMaximized:
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
            send(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return;
    case RawInputKind::WindowRestored:
        if (w->style & WS_MINIMIZE)
            post(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        else if (w->style & WS_MAXIMIZE)
            send(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    default:
        return;
    }
}

bool write_screen_png(const std::string& path) {
    present_screen();
    return compositor().write_png(path);
}

} // namespace kestrel::user
