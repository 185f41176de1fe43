/*
 * Checks conversions between code-page bytes and UTF-16, and the ANSI case, class, OEM and
 * comparison calls that depend on them. to_wide and to_narrow ask for the length first and then
 * fill a string of that size, so many tests can compare whole strings, while tests of defaults,
 * flags and buffer sizes call the API directly. The 0x80..0xFF expectations in the A-function
 * tests assume ANSI page 1252. That page is process-wide state, so the test that switches it
 * through KESTREL_ACP has to put it back before it ends.
 */
#include "platform/kernel/codepage.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The explicit length lets NUL bytes inside the input be converted too, which all_bytes needs
// because it starts with one. A failed sizing call returns 0, so failure and empty input both come
// back as an empty string.
std::u16string to_wide(UINT cp, const std::string& s, DWORD flags = 0) {
    int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    if (n > 0)
        MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// used_default goes only to the second call, so it stays untouched when sizing returns 0. Leave it
// null for CP_UTF8, which refuses such a pointer.
std::string to_narrow(UINT cp, const std::u16string& s, BOOL* used_default = nullptr) {
    int n = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    if (n > 0)
        WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                            used_default);
    return out;
}

std::string all_bytes() {
    std::string s;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        s.push_back(static_cast<char>(b));
    return s;
}

class SingleBytePages : public ::testing::TestWithParam<UINT> {};

TEST_P(SingleBytePages, EveryByteSurvivesARoundTrip) {
    std::string bytes = all_bytes();
    std::u16string wide = to_wide(GetParam(), bytes);
    // Each byte must give exactly one UTF-16 unit, including bytes to which the page assigns no
    // character.
    ASSERT_EQ(wide.size(), 256u);
    // Starts as TRUE so that the EXPECT_FALSE below passes only if the call really wrote the flag.
    BOOL used = TRUE;
    EXPECT_EQ(to_narrow(GetParam(), wide, &used), bytes);
    EXPECT_FALSE(used);
}

INSTANTIATE_TEST_SUITE_P(Pages, SingleBytePages,
                         ::testing::Values(1252u, 437u, 850u, 1250u, 1251u));

// In 1252 the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character and map to the control code
// of the same value; without that the round trip above would lose them. The same byte differs by
// page: 0x80 is U+20AC in 1252 but U+00C7 in 437.
TEST(CodePages, ChartSamples) {
    struct Case {
        UINT cp;
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {1252, 0x80, 0x20AC}, {1252, 0x9F, 0x0178}, {1252, 0xE9, 0x00E9}, {1252, 0x8A, 0x0160},
        {1252, 0x81, 0x0081}, {1252, 0x8D, 0x008D}, {1252, 0x8F, 0x008F}, {1252, 0x90, 0x0090},
        {1252, 0x9D, 0x009D}, {437, 0x80, 0x00C7},  {437, 0xB0, 0x2591},  {437, 0xE1, 0x00DF},
        {437, 0xFF, 0x00A0},  {437, 0x9E, 0x20A7},  {1251, 0xC0, 0x0410}, {1250, 0xA3, 0x0141},
        {850, 0x9B, 0x00F8},
    };
    for (const Case& c : cases) {
        std::string in(1, static_cast<char>(c.byte));
        EXPECT_EQ(to_wide(c.cp, in), std::u16string(1, c.unicode))
            << "cp " << c.cp << " byte " << int(c.byte);
    }
}

TEST(CodePages, MissingCharactersUseTheDefault) {
    BOOL used = FALSE;
    std::u16string text = u"a\u4E2Db";
    char buf[8] = {};
    // A length of 3 excludes the terminator, so the result is compared as three bytes. U+4E2D is
    // not in 1252 and becomes the caller's "#" instead of the usual "?".
    int n = WideCharToMultiByte(1252, 0, text.data(), 3, buf, sizeof buf, "#", &used);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::string(buf, 3), "a#b");
    EXPECT_TRUE(used);
    EXPECT_EQ(to_narrow(1252, u"\U0001F600"), "?"); // one default for a surrogate pair
}

