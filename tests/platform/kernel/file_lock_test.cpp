#include "temp_tree.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using kestrel::test::TempTree;

class FileLocks : public ::testing::Test {
protected:
    HANDLE open(DWORD access = GENERIC_READ | GENERIC_WRITE) {
        HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        return h;
    }
    // LockFileEx that fails at once; the last error on failure, else 0.
    static DWORD try_lock(HANDLE h, ULONGLONG offset, DWORD length, bool exclusive) {
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(offset);
        ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
        return LockFileEx(h, flags, 0, length, 0, &ov) ? 0 : GetLastError();
    }
    static DWORD unlock(HANDLE h, ULONGLONG offset, DWORD length) {
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(offset);
        ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return UnlockFileEx(h, 0, length, 0, &ov) ? 0 : GetLastError();
    }

    TempTree tree;
    std::string path = tree.path("locked.bin");
};

TEST_F(FileLocks, TwoHandlesExcludeEachOther) {
    HANDLE a = open();
    HANDLE b = open();
    // Beyond the end of the file, as record locks usually are.
    const ULONGLONG base = 1000000000ULL;
    EXPECT_EQ(try_lock(a, base + 5, 1, true), 0u);
    EXPECT_EQ(try_lock(b, base + 5, 1, false), DWORD(ERROR_LOCK_VIOLATION));
    EXPECT_EQ(try_lock(b, base, 10, true), DWORD(ERROR_LOCK_VIOLATION));
    EXPECT_EQ(try_lock(b, base + 6, 1, true), 0u);
    EXPECT_EQ(unlock(a, base + 5, 1), 0u);
    EXPECT_EQ(try_lock(b, base + 5, 1, false), 0u);
    EXPECT_EQ(try_lock(a, base + 5, 1, false), 0u) << "shared locks share";
    EXPECT_EQ(try_lock(a, base + 5, 1, true), DWORD(ERROR_LOCK_VIOLATION));
    // Closing a handle lets go of everything it held.
    CloseHandle(b);
    EXPECT_EQ(try_lock(a, base + 6, 1, true), 0u);
    CloseHandle(a);
}

TEST_F(FileLocks, TheHandlesOwnRanges) {
    HANDLE a = open();
    HANDLE b = open();
    EXPECT_EQ(try_lock(a, 100, 10, true), 0u);
    EXPECT_EQ(try_lock(a, 105, 10, true), DWORD(ERROR_LOCK_VIOLATION))
        << "an exclusive range overlaps nothing the handle holds";
    EXPECT_EQ(try_lock(a, 105, 10, false), 0u) << "a shared one may";
    // Letting go of the shared range leaves the exclusive one whole.
    EXPECT_EQ(unlock(a, 105, 10), 0u);
    EXPECT_EQ(try_lock(b, 109, 1, false), DWORD(ERROR_LOCK_VIOLATION));
    EXPECT_EQ(try_lock(b, 110, 5, true), 0u);
    // Unlocks name one locked range exactly.
    EXPECT_EQ(unlock(a, 100, 5), DWORD(ERROR_NOT_LOCKED));
    EXPECT_EQ(unlock(a, 105, 10), DWORD(ERROR_NOT_LOCKED));
    EXPECT_EQ(unlock(a, 100, 10), 0u);
    EXPECT_EQ(try_lock(b, 100, 10, true), 0u);
    // LockFile is the exclusive form that fails at once.
    EXPECT_FALSE(LockFile(a, 100, 0, 1, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCK_VIOLATION));
    EXPECT_TRUE(UnlockFile(b, 100, 0, 10, 0));
    EXPECT_TRUE(LockFile(a, 100, 0, 1, 0));
    OVERLAPPED ov{};
    EXPECT_FALSE(LockFileEx(nullptr, 0, 0, 1, 0, &ov));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(a);
    CloseHandle(b);
}

TEST_F(FileLocks, AnotherProcessSeesThem) {
    HANDLE a = open();
    ASSERT_EQ(try_lock(a, 2000, 1, true), 0u);
    ASSERT_EQ(try_lock(a, 3000, 1, false), 0u);
    // The child opens the file on its own and answers in its exit code:
    // bit 0 when the exclusive range refused it, bit 1 when the shared one
    // let it share, bit 2 when a free byte was free.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE c = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        int answer = 0;
        answer |= try_lock(c, 2000, 1, false) == ERROR_LOCK_VIOLATION ? 1 : 0;
        answer |= try_lock(c, 3000, 1, false) == 0 ? 2 : 0;
        answer |= try_lock(c, 2001, 1, true) == 0 ? 4 : 0;
        _exit(answer);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    CloseHandle(a);
}

} // namespace
