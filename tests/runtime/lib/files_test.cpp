/*
 * Checks the file functions against a real scratch folder on a case-sensitive file system, calling
 * them by name through call_function with Windows-style paths. SetUp builds the folder, win()
 * turns a relative name into a backslashed full path, and the tests then use the read() helper or
 * std::filesystem to see what really happened on disk. Many names differ in case from the files
 * they mean, so a pass depends on the runtime finding the existing entry and not just swapping the
 * slashes. FERROR reports on the latest operation, so it is asked straight after the call it
 * concerns.
 */
#include "runtime/core/fixture.h"
#include "runtime/lib/files.h"
#include "runtime/lib/functions.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace kestrel::rt;
namespace fs = std::filesystem;

namespace {

// A scratch folder holding "Sub/File.TXT", "Sub/notes.txt", "Sub/.hidden"
// and the folder "Sub/Inner"; names in the tests are written the Windows
// way, with other cases and backslashes.
class FilesTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        std::string pattern = fs::temp_directory_path() / "kestrel-files-XXXXXX";
        // mkdtemp writes the chosen name over the X's in the string itself, so root_ can be set
        // only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "Sub" / "Inner");
        write(root_ / "Sub" / "File.TXT", "hello");
        write(root_ / "Sub" / "notes.txt", "abc");
        write(root_ / "Sub" / ".hidden", "");
    }
    void TearDown() override {
        fs::remove_all(root_);
        RuntimeTest::TearDown();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next call looks for it.
    static void write(const fs::path& p, const std::string& s) { std::ofstream(p) << s; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Turns the whole path round, root included: a root of /tmp/a with "Sub\x" gives
    // "\tmp\a\Sub\x".
    std::string win(const std::string& relative) const {
        std::string out = root_.string() + "\\" + relative;
        for (char& c : out) {
            if (c == '/') {
                c = '\\';
            }
        }
        return out;
    }

    fs::path root_;
};

TEST_F(FilesTest, MemoWritAndMemoReadAreBinarySafe) {
    // The length is given because the data holds a zero byte, at which a plain literal would stop.
    // The literal is split before the "c", which would otherwise be read as part of the hex
    // escape.
    const std::string data("a\0b\r\n\x1A"
                           "c",
                           7);
    // "SUB" must lead to the existing folder "Sub"; the check below looks for the file there and
    // not in a new folder.
    ASSERT_TRUE(call_function("MEMOWRIT", {Value(win("SUB\\out.bin")), Value(data)}).logical());
    EXPECT_EQ(read(root_ / "Sub" / "out.bin"), data);
    EXPECT_EQ(call_function("MEMOREAD", {Value(win("sub\\OUT.BIN"))}).str(), data);
    // The end-of-file mark is written only when asked for, and read back
    // without it.
    struct Case {
        // An empty Value stands for an argument left out, which must act like false.
        Value end_mark;
        const char* on_disk;
    };
    const Case cases[] = {
        {Value(), "x"},
        {Value(false), "x"},
        {Value(true), "x\x1A"},
    };
    for (const Case& c : cases) {
        // The same file is written on each pass, so the new contents must replace the old ones.
        ASSERT_TRUE(
            call_function("MEMOWRIT", {Value(win("Sub\\raw")), Value("x"), c.end_mark}).logical());
        EXPECT_EQ(read(root_ / "Sub" / "raw"), c.on_disk);
        EXPECT_EQ(call_function("MEMOREAD", {Value(win("Sub\\raw"))}).str(), "x");
    }
    // Nothing is left beside the file, and a missing folder fails cleanly.
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(root_ / "Sub")) {
        entries += e.is_regular_file() ? 1 : 0;
    }
    // The five are File.TXT, notes.txt, .hidden, out.bin and raw. The folder Inner is not counted,
    // and a leftover temporary file would make six.
    EXPECT_EQ(entries, 5u);
    EXPECT_FALSE(call_function("MEMOWRIT", {Value(win("nowhere\\x")), Value("x")}).logical());
    EXPECT_EQ(call_function("MEMOREAD", {Value(win("nowhere\\x"))}).str(), "");
}

