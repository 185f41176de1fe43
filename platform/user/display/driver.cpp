#include "platform/user/display/driver.h"

#include "platform/user/display/headless.h"

#include <dlfcn.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrel::user {

DWORD DisplayDriver::now() const {
    if (clock_)
        return clock_();
    // Without USER's clock (a driver used on its own) the stamps are
    // milliseconds of the monotonic clock, which is what GetTickCount is too.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<DWORD>(ms.count());
}

namespace {

// One side of "WxH" as written: digits only (a number too large for an int
// reads as the largest one). Whether it is in range is the caller's question.
std::optional<int> parse_side(std::string_view s) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range)
        return std::numeric_limits<int>::max();
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// "WxH" with its sides as written, in range or not.
std::optional<SIZE> parse_screen_form(std::string_view text) {
    auto x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return std::nullopt;
    auto w = parse_side(text.substr(0, x));
    auto h = parse_side(text.substr(x + 1));
    if (!w || !h)
        return std::nullopt;
    return SIZE{*w, *h};
}

bool side_in_range(LONG side) {
    return side >= kMinScreenSide && side <= kMaxScreenSide;
}

std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
}

bool display_present() {
    return !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty();
}

// The folder this library was loaded from: the sdl plug-in is installed
// beside it, and looking there (not along the loader's search path) means a
// stray library of the same name elsewhere is never picked up.
std::string own_folder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&own_folder), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash);
}

std::unique_ptr<DisplayDriver> load_sdl_driver(const char* factory_name, SIZE screen,
                                               std::string& why) {
    std::string folder = own_folder();
    if (folder.empty()) {
        why = "cannot locate the USER library";
        return nullptr;
    }
    std::string path = folder + "/" + kSdlDriverLibrary;
    // The plug-in stays loaded for the life of the process: driver objects
    // and their vtables live in it, and SDL does not like being unloaded.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* err = dlerror();
        why = err ? err : "dlopen failed";
        return nullptr;
    }
    auto factory = reinterpret_cast<SdlDriverFactory>(dlsym(lib, factory_name));
    if (!factory) {
        why = std::string("no ") + factory_name + " in " + path;
        return nullptr;
    }
    std::unique_ptr<DisplayDriver> out;
    if (!factory(screen.cx, screen.cy, &out) || !out) {
        why = "SDL could not reach the host's display";
        return nullptr;
    }
    return out;
}

} // namespace

std::optional<SIZE> parse_screen_size(std::string_view text) {
    auto s = parse_screen_form(text);
    if (!s || !side_in_range(s->cx) || !side_in_range(s->cy))
        return std::nullopt;
    return s;
}

SIZE screen_size_from_env() {
    std::string_view v = env("KESTREL_SCREEN");
    if (v.empty())
        return kDefaultScreen;
    if (auto s = parse_screen_size(v))
        return *s;
    const int len = static_cast<int>(v.size());
    const int w = static_cast<int>(kDefaultScreen.cx), h = static_cast<int>(kDefaultScreen.cy);
    if (parse_screen_form(v))
        std::fprintf(stderr,
                     "kestrel: KESTREL_SCREEN=\"%.*s\" is out of range (each side from %d to "
                     "%d); using %dx%d\n",
                     len, v.data(), kMinScreenSide, kMaxScreenSide, w, h);
    else
        std::fprintf(stderr, "kestrel: KESTREL_SCREEN=\"%.*s\" is not WxH; using %dx%d\n", len,
                     v.data(), w, h);
    return kDefaultScreen;
}

std::unique_ptr<DisplayDriver> create_display_driver(std::string_view kind, SIZE screen) {
    std::string_view want = "headless";
    if (kind == "sdl" || kind == "host") {
        want = kind;
    } else if (!kind.empty() && kind != "auto" && kind != "headless") {
        std::fprintf(stderr,
                     "kestrel: unknown KESTREL_DISPLAY \"%.*s\" (headless, host, sdl or auto); "
                     "using auto\n",
                     static_cast<int>(kind.size()), kind.data());
        kind = "auto";
    }
    if ((kind.empty() || kind == "auto") && display_present())
        want = "host";
    if (want != "headless") {
        std::string why;
        const char* factory = want == "host" ? kHostDriverFactory : kSdlDriverFactory;
        if (auto d = load_sdl_driver(factory, screen, why))
            return d;
        std::fprintf(stderr, "kestrel: %.*s display unavailable (%s); using headless\n",
                     static_cast<int>(want.size()), want.data(), why.c_str());
    }
    return std::make_unique<HeadlessDriver>(screen);
}

std::unique_ptr<DisplayDriver> create_display_driver() {
    auto d = create_display_driver(env("KESTREL_DISPLAY"), screen_size_from_env());
    // Headless with no snapshot shows nothing at all: say so, once, rather
    // than let the program run unseen.
    if (d->name() == "headless" && env("KESTREL_SNAPSHOT").empty())
        std::fputs("kestrel: running headless, so nothing is shown; set KESTREL_SNAPSHOT=file.png "
                   "for a picture of the screen, or run with a display (DISPLAY or "
                   "WAYLAND_DISPLAY) and KESTREL_DISPLAY=auto, host or sdl for windows\n",
                   stderr);
    return d;
}

} // namespace kestrel::user
