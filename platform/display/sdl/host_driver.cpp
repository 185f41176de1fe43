// The host display driver: every top-level window is a borderless host
// window of its own, at its screen position and of its size, so that a
// program's windows are ordinary windows of the user's desktop. The host's
// screen is the desktop; the platform still draws every frame and caption.
//
// Host windows follow the layers USER hands over; what the host does to
// them (a window manager moving, closing, iconifying or focusing one) comes
// back as raw input for that window. Everything runs on the GUI thread, and
// events are taken with SDL_PollEvent only (see the sdl driver).
#include "platform/display/sdl/drop_point.h"
#include "platform/display/sdl/sdl_base.h"
#include "platform/display/sdl/x11_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::display {

using user::HostWindowKind;
using user::Layer;
using user::LayerKey;
using user::RawInput;
using user::RawInputKind;

namespace {

struct HostWindow {
    LayerKey key = 0;
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    HostWindowKind kind = HostWindowKind::Normal;
    bool in_taskbar = true;
    RECT rect{}; // where the host has it, as far as we know
    bool shown = false;
    bool minimized = false; // iconified, by us or by the host
    bool sizable = false;
    bool maximized = false;             // by the window manager, as far as we know
    std::optional<bool> maximize_asked; // what we asked the manager for, until it answers
    std::string title;
    std::shared_ptr<const user::HostPicture> icon;
    std::optional<gdi::Region> shape;
    LayerKey owner = 0;
    SIZE surface_size{}; // of the window surface last drawn into

    ~HostWindow() {
        if (window)
            SDL_DestroyWindow(window);
    }
};

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool same_shape(const std::optional<gdi::Region>& a, const std::optional<gdi::Region>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b;
}

Uint32 window_flags(HostWindowKind kind, bool in_taskbar, bool sizable) {
    Uint32 f = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    // A window of a fixed size has its minimum and maximum size there, and
    // a window manager neither sizes nor maximises it.
    if (kind == HostWindowKind::Normal && sizable)
        f |= SDL_WINDOW_RESIZABLE;
    if (kind == HostWindowKind::Popup)
        f |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    else if (kind == HostWindowKind::Tooltip)
        f |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR;
    else if (!in_taskbar)
        f |= SDL_WINDOW_SKIP_TASKBAR;
    return f;
}

class HostDriver final : public SdlBase {
public:
    ~HostDriver() override;

    bool open();

    std::string_view name() const override { return "host"; }
    SIZE screen_size() const override { return screen_; }
    RECT work_area() const override { return work_; }
    bool per_window() const override { return true; }
    // The screen frame is never shown: each window is.
    void present(const gdi::Surface&, std::span<const RECT>) override {}
    void present_windows(std::span<const Layer> layers,
                         std::span<const std::vector<RECT>> dirty) override;
    void set_capture(bool held) override { capture_ = held; }
    void poll(std::vector<RawInput>& out) override;
    void wait(int timeout_ms) override;

private:
    HostWindow* by_key(LayerKey key);
    HostWindow* by_id(Uint32 id);
    std::unique_ptr<HostWindow> create(const Layer& layer);
    // Brings one host window in line with its layer, pixels included.
    void follow(HostWindow& hw, const Layer& layer, std::span<const RECT> dirty);
    void draw(HostWindow& hw, const gdi::Surface& surface, std::span<const RECT> dirty);
    // Maps or unmaps the host window.
    void show(HostWindow& hw, bool shown);
    void restack(std::span<const Layer> layers);
    void follow_activation(std::span<const Layer> layers);
    void translate(const SDL_Event& e, std::vector<RawInput>& out);
    void window_event(const SDL_WindowEvent& e, std::vector<RawInput>& out);
    // Reports a change of the window manager's maximised state, before
    // the place and size that come with it.
    void note_maximized(HostWindow& hw, std::vector<RawInput>& out);
    // The pointer events the grab took, as raw input.
    void read_grab(std::vector<RawInput>& out);
    // A mouse event's point on the screen.
    POINT screen_point(const SDL_Event& e);
    // Where the pointer is on the host's screen now.
    POINT pointer() const;

