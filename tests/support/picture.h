// Pictures the tests compare with: files under tests/data (found through
// KESTREL_TEST_DATA) and a surface checked against one pixel for pixel.
#pragma once

#include "platform/gdi/png.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace kestrel::test {

inline std::filesystem::path test_data(const char* folder, const char* name) {
    const char* data = std::getenv("KESTREL_TEST_DATA");
    return std::filesystem::path(data ? data : "tests/data") / folder / name;
}

// Every pixel of `shot` (alpha aside) is the committed picture's. With
// KESTREL_WRITE_EXPECTED set the picture is written from `shot` instead.
inline ::testing::AssertionResult matches_picture(const gdi::Surface& shot,
                                                  const std::filesystem::path& want) {
    if (std::getenv("KESTREL_WRITE_EXPECTED")) {
        std::filesystem::create_directories(want.parent_path());
        if (!gdi::write_png(shot, want.string()))
            return ::testing::AssertionFailure() << "cannot write " << want;
        return ::testing::AssertionSuccess() << "wrote " << want;
    }
    std::ifstream in(want, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "no picture " << want;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto expected = gdi::decode_png(bytes);
    if (!expected)
        return ::testing::AssertionFailure() << "unreadable " << want;
    if (expected->width() != shot.width() || expected->height() != shot.height())
        return ::testing::AssertionFailure()
               << want << " is " << expected->width() << " x " << expected->height() << ", not "
               << shot.width() << " x " << shot.height();
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            differ += (shot.pixel(x, y) & 0xFFFFFF) != (expected->pixel(x, y) & 0xFFFFFF);
    if (differ)
        return ::testing::AssertionFailure() << differ << " pixels differ from " << want;
    return ::testing::AssertionSuccess();
}

} // namespace kestrel::test
