/*
 * Checks how a text is split into lines of a given width, how the lines are counted and how one of
 * them is fetched. A layout gives the line length, the tab width and whether words wrap. Counting
 * and fetching must follow the same splitting, or a loop from 1 to the count would miss lines.
 */
#include "runtime/core/fixture.h"
#include "runtime/lib/memo.h"

#include <vector>

using namespace kestrel::rt;
using lib::MemoLayout;

namespace {

TEST(MemoTest, LinesWrapExpandAndBreak) {
    struct Case {
        const char* text;
        MemoLayout layout;
        std::vector<std::string> lines;
    };
    // With tab width 4 the tab after "a" fills up to column 4, giving "a   b". The pair \x8D\n is
    // a soft break and turns into one blank. A line break at the very end starts no further line,
    // so "one\r\ntwo\r\n" gives two.
    const Case cases[] = {
        {"The quick brown fox", {10, 4, true}, {"The quick", "brown fox"}},
        {"abcdefghijkl", {5, 4, true}, {"abcde", "fghij", "kl"}}, // a word longer than a line
        {"abcde fgh", {5, 4, true}, {"abcde", "fgh"}},            // the blank at the break goes
        {"a\tb", {10, 4, true}, {"a   b"}},
        {"one\r\ntwo\r\n", {79, 4, true}, {"one", "two"}},
        {"one\r\n\r\ntwo", {79, 4, true}, {"one", "", "two"}},
        {"one\ntwo", {79, 4, true}, {"one", "two"}},
        {"soft\x8D\nbreak", {79, 4, true}, {"soft break"}},
        {"abcdefghij\r\nxy", {4, 4, false}, {"abcd", "xy"}}, // no wrap: cut, the rest dropped
        {"", {79, 4, true}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lib::memo_lines(c.text, c.layout), c.lines) << c.text;
        EXPECT_EQ(lib::mlcount(c.text, c.layout), c.lines.size()) << c.text;
    }
}

TEST(MemoTest, MemoLinePadsAndStopsAtTheEnd) {
    const MemoLayout layout{5, 4, true};
    EXPECT_EQ(lib::memoline("ab\r\ncd", layout, 1), "ab   ");
    EXPECT_EQ(lib::memoline("ab\r\ncd", layout, 2), "cd   ");
    EXPECT_EQ(lib::memoline("ab\r\ncd", layout, 3), "");
    EXPECT_EQ(lib::memoline("ab", layout, 0), "");
    // A nonsense length falls back to the default rather than looping.
    EXPECT_EQ(lib::memoline("ab", MemoLayout{0, 0, true}, 1).size(), 79u);
    // The same text as in the first table, with the width alone given: tab width and wrapping take
    // their defaults. The second line has 9 characters and gets one blank.
    EXPECT_EQ(call_function("MLCOUNT", {Value("The quick brown fox"), Value(10)}).as_int(), 2);
    EXPECT_EQ(call_function("MEMOLINE", {Value("The quick brown fox"), Value(10), Value(2)}).str(),
              "brown fox ");
}

} // namespace