    SIZE screen_{};
    RECT work_{};
    bool managed_ = false; // a window manager runs on the host
    std::vector<std::unique_ptr<HostWindow>> windows_;
    std::vector<LayerKey> stacked_; // shown windows, topmost first, as last stacked
    LayerKey active_ = 0;           // the window we last gave the host's focus to
    LayerKey host_focus_ = 0;       // the window the host says has the keyboard
    bool focus_lost_ = false;       // the keyboard left us within this poll
    bool drop_watched_ = false;
    bool capture_ = false;  // USER holds the mouse
    x11::PointerGrab grab_; // the host's pointer, held for it
    std::vector<SDL_Event> grabbed_;
};

HostDriver::~HostDriver() {
    windows_.clear();
}

bool HostDriver::open() {
    // Closing the last window is the program's business, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Windows are placed where the program puts them, which X allows and
    // Wayland does not: with an X server there (XWayland too), it is X,
    // unless the user chose otherwise.
    if (SDL_getenv("DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (!start_sdl())
        return false;
    // The desktop is the bounding box of the host's monitors, in the host's
    // coordinates; the work area is the primary monitor's usable part.
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(i, &b) != 0)
            continue;
        screen_.cx = std::max<LONG>(screen_.cx, b.x + b.w);
        screen_.cy = std::max<LONG>(screen_.cy, b.y + b.h);
    }
    if (screen_.cx <= 0 || screen_.cy <= 0) {
        std::fprintf(stderr, "kestrel: the host reports no screen: %s\n", SDL_GetError());
        return false;
    }
    work_ = RECT{0, 0, screen_.cx, screen_.cy};
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        work_ = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    // Characters come from TranslateMessage, not from the host's text input.
    SDL_StopTextInput();
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    return true;
}

HostWindow* HostDriver::by_key(LayerKey key) {
    for (auto& w : windows_)
        if (w->key == key)
            return w.get();
    return nullptr;
}

HostWindow* HostDriver::by_id(Uint32 id) {
    for (auto& w : windows_)
        if (w->id == id)
            return w.get();
    return nullptr;
}

std::unique_ptr<HostWindow> HostDriver::create(const Layer& layer) {
    const int cx = std::max<int>(1, layer.rect.right - layer.rect.left);
    const int cy = std::max<int>(1, layer.rect.bottom - layer.rect.top);
    SDL_Window* w = SDL_CreateWindow(layer.title.c_str(), layer.rect.left, layer.rect.top, cx, cy,
                                     window_flags(layer.kind, layer.in_taskbar, layer.sizable));
    if (!w) {
        std::fprintf(stderr, "kestrel: SDL_CreateWindow: %s\n", SDL_GetError());
        return nullptr;
    }
    auto hw = std::make_unique<HostWindow>();
    hw->key = layer.key;
    hw->window = w;
    hw->id = SDL_GetWindowID(w);
    hw->kind = layer.kind;
    hw->in_taskbar = layer.in_taskbar;
    hw->sizable = layer.sizable;
    hw->rect = RECT{layer.rect.left, layer.rect.top, layer.rect.left + cx, layer.rect.top + cy};
    hw->title = layer.title;
    if (!drop_watched_)
        drop_watched_ = drop_point_.watch(w);
    if (!managed_)
        managed_ = x11::has_window_manager(w);
    return hw;
}

void HostDriver::draw(HostWindow& hw, const gdi::Surface& surface, std::span<const RECT> dirty) {
    if (surface.bpp() != 32)
        return;
    SDL_Surface* dst = SDL_GetWindowSurface(hw.window);
    if (!dst)
        return;
    // Frame pixels are 0xAARRGGBB words whose alpha byte means nothing on
    // screen, which is SDL's RGB888 (X8R8G8B8).
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(surface.row(0)), surface.width(), surface.height(), 32,
        static_cast<int>(surface.stride()), SDL_PIXELFORMAT_RGB888);
    if (!src)
        return;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    // A new window surface (the window was shown or resized) has nothing
    // of ours yet.
    const RECT whole{0, 0, surface.width(), surface.height()};
    std::span<const RECT> parts = dirty;
    if (hw.surface_size.cx != dst->w || hw.surface_size.cy != dst->h) {
        hw.surface_size = SIZE{dst->w, dst->h};
        parts = std::span<const RECT>(&whole, 1);
    }
    std::vector<SDL_Rect> sent;
    for (const RECT& r0 : parts) {
        RECT r{std::max<LONG>(r0.left, 0), std::max<LONG>(r0.top, 0),
               std::min<LONG>(r0.right, std::min(surface.width(), dst->w)),
               std::min<LONG>(r0.bottom, std::min(surface.height(), dst->h))};
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
        SDL_Rect dr = sr;
        SDL_BlitSurface(src, &sr, dst, &dr);
        sent.push_back(sr);
    }
    SDL_FreeSurface(src);
    if (!sent.empty())
        SDL_UpdateWindowSurfaceRects(hw.window, sent.data(), static_cast<int>(sent.size()));
}

