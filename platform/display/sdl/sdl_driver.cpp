// The sdl display driver: one host window showing the desktop frame.
//
// Everything here runs on the GUI thread. Events are taken with
// SDL_PollEvent only; no event watch or filter is installed, because SDL may
// call those from threads of its own and they would reach USER from there.
#include "platform/display/sdl/drop_point.h"
#include "platform/display/sdl/keymap.h"
#include "platform/user/display/driver.h"

#include <SDL.h>
#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::display {

using user::CursorShape;
using user::MouseButton;
using user::RawInput;
using user::RawInputKind;

namespace {

std::string to_utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Malformed sequences become U+FFFD, one per bad byte.
std::u16string to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 0   ? b
                     : extra == 1 ? (b & 0x1F)
                     : extra == 2 ? (b & 0x0F)
                                  : (b & 0x07);
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cb >> 6) != 2)
                ok = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        static const char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && c < kLeast[extra])
            ok = false; // an overlong form
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

MouseButton map_button(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    case SDL_BUTTON_X1:
        return MouseButton::X1;
    case SDL_BUTTON_X2:
        return MouseButton::X2;
    default:
        return MouseButton::None;
    }
}

SDL_SystemCursor system_cursor(CursorShape s) {
    switch (s) {
    case CursorShape::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorShape::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case CursorShape::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorShape::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorShape::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorShape::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorShape::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorShape::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::No:
        return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case CursorShape::AppStarting:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default: // Arrow, UpArrow and Help have no closer system cursor
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlDriver final : public user::DisplayDriver {
public:
    ~SdlDriver() override;

    bool open(int width, int height);

    std::string_view name() const override { return "sdl"; }
    SIZE screen_size() const override { return SIZE{width_, height_}; }
    void present(const gdi::Surface& frame, std::span<const RECT> dirty) override;
    void poll(std::vector<RawInput>& out) override;
    void wait(int timeout_ms) override;
    void beep(UINT type) override;
    void set_clipboard_text(std::u16string_view text) override;
    std::optional<std::u16string> clipboard_text() override;
    void set_cursor(CursorShape shape) override;
    void set_cursor_image(const user::CursorImage& image) override;

private:
    void translate(const SDL_Event& e, std::vector<RawInput>& out);
    void fit_to_host();
    void show_texture();
    POINT mouse_in_window() const;

    int width_ = 0;
    int height_ = 0;
    bool sdl_up_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_AudioDeviceID audio_ = 0;
    bool audio_tried_ = false;
    std::array<SDL_Cursor*, static_cast<std::size_t>(CursorShape::Hidden) + 1> cursors_{};
    SDL_Cursor* own_cursor_ = nullptr; // the program's picture, while shown
    std::vector<std::string> drop_;
    DropPoint drop_point_;
};

SdlDriver::~SdlDriver() {
    if (own_cursor_)
        SDL_FreeCursor(own_cursor_);
    for (SDL_Cursor* c : cursors_)
        if (c)
            SDL_FreeCursor(c);
    if (audio_)
        SDL_CloseAudioDevice(audio_);
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (sdl_up_)
        SDL_Quit();
}

bool SdlDriver::open(int width, int height) {
    width_ = width;
    height_ = height;
    // The process keeps its own signal handling; a click into the host
    // window is delivered rather than spent on focusing it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The frame is drawn by GDI in memory; showing it needs only a copy, so
    // the renderer is SDL's software one over a plain window surface. That
    // keeps GL drivers (and what they leave behind) out of the process.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a session bus, D-Bus would try to autolaunch one on the X
    // display for SDL's screen-saver and input-method calls; say there is
    // none instead. A bus that exists is used as it is.
    if (!SDL_getenv("DBUS_SESSION_BUS_ADDRESS"))
        SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kestrel: SDL_Init: %s\n", SDL_GetError());
        return false;
    }
    sdl_up_ = true;
    // Without a display SDL falls back to drivers that show nothing; unless
    // the user picked one on purpose (SDL_VIDEODRIVER), that is no host
    // window, and headless serves better.
    const char* video = SDL_GetCurrentVideoDriver();
    const std::string_view chosen = video ? video : "";
    if ((chosen == "offscreen" || chosen == "dummy" || chosen == "evdev") &&
        !SDL_getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "kestrel: SDL found no display (video driver \"%s\")\n", video);
        return false;
    }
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

POINT SdlDriver::mouse_in_window() const {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    return POINT{gx - wx, gy - wy};
}

void SdlDriver::translate(const SDL_Event& e, std::vector<RawInput>& out) {
    RawInput in;
    in.time = now();
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool num_lock = SDL_GetModState() & KMOD_NUM;
        PcKey k = map_key(e.key.keysym.scancode, e.key.keysym.sym, num_lock);
        if (!k.vk)
            return;
        in.kind = e.type == SDL_KEYDOWN ? RawInputKind::KeyDown : RawInputKind::KeyUp;
        in.vk = k.vk;
        in.scan = k.scan;
        in.extended = k.extended;
        in.repeat = e.key.repeat != 0;
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return;
        in.kind = RawInputKind::MouseMove;
        in.pt = POINT{e.motion.x, e.motion.y};
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        in.kind = e.type == SDL_MOUSEBUTTONDOWN ? RawInputKind::MouseDown : RawInputKind::MouseUp;
        in.button = map_button(e.button.button);
        if (in.button == MouseButton::None)
            return;
        in.pt = POINT{e.button.x, e.button.y};
        break;
    case SDL_MOUSEWHEEL: {
        int dy = e.wheel.y;
        int dx = e.wheel.x;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dy = -dy;
            dx = -dx;
        }
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        in.kind = RawInputKind::MouseWheel;
        in.pt = POINT{mx, my};
        if (dy) {
            in.wheel_delta = dy * 120;
            out.push_back(in);
        }
        if (dx) {
            in.wheel_delta = dx * 120;
            in.horizontal = true;
            out.push_back(in);
        }
        return;
    }
    case SDL_WINDOWEVENT:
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
        break;
    case SDL_QUIT:
        in.kind = RawInputKind::Quit;
        break;
    case SDL_DROPBEGIN:
        drop_.clear();
        return;
    case SDL_DROPFILE:
        if (e.drop.file) {
            drop_.emplace_back(e.drop.file);
            SDL_free(e.drop.file);
        }
        return;
    case SDL_DROPCOMPLETE:
        if (drop_.empty())
            return;
        in.kind = RawInputKind::DropFiles;
        in.pt = drop_point_.take().value_or(mouse_in_window());
        in.paths = std::move(drop_);
        drop_.clear();
        break;
    case SDL_SYSWMEVENT:
        if (e.syswm.msg)
            drop_point_.note(*e.syswm.msg);
        return;
    case SDL_DROPTEXT:
        if (e.drop.file)
            SDL_free(e.drop.file);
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

void SdlDriver::wait(int timeout_ms) {
    if (timeout_ms < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, timeout_ms);
}

// ALSA reports every device it fails to find on stderr, a screenful on a
// machine with no sound card. Its messages go to a handler that says nothing
// instead; SDL loads the same library by the same name, so it gets the
// handler too. Without the library there is nothing to silence.
extern "C" void discard_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
        set(&discard_alsa_message);
    // Kept loaded: the handler must outlive every use of the library.
}

