// The folder's tab layout from natural widths: rows, justified widths and
// positions, and a layout formed even when tabs are too wide for the
// folder.
#include "source/winapi/folder_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrel {
namespace {

// Checks folder_layout on plain numbers, with no window needed. Each case pairs tab widths,
// visibility, folder width and separator with the expected rows, and one loop compares all four
// result vectors.
struct LayoutCase {
    const char* what;
    std::vector<int> natural;
    // Parallel to natural; a hidden tab keeps its place in every result, with width 0.
    std::vector<bool> visible;
    int width;
    int separator;
    // Tab numbers from 1, the lowest row first: three rows have y 50, 25 and 1.
    std::vector<std::vector<int>> lines;
    // Indexed by tab, not by row. Separators also stand at both ends: 200 less four of 3 leaves
    // 188, so three tabs get 63, 63 and 62.
    std::vector<int> sizes, x, y;
};

TEST(FolderLayout, RowsWidthsAndPositions) {
    // Rows are not simply filled in order: two tabs of 80 fit in 200, yet tab 1 stands alone so
    // that tab 3 does not. Two of 101 cannot share.
    const LayoutCase cases[] = {
        {"three short tabs: one row at y 1, the remainder to the first tabs",
         {50, 50, 50},
         {true, true, true},
         200,
         3,
         {{1, 2, 3}},
         {63, 63, 62},
         {3, 69, 135},
         {1, 1, 1}},
        {"the last row takes the last two tabs, not the last one alone",
         {80, 80, 80},
         {true, true, true},
         200,
         3,
         {{1}, {2, 3}},
         {194, 96, 95},
         {3, 3, 102},
         {25, 1, 1}},
        {"a single tab spans the row between the separators",
         {50},
         {true},
         200,
         3,
         {{1}},
         {194},
         {3},
         {1}},
        {"a hidden tab: width 0 at the left edge of the next visible tab",
         {50, 50, 50},
         {true, false, true},
         200,
         3,
         {{1, 2, 3}},
         {96, 0, 95},
         {3, 102, 102},
         {1, 1, 1}},
        {"a tab wider than the folder gets a row of its own, clipped",
         {250, 50, 50},
         {true, true, true},
         200,
         3,
         {{1}, {2, 3}},
         {194, 96, 95},
         {3, 3, 102},
         {25, 1, 1}},
        {"with no separator two tabs touch",
         {50, 50},
         {true, true},
         100,
         0,
         {{1, 2}},
         {50, 50},
         {0, 50},
         {1, 1}},
        {"a last tab that cannot share the row before it has its own",
         {101, 101, 101},
         {true, true, true},
         200,
         3,
         {{1}, {2}, {3}},
         {194, 194, 194},
         {3, 3, 3},
         {50, 25, 1}},
    };
    for (const LayoutCase& c : cases) {
        // Names the failing case, since the loop goes on after a failed EXPECT_EQ.
        SCOPED_TRACE(c.what);
        const FolderLayout got = folder_layout({c.natural, c.visible, c.width, c.separator, 25});
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.sizes, c.sizes);
        EXPECT_EQ(got.x, c.x);
        EXPECT_EQ(got.y, c.y);
    }
}

} // namespace
} // namespace kestrel
