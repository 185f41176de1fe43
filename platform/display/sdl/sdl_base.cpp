#include "platform/display/sdl/sdl_base.h"

#include "platform/display/sdl/keymap.h"
#include "platform/display/sdl/x11_host.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <string_view>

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

} // namespace

SdlBase::~SdlBase() {
    if (own_cursor_)
        SDL_FreeCursor(own_cursor_);
    for (SDL_Cursor* c : cursors_)
        if (c)
            SDL_FreeCursor(c);
    if (audio_)
        SDL_CloseAudioDevice(audio_);
    if (sdl_up_)
        SDL_Quit();
}

bool SdlBase::start_sdl() {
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
    // X errors are survived from SDL's start to its end (x11_host.h).
    x11::survive_protocol_errors();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kestrel: SDL_Init: %s\n", SDL_GetError());
        return false;
    }
    sdl_up_ = true;
    x11::survive_protocol_errors();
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
    return true;
}

bool SdlBase::translate_input(const SDL_Event& e, POINT pt, std::vector<RawInput>& out) {
    RawInput in;
    in.time = now();
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool num_lock = SDL_GetModState() & KMOD_NUM;
        PcKey k = map_key(e.key.keysym.scancode, e.key.keysym.sym, num_lock);
        if (!k.vk)
            return true;
        in.kind = e.type == SDL_KEYDOWN ? RawInputKind::KeyDown : RawInputKind::KeyUp;
        in.vk = k.vk;
        in.scan = k.scan;
        in.extended = k.extended;
        in.repeat = e.key.repeat != 0;
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return true;
        in.kind = RawInputKind::MouseMove;
        in.pt = pt;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        in.kind = e.type == SDL_MOUSEBUTTONDOWN ? RawInputKind::MouseDown : RawInputKind::MouseUp;
        in.button = map_button(e.button.button);
        if (in.button == MouseButton::None)
            return true;
        in.pt = pt;
        break;
    case SDL_MOUSEWHEEL: {
        int dy = e.wheel.y;
        int dx = e.wheel.x;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dy = -dy;
            dx = -dx;
        }
        in.kind = RawInputKind::MouseWheel;
        in.pt = pt;
        if (dy) {
            in.wheel_delta = dy * 120;
            out.push_back(in);
        }
        if (dx) {
            in.wheel_delta = dx * 120;
            in.horizontal = true;
            out.push_back(in);
        }
        return true;
    }
    case SDL_QUIT:
        in.kind = RawInputKind::Quit;
        break;
    default:
        return false;
    }
    out.push_back(std::move(in));
    return true;
}

bool SdlBase::translate_drop(const SDL_Event& e, std::vector<RawInput>& out,
                             const std::function<POINT()>& where) {
    switch (e.type) {
    case SDL_DROPBEGIN:
        drop_.clear();
        return true;
    case SDL_DROPFILE:
        if (e.drop.file) {
            drop_.emplace_back(e.drop.file);
            SDL_free(e.drop.file);
        }
        return true;
    case SDL_DROPCOMPLETE: {
        if (drop_.empty())
            return true;
        RawInput in;
        in.time = now();
        in.kind = RawInputKind::DropFiles;
        in.pt = where();
        in.paths = std::move(drop_);
        drop_.clear();
        out.push_back(std::move(in));
        return true;
    }
    case SDL_DROPTEXT:
        if (e.drop.file)
            SDL_free(e.drop.file);
        return true;
    case SDL_SYSWMEVENT:
        if (e.syswm.msg)
            drop_point_.note(*e.syswm.msg);
        return true;
    default:
        return false;
    }
}

void SdlBase::wait(int timeout_ms) {
    if (timeout_ms < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, timeout_ms);
}

void SdlBase::beep(UINT type) {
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

void SdlBase::set_clipboard_text(std::u16string_view text) {
    SDL_SetClipboardText(to_utf8(text).c_str());
}

std::optional<std::u16string> SdlBase::clipboard_text() {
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

void SdlBase::set_cursor(CursorShape shape) {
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

void SdlBase::set_cursor_image(const user::CursorImage& image) {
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

} // namespace kestrel::display
