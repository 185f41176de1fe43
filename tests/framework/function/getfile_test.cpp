// CGETFILE and its forms, answered through real input in a folder tree: the
// sample's call, the save form's prompt, the current folder that no flags
// can make the dialog change, lists of types, several names, and an answer
// too long for its buffer reported as a failure.
#include "platform/comdlg/dialog_script.h"

#include "runtime/error.h"
#include "runtime/function.h"
#include "source/function/getfile.h"
#include "source/state.h"

#include <win32/commdlg.h>
#include <win32/dlgs.h>
#include <win32/winbase.h>
#include <win32/winuser_lists.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using comdlg::test::DialogScript;
using comdlg::test::Step;
using rt::Args;
using rt::Value;

// GetCurrentDirectoryA returns the length without the terminating null, so the string built from
// buffer and count has no null at its end and compares equal to plain paths.
std::string current_folder() {
    char buf[1024];
    return std::string(buf, GetCurrentDirectoryA(sizeof buf, buf));
}

// Gives each test a fresh folder tree with names in mixed case, and makes its root the current
// folder. Tests type names in another case and expect the spelling on disk back, so the case of
// these names matters.
class GetFile : public DialogScript {
protected:
    void SetUp() override {
        DialogScript::SetUp();
        reset_framework();
        // mkdtemp writes over the six X characters in place, so it needs a writable buffer, and
        // the real name can be read from tmpl only after the call.
        std::string tmpl = (fs::temp_directory_path() / "kestrel-getfile-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root_ = tmpl;
        fs::create_directories(root_ / "Docs");
        for (const char* f : {"Alpha.txt", "beta.BMP", "Docs/Picture.BMP", "Docs/notes.txt"})
            std::ofstream(root_ / f) << "x";
        char buf[1024];
        // The dialog answers Windows paths with backslashes, so the expected answers are built
        // from this form of the root, while root_ stays in the host's form for std::filesystem.
        win_root_.assign(buf, GetFullPathNameA(root_.c_str(), sizeof buf, buf, nullptr));
        // Must be read before the next line moves the process into the tree, because TearDown
        // returns to this folder.
        cwd_ = current_folder();
        SetCurrentDirectoryA(win_root_.c_str());
    }
    void TearDown() override {
        // Leaves the tree before deleting it, so the process is not left standing in a removed
        // folder.
        SetCurrentDirectoryA(cwd_.c_str());
        fs::remove_all(root_);
        DialogScript::TearDown();
        reset_framework();
    }

    // The text is captured by value because the step runs later, while the modal dialog is up and
    // the caller's string may be gone. Each byte becomes one UTF-16 unit, which is right for ASCII
    // names only.
    static Step enter(const std::string& s) {
        return [s](HWND) {
            type(std::u16string(s.begin(), s.end()));
            press(VK_RETURN);
        };
    }
    static Step key(UINT vk) {
        return [vk](HWND) { press(vk); };
    }
    // Cuts each UTF-16 unit to one char, the reverse of the widening in enter, so it too holds for
    // ASCII only.
    static std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
    static std::string text(HWND dlg, int id) { return narrow(text_of(GetDlgItem(dlg, id))); }
    // Reads the dialog's file list box, lst1, in the order shown, so a test can compare the exact
    // list the mask let through.
    static std::vector<std::string> files(HWND dlg) {
        std::vector<std::string> out;
        for (const std::u16string& s : items_of(GetDlgItem(dlg, lst1)))
            out.push_back(narrow(s));
        return out;
    }
    std::string in_root(const std::string& rest) const { return win_root_ + "\\" + rest; }

    fs::path root_;
    std::string win_root_, cwd_;
};

// An empty script has no step to answer a dialog, and the empty seen() shows that none came up.
TEST_F(GetFile, WithoutArgumentsAnswersEmptyAndShowsNothing) {
    script({});
    EXPECT_EQ(rt::call_function("CGETFILE"), Value(""));
    EXPECT_TRUE(seen().empty());
}

TEST_F(GetFile, TheSamplesCallListsTheMaskAndLeavesTheCurrentFolder) {
    std::string title, field;
    std::vector<std::string> listed;
    // Starts as true so that the check for false fails if the first step does not run.
    bool read_only_shown = true;
    script({[&](HWND dlg) {
                title = narrow(text_of(dlg));
                field = text(dlg, edt1);
                listed = files(dlg);
                read_only_shown = IsWindowVisible(GetDlgItem(dlg, chx1));
                // A folder name followed by Return opens that folder and keeps the dialog up,
                // which is why a second step is needed. Both names are typed in the wrong case,
                // yet the answer must read Docs\Picture.BMP as on disk.
                type(u"docs");
                press(VK_RETURN);
            },
            enter("PICTURE.bmp")});
    const Value got = rt::call_function("CGETFILE", {Value("*.bmp"), Value("Select Bitmap")});
    EXPECT_TRUE(script_done());
    EXPECT_EQ(title, "Select Bitmap");
    EXPECT_EQ(field, "*.bmp");
    EXPECT_EQ(listed, (std::vector<std::string>{"beta.BMP"}));
    EXPECT_FALSE(read_only_shown);
    EXPECT_EQ(got, Value(in_root("Docs\\Picture.BMP")));
    // The dialog browsed into Docs before it closed, so this would fail if browsing had moved the
    // process along with it.
    EXPECT_EQ(current_folder(), win_root_);
}

TEST_F(GetFile, CancelAnswersEmpty) {
    script({key(VK_ESCAPE)});
    EXPECT_EQ(cgetfile({.cFileMask = "*.bmp", .cTitle = "Select Bitmap"}), "");
    EXPECT_TRUE(script_done());
}

// Flags that leave out OFN_NOCHANGEDIR still leave the current folder, and
// a missing folder is refused under the default flags.
TEST_F(GetFile, NoFlagsChangeTheCurrentFolder) {
    for (const int flags : {0, OFN_PATHMUSTEXIST, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST}) {
        SCOPED_TRACE(flags);
        // The first step browses into Docs and the second picks a file there, so the dialog has
        // really changed folder before the current folder is compared.
        script({enter("Docs"), enter("notes.txt")});
        EXPECT_EQ(cgetfile({.cFileMask = "*.txt", .nFlags = flags}), in_root("Docs\\notes.txt"));
        EXPECT_TRUE(script_done());
        EXPECT_EQ(current_folder(), win_root_);
    }
    // Three windows in turn: the dialog gets a name in a missing folder, Return closes the message
    // this raises, and Escape then cancels the dialog that is back. The message is therefore
    // seen()[1], and the answer is empty.
    script({enter("Nowhere\\x.txt"), key(VK_RETURN), key(VK_ESCAPE)});
    EXPECT_EQ(cgetfile({.cFileMask = "*.txt"}), "");
    ASSERT_EQ(seen().size(), 3u);
    EXPECT_NE(seen()[1].find(u"Path not found"), std::u16string::npos);
}

// The save form asks before it answers a file that exists, whatever the
// caller's flags.
TEST_F(GetFile, SaveAsksBeforeReplacing) {
    for (const Value& flags : {Value(), Value(0), Value(OFN_PATHMUSTEXIST)}) {
        // The nil case is traced as -1, since as_int is wanted only for a real number.
        SCOPED_TRACE(flags.is_nil() ? -1 : flags.as_int());
        // N at the prompt returns to the dialog, so the name is typed again and Y accepts it. That
        // makes four windows, dialog and prompt twice over, with the first prompt at index 1.
        script({enter("alpha.txt"), key('N'), enter("alpha.txt"), key('Y')});
        const Value got =
            rt::call_function("CGETFILE", {Value("*.txt"), Value("Save as"), Value(),
                                           Value(win_root_), Value(true), Value(), flags});
        EXPECT_TRUE(script_done());
        ASSERT_EQ(seen().size(), 4u);
        EXPECT_NE(seen()[1].find(u"Alpha.txt already exists"), std::u16string::npos);
        EXPECT_EQ(got, Value(in_root("Alpha.txt")));
    }
    // A name that does not exist yet is answered at once: one window and no prompt.
    script({enter("fresh.txt")});
    EXPECT_EQ(cgetfile({.cFileMask = "*.txt", .lSave = true}), in_root("fresh.txt"));
    EXPECT_EQ(seen().size(), 1u);
}

TEST_F(GetFile, AMaskWithBarsIsAListOfTypes) {
    std::string field, kinds;
    std::vector<std::string> listed;
    script({[&](HWND dlg) {
        field = text(dlg, edt1);
        listed = files(dlg);
        for (const std::u16string& s : items_of(GetDlgItem(dlg, cmb1)))
            kinds += narrow(s) + ";";
        type(u"beta.bmp");
        press(VK_RETURN);
    }});
    // The bars separate pairs of description and pattern, so four parts make two types. The index
    // counts from 1, so 2 selects Bitmaps, and its pattern alone filters the list.
    EXPECT_EQ(cgetfile({.cFileMask = "Texts|*.txt|Bitmaps|*.bmp", .nFilterIndex = 2}),
              in_root("beta.BMP"));
    EXPECT_EQ(kinds, "Texts;Bitmaps;");
    EXPECT_EQ(listed, (std::vector<std::string>{"beta.BMP"}));
    EXPECT_EQ(field, "*.bmp"); // the initial name was emptied; the type's pattern shows
    EXPECT_EQ(last_filter_index(), 2);
}

TEST_F(GetFile, SeveralNamesComeAsTheBufferOrAsAnArray) {
    // Without OFN_EXPLORER a multiple choice comes in the old form: the folder, then each name,
    // separated by spaces in one string.
    const int multi = OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    script({enter("Alpha.txt beta.BMP")});
    const std::string buffer = cgetfile({.cFileMask = "*.*", .nFlags = multi});
    ASSERT_EQ(buffer.size(), 5128u);
    const std::string answer = win_root_ + " Alpha.txt beta.BMP";
    // The whole buffer comes back, not just the text in it. One character more than the answer is
    // compared, so the null right after the last name is checked too.
    EXPECT_EQ(buffer.substr(0, answer.size() + 1), answer + std::string(1, '\0'));

    script({enter("Alpha.txt beta.BMP")});
    // This form splits the same answer and puts the folder before each name, giving full paths.
    EXPECT_EQ(cgetfile_ex({.cFileMask = "*.*"}),
              (std::vector<std::string>{in_root("Alpha.txt"), in_root("beta.BMP")}));
    // A single choice must still give one full path, with the subfolder kept in it.
    script({enter("Docs\\notes.txt")});
    EXPECT_EQ(cgetfile_ex({.cFileMask = "*.*"}),
              (std::vector<std::string>{in_root("Docs\\notes.txt")}));
    script({key(VK_ESCAPE)});
    EXPECT_TRUE(cgetfile_ex({.cFileMask = "*.*"}).empty());
}

TEST_F(GetFile, AnAnswerTooLongForTheBufferIsReportedNotTakenForACancel) {
    // Thirty names of two hundred characters: more than the 5128 bytes of a
    // multiple choice.
    const std::string stem(196, 'n');
    std::string typed;
    // Counting from 10 to 39 keeps every number at two digits, so each name is 196 + 2 + 2 = 200
    // characters. Thirty names and 29 spaces make 6029 bytes, above 5128 even without the folder.
    for (int i = 10; i < 40; ++i) {
        const std::string name = stem + std::to_string(i) + ".d";
        std::ofstream(root_ / name) << "x";
        typed += (typed.empty() ? "" : " ") + name;
    }
    std::vector<std::string> errors;
    // The block records the error and answers false, so the call goes on and returns instead of
    // breaking out. It holds a reference to the local errors, so it must be taken out again before
    // the test ends.
    const Value previous = rt::set_error_block(rt::make_block([&errors](Args a) {
        const auto* err = rt::object_cast<rt::Error>(a[0]);
        errors.push_back(err ? std::string(err->description()) + "|" + std::string(err->operation())
                             : "?");
        return Value(false);
    }));
    script({enter(typed)});
    const std::string got =
        cgetfile({.cFileMask = "*.d", .nFlags = OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST});
    rt::set_error_block(previous);
    EXPECT_TRUE(script_done());
    // The result is the same empty string a cancel gives; only the recorded error tells the two
    // apart.
    EXPECT_EQ(got, "");
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "The names chosen do not fit the file dialog's buffer|CGETFILE"}));
}

} // namespace
} // namespace kestrel
