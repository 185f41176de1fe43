// The X side of the end-to-end tests: whether they can run, where the sdl
// driver's host window is, its pixels as the X server shows them
// (ImageMagick's import), and input through xdotool.
#pragma once

#include "platform/gdi/surface.h"
#include "support/shell.h"

#include <win32/windef.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::test {

// Why the end-to-end tests cannot run here (no X server, or xdotool or
// ImageMagick missing), or nullptr when they can.
inline const char* why_no_x() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no $DISPLAY";
    if (!tool_installed("xdotool") || !tool_installed("import"))
        return "xdotool or ImageMagick missing";
    return nullptr;
}

// Waits up to `ms` for `done`, trying every 100 ms.
inline bool eventually(int ms, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The first X window whose title matches `pattern` (xdotool's regular
// expression), as xdotool names it; "" when there is none.
inline std::string x_window_titled(const std::string& pattern) {
    std::string id = shell_output("xdotool search --name '" + pattern + "' 2>/dev/null | head -1");
    id.erase(id.find_last_not_of(" \n") + 1);
    return id;
}

// An X window as xwininfo describes it.
struct XWindowInfo {
    RECT rect{}; // on the X screen
    bool viewable = false;
    bool override_redirect = false;
};

inline std::optional<XWindowInfo> x_window_info(const std::string& id) {
    std::istringstream in(shell_output("xwininfo -id " + id + " 2>/dev/null"));
    XWindowInfo w;
    bool any = false;
    for (std::string line; std::getline(in, line);) {
        auto value = [&](const char* key) {
            auto at = line.find(key);
            return at == std::string::npos ? std::string() : line.substr(at + std::strlen(key));
        };
        if (auto v = value("Absolute upper-left X:"); !v.empty())
            w.rect.left = std::stoi(v), any = true;
        if (auto v = value("Absolute upper-left Y:"); !v.empty())
            w.rect.top = std::stoi(v);
        if (auto v = value("Width:"); !v.empty())
            w.rect.right = w.rect.left + std::stoi(v);
        if (auto v = value("Height:"); !v.empty())
            w.rect.bottom = w.rect.top + std::stoi(v);
        if (line.find("Map State: IsViewable") != std::string::npos)
            w.viewable = true;
        if (line.find("Override Redirect State: yes") != std::string::npos)
            w.override_redirect = true;
    }
    if (!any)
        return std::nullopt;
    return w;
}

// The X screen's top-level windows, topmost first, as xwininfo ids
// ("0x200002"), with the first word of each line's description.
inline std::vector<std::string> x_stack() {
    std::istringstream in(shell_output("xwininfo -root -children 2>/dev/null"));
    std::vector<std::string> ids;
    for (std::string line; std::getline(in, line);) {
        auto at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.compare(at, 2, "0x") == 0)
            ids.push_back(line.substr(at, line.find(' ', at) - at));
    }
    return ids;
}

// An X window's icon as _NET_WM_ICON holds it (its first picture).
struct XIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // 0xAARRGGBB, rows top down
    std::uint32_t pixel(POINT p) const {
        return argb[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(p.x)];
    }
};

// The icon of the X window `id` (as xdotool names it), read with xprop;
// nullopt when it has none or it does not add up.
inline std::optional<XIcon> x_icon(const std::string& id) {
    const std::string text =
        shell_output("xprop -id " + id + " -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON 2>/dev/null");
    const auto eq = text.find(" = ");
    if (eq == std::string::npos)
        return std::nullopt;
    std::vector<std::uint32_t> n;
    std::istringstream in(text.substr(eq + 3));
    for (std::string v; std::getline(in, v, ',');)
        n.push_back(static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 10)));
    if (n.size() < 2 || n[0] == 0 || n[1] == 0 || n.size() < 2 + std::size_t{n[0]} * n[1])
        return std::nullopt;
    XIcon icon;
    icon.width = static_cast<int>(n[0]);
    icon.height = static_cast<int>(n[1]);
    icon.argb.assign(n.begin() + 2, n.begin() + 2 + std::ptrdiff_t(n[0] * n[1]));
    return icon;
}

// The same id as xdotool prints it (decimal) and as xwininfo does (hex).
inline std::string x_hex_id(const std::string& decimal) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", std::stoul(decimal));
    return buf;
}

// Where the program's screen starts on the X screen under a display mode:
// the sdl driver's one host window, or, for the host driver, the X screen
// itself once a window titled `title` is there.
inline bool host_origin(POINT& origin);
inline bool screen_origin(const std::string& mode, const std::string& title, POINT& origin) {
    if (mode != "host")
        return host_origin(origin);
    origin = POINT{0, 0};
    return !x_window_titled(title).empty();
}

// The host window's position on the X screen.
inline bool host_origin(POINT& origin) {
    std::string id = x_window_titled("^Kestrel$");
    if (id.empty())
        return false;
    std::istringstream geo(shell_output("xdotool getwindowgeometry --shell " + id));
    for (std::string kv; geo >> kv;) {
        if (kv.rfind("X=", 0) == 0)
            origin.x = std::stoi(kv.substr(2));
        if (kv.rfind("Y=", 0) == 0)
            origin.y = std::stoi(kv.substr(2));
    }
    return true;
}

