// The window sample run as a user would run it, headless: from samples/,
// with KESTREL_SNAPSHOT set. It must end by itself with status 0 and leave a
// picture of the screen that shows the beach bitmap as the window's
// background and the text its paint hook says.
#include "platform/gdi/dib.h"
#include "platform/gdi/png.h"
#include "support/spawn_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kTextColour = 0x000080; // RGB(0, 0, 128) as 0xRRGGBB

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t rgb(const kestrel::gdi::Surface& s, int x, int y) {
    return s.pixel(x, y) & 0xffffff;
}

TEST(WindowSample, SnapshotShowsTheBeachBrushAndThePaintedText) {
    std::string tmpl = (fs::temp_directory_path() / "window-sample-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    const fs::path dir = tmpl;
    const fs::path shot = dir / "screen.png";
    const pid_t pid =
        kestrel::test::spawn_program(KESTREL_WINDOW_SAMPLE, KESTREL_SAMPLES_DIR,
                                     {"KESTREL_DISPLAY=headless", "KESTREL_SCREEN=800x600",
                                      "KESTREL_SNAPSHOT=" + shot.string()});
    ASSERT_GT(pid, 0);
    const int status = kestrel::test::wait_program(pid, 60000);
    const auto png = bytes_of(shot);
    fs::remove_all(dir);
    ASSERT_EQ(status, 0);
    auto screen = kestrel::gdi::decode_png(png);
    ASSERT_TRUE(screen) << "no snapshot";
    ASSERT_EQ(screen->width(), 800);
    ASSERT_EQ(screen->height(), 600);

    const auto bmp_bytes = bytes_of(fs::path(KESTREL_BITMAPS_DIR) / "backgrnd" / "beach.bmp");
    auto beach = kestrel::gdi::decode_bmp(bmp_bytes.data(), bmp_bytes.size());
    ASSERT_TRUE(beach);

    // The client area starts somewhere below the caption of the window at
    // (10, 10); the brush starts at the client's corner, so the picture is
    // found by its lower part, where nothing is painted over it.
    auto matches_at = [&](int ox, int oy) {
        for (int y = 150; y < 330; y += 7)
            for (int x = 0; x < 560; x += 11)
                if (rgb(*screen, ox + x, oy + y) != rgb(*beach, x, y))
                    return false;
        return true;
    };
    int ox = -1, oy = -1;
    for (int y = 10; y < 60 && ox < 0; ++y)
        for (int x = 10; x < 30 && ox < 0; ++x)
            if (matches_at(x, y))
                ox = x, oy = y;
    ASSERT_GE(ox, 0) << "the beach picture is not on the screen";

    // Every pixel of the client area is the picture's, except where the
    // three lines of text are; those are in the text colour.
    int differ = 0, text = 0;
    for (int y = 0; y < 330; ++y)
        for (int x = 0; x < 560; ++x) {
            const std::uint32_t got = rgb(*screen, ox + x, oy + y);
            const bool in_text = y >= 10 && y < 80 && x >= 10 && x < 300;
            if (in_text)
                text += got == kTextColour && got != rgb(*beach, x, y);
            else
                differ += got != rgb(*beach, x, y);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(text, 300) << "the painted text is missing";
}

} // namespace
