// The file-name functions: Windows-style names taken apart with their case
// kept, and the functions that ask the disk, over a folder tree of
// mixed-case names reached through Windows-style paths.
#include "platform/user/testing.h"
#include "runtime/frame.h"
#include "runtime/function.h"
#include "source/function/filenames.h"
#include "source/state.h"

#include <win32/winbase.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using rt::Value;

std::string call(const char* fn, const std::string& arg) {
    return rt::call_function(fn, {Value(arg)}).to_std_string();
}

struct NameCase {
    const char* file;
    const char* disc;
    const char* path;
    const char* no_path;
    const char* no_ext;
    const char* ext;
    const char* mask;
};

const NameCase kNames[] = {
    {"C:\\DIR\\a.txt", "C:", "C:\\DIR\\", "a.txt", "a", "txt", ""},
    {"c:\\Work\\Bitmaps\\Beach.Bmp", "c:", "c:\\Work\\Bitmaps\\", "Beach.Bmp", "Beach", "Bmp", ""},
    {"..\\bitmaps\\backgrnd\\rings.bmp", "", "..\\bitmaps\\backgrnd\\", "rings.bmp", "rings", "bmp",
     ""},
    {"\\\\Server\\Share\\Report.final.DOC", "", "\\\\Server\\Share\\", "Report.final.DOC", "Report",
     "DOC", ""},
    {"README", "", "", "README", "README", "", ""},
    {"D:notes.txt", "D:", "D:\\", "notes.txt", "notes", "txt", ""},
    // A path that ends in its separator has no name: what follows the
    // drive's colon stands for it, or the whole text without a drive.
    {"C:\\Dir\\", "C:", "C:\\Dir\\", "\\Dir\\", "\\Dir\\", "", ""},
    {"Dir\\", "", "Dir\\", "Dir\\", "Dir\\", "", ""},
    {"A:\\*.Bmp", "A:", "A:\\", "*.Bmp", "*", "Bmp", "*.Bmp"},
    {"data\\Item?.dbf", "", "data\\", "Item?.dbf", "Item?", "dbf", "Item?.dbf"},
    {"name.", "", "", "name.", "name", "", ""},
    {".Profile", "", "", ".Profile", "", "Profile", ""},
    {"C:\\My Files\\ Long Name .txt ", "C:", "C:\\My Files\\", " Long Name .txt ", "Long Name",
     "txt", ""},
    {"x:1", "x:", "x:\\", "1", "1", "", ""},
    {":a.b", "", "", "a.b", "a", "b", ""},
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, TakeTheNameApartKeepingItsCase) {
    const NameCase& c = GetParam();
    EXPECT_EQ(call("cFileDisc", c.file), c.disc);
    EXPECT_EQ(call("cFilePath", c.file), c.path);
    EXPECT_EQ(call("cFileNoPath", c.file), c.no_path);
    EXPECT_EQ(call("cFileName", c.file), c.no_path);
    EXPECT_EQ(call("cFileNoExt", c.file), c.no_ext);
    EXPECT_EQ(call("cFileExt", c.file), c.ext);
    EXPECT_EQ(call("cFileMask", c.file), c.mask);
}

INSTANTIATE_TEST_SUITE_P(WindowsStyle, FileNames, ::testing::ValuesIn(kNames));

TEST(FileNameFunctions, SubDirAnswersTheParentAndNonTextsAnswerEmpty) {
    EXPECT_EQ(file_sub_dir("C:\\Work\\Bitmaps\\"), "C:\\Work\\");
    EXPECT_EQ(file_sub_dir("C:\\Work\\Bitmaps"), "C:\\Work\\");
    EXPECT_EQ(file_sub_dir("C:\\Work"), "C:\\");
    EXPECT_EQ(file_sub_dir("Work"), "");
    for (const char* fn : {"cFilePath", "cFileNoPath", "cFileExt", "cFileSubDir"})
        EXPECT_EQ(rt::call_function(fn, {Value(12)}), Value("")) << fn;
}