void HostDriver::follow(HostWindow& hw, const Layer& layer, std::span<const RECT> dirty) {
    const bool want_shown = layer.visible && layer.surface && !layer.minimized &&
                            layer.rect.right > layer.rect.left &&
                            layer.rect.bottom > layer.rect.top;
    // An owned window is the host's transient of its owner: the window
    // manager keeps it above the owner and out of the task bar.
    if (layer.owner != hw.owner) {
        hw.owner = layer.owner;
        if (HostWindow* o = by_key(hw.owner); o && hw.kind == HostWindowKind::Normal)
            SDL_SetWindowModalFor(hw.window, o->window);
    }
    if (layer.title != hw.title) {
        hw.title = layer.title;
        SDL_SetWindowTitle(hw.window, hw.title.c_str());
    }
    if (layer.icon != hw.icon) {
        hw.icon = layer.icon;
        if (const user::HostPicture* pic = hw.icon.get()) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(pic->argb.data()), pic->width, pic->height, 32,
                pic->width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (s) {
                SDL_SetWindowIcon(hw.window, s);
                SDL_FreeSurface(s);
            }
        }
    }
    // Iconified: the host keeps the window as it was; the small rectangle
    // our window manager gives a minimised window is not shown.
    if (layer.minimized) {
        if (!hw.minimized && hw.shown) {
            hw.minimized = true;
            // With no window manager there is nothing to iconify into.
            if (managed_)
                SDL_MinimizeWindow(hw.window);
            else
                show(hw, false);
        }
        return;
    }
    if (hw.minimized) {
        hw.minimized = false;
        if (managed_)
            SDL_RestoreWindow(hw.window);
        else if (hw.shown)
            show(hw, true);
    }
    if (layer.sizable != hw.sizable && hw.kind == HostWindowKind::Normal) {
        hw.sizable = layer.sizable;
        SDL_SetWindowResizable(hw.window, hw.sizable ? SDL_TRUE : SDL_FALSE);
    }
    // A window manager maximises into its own work area, and keeps a
    // maximised window there: it is asked for the state, and the place and
    // size are its to report. It takes the request for a mapped window
    // only, so a window shown maximised asks once it is.
    const auto follow_maximized = [&] {
        if (!managed_ || !hw.shown || layer.maximized == hw.maximized)
            return;
        hw.maximized = layer.maximized;
        hw.maximize_asked = layer.maximized;
        x11::set_maximized(hw.window, layer.maximized);
    };
    follow_maximized();
    if (!same_rect(hw.rect, layer.rect) && layer.rect.right > layer.rect.left &&
        layer.rect.bottom > layer.rect.top && !(managed_ && hw.maximized)) {
        const int cx = layer.rect.right - layer.rect.left;
        const int cy = layer.rect.bottom - layer.rect.top;
        if (cx != hw.rect.right - hw.rect.left || cy != hw.rect.bottom - hw.rect.top)
            SDL_SetWindowSize(hw.window, cx, cy);
        if (layer.rect.left != hw.rect.left || layer.rect.top != hw.rect.top)
            SDL_SetWindowPosition(hw.window, layer.rect.left, layer.rect.top);
        hw.rect = layer.rect;
    }
    if (!same_shape(hw.shape, layer.shape)) {
        hw.shape = layer.shape;
        // A server without the shape extension shows the whole rectangle,
        // outside the region as the window's surface holds it.
        x11::set_shape(hw.window, hw.shape ? hw.shape->rects() : std::vector<RECT>{});
    }
    if (want_shown != hw.shown) {
        hw.shown = want_shown;
        show(hw, want_shown);
        hw.surface_size = SIZE{};
        follow_maximized();
    }
    if (hw.shown && layer.surface)
        draw(hw, *layer.surface, dirty);
}

