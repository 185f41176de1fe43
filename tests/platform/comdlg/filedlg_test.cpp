// The open and save dialogs answered through real input in a folder tree
// with mixed-case names: choosing, filters, folders, the flags' prompts and
// checks, the answer's layout and the failures CommDlgExtendedError reports.
#include "platform/comdlg/dialog_script.h"
#include "platform/user/dialog/template_writer.h"

#include <win32/commdlg.h>
#include <win32/dlgs.h>
#include <win32/winbase.h>
#include <win32/winuser_lists.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kestrel::comdlg::test {
namespace {

namespace fs = std::filesystem;
using String = std::u16string;

// Runs the open and save dialogs, in their wide and ANSI forms, on a small folder tree and checks
// what they write back into the caller's structure. A test queues its steps with script() and then
// makes the blocking call; the steps run inside that call, so what they read from the dialog goes
// into locals that are checked afterwards. The fixture prepares one OPENFILENAMEW with working
// defaults, which the tests adjust, and windows_form turns the native root into the form the
// expected answers are built from.
String windows_form(const fs::path& p) {
    std::u16string native = p.u16string();
    WCHAR buf[1024];
    DWORD n = GetFullPathNameW(native.c_str(), 1024, buf, nullptr);
    // On success n is the length without the terminator, so the string takes exactly the path; it
    // has to fit in the 1024 characters.
    return String(buf, n);
}

class FileDialogs : public DialogScript {
protected:
    void SetUp() override {
        DialogScript::SetUp();
        // The test's name is part of the folder's name, so two tests of this fixture do not share
        // a tree.
        root_ = fs::temp_directory_path() /
                ("kestrel-filedlg-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same seed may have left.
        fs::remove_all(root_);
        for (const char* d : {"Docs", "Src"})
            fs::create_directories(root_ / d);
        for (const char* f : {"Alpha.txt", "beta.BMP", "locked.txt", "Docs/Readme.TXT",
                              "Docs/notes.txt", "Docs/Picture.BMP", "Src/Main.CPP"})
            std::ofstream(root_ / f) << "x";
        // Takes away the owner's write permission alone, which makes this the read-only file of
        // the OFN_NOREADONLYRETURN case.
        fs::permissions(root_ / "locked.txt", fs::perms::owner_write, fs::perm_options::remove);
        win_root_ = windows_form(root_);
        WCHAR cwd[1024];
        // The call fills the buffer while the arguments are evaluated, before assign reads it, and
        // its result is the length.
        cwd_.assign(cwd, GetCurrentDirectoryW(1024, cwd));
        file_[0] = 0;
        ofn_.lStructSize = sizeof ofn_;
        ofn_.hwndOwner = owner();
        ofn_.lpstrFilter = kFilter;
        ofn_.nFilterIndex = 1;
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = 1024;
        // Points into win_root_, which therefore must not be changed while a dialog may use the
        // structure.
        ofn_.lpstrInitialDir = win_root_.c_str();
        ofn_.Flags = OFN_NOCHANGEDIR;
    }
    void TearDown() override {
        // A dialog may have moved the process into the tree, so the old directory comes back
        // before the tree is removed.
        SetCurrentDirectoryW(cwd_.c_str());
        fs::permissions(root_ / "locked.txt", fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(root_);
        DialogScript::TearDown();
    }

    // Pairs of label and patterns, where a semicolon separates patterns. nFilterIndex counts the
    // pairs from 1: text files 1, bitmaps 2, all files 3.
    static constexpr const WCHAR* kFilter =
        u"Text files\0*.txt\0Bitmaps\0*.bmp;*.dib\0All files\0*.*\0";

    static std::vector<String> items(HWND dlg, int id) { return items_of(GetDlgItem(dlg, id)); }
    static String name_field(HWND dlg) { return text_of(GetDlgItem(dlg, edt1)); }

    // Steps that type a line into the name field and press Enter.
    static Step enter(String s) {
        // The text is captured by value because the step runs long after enter() has returned.
        return [s](HWND) {
            type(s);
            press(VK_RETURN);
        };
    }
    static Step key(UINT vk) {
        return [vk](HWND) { press(vk); };
    }

    String in_root(const String& rest) const { return win_root_ + u"\\" + rest; }
    String file() const { return String(file_); }

    fs::path root_;
    String win_root_, cwd_;
    WCHAR file_[1024];
    OPENFILENAMEW ofn_{};
};

// Typing a folder's name opens that folder and leaves the dialog up; typing a file's name ends it.
// Both names are typed in another case than on disk, and the answer has to carry the spelling on
// disk.
TEST_F(FileDialogs, KeyboardEntersAFolderByNameAndAnswersTheNameAsSpelledOnDisk) {
    WCHAR title[64];
    ofn_.lpstrFileTitle = title;
    ofn_.nMaxFileTitle = 64;
    std::vector<String> listed, folders, field;
    script({[&](HWND dlg) {
                listed = items(dlg, lst1);
                // At the start the name field holds the current filter's pattern, here *.txt, and
                // it holds it again after the change of folder.
                field.push_back(name_field(dlg));
                type(u"docs");
                press(VK_RETURN);
            },
            [&](HWND dlg) {
                folders = items(dlg, lst2);
                field.push_back(name_field(dlg));
                field.push_back(text_of(GetDlgItem(dlg, stc1)));
                // Marks the border between the root's files and those of Docs, so that one
                // comparison covers both lists.
                listed.push_back(u"|");
                for (auto& s : items(dlg, lst1))
                    listed.push_back(s);
                type(u"README.txt");
                press(VK_RETURN);
            }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    EXPECT_TRUE(script_done());
    EXPECT_EQ(listed, (std::vector<String>{u"Alpha.txt", u"locked.txt", u"|", u"notes.txt",
                                           u"Readme.TXT"}));
    EXPECT_EQ(field, (std::vector<String>{u"*.txt", u"*.txt", in_root(u"Docs")}));
    ASSERT_FALSE(folders.empty());
    // Entries of the folder list are indented by their level, so the leading blanks are skipped
    // before comparing.
    EXPECT_EQ(folders.back().substr(folders.back().find_first_not_of(u' ')), u"Docs");
    EXPECT_EQ(file(), in_root(u"Docs\\Readme.TXT"));
    // Both offsets count characters from 0: the first is the index of the R of Readme.TXT, the
    // second that of the T after the dot.
    EXPECT_EQ(ofn_.nFileOffset, in_root(u"Docs\\").size());
    EXPECT_EQ(ofn_.nFileExtension, in_root(u"Docs\\Readme.").size());
    EXPECT_EQ(String(title), u"Readme.TXT");
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// A pattern can come from the list of types or be typed into the name field; both refill the list
// of files and keep the dialog open.
TEST_F(FileDialogs, TheFilterComboAndATypedWildcardChangeTheListOfFiles) {
    std::vector<String> after_combo, after_wildcard;
    String field_after_combo;
    script({[&](HWND) {
                // Alt+T reaches "List Files of Type"; Down picks the next filter.
                chord(VK_MENU, 'T');
                press(VK_DOWN);
            },
            [&](HWND dlg) {
                after_combo = items(dlg, lst1);
                field_after_combo = name_field(dlg);
                // The focus is still in the list of types, so Alt+N takes it back to the name
                // field before typing.
                chord(VK_MENU, 'N');
                type(u"*.cpp");
                press(VK_RETURN);
            },
            [&](HWND dlg) {
                after_wildcard = items(dlg, lst1);
                // A folder in front of the wildcard changes the folder and the pattern in one go.
                type(u"src\\*.CPP");
                press(VK_RETURN);
            },
            [&](HWND dlg) {
                after_wildcard.push_back(u"|");
                for (auto& s : items(dlg, lst1))
                    after_wildcard.push_back(s);
                // The mouse picks the one file, and OK.
                click(GetDlgItem(dlg, lst1));
                click(GetDlgItem(dlg, IDOK));
            }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(after_combo, (std::vector<String>{u"beta.BMP"}));
    EXPECT_EQ(field_after_combo, u"*.bmp;*.dib");
    // The root has no .cpp file, so the first wildcard gives an empty list and the marker comes
    // first.
    EXPECT_EQ(after_wildcard, (std::vector<String>{u"|", u"Main.CPP"}));
    EXPECT_EQ(file(), in_root(u"Src\\Main.CPP"));
    // The index stays at the bitmaps chosen in the combo box; the typed wildcards do not alter it.
    EXPECT_EQ(ofn_.nFilterIndex, 2u);
}

TEST_F(FileDialogs, DoubleClickEntersAFolderAndAFileAnswersIt) {
    script({[&](HWND dlg) {
                // The subfolders follow the path's levels; Src is the last.
                HWND folders = GetDlgItem(dlg, lst2);
                // Item indexes start at 0, so the last one is the count less one.
                LRESULT last = SendMessageW(folders, LB_GETCOUNT, 0, 0) - 1;
                RECT r;
                SendMessageW(folders, LB_GETITEMRECT, last, reinterpret_cast<LPARAM>(&r));
                // The item's rectangle is in client coordinates, as double_click expects; the
                // point lies just inside the left edge at half the item's height.
                double_click(folders, {r.left + 4, (r.top + r.bottom) / 2});
            },
            [&](HWND dlg) {
                chord(VK_MENU, 'T');
                // Main.CPP does not match *.txt, so the list of files has to show all types before
                // there is an item to click.
                press(VK_END); // all files
                RECT r;
                HWND files = GetDlgItem(dlg, lst1);
                SendMessageW(files, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
                double_click(files, {r.left + 4, (r.top + r.bottom) / 2});
            }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(file(), in_root(u"Src\\Main.CPP"));
    EXPECT_EQ(ofn_.nFilterIndex, 3u);
}

TEST_F(FileDialogs, CancelAnswersFalseWithoutAnError) {
    // Zero stands for a click on the Cancel button instead of a key; both ways must give the same
    // result.
    for (UINT how : {UINT(VK_ESCAPE), UINT(0)}) {
        script({[how](HWND dlg) {
            if (how)
                press(how);
            else
                click(GetDlgItem(dlg, IDCANCEL));
        }});
        EXPECT_FALSE(GetOpenFileNameW(&ofn_));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(file(), u"");
    }
}

TEST_F(FileDialogs, WithoutNoChangeDirTheCurrentDirectoryFollowsTheChoice) {
    struct Case {
        DWORD flags;
        bool changes;
    };
    for (Case c : {Case{OFN_NOCHANGEDIR, false}, Case{0, true}}) {
        // Each case starts from the same directory, so that a change seen afterwards belongs to
        // that case.
        SetCurrentDirectoryW(cwd_.c_str());
        ofn_.Flags = c.flags;
        // Docs is entered first, so the chosen file lies in another folder than the one the dialog
        // opened in.
        script({enter(u"docs"), enter(u"notes.txt")});
        ASSERT_TRUE(GetOpenFileNameW(&ofn_));
        WCHAR now[1024];
        String cwd(now, GetCurrentDirectoryW(1024, now));
        EXPECT_EQ(cwd, c.changes ? in_root(u"Docs") : cwd_) << c.flags;
    }
}

// Each flag's check: the typed name, the prompt the user meets (its
// message's first words; "" for none), how it is answered, and the end.
TEST_F(FileDialogs, TheFlagsPromptsAndChecks) {
    struct Case {
        const char* what;
        bool save;
        DWORD flags;
        String typed;
        String prompt;
        // Zero where no prompt is expected; it is then not pressed.
        UINT answer; // the key that answers the prompt
        bool ok;
        String result;
    };
    const Case cases[] = {
        {"must exist", false, OFN_FILEMUSTEXIST, u"missing.txt", u"missing.txt\nFile not found",
         VK_RETURN, false, u""},
        {"path must exist", false, OFN_PATHMUSTEXIST, u"nowhere\\x.txt", u"Path not found",
         VK_RETURN, false, u""},
        {"overwrite, yes", true, OFN_OVERWRITEPROMPT, u"alpha.TXT",
         u"Alpha.txt already exists.\nDo you want to replace it?", 'Y', true, u"Alpha.txt"},
        {"overwrite, no", true, OFN_OVERWRITEPROMPT, u"alpha.txt", u"Alpha.txt already exists", 'N',
         false, u""},
        {"create, yes", false, OFN_CREATEPROMPT, u"New.txt", u"New.txt\nThis file does not exist",
         'Y', true, u"New.txt"},
        {"create, no", false, OFN_CREATEPROMPT, u"New.txt", u"New.txt\nThis file does not exist",
         'N', false, u""},
        {"read-only refused", true, OFN_NOREADONLYRETURN, u"locked.txt",
         u"locked.txt\nThis file exists and is read-only", VK_RETURN, false, u""},
        {"read-only allowed", false, 0, u"locked.txt", u"", 0, true, u"locked.txt"},
        {"save tests the name", true, 0, u"fresh.txt", u"", 0, true, u"fresh.txt"},
        {"not valid", false, 0, u"a<b.txt", u"a<b.txt\nThe file name is not valid", VK_RETURN,
         false, u""},
        {"not validated", false, OFN_NOVALIDATE, u"a<b.txt", u"", 0, true, u"a<b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file_[0] = 0;
        ofn_.Flags = OFN_NOCHANGEDIR | c.flags;
        // One step for the name, one for the prompt if there is one, and Esc if the name was
        // refused, since the file dialog is then still open. "overwrite, no" thus takes three
        // steps: alpha.txt, N, Esc.
        std::vector<Step> steps{enter(c.typed)};
        if (!c.prompt.empty())
            steps.push_back(key(c.answer));
        if (!c.ok)
            steps.push_back(key(VK_ESCAPE));
        script(steps);
        BOOL ok = c.save ? GetSaveFileNameW(&ofn_) : GetOpenFileNameW(&ofn_);
        EXPECT_EQ(ok != FALSE, c.ok);
        EXPECT_TRUE(script_done());
        if (!c.prompt.empty()) {
            // The first entry is the file dialog itself and the second the prompt. An entry starts
            // with the caption, so the message is searched for within it.
            ASSERT_GE(seen().size(), 2u);
            EXPECT_NE(seen()[1].find(c.prompt), String::npos);
        } else {
            // The cases without a prompt all succeed, so the step that types the name is the only
            // one to run.
            EXPECT_EQ(seen().size(), 1u);
        }
        // The buffer was emptied before the call, so a cancelled dialog must have left it empty.
        EXPECT_EQ(file(), c.ok ? in_root(c.result) : String());
    }
    // Testing that a name can be created leaves no file behind.
    EXPECT_FALSE(fs::exists(root_ / "fresh.txt"));
    // Agreeing to create a file just returns its name; making the file is left to the caller.
    EXPECT_FALSE(fs::exists(root_ / "New.txt"));
}

// With several names the buffer holds the folder, a blank, and the bare names with blanks between
// them; a single name comes back as a full path.
TEST_F(FileDialogs, SeveralNamesAnswerTheFolderAndTheNamesSeparatedByBlanks) {
    ofn_.Flags |= OFN_ALLOWMULTISELECT;
    script({[](HWND dlg) {
        // Ctrl+click in the list of files picks two; their names fill the field.
        chord(VK_MENU, 'T');
        press(VK_END);
        HWND files = GetDlgItem(dlg, lst1);
        // With all types shown in order, items 0 and 1 are Alpha.txt and beta.BMP. Ctrl is held
        // during the click so that the second adds to the first instead of replacing it.
        for (int i : {0, 1}) {
            RECT r;
            SendMessageW(files, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
            POINT p{r.left + 4, (r.top + r.bottom) / 2};
            // t::click takes screen coordinates, while the item's rectangle is in client ones.
            ClientToScreen(files, &p);
            t::key(VK_CONTROL, true);
            t::click(p);
            t::key(VK_CONTROL, false);
        }
        click(GetDlgItem(dlg, IDOK));
    }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(file(), win_root_ + u" Alpha.txt beta.BMP");
    // The folder's length plus one for the blank is the index of the first name.
    EXPECT_EQ(ofn_.nFileOffset, win_root_.size() + 1);

    // One name alone is answered as a full name.
    script({enter(u"alpha.txt")});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(file(), in_root(u"Alpha.txt"));
}

// A name without an extension gets the default one. data.DAT keeps its own and sets the flag,
// while x.TXT differs from txt in case alone and does not.
TEST_F(FileDialogs, DefaultExtensionAndExtensionDifferent) {
    ofn_.lpstrDefExt = u"txt";
    struct Case {
        String typed, result;
        bool different;
    };
    for (const Case& c : {Case{u"report", u"report.txt", false},
                          Case{u"data.DAT", u"data.DAT", true}, Case{u"x.TXT", u"x.TXT", false}}) {
        script({enter(c.typed)});
        ASSERT_TRUE(GetSaveFileNameW(&ofn_));
        EXPECT_EQ(file(), in_root(c.result));
        // The same structure serves all the cases, so x.TXT also shows that the flag left by
        // data.DAT is cleared again.
        EXPECT_EQ((ofn_.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.different) << c.typed.size();
    }
}

TEST_F(FileDialogs, ABufferTooSmallFailsWithTheSizeNeeded) {
    ofn_.nMaxFile = 8;
    script({enter(u"Alpha.txt")});
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // The first element of the buffer receives the size needed, terminator included. A root of 20
    // characters gives 20 + 1 + 9 + 1 = 31.
    EXPECT_EQ(static_cast<size_t>(file_[0]), in_root(u"Alpha.txt").size() + 1);

    // The "A" form counts bytes.
    char small[8] = {};
    // Narrows the path one unit at a time, which keeps it intact as long as it is plain ASCII.
    std::string dir(win_root_.begin(), win_root_.end());
    OPENFILENAMEA a{};
    a.lStructSize = sizeof a;
    a.hwndOwner = owner();
    a.lpstrFile = small;
    a.nMaxFile = sizeof small;
    a.lpstrInitialDir = dir.c_str();
    a.Flags = OFN_NOCHANGEDIR;
    script({enter(u"beta.bmp")});
    EXPECT_FALSE(GetOpenFileNameA(&a));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    // Copied bytewise, because a char array need not be aligned for a WORD.
    std::memcpy(&needed, small, sizeof needed);
    // sizeof counts the backslash, the eight characters of the name and the terminator, which
    // makes 10 bytes on top of the folder.
    EXPECT_EQ(needed, dir.size() + sizeof("\\beta.BMP"));
}

TEST_F(FileDialogs, TheAnsiFormsAnswerInTheAnsiCodePage) {
    // A name with an accented letter, typed as the file system has it.
    std::ofstream(root_ / u8"Caf\u00e9.txt") << "x";
    std::string dir(win_root_.begin(), win_root_.end());
    // The buffer is input too: its name fills the name field at the start, which is why the step
    // below needs no more than Enter. The accented letter is the single byte E9 here.
    char buf[512] = "caf\xe9.txt";
    char title[32];
    OPENFILENAMEA a{};
    a.lStructSize = sizeof a;
    a.hwndOwner = owner();
    a.lpstrFilter = "Text\0*.txt\0";
    a.lpstrFile = buf;
    a.nMaxFile = sizeof buf;
    a.lpstrFileTitle = title;
    a.nMaxFileTitle = sizeof title;
    a.lpstrInitialDir = dir.c_str();
    a.lpstrTitle = "Pick one";
    a.Flags = OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
    std::vector<String> seen_titles;
    script({[&](HWND dlg) {
        seen_titles.push_back(text_of(dlg));
        press(VK_RETURN);
    }});
    ASSERT_TRUE(GetOpenFileNameA(&a));
    EXPECT_EQ(std::string(buf), dir + "\\Caf\xe9.txt");
    EXPECT_EQ(std::string(title), "Caf\xe9.txt");
    EXPECT_EQ(a.nFileOffset, dir.size() + 1);
    // One for the backslash and five for the name up to and including its dot, the accented letter
    // being one byte.
    EXPECT_EQ(a.nFileExtension, dir.size() + 6);
    EXPECT_EQ(seen_titles, (std::vector<String>{u"Pick one"}));
}

TEST_F(FileDialogs, TheHookSeesTheStructureMayAnswerMessagesAndKeepsDwlpUser) {
    // Static because the hook must be a plain function pointer, so its lambda cannot capture. They
    // are set again below, as they would keep their values if the test were repeated in one
    // process.
    static LPARAM s_init_param = 0;
    static int s_commands = 0;
    static LONG_PTR s_user = 0;
    s_init_param = 0;
    s_commands = 0;
    s_user = 0;
    ofn_.Flags |= OFN_ENABLEHOOK;
    ofn_.lCustData = 77;
    ofn_.lpfnHook = [](HWND dlg, UINT msg, WPARAM wp, LPARAM lp) -> UINT_PTR {
        if (msg == WM_INITDIALOG) {
            s_init_param = lp;
            SetWindowLongPtrW(dlg, DWLP_USER, 1234); // the hook's own, as Win32 allows
        }
        // The hook swallows the first OK.
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK && s_commands++ == 0) {
            // The value stored during WM_INITDIALOG is read back at the first OK, after the dialog
            // has had time to overwrite it.
            s_user = GetWindowLongPtrW(dlg, DWLP_USER);
            // A nonzero answer keeps the message from the dialog, which stays open with the name
            // still typed.
            return 1;
        }
        return 0;
    };
    // The first Enter is swallowed and the second accepted, so the hook counts two OK commands.
    script({enter(u"alpha.txt"), key(VK_RETURN)});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    // The hook is given the caller's own structure and not a copy of it.
    EXPECT_EQ(s_init_param, reinterpret_cast<LPARAM>(&ofn_));
    EXPECT_EQ(s_commands, 2);
    EXPECT_EQ(s_user, 1234);
    EXPECT_EQ(file(), in_root(u"Alpha.txt"));
}

TEST_F(FileDialogs, TheReadOnlyBoxAndTheCustomFilterAreAnswered) {
    // The box starts as OFN_READONLY says; Alt+R toggles it.
    ofn_.Flags |= OFN_READONLY;
    bool checked_at_start = false;
    script({[&](HWND dlg) {
                checked_at_start = IsDlgButtonChecked(dlg, chx1) == BST_CHECKED;
                chord(VK_MENU, 'R');
                // Alt+R moved the focus to the box, and the next step types into the name field.
                chord(VK_MENU, 'N');
            },
            enter(u"alpha.txt")});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    EXPECT_TRUE(checked_at_start);
    // The box was checked at the start and toggled once, so the flag must be gone from the answer.
    EXPECT_EQ(ofn_.Flags & OFN_READONLY, 0u);

    // The custom filter heads the list of types as index 0, and a wildcard
    // typed is kept in it for the next time.
    WCHAR custom[64] = u"Mine\0*.bmp\0";
    // The dialog writes into this buffer, so it has to be a writable array with room for a longer
    // pattern.
    ofn_.lpstrCustomFilter = custom;
    ofn_.nMaxCustFilter = 64;
    ofn_.nFilterIndex = 0;
    ofn_.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    std::vector<String> types, listed;
    bool box_shown = true;
    script({[&](HWND dlg) {
                types = items(dlg, cmb1);
                listed = items(dlg, lst1);
                box_shown = IsWindowVisible(GetDlgItem(dlg, chx1));
                // This pattern replaces *.bmp in the buffer. The plain name typed in the next step
                // is no wildcard and leaves it alone.
                type(u"*.cpp");
                press(VK_RETURN);
            },
            enter(u"beta.bmp")});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(types, (std::vector<String>{u"Mine", u"Text files", u"Bitmaps", u"All files"}));
    EXPECT_EQ(listed, (std::vector<String>{u"beta.BMP"}));
    EXPECT_FALSE(box_shown);
    EXPECT_EQ(ofn_.nFilterIndex, 0u);
    EXPECT_EQ(String(custom), u"Mine");
    // "Mine" and its terminator take five characters, so the pattern starts at index 5.
    EXPECT_EQ(String(custom + 5), u"*.cpp");
}

TEST_F(FileDialogs, ATemplateOfTheCallersReplacesTheDialogsOwn) {
    // Only a name field and the two buttons, in a block of global memory.
    user::dialog::TemplateWriter t(user::dialog::kSystemDialogStyle, 0, 160, 40, u"Just a name");
    // The controls carry the standard ids edt1, IDOK and IDCANCEL, by which the dialog can find
    // them; the lists and combo boxes are left out, and it has to work without them.
    t.control(user::dialog::ItemClass::Edit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
              6, 6, 100, 12, edt1);
    t.control(user::dialog::ItemClass::Button, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 6,
              40, 14, IDOK, u"OK");
    t.control(user::dialog::ItemClass::Button, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 110, 22, 40,
              14, IDCANCEL, u"Cancel");
    // A movable block is known by its handle, so it is locked to get a pointer for the copy and
    // unlocked before the handle is passed on.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, t.bytes().size());
    std::copy(t.bytes().begin(), t.bytes().end(), static_cast<BYTE*>(GlobalLock(mem)));
    GlobalUnlock(mem);
    // With OFN_ENABLETEMPLATEHANDLE this member carries the memory handle of the template instead
    // of a module.
    ofn_.hInstance = reinterpret_cast<HINSTANCE>(mem);
    ofn_.Flags |= OFN_ENABLETEMPLATEHANDLE | OFN_FILEMUSTEXIST;
    String caption;
    script({[&](HWND dlg) {
        caption = text_of(dlg);
        type(u"docs\\notes.TXT");
        press(VK_RETURN);
    }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn_));
    // The dialog puts its own caption in place of the template's "Just a name".
    EXPECT_EQ(caption, u"Open");
    EXPECT_EQ(file(), in_root(u"Docs\\notes.txt"));
    // The block still belongs to the caller and is freed once the dialog is over.
    GlobalFree(mem);
}

TEST_F(FileDialogs, HelpIsShownOnlyWhenAskedForAndTellsTheOwner) {
    static WNDPROC s_old = nullptr;
    static UINT s_help = 0;
    static LPARAM s_param = 0;
    // Registering the same string gives the same message number, so the test and the dialog agree
    // on it without sharing a constant.
    s_help = RegisterWindowMessageW(HELPMSGSTRINGW);
    s_param = 0;
    // The owner is subclassed to watch for the help message, and everything is still passed on,
    // since the fixture's own procedure runs the script's steps. The plus sign turns the lambda
    // into the function pointer that the cast needs.
    s_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        owner(), GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == s_help)
                s_param = lp;
            return CallWindowProcW(s_old, h, msg, wp, lp);
        })));
    // Starts as true, so the check below also fails if the step did not run.
    bool shown_without = true;
    script({[&](HWND dlg) {
        shown_without = IsWindowVisible(GetDlgItem(dlg, pshHelp));
        press(VK_ESCAPE);
    }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    EXPECT_FALSE(shown_without);

    ofn_.Flags |= OFN_SHOWHELP;
    // Help leaves the dialog open, so a second step has to close it.
    script({[](HWND dlg) { click(GetDlgItem(dlg, pshHelp)); }, key(VK_ESCAPE)});
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(s_param, reinterpret_cast<LPARAM>(&ofn_));
}

TEST_F(FileDialogs, RequestsThatCannotBeShownFailWithTheirError) {
    struct Case {
        const char* what;
        // Makes one change to a structure that would otherwise work, so the error can be put down
        // to that change.
        void (*spoil)(OPENFILENAMEW&);
        DWORD error;
    };
    const Case cases[] = {
        {"size", [](OPENFILENAMEW& o) { o.lStructSize = 12; }, CDERR_STRUCTSIZE},
        {"no buffer", [](OPENFILENAMEW& o) { o.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
        {"no hook", [](OPENFILENAMEW& o) { o.Flags |= OFN_ENABLEHOOK; }, CDERR_NOHOOK},
        {"bad name", [](OPENFILENAMEW& o) { std::copy_n(u"a|b", 4, o.lpstrFile); },
         FNERR_INVALIDFILENAME},
        {"no template", [](OPENFILENAMEW& o) { o.Flags |= OFN_ENABLETEMPLATEHANDLE; },
         CDERR_NOTEMPLATE},
    };
    for (const Case& c : cases) {
        OPENFILENAMEW o = ofn_;
        // The copied structure still points to this same buffer. It is emptied before spoil runs,
        // because the "bad name" case writes its name there, four characters with the terminator.
        file_[0] = 0;
        c.spoil(o);
        // With no steps queued, a dialog that did open would be reported as a failure by idle().
        script({});
        EXPECT_FALSE(GetOpenFileNameW(&o)) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
        EXPECT_TRUE(seen().empty()) << c.what;
    }
    // The older, shorter structure is taken.
    ofn_.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    // The one Esc is used up only if the dialog really opened, which script_done() then confirms.
    script({key(VK_ESCAPE)});
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(script_done());
}

} // namespace
} // namespace kestrel::comdlg::test
