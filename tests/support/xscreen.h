// The X side of the end-to-end tests: whether they can run, where the sdl
// driver's host window is, its pixels as the X server shows them
// (ImageMagick's import), and input through xdotool.
#pragma once

#include "support/shell.h"

#include <win32/windef.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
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

// The host window's position on the X screen.
inline bool host_origin(POINT& origin) {
    std::string id = shell_output("xdotool search --name '^Kestrel$' 2>/dev/null | head -1");
    id.erase(id.find_last_not_of(" \n") + 1);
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
    // row-major 0xRRGGBB picture of the same size.
    int differences(const std::vector<std::uint32_t>& expected, int tolerance = 2) const {
        int differ = 0;
        for (int y = 0; y < size_.cy; ++y)
            for (int x = 0; x < size_.cx; ++x) {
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

} // namespace kestrel::test
