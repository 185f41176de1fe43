#include "platform/kernel/paths.h"
#include "temp_tree.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

using kestrel::test::TempTree;

// The current directory belongs to the whole process, so tests using this fixture cannot run at
// the same time in one process.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(tree.root());
    }
    // Runs before the tree member is destroyed, so the process has already left the directory by
    // then.
    void TearDown() override { std::filesystem::current_path(old_cwd); }

    TempTree tree;
    std::filesystem::path old_cwd;
};

// Each row is one open attempt with its expected outcome, error and resulting size. The two
// "always" dispositions succeed on an existing file and still report ERROR_ALREADY_EXISTS, which
// is how a caller learns that the file was there.
TEST_F(Files, Dispositions) {
    tree.write("there.txt", "12345");
    struct Case {
        const char* name;
        DWORD disposition;
        bool opens;
        DWORD error;     // GetLastError afterwards
        long size_after; // -1: file must not exist
    } cases[] = {
        {"there.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, 5},
        {"THERE.TXT", CREATE_NEW, false, ERROR_FILE_EXISTS, 5}, // names ignore case
        {"new1.txt", CREATE_NEW, true, 0, 0},
        {"there.txt", OPEN_EXISTING, true, 0, 5},
        {"missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, -1},
        {"nodir\\missing.txt", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, -1},
        {"there.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, 5},
        {"new2.txt", OPEN_ALWAYS, true, 0, 0},
        {"there.txt", TRUNCATE_EXISTING, true, 0, 0},
        {"missing.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, -1},
        {"there.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, 0},
        {"new3.txt", CREATE_ALWAYS, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Restored to five bytes on each turn, since the truncating rows would otherwise change
        // what later rows find.
        tree.write("there.txt", "12345");
        // A non-zero marker shows that a successful open resets the error to 0 rather than leaving
        // it alone.
        SetLastError(12345);
        HANDLE h = CreateFileA(c.name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        // Resolving the name finds the file under its real spelling, so THERE.TXT is checked
        // against the size of there.txt.
        auto r = kestrel::kernel::resolve_path(c.name);
        if (c.size_after < 0)
            EXPECT_FALSE(r.exists) << c.name;
        else
            EXPECT_EQ(std::filesystem::file_size(r.native), std::uintmax_t(c.size_after))
                << c.name << " " << c.disposition;
    }
    // Truncating needs write access. No file "x" exists here, so getting ERROR_INVALID_PARAMETER
    // shows that the arguments are checked before the name is looked up.
    EXPECT_EQ(CreateFileA("x", GENERIC_READ, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    tree.mkdir("adir");
    // A plain open of a directory is refused as a matter of access, not reported as a missing
    // file.
    EXPECT_EQ(CreateFileA("adir", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, ReadWriteSeekAndSize) {
    HANDLE h =
        CreateFileA("data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    // The file has 11 bytes, so five back from the end is offset 6, where "world" begins.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr)); // at the end: success, no bytes
    EXPECT_EQ(n, 0u);

    // A position before the start is an error and is not clamped to 0.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    LARGE_INTEGER to{}, pos{};
    to.QuadPart = 5;
    ASSERT_TRUE(SetFilePointerEx(h, to, &pos, FILE_BEGIN));
    EXPECT_EQ(pos.QuadPart, 5);
    // Cuts the file at the current position, which the seek above set to 5: "hello world" becomes
    // "hello", as the final read of data.bin confirms.
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    EXPECT_TRUE(FlushFileBuffers(h));
    FILETIME created{}, written{};
    EXPECT_TRUE(GetFileTime(h, &created, nullptr, &written));
    // FILETIME counts 100 ns steps from 1601, so any present-day time has a non-zero high half.
    EXPECT_NE(written.dwHighDateTime, 0u);
    EXPECT_TRUE(CloseHandle(h));

    // Access is fixed when the handle is opened: this one has only GENERIC_READ, so writing
    // through it is denied even though the file itself is writable.
    HANDLE ro = CreateFileA("data.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(ro);
    EXPECT_EQ(tree.read("data.bin"), "hello");
}

TEST_F(Files, SeeksThatOverflowOrDoNotFitFail) {
    HANDLE h =
        CreateFileA("seek.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    const LONGLONG k4GiB = LONGLONG(1) << 32;
    auto position = [h] {
        LARGE_INTEGER zero{}, pos{};
        SetFilePointerEx(h, zero, &pos, FILE_CURRENT);
        return pos.QuadPart;
    };
    struct Case {
        const char* what;
        LONGLONG start, distance;
        DWORD method;
        DWORD error;
    } cases[] = {
        {"end + max", 3, std::numeric_limits<LONGLONG>::max(), FILE_END, ERROR_INVALID_PARAMETER},
        {"current + max", 3, std::numeric_limits<LONGLONG>::max(), FILE_CURRENT,
         ERROR_INVALID_PARAMETER},
        {"before the start", 3, std::numeric_limits<LONGLONG>::min(), FILE_CURRENT,
         ERROR_NEGATIVE_SEEK},
    };
    for (const Case& c : cases) {
        LARGE_INTEGER start{}, to{};
        start.QuadPart = c.start;
        ASSERT_TRUE(SetFilePointerEx(h, start, nullptr, FILE_BEGIN));
        to.QuadPart = c.distance;
        EXPECT_FALSE(SetFilePointerEx(h, to, nullptr, c.method)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_EQ(position(), c.start) << c.what; // the pointer stays
    }

    // Without a high part a position past 4 GiB cannot be answered.
    LARGE_INTEGER far{};
    far.QuadPart = k4GiB - 2;
    ASSERT_TRUE(SetFilePointerEx(h, far, nullptr, FILE_BEGIN));
    EXPECT_EQ(SetFilePointer(h, 8, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(position(), k4GiB - 2);
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), NO_ERROR);
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(h, 9, &high, FILE_CURRENT), 8u);
    EXPECT_EQ(high, 1);
    CloseHandle(h);
}

TEST_F(Files, ShareModesAmongTheHandlesOfTheProcess) {
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = R | W;
    constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
    struct Case {
        DWORD access1, share1, access2, share2;
        bool second_opens;
    } cases[] = {
        {R, SR, R, SR, true},
        {R, 0, R, SR, false},       // the first shares nothing
        {R, SR, W, SR | SW, false}, // a writer the first does not share with
        {W, SR | SW, R, SR, false}, // the second does not share with the writer
        {RW, SR | SW, RW, SR | SW, true},
        {0, 0, RW, 0, true}, // a handle without access shares with anyone
        {R, SR | SW | SD, DELETE, SR, true},
        {R, SR, DELETE, SR, false},
    };
    for (const Case& c : cases) {
        tree.write("shared.txt", "12345");
        HANDLE first =
            CreateFileA("shared.txt", c.access1, c.share1, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second =
            CreateFileA("SHARED.TXT", c.access2, c.share2, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second_opens)
            << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        if (second == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        else
            CloseHandle(second);
        CloseHandle(first);
    }

    // A refused CREATE_ALWAYS leaves the contents alone; a closed handle no
    // longer counts.
    tree.write("shared.txt", "12345");
    HANDLE h = CreateFileA("shared.txt", R, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(CreateFileA("shared.txt", RW, SR, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(tree.read("shared.txt"), "12345");
    EXPECT_FALSE(DeleteFileA("shared.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(tree.exists("shared.txt"));
    CloseHandle(h);
    h = CreateFileA("shared.txt", R, SR | SD, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(DeleteFileA("shared.txt"));
    CloseHandle(h);
    EXPECT_FALSE(tree.exists("shared.txt"));
}

TEST_F(Files, DeviceNamesNeverBecomeFiles) {
    struct Case {
        const char* name;
        DWORD error; // 0: opens
    } cases[] = {
        {"NUL", 0},
        {"nul.txt", 0},
        {"Nul ", 0},
        {"sub\\NUL.dat", 0},
        {"CON", 0},
        {"AUX", ERROR_FILE_NOT_FOUND},
        {"prn.log", ERROR_FILE_NOT_FOUND},
        {"COM1", ERROR_FILE_NOT_FOUND},
        {"lpt9.txt", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        HANDLE h = CreateFileA(c.name, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0,
                               nullptr);
        EXPECT_EQ(h == INVALID_HANDLE_VALUE ? GetLastError() : 0, c.error) << c.name;
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), {}), 0);

    // NUL swallows what is written and reads empty.
    HANDLE nul =
        CreateFileA("nul", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(nul, "gone", 4, &n, nullptr));
    EXPECT_EQ(n, 4u);
    char buf[4];
    EXPECT_TRUE(ReadFile(nul, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    CloseHandle(nul);
    // Nothing else treats a device as a file, and the device itself stays.
    EXPECT_FALSE(DeleteFileA("NUL"));
    EXPECT_FALSE(MoveFileA("x", "con.txt"));
    EXPECT_FALSE(CreateDirectoryA("aux", nullptr));
    EXPECT_TRUE(std::filesystem::exists("/dev/null"));

    // Names that only look like devices are ordinary files.
    for (const char* name : {"COM0", "CONSOLE.txt", "nul2", "x.nul"}) {
        HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << name;
        CloseHandle(h);
        EXPECT_TRUE(tree.exists(name)) << name;
    }
}

TEST_F(Files, InvalidCharactersAndTrailingDotsAndBlanks) {
    for (const char* name : {"a*b", "what?", "<x>", "a|b", "say\"hi\"", "tab\there", "dir*\\x"}) {
        SetLastError(0);
        EXPECT_EQ(CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), {}), 0);

    struct Case {
        const char* written;
        const char* created;
    } cases[] = {
        {"plain.txt.", "plain.txt"},
        {"blanks  ", "blanks"},
        {"mixed. . .", "mixed"},
        {"folder.\\inside.txt", "folder/inside.txt"},
    };
    tree.mkdir("folder");
    for (const Case& c : cases) {
        HANDLE h = CreateFileA(c.written, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.written;
        CloseHandle(h);
        EXPECT_TRUE(tree.exists(c.created)) << c.written;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), {}), 4);
}

TEST_F(Files, TheLFamily) {
    HFILE f = _lcreat("old.txt", 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "abcdef", 6), 6u);
    // Returns the new offset. The next three bytes from offset 2 are "cde", and the zeroed buffer
    // supplies the terminator that _lread does not write.
    EXPECT_EQ(_llseek(f, 2, FILE_BEGIN), 2);
    char buf[8] = {};
    EXPECT_EQ(_lread(f, buf, 3), 3u);
    EXPECT_STREQ(buf, "cde");
    EXPECT_EQ(_lclose(f), 0);
    // Closing twice must fail, so a stale number cannot close something else.
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(_lopen("nothing.txt", OF_READ), HFILE_ERROR);
    HFILE rw = _lopen("old.txt", OF_READWRITE);
    // Opening with _lopen keeps the contents, so two bytes written at the start overwrite "ab" and
    // the size stays 6.
    EXPECT_EQ(_hwrite(rw, "XY", 2), 2);
    EXPECT_EQ(_llseek(rw, 0, FILE_END), 6);
    EXPECT_EQ(_llseek(rw, 0, FILE_BEGIN), 0);
    char all[8] = {};
    // Asks for eight bytes and gets the six there are; the two untouched zeros end the string.
    EXPECT_EQ(_hread(rw, all, sizeof all), 6);
    EXPECT_STREQ(all, "XYcdef");
    _lclose(rw);
    HFILE r = _lopen("OLD.TXT", OF_READ);
    ASSERT_NE(r, HFILE_ERROR);
    // HFILE_ERROR is a negative int while _lwrite returns a UINT, hence the cast.
    EXPECT_EQ(_lwrite(r, "x", 1), static_cast<UINT>(HFILE_ERROR));
    _lclose(r);
}

// The attributes follow from the host file: a leading dot means hidden, missing write permission
// means read-only, and a directory carries no archive bit.
TEST_F(Files, Attributes) {
    tree.write("plain.txt", "x");
    tree.write(".hidden", "x");
    tree.mkdir("folder");
    tree.write("locked.txt", "x");
    ::chmod(tree.path("locked.txt").c_str(), 0444);
    struct Case {
        const char* name;
        DWORD attrs;
    } cases[] = {
        {"plain.txt", FILE_ATTRIBUTE_ARCHIVE},
        {".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {"FOLDER", FILE_ATTRIBUTE_DIRECTORY},
        {"locked.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {"none.txt", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileAttributesA(c.name), c.attrs) << c.name;
    // Reads the error of the loop's last row, so none.txt has to stay last in the table.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("nodir\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // Read-only files refuse writers and deletion, whoever runs the test.
    EXPECT_EQ(CreateFileA("locked.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA("locked.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // FILE_ATTRIBUTE_NORMAL clears the read-only state, which is what lets the deletion below
    // succeed. The file then reads back as ARCHIVE, not NORMAL.
    ASSERT_TRUE(SetFileAttributesA("locked.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("locked.txt"), DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(DeleteFileA("LOCKED.TXT"));
    ASSERT_TRUE(SetFileAttributesA("plain.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(GetFileAttributesA("plain.txt") & FILE_ATTRIBUTE_READONLY);
}

// Returns the names in the order the search yields them, or an empty list when the first call
// finds nothing. That call already fills d, so the loop stores a name before asking for the next.
std::vector<std::string> find_all(const char* pattern) {
    std::vector<std::string> out;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA(pattern, &d);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    do
        out.push_back(d.cFileName);
    while (FindNextFileA(h, &d));
    // Tells a finished search from a broken one, and is read before FindClose can change the
    // error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return out;
}

// The lists are compared in order, so results must come sorted without regard to case: "ab.txt"
// precedes "Alpha.TXT". "*.*" also matches names without a dot, "*." matches only those, and
// "readme.*" finds README.
TEST_F(Files, Wildcards) {
    for (const char* n : {"Alpha.TXT", "beta.txt", "gamma.dat", "README", "a1.txt", "ab.txt"})
        tree.write(std::string("w/") + n, "x");
    tree.mkdir("w/Sub");
    using V = std::vector<std::string>;
    struct Case {
        const char* pattern;
        V names;
    } cases[] = {
        {"w\\*.txt", {"a1.txt", "ab.txt", "Alpha.TXT", "beta.txt"}},
        {"W\\*.*",
         {".", "..", "a1.txt", "ab.txt", "Alpha.TXT", "beta.txt", "gamma.dat", "README", "Sub"}},
        {"w\\*.", {".", "..", "README", "Sub"}},
        {"w\\a?.txt", {"a1.txt", "ab.txt"}},
        {"w\\readme.*", {"README"}},
        {"w\\BETA.TXT", {"beta.txt"}},
        {"w\\?????.txt", {"a1.txt", "ab.txt", "Alpha.TXT", "beta.txt"}}, // ? may match nothing
        {"w\\*.zip", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_all(c.pattern), c.names) << c.pattern;

    WIN32_FIND_DATAA d;
    EXPECT_EQ(FindFirstFileA("w\\*.zip", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("nodir\\*", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A pattern without wildcards finds the directory entry itself, not its contents.
    HANDLE h = FindFirstFileA("w\\sub", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(d.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(CloseHandle(h)); // find handles close either way
    WIN32_FIND_DATAW dw;
    h = FindFirstFileW(u"w\\gamma.*", &dw);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(dw.cFileName), u"gamma.dat");
    EXPECT_EQ(dw.nFileSizeLow, 1u);
    FindClose(h);
}

TEST_F(Files, DeleteMoveCopyAndFolders) {
    tree.write("src.txt", "payload");
    EXPECT_TRUE(CopyFileA("SRC.txt", "copy.txt", TRUE));
    EXPECT_EQ(tree.read("copy.txt"), "payload");
    // TRUE as the last argument forbids replacing, and COPY.TXT counts as the existing copy.txt.
    EXPECT_FALSE(CopyFileA("src.txt", "COPY.TXT", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    tree.write("src.txt", "second");
    EXPECT_TRUE(CopyFileA("src.txt", "COPY.TXT", FALSE)); // replaces copy.txt under its own name
    EXPECT_EQ(tree.read("copy.txt"), "second");
    EXPECT_FALSE(CopyFileA("none.txt", "x.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A plain move never replaces its target, and reports ERROR_ALREADY_EXISTS where the copy
    // above reports ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileA("src.txt", "copy.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExA("src.txt", "copy.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(tree.exists("src.txt"));
    EXPECT_TRUE(MoveFileA("copy.txt", "Copy.TXT")); // a rename that changes only the case
    EXPECT_TRUE(tree.exists("Copy.TXT"));
    EXPECT_FALSE(tree.exists("copy.txt"));

    EXPECT_TRUE(CreateDirectoryA("Made", nullptr));
    EXPECT_FALSE(CreateDirectoryA("made", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA("no\\such\\made", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // Case is ignored in the folder part too: "made" reaches "Made". The moved file also makes the
    // folder non-empty for the removal attempt that follows.
    EXPECT_TRUE(MoveFileA("Copy.TXT", "made\\moved.txt"));
    EXPECT_FALSE(RemoveDirectoryA("MADE"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(DeleteFileA("made"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileA("made\\MOVED.txt"));
    EXPECT_FALSE(DeleteFileA("made\\moved.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryA("made"));
}

TEST_F(Files, TemporaryNames) {
    kestrel::test::ScopedEnv tmp("TMP", tree.root().c_str());
    char dir[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, dir);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(dir), kestrel::kernel::windows_path(tree.root()) + "\\");
    // On success the returned length leaves out the NUL, but a buffer that is too small yields the
    // size needed with it, hence n + 1.
    EXPECT_EQ(GetTempPathA(2, dir), n + 1);

    char name[MAX_PATH];
    // Zero as the number lets the call choose one and create the file. Only three characters of
    // the prefix are used, so "kestrel" becomes "kes".
    UINT u = GetTempFileNameA(".", "kestrel", 0, name);
    ASSERT_NE(u, 0u);
    std::string s(name);
    EXPECT_EQ(s.substr(0, 5), ".\\kes");
    EXPECT_EQ(s.substr(s.size() - 4), ".TMP");
    EXPECT_EQ(GetFileAttributesA(name), DWORD(FILE_ATTRIBUTE_ARCHIVE)); // created
    // A given number is only formatted into the name, in hex after the prefix, and is returned
    // unchanged.
    EXPECT_EQ(GetTempFileNameA(".", "ab", 0x1A2B, name), 0x1A2Bu);
    EXPECT_STREQ(name, ".\\ab1A2B.TMP");
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES); // not created
    EXPECT_EQ(GetTempFileNameA("nodir", "x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

} // namespace
