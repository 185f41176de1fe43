// The window sample run as a user would run it, headless: from samples/,
// with KESTREL_SNAPSHOT set. It must end by itself with status 0 and leave a
// picture of the screen that shows the beach bitmap as the window's
// background and the text its paint hook says.
#include "platform/gdi/dib.h"
#include "platform/gdi/png.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kTextColour = 0x000080; // RGB(0, 0, 128) as 0xRRGGBB

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the sample from `cwd` with `extra` added to the environment; its exit
// status, or -1 when it did not end within a minute.
int run_sample(const fs::path& cwd, const std::vector<std::string>& extra) {
    std::vector<std::string> env_strings(extra);
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced |= x.substr(0, x.find('=')) == key;
        if (!replaced)
            env_strings.push_back(kv);
    }
    std::vector<char*> env;
    for (std::string& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    std::string prog = KESTREL_WINDOW_SAMPLE;
    char* argv[] = {prog.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uint32_t rgb(const kestrel::gdi::Surface& s, int x, int y) {
    return s.pixel(x, y) & 0xffffff;
}

TEST(WindowSample, SnapshotShowsTheBeachBrushAndThePaintedText) {
    std::string tmpl = (fs::temp_directory_path() / "window-sample-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    const fs::path dir = tmpl;
    const fs::path shot = dir / "screen.png";
    const int status =
        run_sample(KESTREL_SAMPLES_DIR, {"KESTREL_DISPLAY=headless", "KESTREL_SCREEN=800x600",
                                         "KESTREL_SNAPSHOT=" + shot.string()});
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
