// The X screen the end-to-end tests look at and drive: the host window of
// the sdl driver, its pixels as ImageMagick's import reads them, and the
// mouse moved and clicked there with xdotool.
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

// The host window's screen (`size` pixels at `origin` on the X screen).
class XScreen {
public:
    XScreen(POINT origin, SIZE size) : origin_(origin), size_(size) {}

    bool grab() {
        const std::string file = "/tmp/kestrel-e2e-screen-" + std::to_string(::getpid()) + ".ppm";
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
    void move(POINT p) const { shell_output("xdotool mousemove " + at(p)); }
    void click(POINT p) const { shell_output("xdotool mousemove " + at(p) + " click 1"); }
    void keys(const std::string& names) const { shell_output("xdotool key " + names); }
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

    POINT origin_;
    SIZE size_;
    std::vector<unsigned char> rgb_;
};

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

} // namespace kestrel::test
