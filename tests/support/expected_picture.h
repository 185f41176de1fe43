// Pictures the tests compare with: a window's pixels as the headless screen
// shows them, checked pixel for pixel (alpha aside) against a committed PNG
// under KESTREL_TEST_DATA. With KESTREL_UPDATE_PICTURES set the PNG is
// written from what was drawn instead; on a mismatch what was drawn is left
// in the temporary folder.
#pragma once

#include "platform/gdi/png.h"
#include "platform/gdi/surface.h"
#include "platform/user/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::test {

// A committed file of the test data: `relative` below its folder.
inline std::filesystem::path test_data(const std::string& relative) {
    const char* data = std::getenv("KESTREL_TEST_DATA");
    return std::filesystem::path(data ? data : "tests/data") / relative;
}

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

// `shot` against the committed picture `relative` (below the test data).
inline ::testing::AssertionResult matches_picture(const gdi::Surface& shot,
                                                  const std::string& relative) {
    const std::filesystem::path want_file = test_data(relative);
    if (std::getenv("KESTREL_UPDATE_PICTURES")) {
        std::filesystem::create_directories(want_file.parent_path());
        if (!gdi::write_png(shot, want_file.string()))
            return ::testing::AssertionFailure() << "cannot write " << want_file;
        return ::testing::AssertionSuccess() << "wrote " << want_file;
    }
    std::ifstream in(want_file, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "no picture " << want_file;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto want = gdi::decode_png(bytes);
    if (!want)
        return ::testing::AssertionFailure() << "unreadable " << want_file;
    if (want->width() != shot.width() || want->height() != shot.height())
        return ::testing::AssertionFailure()
               << want_file << " is " << want->width() << " x " << want->height() << ", not "
               << shot.width() << " x " << shot.height();
    int differ = 0;
    POINT first{-1, -1};
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((want->pixel(x, y) & 0xffffff) != (shot.pixel(x, y) & 0xffffff) && !differ++)
                first = POINT{x, y};
    if (!differ)
        return ::testing::AssertionSuccess();
    const auto drawn = std::filesystem::temp_directory_path() / want_file.filename();
    gdi::write_png(shot, drawn.string());
    return ::testing::AssertionFailure()
           << differ << " pixels differ from " << want_file << ", the first at " << first.x << ","
           << first.y << "; the picture drawn is " << drawn;
}

// The window `h` as the screen shows it against the committed `relative`.
inline void expect_picture(HWND h, const std::string& relative) {
    EXPECT_TRUE(matches_picture(*capture_window(h), relative));
}

} // namespace kestrel::test
