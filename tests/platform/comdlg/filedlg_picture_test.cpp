// The open dialog's first picture against the committed one: a folder tree
// on a drive of its own, so the path it shows is the same on every machine.
#include "platform/comdlg/dialog_script.h"

#include <win32/commdlg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
        // Remembers whether the variable existed at all, so that TearDown can unset it again
        // instead of leaving it empty.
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

TEST_F(FileDialogPicture, TheOpenDialogLooksAsCommitted) {
    WCHAR file[260] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner();
    // Label and pattern alternate; the literal's own terminator is the second null in a row that
    // ends the list.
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
    // Stops here if the step did not run, as the picture check dereferences the surface.
    ASSERT_TRUE(got);

    expect_picture(*got, "open.png");
}

} // namespace
} // namespace kestrel::comdlg::test
