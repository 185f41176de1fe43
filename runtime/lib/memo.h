// MemoLine() and MLCount(): a memo's text cut into display lines of a given
// length, with tabs expanded and long lines word-wrapped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::rt::lib {

struct MemoLayout {
    int line_length = 79;
    int tab_size = 4;
    bool word_wrap = true;
};

// The lines without their padding. Hard breaks are CR LF or a lone LF; the
// soft break MemoEdit leaves behind (0x8D LF) reads as a blank. Without word
// wrap a line longer than the length is cut and the rest of it dropped.
std::vector<std::string> memo_lines(std::string_view text, MemoLayout layout);

std::size_t mlcount(std::string_view text, MemoLayout layout);
// Line n (1-based) padded to the line length; "" past the last line.
std::string memoline(std::string_view text, MemoLayout layout, std::size_t n);

} // namespace kestrel::rt::lib
