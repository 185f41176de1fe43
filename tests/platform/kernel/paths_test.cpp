/*
 * Runs path resolution, the Win32 path calls and atomic file replacement against real directory
 * trees. The fixture makes the tree's work folder current, so inputs that begin with ".." reach
 * the tree's root and exercise the lookup of names in another case. The atomic tests build their
 * own trees and look for leftovers by counting the entries in the root. Where a writer must die, a
 * forked child signals through a pipe once it has reached the wanted state, and the parent then
 * kills it.
 */
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/paths.h"
#include "temp_tree.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kestrel::kernel::resolve_path;
using kestrel::test::ScopedEnv;
using kestrel::test::TempTree;

class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        // Bitmaps and bitmaps must be two separate folders, so the tree needs a case-sensitive
        // file system. Beach.BMP exists only under the first and other.txt only under the second,
        // which shows whether a lookup tries the right one.
        tree.write("Bitmaps/Backgrnd/Beach.BMP", "bmp");
        tree.write("bitmaps/other.txt", "lower");
        tree.write("data/x.ini", "ini");
        tree.mkdir("work");
        // The current directory belongs to the whole process, so it is saved before the change.
        // TearDown restores it before the fixture's members are destroyed, so the process has left
        // the tree by then.
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(tree.path("work"));
    }
    void TearDown() override { std::filesystem::current_path(old_cwd); }

    TempTree tree;
    std::filesystem::path old_cwd;
};

TEST_F(Paths, ResolvesCaseAndSeparators) {
    struct Case {
        std::string in;
        std::string native; // relative to the tree
        bool exists;
    } cases[] = {
        {"..\\bitmaps\\backgrnd\\beach.bmp", "Bitmaps/Backgrnd/Beach.BMP", true},
        {"../BITMAPS/BackGrnd/BEACH.bmp", "Bitmaps/Backgrnd/Beach.BMP", true},
        {"..\\bitmaps\\other.txt", "bitmaps/other.txt", true}, // exact wins over Bitmaps
        {"..\\data/X.INI", "data/x.ini", true},
        {"..\\.\\data\\..\\data\\x.ini", "data/x.ini", true},
        {"..\\DATA\\new file.txt", "data/new file.txt", false}, // missing leaf kept as written
        {"..\\nowhere\\Deep\\f.txt", "nowhere/Deep/f.txt", false},
    };
    // A missing file is no error here: the result still has error 0 and a usable native path, and
    // only exists tells the two apart.
    for (const Case& c : cases) {
        auto r = resolve_path(c.in);
        EXPECT_EQ(r.error, 0u) << c.in;
        EXPECT_EQ(r.native, tree.path(c.native)) << c.in;
        EXPECT_EQ(r.exists, c.exists) << c.in;
    }
}

TEST_F(Paths, AmbiguousNamesPickTheSmallestInByteOrder) {
    tree.write("amb/README", "1");
    tree.write("amb/ReadMe", "2");
    // "readme" matches neither name exactly, so byte order decides: the names first differ at
    // their second letter, and 'E' (0x45) sorts before 'e' (0x65).
    auto r = resolve_path("..\\amb\\readme");
    EXPECT_EQ(r.native, tree.path("amb/README"));
    EXPECT_TRUE(r.exists);
}