// A cut-off but valid beginning such as E2 82 gives one U+FFFD. Bytes that cannot form a beginning
// give one each: C0 never starts a sequence, ED cannot be followed by A0, nor F4 by 90. The
// "a\xFF" "b" literal is split because b is a hex digit and would otherwise join the escape.
TEST(CodePages, Utf8InvalidSequences) {
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xE2\x82", u"\uFFFD"},                 // truncated: one replacement
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_wide(CP_UTF8, c.in), c.out) << c.in;

    // Cleared so that the error check below cannot pass on a value left by an earlier call.
    SetLastError(0);
    char16_t buf[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, buf, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    const char16_t lone[] = {u'a', 0xD800, u'b'};
    // EF BF BD is U+FFFD in UTF-8: without the strict flag a lone surrogate is replaced rather
    // than refused.
    EXPECT_EQ(to_narrow(CP_UTF8, std::u16string(lone, 3)), "a\xEF\xBF\xBD"
                                                           "b");
    char out[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, out, 8, nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePages, LengthsAndBuffers) {
    // -1 counts and writes the terminating NUL.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    char16_t w[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 4), 4);
    EXPECT_EQ(w[3], u'\0');

    SetLastError(0);
    // "abc" with its NUL needs four units, so room for three fails outright instead of returning a
    // truncated count.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char n[2];
    EXPECT_EQ(WideCharToMultiByte(CP_OEMCP, 0, u"abc", 3, n, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Zero is an invalid length, not an empty conversion; only -1 asks for the text up to its NUL.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, w, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, w, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Needs no starting value: UTF-8 refuses the pointer itself, and the test never reads the
    // flag.
    BOOL used;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, n, 2, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, w, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// Every change of KESTREL_ACP is followed by a reload before GetACP is read. A value that is not a
// page number falls back to 1252, just as an unset variable does, and the last reload restores
// 1252 for later tests.
TEST(CodePages, AnsiPageFollowsTheEnvironment) {
    EXPECT_EQ(GetOEMCP(), 437u);
    ::setenv("KESTREL_ACP", "1251", 1);
    kestrel::kernel::reload_ansi_code_page();
    EXPECT_EQ(GetACP(), 1251u);
    EXPECT_EQ(to_wide(CP_ACP, "\xC0"), u"\u0410");
    ::setenv("KESTREL_ACP", "bogus", 1);
    kestrel::kernel::reload_ansi_code_page();
    EXPECT_EQ(GetACP(), 1252u);
    ::unsetenv("KESTREL_ACP");
    kestrel::kernel::reload_ansi_code_page();
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(AnsiCharacters, CaseAndClasses) {
    // 0xDF has no capital in 1252 and must stay as it is. The space after it also ends the hex
    // escape.
    char s[] = "abc\xE9\xFF\x9A\xDF z1";
    CharUpperA(s);
    EXPECT_STREQ(s, "ABC\xC9\x9F\x8A\xDF Z1"); // ÿ->Ÿ and š->Š live in 0x80..0x9F
    // Only the first three characters are lowered, so the accented capitals after them must
    // survive.
    CharLowerBuffA(s, 3);
    EXPECT_STREQ(s, "abc\xC9\x9F\x8A\xDF Z1");
    // A pointer whose high part is zero is taken as a single character, and the converted
    // character comes back in the pointer value.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharUpperA(reinterpret_cast<LPSTR>(ULONG_PTR('q')))),
              ULONG_PTR('Q'));
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharLowerA(reinterpret_cast<LPSTR>(ULONG_PTR(0xC4)))),
              ULONG_PTR(0xE4));

    // The less obvious rows: 0xDF is lower case although it has no capital, 0xD7 is the
    // multiplication sign and no letter, and 0xAA is a letter with neither case.
    struct Case {
        unsigned char c;
        bool alpha, upper, lower;
    } cases[] = {
        {'a', true, false, true},   {'Z', true, true, false},    {'5', false, false, false},
        {0xC9, true, true, false},  {0xDF, true, false, true},   {0xD7, false, false, false},
        {0x8A, true, true, false},  {0x81, false, false, false}, {0xAA, true, false, false},
        {'_', false, false, false},
    };
    for (const Case& c : cases) {
        CHAR ch = static_cast<CHAR>(c.c);
        EXPECT_EQ(bool(IsCharAlphaA(ch)), c.alpha) << int(c.c);
        EXPECT_EQ(bool(IsCharUpperA(ch)), c.upper) << int(c.c);
        EXPECT_EQ(bool(IsCharLowerA(ch)), c.lower) << int(c.c);
    }
    EXPECT_TRUE(IsCharAlphaNumericA('7'));
}

TEST(AnsiCharacters, OemConversionsInPlace) {
    char s[] = "\xC7\xE9 \xB0";
    char oem[sizeof s];
    ASSERT_TRUE(CharToOemA(s, oem));
    EXPECT_STREQ(oem, "\x80\x82 \xF8"); // Ç é ° in 437
    // Source and destination may be the same buffer because each character is one byte in both
    // pages. The count of 2 leaves the rest in OEM form, so only two bytes are compared.
    ASSERT_TRUE(OemToCharBuffA(oem, oem, 2));
    EXPECT_EQ(std::string(oem, 2), "\xC7\xE9");
    char box[] = "\xB0"; // a shade block has no ANSI form
    OemToAnsi(box, box);
    EXPECT_STREQ(box, "?");
}

// The order is that of words, not byte values: "a" sorts before "B" although 0x61 is above 0x42.
// Case only breaks ties, so "abc" against "ABC" gives -1, and 0 when case is ignored, while
// accents still count. With its hyphen ignored, "co-op" is compared as "coop", and its third
// letter o beats the n of "conn".
TEST(AnsiStrings, Compare) {
    struct Case {
        const char* a;
        const char* b;
        int cmp, cmpi;
    } cases[] = {
        {"a", "B", -1, -1},    {"abc", "abc", 0, 0}, {"abc", "ABC", -1, 0},
        {"ab", "abc", -1, -1}, {"", "", 0, 0},       {"\xE9t\xE9", "f", -1, -1},
        {"e", "\xE9", -1, -1}, {"\xC9", "e", 1, 1},  {"[", "a", -1, -1},
        {"10", "9", -1, -1},   {"9", "a", -1, -1},   {"co-op", "conn", 1, 1}, // '-' ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lstrcmpA(c.a, c.b), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(lstrcmpiA(c.a, c.b), c.cmpi) << c.a << " " << c.b;
    }
    char buf[8];
    EXPECT_STREQ(lstrcpyA(buf, "xyz"), "xyz");
    EXPECT_EQ(lstrlenA(buf), 3);
    EXPECT_EQ(lstrlenW(u"wide"), 4);
    EXPECT_EQ(lstrlenA(nullptr), 0);
}

} // namespace