void HostDriver::show(HostWindow& hw, bool shown) {
    // On a bare server SDL would focus each window it shows; the focus is
    // ours to give there (follow_activation).
    if (!managed_) {
        x11::map(hw.window, shown);
        // SDL learns of it from the server's notice.
        SDL_PumpEvents();
    } else if (shown)
        SDL_ShowWindow(hw.window);
    else
        SDL_HideWindow(hw.window);
}

void HostDriver::restack(std::span<const Layer> layers) {
    std::vector<LayerKey> order;
    for (const Layer& l : layers)
        if (HostWindow* hw = by_key(l.key); hw && hw->shown && !hw->minimized)
            order.push_back(l.key);
    if (order == stacked_)
        return;
    // Bottom to top, so each ends just above the one raised before it.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        x11::raise(by_key(*it)->window);
    stacked_ = std::move(order);
}

void HostDriver::follow_activation(std::span<const Layer> layers) {
    // The host's keyboard focus goes to the active window; where that is
    // no window the host focuses (a popup, a minimised window), to the
    // topmost one that is, so that keys keep coming: USER hands them to
    // its own focus whichever host window they arrive in.
    auto focusable = [&](const Layer& l) {
        HostWindow* hw = by_key(l.key);
        return hw && hw->shown && !hw->minimized && hw->kind == HostWindowKind::Normal;
    };
    // With no window of ours active the program has lost the focus to
    // another one, and must not take it back.
    const auto active =
        std::find_if(layers.begin(), layers.end(), [](const Layer& l) { return l.active; });
    const Layer* target = nullptr;
    if (active != layers.end() && focusable(*active))
        target = &*active;
    for (const Layer& l : layers)
        if (!target && active != layers.end() && focusable(l))
            target = &l;
    const LayerKey key = target ? target->key : 0;
    if (key == active_)
        return;
    active_ = key;
    if (!key || host_focus_ == key)
        return;
    HostWindow* hw = by_key(key);
    // A window manager hands the focus over itself when asked; a bare
    // server needs it set.
    if (managed_)
        SDL_RaiseWindow(hw->window);
    else
        x11::focus(hw->window);
}

void HostDriver::present_windows(std::span<const Layer> layers,
                                 std::span<const std::vector<RECT>> dirty) {
    // Windows whose layer went, or that must be made again as another kind.
    std::erase_if(windows_, [&](const std::unique_ptr<HostWindow>& hw) {
        auto it = std::find_if(layers.begin(), layers.end(),
                               [&](const Layer& l) { return l.key == hw->key; });
        return it == layers.end() || it->kind != hw->kind || it->in_taskbar != hw->in_taskbar;
    });
    std::erase_if(stacked_, [&](LayerKey k) { return !by_key(k); });
    if (active_ && !by_key(active_))
        active_ = 0;
    // Bottom first: owners have their host windows before the windows they
    // own, and new windows stack in order.
    for (std::size_t i = layers.size(); i-- > 0;) {
        const Layer& l = layers[i];
        HostWindow* hw = by_key(l.key);
        if (!hw) {
            // A window is made once it is first shown.
            if (!l.visible || !l.surface)
                continue;
            auto made = create(l);
            if (!made)
                continue;
            hw = made.get();
            windows_.push_back(std::move(made));
        }
        follow(*hw, l,
               i < dirty.size() ? std::span<const RECT>(dirty[i]) : std::span<const RECT>());
    }
    restack(layers);
    follow_activation(layers);
}

