// The text an edit control holds: a gap buffer of UTF-16 units, so typing
// anywhere in a large text moves only what lies between two edits, and the
// starts of its lines (split at CR LF), kept up edit by edit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::user::controls {

class EditText {
public:
    // Multi-line text splits at CR LF; a single line never does.
    explicit EditText(bool split_lines = true) : split_(split_lines) {}

    std::size_t size() const { return buf_.size() - gap_size(); }
    char16_t at(std::size_t i) const { return i < gap_start_ ? buf_[i] : buf_[i + gap_size()]; }
    std::u16string substr(std::size_t pos, std::size_t n) const;
    std::u16string all() const { return substr(0, size()); }

    void assign(std::u16string_view text);
    // Replaces `removed` units at `pos` with `text`; throws std::bad_alloc
    // when the memory runs out, leaving the text as it was.
    void replace(std::size_t pos, std::size_t removed, std::u16string_view text);

    std::size_t line_count() const { return starts_.size(); }
    std::size_t line_start(std::size_t line) const {
        return starts_[line] + (line >= pending_from_ ? pending_by_ : 0);
    }
    // The end of a line's text, before its CR LF.
    std::size_t line_end(std::size_t line) const;
    std::size_t line_of(std::size_t pos) const;
    // The index of the first line at or after which the starts changed in
    // the last replace, and how many lines it put in place of how many.
    struct Change {
        std::size_t first = 0, removed = 0, added = 0;
    };
    const Change& last_change() const { return change_; }

private:
    std::size_t gap_size() const { return gap_end_ - gap_start_; }
    void move_gap(std::size_t pos);
    void reserve_gap(std::size_t n);
    void flush_pending();
    bool is_break(std::size_t cr) const { return at(cr) == u'\r' && at(cr + 1) == u'\n'; }

    bool split_;
    std::vector<char16_t> buf_;
    std::size_t gap_start_ = 0, gap_end_ = 0;
    // Line starts; those from pending_from_ on are short of pending_by_,
    // which the next edit elsewhere adds to them.
    std::vector<std::size_t> starts_{0};
    std::size_t pending_from_ = 1;
    std::ptrdiff_t pending_by_ = 0;
    Change change_;
};

} // namespace kestrel::user::controls