TEST_F(FilesTest, FileMatchesWildcardsWithoutRegardToCase) {
    struct Case {
        std::string name;
        bool found;
    };
    const Case cases[] = {
        {win("sub\\file.txt"), true}, {win("SUB\\*.TXT"), true},  {win("Sub\\f?le.*"), true},
        {win("Sub\\*.doc"), false},   {win("Sub\\Inner"), false}, // folders are not files
        {win("Sub\\.hidden"), true},  {win("None\\*.*"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call_function("FILE", {Value(c.name)}).logical(), c.found) << c.name;
    }
    // "*.*" matches even a name without a dot, as on Windows. A pattern must also cover the whole
    // name, so a ".txt" in the middle is not enough for "*.txt".
    EXPECT_TRUE(lib::wildcard_match("*.*", "README"));
    EXPECT_TRUE(lib::wildcard_match("a*b*c", "aXbYbZc"));
    EXPECT_FALSE(lib::wildcard_match("*.txt", "a.txt.bak"));
}

TEST_F(FilesTest, DirectoryColumnsAndAttributeFilters) {
    struct Case {
        const char* attributes;
        std::size_t count;
    };
    // Without attributes only File.TXT and notes.txt are listed. D adds the folder Inner and H
    // adds .hidden, so both together give 4; "." and ".." are not listed.
    const Case cases[] = {{"", 2}, {"D", 3}, {"H", 3}, {"DH", 4}};
    for (const Case& c : cases) {
        const Value list =
            call_function("DIRECTORY", {Value(win("SUB\\*.*")), Value(c.attributes)});
        EXPECT_EQ(list.len(), c.count) << c.attributes;
    }
    const Value list = call_function("DIRECTORY", {Value(win("sub\\*.TXT"))});
    ASSERT_EQ(list.len(), 2u);
    for (const Value& row : *list.array_ptr()) {
        const Array& r = *row.array_ptr();
        ASSERT_EQ(r.size(), 5u);
        const std::string name = r[0].to_std_string();
        // The expected size is chosen by name, so the test does not depend on the order of the
        // listing.
        EXPECT_EQ(r[1].as_int(), name == "File.TXT" ? 5 : 3);
        EXPECT_TRUE(r[2].is_date() && r[2].julian() > 0);
        EXPECT_EQ(r[3].str().size(), 8u);
        EXPECT_EQ(r[4].str(), "A");
    }
}

TEST_F(FilesTest, EraseAndRename) {
    // The target differs from File.TXT only in case, so a plain rename would not see a clash and
    // would leave two files. It must be refused, and the old contents stay.
    EXPECT_EQ(call_function("FRENAME", {Value(win("sub\\notes.txt")), Value(win("Sub\\FILE.TXT"))})
                  .as_int(),
              -1); // an existing target is never replaced
    EXPECT_EQ(read(root_ / "Sub" / "File.TXT"), "hello");
    EXPECT_EQ(call_function("FERROR").as_int(), 5);
    EXPECT_EQ(call_function("FRENAME", {Value(win("sub\\notes.txt")), Value(win("Sub\\new.txt"))})
                  .as_int(),
              0);
    EXPECT_EQ(read(root_ / "Sub" / "new.txt"), "abc");
    EXPECT_EQ(call_function("FERASE", {Value(win("SUB\\NEW.TXT"))}).as_int(), 0);
    EXPECT_FALSE(fs::exists(root_ / "Sub" / "new.txt"));
    EXPECT_EQ(call_function("FERASE", {Value(win("Sub\\gone.txt"))}).as_int(), -1);
    EXPECT_EQ(call_function("FERROR").as_int(), 2);
    // A folder is not erased as a file would be, even though Inner is empty.
    EXPECT_EQ(call_function("FERASE", {Value(win("Sub\\Inner"))}).as_int(), -1);
}

TEST_F(FilesTest, CurDirRelativeNamesAndGetEnv) {
    // The current folder belongs to the whole process, so it is kept here and put back before
    // TearDown removes the scratch folder.
    const fs::path before = fs::current_path();
    fs::current_path(root_ / "Sub");
    // CURDIR gives the path without its leading separator, so /tmp/a/Sub is expected as
    // "tmp\a\Sub".
    std::string expected = (root_ / "Sub").string().substr(1);
    for (char& c : expected) {
        if (c == '/') {
            c = '\\';
        }
    }
    EXPECT_EQ(call_function("CURDIR").str(), expected);
    // Relative names start from the current folder.
    EXPECT_EQ(call_function("DIRECTORY", {Value("*.TXT")}).len(), 2u);
    // Going up and down again must work with the wrong case too: "..\sub" leads back to the folder
    // "Sub".
    EXPECT_EQ(call_function("DIRECTORY", {Value("..\\sub\\*.txt")}).len(), 2u);
    EXPECT_TRUE(call_function("FILE", {Value("inner\\..\\NOTES.TXT")}).logical());
    fs::current_path(before);
    ::setenv("KESTREL_RTFUNCS_PROBE", "on", 1);
    EXPECT_EQ(call_function("GETENV", {Value("KESTREL_RTFUNCS_PROBE")}).str(), "on");
    // A variable that is not set gives an empty string, not nil.
    EXPECT_EQ(call_function("GETENV", {Value("KESTREL_RTFUNCS_NOT_SET")}).str(), "");
}

} // namespace
