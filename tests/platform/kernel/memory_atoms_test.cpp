#include <win32/windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, MoveableBlocksCountLocks) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0) << "GHND zero-fills";
    EXPECT_EQ(GlobalLock(h), p);
    // The lock count sits in the low byte of the flags, which the mask isolates: two GlobalLock
    // calls give 2.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_TRUE(GlobalUnlock(h)); // still locked once
    // FALSE from GlobalUnlock has two meanings that just the last error tells apart: the count
    // fell from 1 to 0, or it was already 0. Seeding 123 proves that the call itself writes
    // NO_ERROR.
    SetLastError(123);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), NO_ERROR); // reached zero
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ReallocKeepsDataAndZeroFillsGrowth) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    HGLOBAL h2 = GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_EQ(h2, h); // a moveable handle survives a move
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    EXPECT_EQ(p[4095], 0);
    EXPECT_EQ(GlobalSize(h), 4096u);
    // Locked and not allowed to move: only in place.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // Shrinking from 4096 to 10 bytes needs no move, so it works on the locked block even without
    // GMEM_MOVEABLE.
    EXPECT_EQ(GlobalReAlloc(h, 10, 0), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    GlobalUnlock(h);
    GlobalFree(h);

    HGLOBAL fixed = GlobalAlloc(GPTR, 8);
    EXPECT_EQ(GlobalLock(fixed), fixed); // a fixed block's handle is its address
    std::memcpy(fixed, "12345678", 8);
    // The flag here lets a fixed block change its address, so the result must replace the old
    // handle.
    HGLOBAL moved = GlobalReAlloc(fixed, 1 << 16, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(std::memcmp(moved, "12345678", 8), 0);
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, ZeroSizeMoveableIsDiscarded) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    // A discarded block gets memory again under the same handle, so holders of h need no update.
    ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE), h);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h); // locked: shrinks in place
    EXPECT_FALSE(GlobalFlags(h) & GMEM_DISCARDED);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h); // unlocked: discarded again
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    GlobalFree(h);
}

TEST(GlobalMemory, FlagsOutsideTheValidSetAreRefused) {
    for (UINT flags : {0x0001u, 0x0004u, 0x8000u, 0x10000u, GHND | 0x80000000u}) {
        SetLastError(0);
        EXPECT_EQ(GlobalAlloc(flags, 8), nullptr) << flags;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << flags;
    }
    EXPECT_EQ(LocalAlloc(0x1000u, 8), nullptr); // a GMEM flag, not an LMEM one
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    for (UINT flags : {UINT(GMEM_FIXED), UINT(GHND | GMEM_DISCARDABLE | GMEM_DDESHARE),
                       UINT(GMEM_MOVEABLE | GMEM_NOCOMPACT | GMEM_NODISCARD)}) {
        HGLOBAL h = GlobalAlloc(flags, 8);
        EXPECT_NE(h, nullptr) << flags;
        GlobalFree(h);
    }
}

TEST(GlobalMemory, LocalFreeReleasesLocalAlloc) {
    HLOCAL l = LocalAlloc(LPTR, 32);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(LocalSize(l), 32u);
    EXPECT_EQ(LocalFree(l), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    HLOCAL m = LocalAlloc(LHND, 4);
    EXPECT_NE(LocalLock(m), nullptr);
    EXPECT_EQ(LocalFlags(m) & LMEM_LOCKCOUNT, 1u);
    LocalUnlock(m);
    LocalFree(m);
}

TEST(Atoms, ReferenceCountsAndCase) {
    ATOM a = GlobalAddAtomA("Kestrel.Test.Atom");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtomA("KESTREL.test.atom"), a);
    EXPECT_EQ(GlobalFindAtomW(u"kestrel.TEST.atom"), a);
    char name[64];
    // Lengths leave out the terminator: 17 for the whole name, and 4 when a 5-byte buffer cuts it
    // to fit.
    EXPECT_EQ(GlobalGetAtomNameA(a, name, sizeof name), 17u);
    EXPECT_STREQ(name, "Kestrel.Test.Atom"); // first spelling kept
    EXPECT_EQ(GlobalGetAtomNameA(a, name, 5), 4u);
    EXPECT_STREQ(name, "Kest");

    EXPECT_EQ(GlobalDeleteAtom(a), 0); // two references: still there
    EXPECT_EQ(GlobalFindAtomA("Kestrel.Test.Atom"), a);
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("Kestrel.Test.Atom"), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // GlobalDeleteAtom returns 0 on success and the atom itself on failure; both references are
    // gone by now.
    EXPECT_EQ(GlobalDeleteAtom(a), a);
    EXPECT_EQ(GlobalGetAtomNameA(a, name, sizeof name), 0u);

    // The local table is a separate one.
    ATOM l = AddAtomA("only-local");
    EXPECT_NE(l, 0);
    EXPECT_EQ(GlobalFindAtomA("only-local"), 0);
    EXPECT_EQ(FindAtomA("ONLY-LOCAL"), l);
    EXPECT_EQ(DeleteAtom(l), 0);
}

TEST(Atoms, IntegerAtoms) {
    // Integer atoms run from 1 to 0xBFFF (49151) and stand for themselves. 0 and 49152 lie just
    // outside, so an expected atom of 0 marks a refused case.
    struct Case {
        LPCSTR arg;
        ATOM atom;
    } cases[] = {
        {"#123", 123}, {MAKEINTATOM(42), 42}, {"#49151", 0xBFFF},
        {"#0", 0},     {"#49152", 0},         {MAKEINTATOM(0), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobalAddAtomA(c.arg), c.atom);
        if (!c.atom) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
    char name[16];
    EXPECT_EQ(GetAtomNameA(123, name, sizeof name), 4u);
    EXPECT_STREQ(name, "#123");
    EXPECT_EQ(GlobalDeleteAtom(123), 0);
    // An atom name may have at most 255 characters, so 256 is the first length refused.
    EXPECT_EQ(GlobalAddAtomA(std::string(256, 'x').c_str()), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
