// KESTREL_SNAPSHOT: the screen goes to a PNG once the program is idle with
// a window up, and the program is then closed so that it ends normally.
#include "recorder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kestrel::user::test {
namespace {

using Snapshot = UserTest;

TEST_F(Snapshot, WritesTheScreenThenClosesTheProgram) {
    auto path = std::filesystem::temp_directory_path() /
                ("kestrel-snapshot-" + std::to_string(::getpid()) + ".png");
    std::filesystem::remove(path);
    ::setenv("KESTREL_SNAPSHOT", path.c_str(), 1);
    HWND h = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 210, 110});
    set_hook([&](HWND hw, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (hw == h && msg == WM_DESTROY)
            PostQuitMessage(5);
        return false;
    });
    MSG m;
    int guard = 0;
    while (GetMessageW(&m, nullptr, 0, 0) > 0 && ++guard < 10000)
        DispatchMessageW(&m);
    ::unsetenv("KESTREL_SNAPSHOT");
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(messages({WM_CLOSE}, h).empty()); // closed the ordinary way

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    EXPECT_EQ(head[3], 'G');
    auto be32 = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    EXPECT_EQ(be32(16), 1024); // the whole screen
    EXPECT_EQ(be32(20), 768);
    std::filesystem::remove(path);
}

} // namespace
} // namespace kestrel::user::test