TEST_F(Paths, DrivesMapThroughTheEnvironment) {
    // Entries are separated by semicolons. The letter may be in either case and the target may end
    // in a slash, and the lookups below cover both forms.
    std::string mapping = "D=" + tree.path("data") + ";e=" + tree.path("Bitmaps") + "/";
    ScopedEnv drives("KESTREL_DRIVES", mapping.c_str());
    auto d = resolve_path("d:\\X.ini");
    EXPECT_EQ(d.native, tree.path("data/x.ini"));
    EXPECT_TRUE(d.exists);
    EXPECT_EQ(resolve_path("E:\\backgrnd\\beach.bmp").native,
              tree.path("Bitmaps/Backgrnd/Beach.BMP"));
    // ".." never climbs above a drive's root.
    EXPECT_EQ(resolve_path("D:\\..\\..\\x.ini").native, tree.path("data/x.ini"));
    // C: is not in the mapping, yet it still resolves, to the root of the native file system.
    EXPECT_EQ(resolve_path("C:\\").native, "/");

    EXPECT_EQ(resolve_path("Q:\\x").error, ERROR_INVALID_DRIVE);
    EXPECT_EQ(resolve_path("\\\\server\\share\\x").error, ERROR_BAD_NETPATH);
    EXPECT_EQ(resolve_path("//server/share").error, ERROR_BAD_NETPATH);
    // Cleared first, so the code read below must come from native_path. It reports failure by an
    // empty string and the last error, while resolve_path carries the error in its result.
    SetLastError(0);
    EXPECT_EQ(kestrel::kernel::native_path("Q:\\x"), "");
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);

    // C: covers this file too, as it stands for "/", but the answer uses the drive mapped to the
    // data folder.
    EXPECT_EQ(kestrel::kernel::windows_path(tree.path("data/x.ini")), "D:\\x.ini");
    DWORD err = 0;
    // Neither a nor b exists under the drive, so the dots must be removed from the text alone,
    // without a look at the disk.
    EXPECT_EQ(kestrel::kernel::full_windows_path("d:\\a\\..\\b\\.\\c.txt", &err), "D:\\b\\c.txt");
    EXPECT_EQ(err, 0u);
}

