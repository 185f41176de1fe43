// A window's pixels as the headless screen shows them, checked against a
// committed PNG under KESTREL_TEST_DATA (KESTREL_UPDATE_PICTURES=1 writes
// it afresh instead).
#pragma once

#include "platform/gdi/png.h"
#include "platform/gdi/surface.h"
#include "platform/user/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::test {

inline std::shared_ptr<gdi::Surface> capture_window(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    auto out = gdi::Surface::create(r.right - r.left, r.bottom - r.top, 32);
    const gdi::Surface& s = user::testing::screen();
    for (int y = 0; y < out->height(); ++y)
        for (int x = 0; x < out->width(); ++x)
            out->set_pixel(x, y, s.pixel(r.left + x, r.top + y) | 0xff000000u);
    return out;
}

// `relative` is the picture's path below the test data folder.
inline void expect_picture(HWND h, const std::string& relative) {
    auto got = capture_window(h);
    const char* data = std::getenv("KESTREL_TEST_DATA");
    const std::filesystem::path want_file =
        std::filesystem::path(data ? data : "tests/data") / relative;
    if (std::getenv("KESTREL_UPDATE_PICTURES")) {
        std::filesystem::create_directories(want_file.parent_path());
        ASSERT_TRUE(gdi::write_png(*got, want_file.string()));
        GTEST_SKIP() << "wrote " << want_file;
    }
    std::ifstream in(want_file, std::ios::binary);
    ASSERT_TRUE(in) << want_file;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto want = gdi::decode_png(bytes);
    ASSERT_TRUE(want);
    ASSERT_EQ(want->width(), got->width());
    ASSERT_EQ(want->height(), got->height());
    int differ = 0;
    POINT first{-1, -1};
    for (int y = 0; y < got->height(); ++y)
        for (int x = 0; x < got->width(); ++x)
            if ((want->pixel(x, y) & 0xffffff) != (got->pixel(x, y) & 0xffffff) && !differ++)
                first = POINT{x, y};
    if (differ)
        gdi::write_png(*got,
                       (std::filesystem::temp_directory_path() / want_file.filename()).string());
    EXPECT_EQ(differ, 0) << "first at " << first.x << "," << first.y
                         << "; the picture drawn is in the temporary folder";
}

} // namespace kestrel::test
