// The tab layout of the tabbed folder: tabs broken into rows, each row
// justified to the folder's width, and the rows stacked above the page area.
//
// folder_layout() is the arithmetic on natural widths alone. Tabs are laid
// left to right; a row closes when the next visible tab would run past the
// width, and the last tab never starts a row alone when it can take the one
// before it along. A layout is always formed: a tab too wide for any row
// gets a row of its own and is clipped to it, and a last tab that cannot
// share a row with the one before it gets its own too. Each row shares the
// width among its narrow tabs (those no wider than the row's average); a
// row with no narrow tab keeps the natural widths, clipped to the row.
//
// CALPOSITION( oFolder ) measures each caption (with the folder's oFont, the
// "&" counted) and bitmap, lays the tabs out and stores aSizes, aPos,
// aLines, aOrder and lMultiLine on the folder, with lWorking set while it
// runs.
#pragma once

#include "runtime/value.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrel {

struct FolderLayoutInput {
    std::vector<int> natural; // per tab; hidden tabs' are ignored
    std::vector<bool> visible;
    int width = 0;     // the folder's width
    int separator = 0; // gap before, between and after the tabs of a row
    int row_height = 0;
};

struct FolderLayout {
    std::vector<int> sizes;              // per tab, 0 for a hidden one
    std::vector<int> x, y;               // per tab
    std::vector<std::vector<int>> lines; // rows of 1-based tab numbers, ascending
};

FolderLayout folder_layout(const FolderLayoutInput& in);

// The folder's coordinates and sizes are held within +-2^24 pixels, so
// that no sum of a few of them overflows an int.
inline constexpr std::int64_t kFolderLimit = std::int64_t{1} << 24;
inline int folder_coord(std::int64_t v) {
    return static_cast<int>(std::clamp(v, -kFolderLimit, kFolderLimit));
}

// A number the folder holds (a coordinate or a size) within those bounds;
// anything else is 0.
int folder_metric(const rt::Value& v);
// A length of the folder's look (the row height, the gap, the rounding):
// a negative one is 0.
int folder_length(const rt::Value& v);

// The y of a row shown at order position `k` (1 next to the page area) of
// `rows` rows.
inline int folder_row_y(int k, int rows, int row_height) {
    const int y = folder_coord(std::int64_t{rows - k} * row_height);
    return y > 1 ? y : 1;
}

} // namespace kestrel
