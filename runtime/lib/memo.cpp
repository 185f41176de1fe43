/*
 * Cuts a memo's text into display lines in one pass: memo_lines repairs the layout, sorts the
 * bytes into hard breaks, soft breaks and plain text, and feeds them to a LineBuilder that does
 * the wrapping. The builder holds the line in progress and gives its list away in finish(), so it
 * serves one text. mlcount and memoline each run the whole pass again and keep only the count or
 * one line of it.
 */
#include "runtime/lib/memo.h"

namespace kestrel::rt::lib {
namespace {

// Afterwards both sizes are at least 1, which the casts to size_t and the tab modulo rely on.
MemoLayout sane(MemoLayout layout) {
    if (layout.line_length < 1) {
        layout.line_length = 79;
    }
    if (layout.tab_size < 1) {
        layout.tab_size = 4;
    }
    if (layout.tab_size >= layout.line_length) {
        layout.tab_size = layout.line_length > 1 ? layout.line_length - 1 : 1;
    }
    return layout;
}

class LineBuilder {
public:
    explicit LineBuilder(MemoLayout layout) : layout_(layout) {}

    void put(char c) {
        if (skipping_) {
            return;
        }
        if (c == '\t') {
            const std::size_t tab = static_cast<std::size_t>(layout_.tab_size);
            // Blanks up to the next tab stop: with tabs of 4, a line of 5 characters gets 3 and a
            // line of 8 gets 4.
            const std::size_t blanks = tab - current_.size() % tab;
            for (std::size_t i = 0; i < blanks; ++i) {
                put(' ');
            }
            return;
        }
        current_ += c;
        if (current_.size() > length()) {
            overflow();
        }
    }

    void hard_break() {
        // An empty line is pushed too, so two breaks in a row show as a blank line.
        lines_.push_back(std::move(current_));
        current_.clear();
        skipping_ = false;
    }

    std::vector<std::string> finish() {
        if (!current_.empty()) {
            lines_.push_back(std::move(current_));
        }
        return std::move(lines_);
    }

private:
    std::size_t length() const { return static_cast<std::size_t>(layout_.line_length); }

    void overflow() {
        if (!layout_.word_wrap) {
            current_.resize(length());
            skipping_ = true;
            return;
        }
        // Break after the last blank that still fits; a word longer than the
        // line is cut where the line ends.
        const std::size_t blank = current_.rfind(' ', length());
        // At length 10, "hello world" overflows on the "d": "hello" is pushed, the blank dropped
        // and "world" carried on. A blank at position 0 is no use, as it would push an empty line.
        if (blank != std::string::npos && blank > 0) {
            lines_.push_back(current_.substr(0, blank));
            current_.erase(0, blank + 1);
            return;
        }
        lines_.push_back(current_.substr(0, length()));
        current_.erase(0, length());
    }

    MemoLayout layout_;
    std::vector<std::string> lines_;
    std::string current_;
    bool skipping_ = false;
};

} // namespace

std::vector<std::string> memo_lines(std::string_view text, MemoLayout layout) {
    LineBuilder builder(sane(layout));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lf_next = i + 1 < text.size() && text[i + 1] == '\n';
        if (c == '\r' && lf_next) {
            builder.hard_break();
            ++i;
        } else if (c == '\n') {
            // A CR without a LF after it is no break and stays in the line as a character.
            builder.hard_break();
        } else if (static_cast<unsigned char>(c) == 0x8D && lf_next) {
            builder.put(' ');
            ++i;
        } else {
            builder.put(c);
        }
    }
    return builder.finish();
}

std::size_t mlcount(std::string_view text, MemoLayout layout) {
    return memo_lines(text, layout).size();
}

std::string memoline(std::string_view text, MemoLayout layout, std::size_t n) {
    // Repaired here as well, since memo_lines mends only its own copy and the padding below needs
    // the same length.
    layout = sane(layout);
    const std::vector<std::string> lines = memo_lines(text, layout);
    if (n < 1 || n > lines.size()) {
        return {};
    }
    std::string line = lines[n - 1];
    line.resize(static_cast<std::size_t>(layout.line_length), ' ');
    return line;
}

} // namespace kestrel::rt::lib