void SdlDriver::beep(UINT type) {
    // A short tone: higher for errors and warnings, lower otherwise. Audio
    // is opened on the first beep, without a word when there is no sound
    // device; the machine then stays silent.
    if (!audio_tried_) {
        audio_tried_ = true;
        silence_alsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (audio_)
                SDL_PauseAudioDevice(audio_, 0);
        }
    }
    if (!audio_)
        return;
    const double freq =
        (type == 0x10 || type == 0x30) ? 880.0 : 660.0; // MB_ICONHAND, MB_ICONEXCLAMATION
    std::vector<Sint16> samples(22050 / 8);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<Sint16>(8000 * std::sin(2 * M_PI * freq * i / 22050.0));
    SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(Sint16)));
}

void SdlDriver::set_clipboard_text(std::u16string_view text) {
    SDL_SetClipboardText(to_utf8(text).c_str());
}

std::optional<std::u16string> SdlDriver::clipboard_text() {
    // One request to the owner: asking whether there is text first costs a
    // second, and an owner that serves a single paste is gone by then.
    // SDL answers "" for no text.
    char* t = SDL_GetClipboardText();
    if (!t)
        return std::nullopt;
    std::optional<std::u16string> out;
    if (*t)
        out = to_utf16(t);
    SDL_free(t);
    return out;
}

void SdlDriver::set_cursor(CursorShape shape) {
    if (shape == CursorShape::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_Cursor*& c = cursors_[static_cast<std::size_t>(shape)];
    if (!c)
        c = SDL_CreateSystemCursor(system_cursor(shape));
    if (c)
        SDL_SetCursor(c);
    if (own_cursor_ && c) {
        SDL_FreeCursor(own_cursor_);
        own_cursor_ = nullptr;
    }
}

void SdlDriver::set_cursor_image(const user::CursorImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() < static_cast<std::size_t>(image.width) * image.height) {
        set_cursor(CursorShape::Arrow);
        return;
    }
    // SDL copies the pixels into the cursor, so the surface can point at
    // ours for the moment it takes.
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(image.argb.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* c = pic ? SDL_CreateColorCursor(pic, image.hotspot.x, image.hotspot.y) : nullptr;
    if (pic)
        SDL_FreeSurface(pic);
    if (!c) {
        set_cursor(CursorShape::Arrow);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetCursor(c);
    if (own_cursor_)
        SDL_FreeCursor(own_cursor_);
    own_cursor_ = c;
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