// A folder tree of its own under the temporary folder, named the Windows way
// ("C:\tmp\...") for the functions under test.
class FileTree : public ::testing::Test {
protected:
    void SetUp() override {
        reset_framework();
        std::string tmpl = (fs::temp_directory_path() / "kestrel-names-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root_ = tmpl;
        char buf[1024];
        const DWORD n = GetFullPathNameA(root_.c_str(), sizeof buf, buf, nullptr);
        ASSERT_GT(n, 0u);
        win_root_.assign(buf, n);
    }
    void TearDown() override {
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
        reset_framework();
    }

    void file(const std::string& relative, const std::string& text = "x") {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    std::string win(const std::string& relative) const { return win_root_ + "\\" + relative; }

    fs::path root_;
    std::string win_root_;
};

TEST_F(FileTree, IsDirAsksTheFileSystemRootsIncluded) {
    file("Docs/Readme.TXT");
    const struct {
        std::string dir;
        bool is_dir;
    } cases[] = {
        {"C:\\", true},       {"\\", true},
        {win_root_, true},    {win("Docs"), true},
        {win("docs"), true},  {win("DOCS\\"), true},
        {win("Docs/"), true}, {win("Docs\\Readme.TXT"), false},
        {win("Gone"), false}, {win("D*"), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::call_function("lIsDir", {Value(c.dir)}), Value(c.is_dir)) << c.dir;
}

TEST_F(FileTree, MkDirMakesAFolderOnce) {
    EXPECT_EQ(rt::call_function("lMkDir", {Value(win("New"))}), Value(true));
    EXPECT_TRUE(fs::is_directory(root_ / "New"));
    EXPECT_TRUE(is_dir(win("new")));
    EXPECT_FALSE(make_dir(win("New")));
    EXPECT_FALSE(make_dir(win("Gone\\Deeper")));
}

TEST_F(FileTree, NewFileNameTakesTheFirstFreeNumber) {
    file("Page1.emf");
    file("page2.EMF");
    EXPECT_EQ(rt::call_function("cNewFileName", {Value(win("Page")), Value("emf")}),
              Value(win("Page3.emf")));
}

TEST_F(FileTree, TempFileCreatesADistinctFileEachCall) {
    // Two calls within one tick give two files, made empty at once.
    const std::string dir = win_root_ + "\\";
    const std::string first = temp_file(dir, "emf");
    const std::string second = temp_file(dir, ".emf");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(dir, 0), 0u);
    EXPECT_EQ(file_ext(first), "emf");
    EXPECT_EQ(fs::file_size(root_ / file_no_path(first)), 0u);
    EXPECT_EQ(fs::file_size(root_ / file_no_path(second)), 0u);
    // A folder that takes no files gives no name.
    EXPECT_EQ(temp_file(win("Gone\\"), "tmp"), "");
}

TEST_F(FileTree, TempFileSkipsANameThatExists) {
    // Name the files the next few ticks would give, so the first free
    // number lies past them.
    const std::string dir = win_root_ + "\\";
    const DWORD now = GetTickCount();
    for (DWORD n = now; n < now + 5; ++n)
        file(std::to_string(n) + ".tmp", "theirs");
    const std::string made = temp_file(dir, "tmp");
    ASSERT_FALSE(made.empty());
    const unsigned long number = std::stoul(file_no_ext(made));
    EXPECT_GE(number, now + 5);
    for (DWORD n = now; n < now + 5; ++n)
        EXPECT_EQ(fs::file_size(root_ / (std::to_string(n) + ".tmp")), 6u);
}

TEST_F(FileTree, SizeDateAndTimeOfAFileOrNothing) {
    file("Data/Table.DBF", "12345");
    const std::string name = win("data\\table.dbf");
    EXPECT_EQ(rt::call_function("fSize", {Value(name)}), Value(5));
    const Value date = rt::call_function("fDate", {Value(name)});
    ASSERT_TRUE(date.is_date());
    EXPECT_NE(date, Value::empty_date());
    const std::string time = rt::call_function("fTime", {Value(name)}).to_std_string();
    EXPECT_EQ(time.size(), 8u);
    EXPECT_EQ(time[2], ':');

    const std::string missing = win("Data\\None.dbf");
    EXPECT_EQ(rt::call_function("fSize", {Value(missing)}), Value(0));
    EXPECT_EQ(rt::call_function("fDate", {Value(missing)}), Value::empty_date());
    EXPECT_EQ(rt::call_function("fTime", {Value(missing)}), Value(""));
}

TEST_F(FileTree, FindFileSearchesFourLevelsDownAndEndsLinkLoops) {
    file("Target.txt");
    file("A/target.TXT");
    file("A/B/C/D/TARGET.txt");   // four levels below the root
    file("A/B/C/D/E/target.txt"); // five: beyond the search
    file("A/other.txt");
    // A link back up would search the same folders for ever.
    fs::create_directory_symlink(root_ / "A", root_ / "A" / "B" / "Up");

    const Value seed = Value::array({Value("kept")});
    const Value found =
        rt::call_function("aFindFile", {Value("target.txt"), Value(win_root_), seed});
    ASSERT_TRUE(found.is_array());
    EXPECT_TRUE(found.same(seed));
    std::vector<std::string> names;
    for (const Value& v : *found.array_ptr())
        names.push_back(v.to_std_string());
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", win("A\\B\\C\\D\\TARGET.txt"),
                                               win("A\\target.TXT"), win("Target.txt")}));

    // Without a result array a new one is answered; a folder that cannot be
    // listed answers it unchanged.
    const Value none = rt::call_function("aFindFile", {Value("target.txt"), Value(win("Gone"))});
    ASSERT_TRUE(none.is_array());
    EXPECT_TRUE(none.array_ptr()->empty());
}

TEST_F(FileTree, FindFileCountsItsOwnDepthAndRunsNoMessages) {
    // Called from under five frames of the same name, as a search through
    // the call stack would count them, with a message waiting: the search
    // still goes four levels down, and the message is still waiting after.
    file("1/2/3/4/x.dat");
    user::testing::reset();
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    std::vector<std::string> out;
    {
        const rt::Frame f1("AFINDFILE"), f2("AFINDFILE"), f3("AFINDFILE"), f4("AFINDFILE"),
            f5("AFINDFILE");
        find_file("X.DAT", win_root_, out);
    }
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    user::testing::shutdown();
    EXPECT_EQ(out, (std::vector<std::string>{win("1\\2\\3\\4\\x.dat")}));
    out.clear();
    find_file("X.DAT", win_root_, out, 3);
    EXPECT_TRUE(out.empty());
}

TEST(Drives, MappedDrivesAreListed) {
    const std::vector<std::string> all = drives();
    EXPECT_NE(std::find(all.begin(), all.end(), "C:"), all.end());
    EXPECT_FALSE(is_cdrom("C:\\"));
    EXPECT_FALSE(is_diskette("C:\\"));
    const Value fixed = rt::call_function("aDrives", {Value(2)});
    ASSERT_TRUE(fixed.is_array());
    EXPECT_EQ(fixed.array_ptr()->size(), all.size());
    EXPECT_TRUE(rt::call_function("aDrives", {Value(1)}).array_ptr()->empty());
}

} // namespace
} // namespace kestrel
