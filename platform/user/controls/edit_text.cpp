/*
 * Holds editable text in one array with a movable hole, together with a table of line starts that
 * is patched around each edit. A replace finds the lines it may touch, carries the hole to the
 * edit, writes the new units into it and rescans those lines alone. Starts after them are not
 * rewritten: one shared shift is remembered for that tail, and line_start adds it on reading, so
 * other code must go through line_start and not read starts_ directly.
 */
#include "platform/user/controls/edit_text.h"

#include <algorithm>
#include <cstring>

namespace kestrel::user::controls {

std::u16string EditText::substr(std::size_t pos, std::size_t n) const {
    pos = std::min(pos, size());
    n = std::min(n, size() - pos);
    std::u16string out(n, u'\0');
    // With the gap at 4..10, pos 2 and n 5 copy two units from index 2, then three from index 2 +
    // 2 + 6 = 10.
    const std::size_t before = pos < gap_start_ ? std::min(n, gap_start_ - pos) : 0;
    if (before)
        std::memcpy(out.data(), &buf_[pos], before * sizeof(char16_t));
    if (n > before)
        std::memcpy(out.data() + before, &buf_[pos + before + gap_size()],
                    (n - before) * sizeof(char16_t));
    return out;
}

void EditText::assign(std::u16string_view text) {
    std::vector<char16_t> fresh(text.begin(), text.end());
    buf_.swap(fresh);
    gap_start_ = gap_end_ = buf_.size();
    starts_.assign(1, 0);
    pending_from_ = 1;
    pending_by_ = 0;
    if (split_)
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == u'\r' && text[i + 1] == u'\n')
                starts_.push_back(i + 2);
    pending_from_ = starts_.size();
    change_ = Change{0, 1, starts_.size()};
}

void EditText::move_gap(std::size_t pos) {
    if (pos < gap_start_) {
        const std::size_t n = gap_start_ - pos;
        // A gap 5..9 sent to 3 moves units 3 and 4 to 7 and 8 and becomes 3..7.
        std::memmove(&buf_[gap_end_ - n], &buf_[pos], n * sizeof(char16_t));
        gap_start_ -= n;
        gap_end_ -= n;
    } else if (pos > gap_start_) {
        const std::size_t n = pos - gap_start_;
        std::memmove(&buf_[gap_start_], &buf_[gap_end_], n * sizeof(char16_t));
        gap_start_ += n;
        gap_end_ += n;
    }
}

void EditText::reserve_gap(std::size_t n) {
    if (gap_size() >= n)
        return;
    // The gap grows with the text, so a run of inserts copies the text a
    // bounded number of times.
    const std::size_t want = std::max<std::size_t>(n, std::max<std::size_t>(size() / 8, 256));
    // Allocated before a member changes, so a throw here leaves the text as it was.
    std::vector<char16_t> grown(size() + want);
    std::copy(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(gap_start_), grown.begin());
    const std::size_t tail = buf_.size() - gap_end_;
    std::copy(buf_.end() - static_cast<std::ptrdiff_t>(tail), buf_.end(),
              grown.end() - static_cast<std::ptrdiff_t>(tail));
    gap_end_ = grown.size() - tail;
    buf_.swap(grown);
}

void EditText::flush_pending() {
    for (std::size_t i = pending_from_; i < starts_.size(); ++i)
        starts_[i] += pending_by_;
    pending_from_ = starts_.size();
    pending_by_ = 0;
}

std::size_t EditText::line_end(std::size_t line) const {
    if (line + 1 >= starts_.size())
        return size();
    return line_start(line + 1) - 2;
}

std::size_t EditText::line_of(std::size_t pos) const {
    std::size_t lo = 0, hi = starts_.size();
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (line_start(mid) <= pos)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void EditText::replace(std::size_t pos, std::size_t removed, std::u16string_view text) {
    pos = std::min(pos, size());
    removed = std::min(removed, size() - pos);
    // The lines whose breaks the edit may touch: from the one holding the
    // unit before it to the one holding the unit after it.
    const std::size_t first = split_ ? line_of(pos ? pos - 1 : 0) : 0;
    // The extra 1 takes in the line after a LF at the edit's end, as the edit may part that LF
    // from its CR.
    const std::size_t last = split_ ? line_of(std::min(pos + removed + 1, size())) : 0;
    reserve_gap(text.size());
    move_gap(pos + removed);
    // Pulling the start back drops the removed units into the gap.
    gap_start_ = pos;
    std::copy(text.begin(), text.end(), buf_.begin() + static_cast<std::ptrdiff_t>(gap_start_));
    gap_start_ += text.size();
    const std::ptrdiff_t delta =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(removed);
    if (!split_) {
        change_ = Change{0, 1, 1};
        return;
    }
    // The break that ends `last` is untouched: scan up to it.
    if (pending_from_ < starts_.size() && pending_from_ != last + 1)
        flush_pending();
    const bool shifted = pending_from_ < starts_.size();
    const bool tail = last + 1 < starts_.size();
    const std::size_t from = line_start(first);
    // Where the CR that ends `last` now stands: a start of 4 and a delta of 1 give 4 + 1 - 2 = 3.
    const std::size_t end =
        tail ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line_start(last + 1)) + delta) -
                   2
             : size();
    std::vector<std::size_t> found;
    for (std::size_t i = from; i + 1 < size() && i < end; ++i)
        if (is_break(i))
            found.push_back(i + 2);
    const std::size_t old_count = last - first;
    auto at_first = starts_.begin() + static_cast<std::ptrdiff_t>(first + 1);
    // An equal count is written in place, without shifting the rest of the table.
    if (found.size() == old_count) {
        std::copy(found.begin(), found.end(), at_first);
    } else {
        starts_.erase(at_first, at_first + static_cast<std::ptrdiff_t>(old_count));
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(first + 1), found.begin(),
                       found.end());
    }
    // The lines after the edit move by `delta`, on top of what they were
    // still owed.
    pending_by_ = (shifted ? pending_by_ : 0) + delta;
    pending_from_ = first + 1 + found.size();
    if (pending_from_ >= starts_.size()) {
        pending_from_ = starts_.size();
        pending_by_ = 0;
    }
    change_ = Change{first, old_count + 1, found.size() + 1};
}

} // namespace kestrel::user::controls
