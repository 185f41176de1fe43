// The open dialog on a folder tree mapped as a drive of its own: its first
// picture against the committed one (the path it shows is the same on every
// machine), and the drive chosen from the list of drives.
#include "platform/comdlg/dialog_script.h"

#include <win32/commdlg.h>
#include <win32/dlgs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrel::comdlg::test {
namespace {

namespace fs = std::filesystem;

// Gives the open dialog a drive K: that is really a fresh folder under the temporary directory,
// mapped through KESTREL_DRIVES. The fixture builds the tree and sets the variable before a test
// opens a dialog, and puts the variable's former state back before it removes the tree. One test
// starts on K: and compares the dialog's pixels with a stored picture; the other starts on C: and
// moves to K: through the combo box of drives.
class FileDialogOnADrive : public DialogScript {
protected:
    void SetUp() override {
        DialogScript::SetUp();
        root_ = fs::temp_directory_path() / ("kestrel-filedlg-drive-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Letters");
        fs::create_directories(root_ / "Photos");
        for (const char* f : {"Budget.txt", "notes.TXT", "Picture.bmp"})
            std::ofstream(root_ / f) << "x";
        const char* old = std::getenv("KESTREL_DRIVES");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned. The
        // flag tells a variable that was unset from one set to an empty text.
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

TEST_F(FileDialogOnADrive, TheOpenDialogLooksAsCommitted) {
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
        // The window exists only while GetOpenFileNameW runs, so the pixels are taken inside the
        // step and compared after the call.
        got = capture(dlg);
        press(VK_ESCAPE);
    }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    ASSERT_TRUE(got);

    expect_picture(*got, "open.png");
}

TEST_F(FileDialogOnADrive, ADriveChosenInTheComboShowsItsRoot) {
    WCHAR file[260] = {};
    // Starting on C: makes the move to K: a real change of drive.
    const std::u16string start = u"C:" + fs::temp_directory_path().u16string();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner();
    ofn.lpstrFile = file;
    ofn.nMaxFile = 260;
    ofn.lpstrInitialDir = start.c_str();
    ofn.Flags = OFN_NOCHANGEDIR;
    std::vector<std::u16string> drives, listed;
    std::u16string path;
    script({[&](HWND dlg) {
                drives = items_of(GetDlgItem(dlg, cmb2));
                chord(VK_MENU, 'V');
                // The list holds c: and k: with c: current, so one Down selects k:.
                press(VK_DOWN);
            },
            [&](HWND dlg) {
                // Read in a second step, once the dialog has gone idle again and has dealt with
                // the new drive.
                path = text_of(GetDlgItem(dlg, stc1));
                listed = items_of(GetDlgItem(dlg, lst1));
                chord(VK_MENU, 'N');
                type(u"notes.txt");
                press(VK_RETURN);
            }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(drives, (std::vector<std::u16string>{u"c:", u"k:"}));
    EXPECT_EQ(path, u"K:\\");
    // No filter is set, so all three files appear, in an order that ignores case; the two folders
    // are not among them.
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"Budget.txt", u"notes.TXT", u"Picture.bmp"}));
    EXPECT_EQ(std::u16string(file), u"K:\\notes.TXT");
}

} // namespace
} // namespace kestrel::comdlg::test
