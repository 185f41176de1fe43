// The graphics tests' fixture and helpers: a fresh window system, empty
// brush and font caches and an empty resource list for every test, run in a
// folder of its own so that the log files the classes write can be read
// back; a 32-bit memory canvas read through GetPixel; BMP files on disk.
#pragma once

#include "platform/user/testing.h"
#include "runtime/value.h"
#include "source/classes/brush.h"
#include "source/classes/font.h"
#include "source/state.h"
#include "source/winapi/resources.h"
#include "support/temp_folder.h"

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel::graphics_test {

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_dir_ = std::filesystem::current_path();
        dir_ = test::make_temp_folder("kestrel-fwbrush");
        std::filesystem::current_path(dir_);
        user::testing::reset();
        reset_framework();
    }
    void TearDown() override {
        // Windows first: their WM_DESTROY still reaches the objects.
        user::testing::shutdown();
        reset_framework();
        std::filesystem::current_path(previous_dir_);
        std::filesystem::remove_all(dir_);
    }

    // A file of the test's folder, by name.
    static std::string read_text(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static bool is_gdi_object(HGDIOBJ h) { return h && GetObjectType(h) != 0; }

private:
    std::filesystem::path previous_dir_;
    std::filesystem::path dir_;
};

// A memory DC over a 32-bit bitmap, read back through GetPixel.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        HDC screen = GetDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    void fill(HBRUSH brush) const { fill(brush, RECT{0, 0, w_, h_}); }
    void fill(HBRUSH brush, RECT r) const { FillRect(dc_, &r, brush); }
    COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    int w_, h_;
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A 24-bit BMP file of w x h whose pixel (x, y), from the top, is color(x, y).
template <class F>
void write_bmp(const std::string& path, int w, int h, F color) {
    const int stride = (w * 3 + 3) & ~3;
    const DWORD bits_at = 14 + 40;
    std::vector<BYTE> f(bits_at + static_cast<std::size_t>(stride) * h, 0);
    auto put16 = [&](std::size_t at, WORD v) { std::memcpy(&f[at], &v, 2); };
    auto put32 = [&](std::size_t at, DWORD v) { std::memcpy(&f[at], &v, 4); };
    put16(0, 0x4d42);
    put32(2, static_cast<DWORD>(f.size()));
    put32(10, bits_at);
    put32(14, 40);
    put32(18, static_cast<DWORD>(w));
    put32(22, static_cast<DWORD>(h));
    put16(26, 1);
    put16(28, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* row = &f[bits_at + static_cast<std::size_t>(h - 1 - y) * stride];
        for (int x = 0; x < w; ++x) {
            const COLORREF c = color(x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

} // namespace kestrel::graphics_test