POINT HostDriver::pointer() const {
    // The X server's answer: SDL's global mouse state is a cache that
    // pointer moves made by other programs (a warp, XTest) leave stale.
    POINT pt{};
    if (!windows_.empty() && x11::pointer(windows_.front()->window, pt))
        return pt;
    SDL_GetGlobalMouseState(&pt.x, &pt.y);
    return pt;
}

POINT HostDriver::screen_point(const SDL_Event& e) {
    POINT pt{};
    Uint32 id = 0;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        // While a button is held the window under it may be moving with
        // the mouse (a caption drag): its position now is no guide to where
        // the event was, the pointer's is.
        if (e.motion.state) {
            pt = pointer();
            return pt;
        }
        pt = POINT{e.motion.x, e.motion.y};
        id = e.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        pt = POINT{e.button.x, e.button.y};
        id = e.button.windowID;
        break;
    default:
        pt = pointer();
        return pt;
    }
    HostWindow* hw = by_id(id);
    if (!hw) {
        pt = pointer();
        return pt;
    }
    return POINT{hw->rect.left + pt.x, hw->rect.top + pt.y};
}

void HostDriver::note_maximized(HostWindow& hw, std::vector<RawInput>& out) {
    if (!managed_ || hw.minimized)
        return;
    const bool maximized = x11::maximized(hw.window);
    // Until the manager has done what we asked, its old state is no news.
    if (hw.maximize_asked) {
        if (maximized != *hw.maximize_asked)
            return;
        hw.maximize_asked.reset();
    }
    if (maximized == hw.maximized)
        return;
    hw.maximized = maximized;
    RawInput in;
    in.time = now();
    in.window = hw.key;
    in.kind = maximized ? RawInputKind::WindowMaximized : RawInputKind::WindowRestored;
    out.push_back(std::move(in));
}

void HostDriver::window_event(const SDL_WindowEvent& e, std::vector<RawInput>& out) {
    HostWindow* hw = by_id(e.windowID);
    if (!hw)
        return;
    RawInput in;
    in.time = now();
    in.window = hw->key;
    switch (e.event) {
    case SDL_WINDOWEVENT_MOVED: {
        note_maximized(*hw, out);
        if (e.data1 == hw->rect.left && e.data2 == hw->rect.top)
            return;
        const LONG cx = hw->rect.right - hw->rect.left, cy = hw->rect.bottom - hw->rect.top;
        hw->rect = RECT{e.data1, e.data2, e.data1 + cx, e.data2 + cy};
        in.kind = RawInputKind::WindowMoved;
        in.pt = POINT{e.data1, e.data2};
        break;
    }
    case SDL_WINDOWEVENT_RESIZED: {
        note_maximized(*hw, out);
        // SDL says resized for the host's sizes only, not for ours.
        const SIZE to{e.data1, e.data2};
        if (to.cx == hw->rect.right - hw->rect.left && to.cy == hw->rect.bottom - hw->rect.top)
            return;
        hw->rect.right = hw->rect.left + to.cx;
        hw->rect.bottom = hw->rect.top + to.cy;
        in.kind = RawInputKind::WindowResized;
        in.size = to;
        break;
    }
    case SDL_WINDOWEVENT_MAXIMIZED:
        note_maximized(*hw, out);
        return;
    case SDL_WINDOWEVENT_CLOSE:
        in.kind = RawInputKind::WindowClosed;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // With no window manager SDL focuses every window it maps, a
        // tooltip as much as a dialog shown without activation; popups
        // never take the focus. It goes back where the program has it.
        if (hw->kind != HostWindowKind::Normal || (!managed_ && hw->key != active_)) {
            if (HostWindow* a = by_key(active_); a && a->shown && !a->minimized) {
                x11::focus(a->window);
                host_focus_ = active_;
                focus_lost_ = false;
            }
            return;
        }
        host_focus_ = hw->key;
        focus_lost_ = false;
        in.kind = RawInputKind::FocusIn;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (host_focus_ == hw->key) {
            host_focus_ = 0;
            focus_lost_ = true;
        }
        return;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (hw->minimized)
            return;
        hw->minimized = true;
        in.kind = RawInputKind::WindowMinimized;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // SDL says restored for a window mapped again, too: the manager's
        // state tells.
        if (!hw->minimized) {
            note_maximized(*hw, out);
            return;
        }
        hw->minimized = false;
        in.kind = RawInputKind::WindowRestored;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The window surface still holds the picture.
        if (hw->shown && hw->surface_size.cx > 0)
            SDL_UpdateWindowSurface(hw->window);
        return;
    default:
        return;
    }
    out.push_back(std::move(in));
}