// A surface as the row-major 0xRRGGBB picture XScreen compares with.
inline std::vector<std::uint32_t> rgb_picture(const gdi::Surface& s) {
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(s.width()) * static_cast<std::size_t>(s.height()));
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            out.push_back(s.pixel(x, y) & 0xffffff);
    return out;
}

// The host window's screen of `size`, read from the X server, and the mouse
// and keys sent to it; points are in the program's screen coordinates.
class XScreen {
public:
    XScreen(SIZE size, POINT origin) : size_(size), origin_(origin) {}

    bool grab() {
        const std::string file = "/tmp/kestrel-e2e-" + std::to_string(::getpid()) + ".ppm";
        shell_output("import -window root -crop " + std::to_string(size_.cx) + "x" +
                     std::to_string(size_.cy) + "+" + std::to_string(origin_.x) + "+" +
                     std::to_string(origin_.y) + " +repage -depth 8 ppm:" + file + " 2>/dev/null");
        bool ok = read_ppm(file);
        std::remove(file.c_str());
        return ok;
    }
    // 0xRRGGBB
    std::uint32_t pixel(POINT p) const {
        const unsigned char* c = &rgb_[(static_cast<std::size_t>(p.y) * size_.cx + p.x) * 3];
        return std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
    }
    // Pixels further than `tolerance` in any channel from `expected`, a
    // row-major 0xRRGGBB picture of the same size; only those in `only`
    // when it is given.
    int differences(const std::vector<std::uint32_t>& expected, int tolerance = 2,
                    std::optional<RECT> only = std::nullopt) const {
        const RECT all{0, 0, size_.cx, size_.cy};
        RECT r = only.value_or(all);
        r = RECT{std::max(r.left, all.left), std::max(r.top, all.top), std::min(r.right, all.right),
                 std::min(r.bottom, all.bottom)};
        int differ = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                std::uint32_t got = pixel(POINT{x, y});
                std::uint32_t want = expected[static_cast<std::size_t>(y) * size_.cx + x];
                for (int shift : {16, 8, 0})
                    if (std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)) >
                        tolerance) {
                        ++differ;
                        break;
                    }
            }
        return differ;
    }
    // Pixels of `r` unlike `expected`, the row-major 0xRRGGBB picture of
    // that rectangle.
    int differences(RECT r, const std::vector<std::uint32_t>& expected) const {
        int differ = 0;
        std::size_t i = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                differ += pixel(POINT{x, y}) != expected[i++];
        return differ;
    }
    // `p` on the X screen.
    POINT on_x(POINT p) const { return POINT{origin_.x + p.x, origin_.y + p.y}; }
    // Pixels of `colour` in `r`.
    int count(RECT r, std::uint32_t colour) const {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += pixel(POINT{x, y}) == colour;
        return n;
    }
    void move(POINT p) const { shell_output("xdotool mousemove " + at(p)); }
    // A click of `button` (1 left, 3 right) at `p`.
    void click(POINT p, int button = 1) const {
        shell_output("xdotool mousemove " + at(p) + " click " + std::to_string(button));
    }
    // Button down at `from`, moved to `to`, up there.
    void drag(POINT from, POINT to) const {
        shell_output("xdotool mousemove " + at(from) + " mousedown 1 mousemove " + at(to) +
                     " mouseup 1");
    }
    void key(const std::string& names) const { shell_output("xdotool key " + names); }
    // The screen as a PNG, for looking at.
    void save_png(const std::string& path) const {
        shell_output("import -window root -crop " + std::to_string(size_.cx) + "x" +
                     std::to_string(size_.cy) + "+" + std::to_string(origin_.x) + "+" +
                     std::to_string(origin_.y) + " +repage " + path + " 2>/dev/null");
    }

private:
    std::string at(POINT p) const {
        return std::to_string(origin_.x + p.x) + " " + std::to_string(origin_.y + p.y);
    }
    bool read_ppm(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        in >> magic >> w >> h >> maxval;
        in.get();
        if (magic != "P6" || maxval != 255 || w != size_.cx || h != size_.cy)
            return false;
        rgb_.resize(static_cast<std::size_t>(w) * h * 3);
        in.read(reinterpret_cast<char*>(rgb_.data()), static_cast<std::streamsize>(rgb_.size()));
        return static_cast<std::size_t>(in.gcount()) == rgb_.size();
    }

    SIZE size_;
    POINT origin_;
    std::vector<unsigned char> rgb_;
};

// The program's screen of `size` under `mode` once its window titled
// `title` is up, grabbed; nullopt when there is none or it cannot be read.
inline std::optional<XScreen> program_screen(const std::string& mode, const std::string& title,
                                             SIZE size) {
    POINT origin{};
    if (!screen_origin(mode, title, origin))
        return std::nullopt;
    XScreen x(size, origin);
    if (!x.grab())
        return std::nullopt;
    return x;
}

// Pixels unlike the headless driver's `frame` for the same program: the
// whole desktop under the sdl driver, only the program's `window` under
// the host driver, which shows no desktop of ours around it.
inline int differences_from_headless(const XScreen& x, const std::string& mode,
                                     const std::vector<std::uint32_t>& frame, RECT window) {
    return x.differences(frame, 2, mode == "host" ? std::optional<RECT>(window) : std::nullopt);
}

} // namespace kestrel::test
