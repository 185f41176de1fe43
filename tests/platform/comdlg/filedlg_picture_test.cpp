// The open dialog's first picture against the committed one: a folder tree
// on a drive of its own, so the path it shows is the same on every machine.
#include "platform/comdlg/dialog_script.h"
#include "platform/gdi/png.h"

#include <win32/commdlg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestrel::comdlg::test {
namespace {

namespace fs = std::filesystem;

class FileDialogPicture : public DialogScript {
protected:
    void SetUp() override {
        DialogScript::SetUp();
        root_ = fs::temp_directory_path() / ("kestrel-filedlg-picture-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Letters");
        fs::create_directories(root_ / "Photos");
        for (const char* f : {"Budget.txt", "notes.TXT", "Picture.bmp"})
            std::ofstream(root_ / f) << "x";
        const char* old = std::getenv("KESTREL_DRIVES");
        old_drives_ = old ? old : "";
        had_drives_ = old != nullptr;
        setenv("KESTREL_DRIVES", ("K=" + root_.string()).c_str(), 1);
    }
    void TearDown() override {
        if (had_drives_)
            setenv("KESTREL_DRIVES", old_drives_.c_str(), 1);
        else
            unsetenv("KESTREL_DRIVES");
        fs::remove_all(root_);
        DialogScript::TearDown();
    }

    fs::path root_;
    std::string old_drives_;
    bool had_drives_ = false;
};

std::shared_ptr<gdi::Surface> capture(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    auto out = gdi::Surface::create(r.right - r.left, r.bottom - r.top, 32);
    const gdi::Surface& s = t::screen();
    for (int y = 0; y < out->height(); ++y)
        for (int x = 0; x < out->width(); ++x)
            out->set_pixel(x, y, s.pixel(r.left + x, r.top + y) | 0xff000000u);
    return out;
}

TEST_F(FileDialogPicture, TheOpenDialogLooksAsCommitted) {
    WCHAR file[260] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner();
    ofn.lpstrFilter = u"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 260;
    ofn.lpstrInitialDir = u"K:\\";
    ofn.Flags = OFN_NOCHANGEDIR | OFN_SHOWHELP;
    std::shared_ptr<gdi::Surface> got;
    script({[&](HWND dlg) {
        got = capture(dlg);
        press(VK_ESCAPE);
    }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    ASSERT_TRUE(got);

    const char* data = std::getenv("KESTREL_TEST_DATA");
    const fs::path want_file = fs::path(data ? data : "tests/data") / "comdlg" / "open.png";
    if (std::getenv("KESTREL_UPDATE_PICTURES")) {
        fs::create_directories(want_file.parent_path());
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
    for (int y = 0; y < got->height(); ++y)
        for (int x = 0; x < got->width(); ++x)
            differ += (want->pixel(x, y) & 0xffffff) != (got->pixel(x, y) & 0xffffff);
    if (differ)
        gdi::write_png(*got, (fs::temp_directory_path() / "open.png").string());
    EXPECT_EQ(differ, 0) << "the picture drawn is in the temporary folder";
}

} // namespace
} // namespace kestrel::comdlg::test