void HostDriver::translate(const SDL_Event& e, std::vector<RawInput>& out) {
    if (translate_input(e, screen_point(e), out))
        return;
    const std::size_t before = out.size();
    if (translate_drop(e, out, [this] { return drop_point_.take().value_or(pointer()); })) {
        if (HostWindow* hw = by_id(e.drop.windowID); hw && out.size() > before)
            out.back().window = hw->key;
        return;
    }
    if (e.type == SDL_WINDOWEVENT)
        window_event(e.window, out);
}

void HostDriver::read_grab(std::vector<RawInput>& out) {
    grabbed_.clear();
    grab_.read(grabbed_);
    for (const SDL_Event& e : grabbed_) {
        const POINT at = e.type == SDL_MOUSEWHEEL    ? POINT{e.wheel.mouseX, e.wheel.mouseY}
                         : e.type == SDL_MOUSEMOTION ? POINT{e.motion.x, e.motion.y}
                                                     : POINT{e.button.x, e.button.y};
        translate_input(e, at, out);
    }
}

void HostDriver::poll(std::vector<RawInput>& out) {
    // While USER holds the capture the host's pointer is held too, so that
    // a click outside all our windows (on the bare desktop, on another
    // program) reaches the program: a menu closes on it. A button held
    // over one of our windows has the pointer already, and the grab waits
    // for its release; it ends once the capture has gone and the buttons
    // it saw go down are up. Its events come before SDL's when it ends
    // here, and after them when it starts here: SDL then has only what
    // came before.
    read_grab(out);
    if (grab_.held() && !capture_ && !grab_.button_down()) {
        grab_.release();
        read_grab(out);
    } else if (capture_ && !grab_.held() && !windows_.empty() &&
               !SDL_GetMouseState(nullptr, nullptr)) {
        grab_.take(windows_.front()->window);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e, out);
    // The keyboard went from one of our windows to another within the
    // batch: that is a change of the active window, not of the program.
    if (focus_lost_ && !host_focus_) {
        RawInput in;
        in.kind = RawInputKind::FocusOut;
        in.time = now();
        out.push_back(std::move(in));
    }
    focus_lost_ = false;
}

void HostDriver::wait(int timeout_ms) {
    if (!grab_.held()) {
        SdlBase::wait(timeout_ms);
        return;
    }
    // SDL wakes for its own connection only: the grab's is looked at
    // between short waits.
    const Uint32 start = SDL_GetTicks();
    while (!grab_.pending()) {
        int slice = 10;
        if (timeout_ms >= 0) {
            const int left = timeout_ms - static_cast<int>(SDL_GetTicks() - start);
            if (left <= 0)
                return;
            slice = std::min(slice, left);
        }
        if (SDL_WaitEventTimeout(nullptr, slice))
            return;
    }
}

} // namespace

} // namespace kestrel::display

// The plug-in's entry point for the host driver, found by
// create_display_driver with dlsym. The screen is the host's.
extern "C" __attribute__((visibility("default"))) bool
kestrel_display_host_create(int, int, std::unique_ptr<kestrel::user::DisplayDriver>* out) {
    if (!out)
        return false;
    auto d = std::make_unique<kestrel::display::HostDriver>();
    if (!d->open())
        return false;
    *out = std::move(d);
    return true;
}
