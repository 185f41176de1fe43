// The folder's tab layout and CALPOSITION, which measures the tabs and
// stores the layout on the folder object.
#include "source/winapi/folder_layout.h"

#include "runtime/function.h"
#include "runtime/object.h"
#include "source/winapi/fonts.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <win32/wingdi.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace kestrel {

namespace {

// The last tab of the row starting at `first` that must close before tab
// `at` (1-based), the tab that ran past the width, of `n` tabs.
int row_end(int first, int at, int n) {
    if (at == n && at - 2 >= first)
        return at - 2; // the last tab takes the one before it along
    if (at - 1 >= first)
        return at - 1;
    return at; // alone and too wide: a row of its own, clipped
}

std::vector<std::vector<int>> break_rows(const FolderLayoutInput& in) {
    const int n = static_cast<int>(in.natural.size());
    std::vector<std::vector<int>> rows;
    int first = 1;
    std::int64_t run = 0;
    for (int i = 1; i <= n; ++i) {
        if (!in.visible[std::size_t(i - 1)])
            continue;
        run += in.separator + in.natural[std::size_t(i - 1)];
        if (run <= in.width)
            continue;
        const int last = row_end(first, i, n);
        std::vector<int>& row = rows.emplace_back();
        for (int t = first; t <= last; ++t)
            row.push_back(t);
        first = last + 1;
        run = 0;
        i = last; // the loop goes on with the row's first tab, measured again
    }
    if (first <= n) {
        std::vector<int>& row = rows.emplace_back();
        for (int t = first; t <= n; ++t)
            row.push_back(t);
    }
    return rows;
}

void share_width(const FolderLayoutInput& in, const std::vector<int>& row, FolderLayout& out) {
    auto natural = [&](int t) { return in.natural[std::size_t(t - 1)]; };
    auto visible = [&](int t) { return bool(in.visible[std::size_t(t - 1)]); };
    const int shown = static_cast<int>(std::count_if(row.begin(), row.end(), visible));
    if (shown == 0)
        return;
    const int average = in.width / shown;
    auto wide = [&](int t) { return !visible(t) || natural(t) > average; };
    std::int64_t sum_wide = 0;
    int narrow = 0;
    for (int t : row) {
        if (wide(t))
            sum_wide += visible(t) ? natural(t) : 0;
        else
            ++narrow;
    }
    // No narrow tab: natural widths, none reaching past the row.
    const std::int64_t share = narrow ? (in.width - in.separator - sum_wide) / narrow : 0;
    const std::int64_t clip = in.width - in.separator;
    for (int t : row) {
        if (!visible(t))
            continue;
        const std::int64_t base = !wide(t) ? share
                                  : narrow ? natural(t)
                                           : std::min<std::int64_t>(natural(t), clip);
        out.sizes[std::size_t(t - 1)] =
            folder_coord(std::max<std::int64_t>(0, base - in.separator));
    }
    if (!narrow)
        return;
    std::int64_t rem = in.width - in.separator - share * narrow - sum_wide;
    for (std::size_t k = 0; k < row.size() && rem > 0; ++k, --rem) {
        if (!visible(row[k]))
            break;
        ++out.sizes[std::size_t(row[k] - 1)];
    }
}

} // namespace

FolderLayout folder_layout(const FolderLayoutInput& in) {
    FolderLayout out;
    const std::size_t n = in.natural.size();
    out.sizes.assign(n, 0);
    out.x.assign(n, 0);
    out.y.assign(n, 0);
    out.lines = break_rows(in);
    const int rows = static_cast<int>(out.lines.size());
    for (int r = 1; r <= rows; ++r) {
        const std::vector<int>& row = out.lines[std::size_t(r - 1)];
        share_width(in, row, out);
        const int y = folder_row_y(r, rows, in.row_height);
        std::int64_t x = in.separator;
        for (std::size_t k = 0; k < row.size(); ++k) {
            const auto t = std::size_t(row[k] - 1);
            if (k > 0) {
                const auto before = std::size_t(row[k - 1] - 1);
                if (in.visible[before])
                    x += out.sizes[before] + in.separator;
            }
            out.x[t] = folder_coord(x);
            out.y[t] = y;
        }
    }
    return out;
}

