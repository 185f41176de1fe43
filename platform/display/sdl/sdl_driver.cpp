// The sdl display driver: one host window showing the desktop frame.
//
// Everything here runs on the GUI thread. Events are taken with
// SDL_PollEvent only; no event watch or filter is installed, because SDL may
// call those from threads of its own and they would reach USER from there.
#include "platform/display/sdl/drop_point.h"
#include "platform/display/sdl/sdl_base.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::display {

using user::RawInput;
using user::RawInputKind;

namespace {

class SdlDriver final : public SdlBase {
public:
    ~SdlDriver() override;

    bool open(int width, int height);

    std::string_view name() const override { return "sdl"; }
    SIZE screen_size() const override { return SIZE{width_, height_}; }
    void present(const gdi::Surface& frame, std::span<const RECT> dirty) override;
    void poll(std::vector<RawInput>& out) override;

private:
    void translate(const SDL_Event& e, std::vector<RawInput>& out);
    void fit_to_host();
    void show_texture();
    // Where a drop landed, in the window: the drag protocol's point, else
    // the pointer.
    POINT drop_in_window();

    int width_ = 0;
    int height_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

SdlDriver::~SdlDriver() {
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
}

bool SdlDriver::open(int width, int height) {
    width_ = width;
    height_ = height;
    if (!start_sdl())
        return false;
    fit_to_host();
    // At the origin: on a bare X server (the end-to-end tests) desktop and
    // X screen coordinates then agree; a window manager may still move it.
    window_ = SDL_CreateWindow("Kestrel", 0, 0, width_, height_, SDL_WINDOW_SHOWN);
    if (!window_) {
        std::fprintf(stderr, "kestrel: SDL_CreateWindow: %s\n", SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        std::fprintf(stderr, "kestrel: SDL_CreateRenderer: %s\n", SDL_GetError());
        return false;
    }
    // Frame pixels are 0xAARRGGBB words whose alpha byte means nothing on
    // screen, which is SDL's RGB888 (X8R8G8B8).
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (!texture_) {
        std::fprintf(stderr, "kestrel: SDL_CreateTexture: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    // Characters come from TranslateMessage, not from the host's text input.
    SDL_StopTextInput();
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    drop_point_.watch(window_);
    return true;
}

void SdlDriver::fit_to_host() {
    // A desktop larger than the host's screen would leave the right and
    // bottom of it, caption buttons included, where nobody can reach them:
    // the desktop shrinks to what the host can show.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return;
    if (width_ <= usable.w && height_ <= usable.h)
        return;
    const int w = std::min(width_, usable.w), h = std::min(height_, usable.h);
    std::fprintf(stderr,
                 "kestrel: the desktop of %dx%d is larger than the host screen; it is %dx%d\n",
                 width_, height_, w, h);
    width_ = w;
    height_ = h;
}

void SdlDriver::show_texture() {
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlDriver::present(const gdi::Surface& frame, std::span<const RECT> dirty) {
    if (frame.bpp() != 32)
        return;
    const int fw = std::min(frame.width(), width_);
    const int fh = std::min(frame.height(), height_);
    for (const RECT& r0 : dirty) {
        RECT r{std::max<LONG>(r0.left, 0), std::max<LONG>(r0.top, 0), std::min<LONG>(r0.right, fw),
               std::min<LONG>(r0.bottom, fh)};
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
        const std::uint8_t* first = frame.row(r.top) + static_cast<std::ptrdiff_t>(r.left) * 4;
        SDL_UpdateTexture(texture_, &sr, first, static_cast<int>(frame.stride()));
    }
    show_texture();
}

POINT SdlDriver::drop_in_window() {
    POINT root{};
    if (auto at = drop_point_.take())
        root = *at;
    else
        SDL_GetGlobalMouseState(&root.x, &root.y);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    return POINT{root.x - wx, root.y - wy};
}

void SdlDriver::translate(const SDL_Event& e, std::vector<RawInput>& out) {
    POINT pt{};
    if (e.type == SDL_MOUSEMOTION)
        pt = POINT{e.motion.x, e.motion.y};
    else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        pt = POINT{e.button.x, e.button.y};
    else if (e.type == SDL_MOUSEWHEEL)
        SDL_GetMouseState(&pt.x, &pt.y);
    if (translate_input(e, pt, out))
        return;
    if (translate_drop(e, out, [this] { return drop_in_window(); }))
        return;
    if (e.type != SDL_WINDOWEVENT)
        return;
    RawInput in;
    in.time = now();
    switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        in.kind = RawInputKind::FocusIn;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        in.kind = RawInputKind::FocusOut;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        in.kind = RawInputKind::Quit;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        show_texture();
        return;
    default:
        return;
    }
    out.push_back(std::move(in));
}

void SdlDriver::poll(std::vector<RawInput>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e, out);
}

} // namespace

} // namespace kestrel::display

// The plug-in's one entry point, found by create_display_driver with dlsym.
extern "C" __attribute__((visibility("default"))) bool
kestrel_display_sdl_create(int width, int height,
                           std::unique_ptr<kestrel::user::DisplayDriver>* out) {
    if (!out || width <= 0 || height <= 0)
        return false;
    auto d = std::make_unique<kestrel::display::SdlDriver>();
    if (!d->open(width, height))
        return false;
    *out = std::move(d);
    return true;
}