TEST_F(Paths, FullPathNameAndCurrentDirectory) {
    char buf[MAX_PATH];
    LPSTR part = nullptr;
    // The folder sub does not exist and need not. On success the count leaves out the final NUL,
    // and part points into buf at the last component.
    DWORD n = GetFullPathNameA("sub\\..\\file.txt", MAX_PATH, buf, &part);
    std::string expect = kestrel::kernel::windows_path(tree.path("work/file.txt"));
    EXPECT_EQ(std::string(buf), expect);
    EXPECT_EQ(n, expect.size());
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "file.txt");
    std::string for_x = kestrel::kernel::windows_path(tree.path("work/x"));
    // With too small a buffer the count includes the NUL, hence the + 1 that the successful call
    // above does not have.
    EXPECT_EQ(GetFullPathNameA("x", 2, buf, nullptr), for_x.size() + 1); // size needed

    ASSERT_TRUE(SetCurrentDirectoryA("..\\BITMAPS\\backgrnd"));
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    // The folder was entered in another case, but it is reported with the spelling it has on disk.
    EXPECT_EQ(std::string(cwd), kestrel::kernel::windows_path(tree.path("Bitmaps/Backgrnd")));
    EXPECT_FALSE(SetCurrentDirectoryA("nowhere"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // This name is relative to the folder entered above. It finds a file there, so the error
    // differs from that of a name that is missing.
    EXPECT_FALSE(SetCurrentDirectoryA("Beach.bmp"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST(AtomicFile, ReplacesWholeFilesAndKeepsMode) {
    TempTree tree;
    tree.write("a.txt", "old contents");
    ::chmod(tree.path("a.txt").c_str(), 0640);
    ASSERT_TRUE(kestrel::kernel::write_file_atomic(tree.path("a.txt"), "new"));
    EXPECT_EQ(tree.read("a.txt"), "new");
    struct stat st;
    ::stat(tree.path("a.txt").c_str(), &st);
    // The mask drops the file type bits. A replacement created as a new file would have a mode of
    // its own unless 0640 were carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Through a link, the link stays and its target changes.
    ::symlink(tree.path("a.txt").c_str(), tree.path("link").c_str());
    ASSERT_TRUE(kestrel::kernel::write_file_atomic(tree.path("link"), "via link"));
    EXPECT_EQ(tree.read("a.txt"), "via link");
    EXPECT_TRUE(std::filesystem::is_symlink(tree.path("link")));
}

TEST(AtomicFile, AFailingWriterLeavesNoTrace) {
    TempTree tree;
    tree.write("keep.txt", "precious");
    SetLastError(0);
    // The callback gives up without any failed write, so its false return alone must produce
    // ERROR_WRITE_FAULT and drop the half-written text.
    bool ok = kestrel::kernel::write_file_atomic(tree.path("keep.txt"),
                                                 [](kestrel::kernel::AtomicFile& f) {
                                                     f.write("half of the new cont");
                                                     return false; // the writer gives up midway
                                                 });
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_EQ(tree.read("keep.txt"), "precious");
    // The iterator also lists names that start with a dot, so a leftover temporary would make this
    // 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), {}), 1);

    {
        // The inner scope ends the object's life before the checks that follow.
        kestrel::kernel::AtomicFile f; // destroyed without commit
        ASSERT_TRUE(f.open(tree.path("fresh.txt")));
        f.write("x");
    }
    EXPECT_FALSE(tree.exists("fresh.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), {}), 1);

    EXPECT_FALSE(kestrel::kernel::write_file_atomic(tree.path("no/such/dir/f"), "x"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    kestrel::kernel::AtomicFile excl;
    // Opening over an existing target succeeds; the refusal comes only at commit, which leaves the
    // old contents alone.
    ASSERT_TRUE(excl.open(tree.path("keep.txt")));
    excl.write("y");
    EXPECT_FALSE(excl.commit(/*no_replace=*/true));
    EXPECT_EQ(excl.error(), ERROR_FILE_EXISTS);
    EXPECT_EQ(tree.read("keep.txt"), "precious");
}

TEST(AtomicFile, AWriterKilledMidwayLeavesNothingBehind) {
    TempTree tree;
    tree.write("big.bin", "old");
    const std::string target = tree.path("big.bin");
    // Each round lets the child get further before the kill: the signal follows chunk round + 1,
    // so at least 1 to 4 of the 16 MiB have been passed to write.
    for (int round = 0; round < 4; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            kestrel::kernel::AtomicFile f;
            if (!f.open(target))
                ::_exit(1);
            const std::string chunk(1 << 20, 'x');
            for (int i = 0; i < 16; ++i) {
                // The child goes on writing after its signal, so the kill may land inside a write
                // or in the pause.
                f.write(chunk);
                if (i == round)
                    (void)!::write(ready[1], "w", 1);
            }
            ::pause(); // killed before it commits
            ::_exit(0);
        }
        ::close(ready[1]);
        char c;
        // The parent has closed its own write end, so a child that exits early makes this read
        // return 0 and fail instead of blocking for good.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Shows that the child died by the signal and did not leave through _exit.
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_EQ(tree.read("big.bin"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), {}), 1);
}

TEST(AtomicFile, TheNextWriteRemovesTemporariesOfDeadWriters) {
    // A writer killed after naming its temporary, another still at work, and
    // a file of the user's that only looks alike.
    TempTree tree;
    tree.write("a.txt", "old");
    // Dead01 and Live01 follow the same name pattern and differ in whether a process holds a lock
    // on them. The backup shares only the ".a.txt." prefix.
    tree.write(".a.txt.~kestrel.Dead01", "orphan");
    tree.write(".a.txt.~kestrel.Live01", "in progress");
    tree.write(".a.txt.backup", "mine");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The lock lasts as long as this process keeps the file open, so the child pauses with it
        // held. It signals only after flock succeeds, so the parent cannot write too early.
        int live = ::open(tree.path(".a.txt.~kestrel.Live01").c_str(), O_RDONLY);
        if (live < 0 || ::flock(live, LOCK_EX) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "l", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // This must run while the holder is alive, since killing it would release the lock and make
    // Live01 look abandoned.
    ASSERT_TRUE(kestrel::kernel::write_file_atomic(tree.path("a.txt"), "new"));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(tree.read("a.txt"), "new");
    EXPECT_FALSE(tree.exists(".a.txt.~kestrel.Dead01"));
    EXPECT_TRUE(tree.exists(".a.txt.~kestrel.Live01"));
    EXPECT_TRUE(tree.exists(".a.txt.backup"));
}

} // namespace