int folder_metric(const rt::Value& v) {
    return v.is_number() ? folder_coord(v.as_int()) : 0;
}

int folder_length(const rt::Value& v) {
    return std::max(0, folder_metric(v));
}

namespace {

using rt::Args;
using rt::Value;

const Value& element(const Value& array, std::size_t i) {
    static const Value none;
    const rt::Array* a = array.array_ptr();
    return a && i < a->size() ? (*a)[i] : none;
}

// A caption's natural width: its text (the "&" counted) + 20, and a bitmap
// beside it + 4.
int natural_width(HDC dc, const Value& caption, const Value& bitmap) {
    const std::string text = caption.is_string() ? caption.to_std_string() : std::string();
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    std::int64_t width = std::int64_t{size.cx} + 20;
    const auto bmp = value_handle<HBITMAP>(bitmap);
    BITMAP info{};
    if (bmp && GetObjectType(bmp) == OBJ_BITMAP && GetObjectA(bmp, sizeof info, &info))
        width += std::int64_t{info.bmWidth} + 4;
    return folder_coord(width);
}

Value int_array(const std::vector<int>& v) {
    Value out = Value::array();
    for (int n : v)
        out.array_ptr()->push_back(Value(n));
    return out;
}

// CALPOSITION( oFolder )
Value CALPOSITION(Args a) {
    rt::Object* folder = a[0].object_ptr();
    if (!folder)
        return {};
    const Value& keep = a[0];
    folder->set("lWorking", true);

    const Value prompts = folder->get("aPrompts");
    const Value bitmaps = folder->get("aBitmaps");
    const Value shown = folder->get("aVisible");
    FolderLayoutInput in;
    in.width = folder_metric(rt::send(keep, "nWidth"));
    in.separator = folder_length(folder->get("nSeparator"));
    in.row_height = folder_length(folder->get("nFolderHeight"));
    {
        MemDC dc(nullptr, nullptr);
        const auto font = value_handle<HFONT>(send_if_answered(folder->get("oFont"), "hFont"));
        const HGDIOBJ old = dc && font ? SelectObject(dc.get(), font) : nullptr;
        const std::size_t n = prompts.array_ptr() ? prompts.array_ptr()->size() : 0;
        for (std::size_t i = 0; i < n; ++i) {
            const bool visible = logical_arg(element(shown, i), true);
            in.visible.push_back(visible);
            in.natural.push_back(
                visible ? natural_width(dc.get(), element(prompts, i), element(bitmaps, i)) : 0);
        }
        if (old)
            SelectObject(dc.get(), old);
    }

    const FolderLayout layout = folder_layout(in);
    Value pos = Value::array(), lines = Value::array(), order = Value::array();
    for (std::size_t i = 0; i < layout.sizes.size(); ++i)
        pos.array_ptr()->push_back(Value::array({Value(layout.x[i]), Value(layout.y[i])}));
    for (std::size_t r = 0; r < layout.lines.size(); ++r) {
        lines.array_ptr()->push_back(int_array(layout.lines[r]));
        order.array_ptr()->push_back(Value(static_cast<int>(r + 1)));
    }
    folder->set("aPos", pos);
    folder->set("aLines", lines);
    folder->set("aSizes", int_array(layout.sizes));
    folder->set("aOrder", order);
    folder->set("lMultiLine", layout.lines.size() > 1);
    folder->set("lWorking", false);
    return {};
}

const rt::FunctionRegistrar reg("CALPOSITION", &CALPOSITION);

} // namespace

} // namespace kestrel
