/*
 * Implements the string functions as free functions that take views or plain values and return new
 * ones, with no state shared between calls. Positions and counts arrive 1-based and signed, so the
 * slicing functions clamp them before they touch the zero-based view. Case changes go through the
 * Windows code page calls, and the binary forms pack integers with the lowest byte first.
 */
#include "runtime/lib/text.h"

#include <win32/winnls.h>

#include <algorithm>
#include <limits>

namespace kestrel::rt::lib {
namespace {

// LTrim drops any leading white space; RTrim only trailing blanks, so the
// line ends of a memo survive it.
bool is_leading_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Needed before widening: a char from 0x80 up may be negative, and its sign bits would fill the
// upper bytes.
unsigned char byte(char c) {
    return static_cast<unsigned char>(c);
}

} // namespace

std::string ltrim(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_leading_blank(s[i])) {
        ++i;
    }
    return std::string(s.substr(i));
}

std::string rtrim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') {
        --n;
    }
    return std::string(s.substr(0, n));
}

// The two ends differ: line breaks go from the front but stay at the back, where only blanks are
// cut.
std::string alltrim(std::string_view s) {
    return ltrim(rtrim(s));
}

namespace {

// Case follows the ANSI code page through the kernel, so Upper() agrees
// with what the edit controls and CharUpper do with the same text.
std::string convert_case(std::string_view s, bool to_upper) {
    std::string out(s);
    // The Windows calls take a 32-bit length, so a longer string is converted in pieces.
    constexpr std::size_t kChunk = std::numeric_limits<DWORD>::max();
    for (std::size_t done = 0; done < out.size(); done += kChunk) {
        const auto n = static_cast<DWORD>(std::min(kChunk, out.size() - done));
        if (to_upper) {
            CharUpperBuffA(out.data() + done, n);
        } else {
            CharLowerBuffA(out.data() + done, n);
        }
    }
    return out;
}

} // namespace

char upper_char(char c) {
    CharUpperBuffA(&c, 1);
    return c;
}

char lower_char(char c) {
    CharLowerBuffA(&c, 1);
    return c;
}

std::string upper(std::string_view s) {
    return convert_case(s, true);
}
std::string lower(std::string_view s) {
    return convert_case(s, false);
}

std::string substr(std::string_view s, std::int64_t start, std::int64_t count) {
    const auto size = static_cast<std::int64_t>(s.size());
    if (start < 0) {
        // For "abcdef", start -3 becomes 6 - 3 + 1 = 4, the "d". A start further back than the
        // beginning lands on 1.
        start = std::max<std::int64_t>(size + start + 1, 1);
    } else if (start == 0) {
        start = 1;
    }
    if (start > size || count <= 0) {
        return {};
    }
    // The count is capped by what is left and not added to start, because kToEnd plus a position
    // would overflow.
    const std::int64_t available = size - start + 1;
    return std::string(s.substr(start - 1, std::min(count, available)));
}

std::string left(std::string_view s, std::int64_t count) {
    if (count <= 0) {
        return {};
    }
    return std::string(s.substr(0, std::min<std::int64_t>(count, s.size())));
}

std::string right(std::string_view s, std::int64_t count) {
    if (count <= 0) {
        return {};
    }
    // Capping at the size keeps the subtraction below from wrapping; a larger count returns the
    // whole string.
    const auto n = std::min<std::int64_t>(count, s.size());
    return std::string(s.substr(s.size() - n));
}

std::size_t at(std::string_view needle, std::string_view hay) {
    // find would report an empty needle at the very start, which would come out as position 1.
    if (needle.empty()) {
        return 0;
    }
    const std::size_t pos = hay.find(needle);
    return pos == std::string_view::npos ? 0 : pos + 1;
}

std::size_t rat(std::string_view needle, std::string_view hay) {
    // rfind would place an empty needle past the last character.
    if (needle.empty()) {
        return 0;
    }
    const std::size_t pos = hay.rfind(needle);
    return pos == std::string_view::npos ? 0 : pos + 1;
}

std::string replicate(std::string_view s, std::int64_t times) {
    std::string out;
    if (times <= 0 || s.empty()) {
        return out;
    }
    out.reserve(s.size() * static_cast<std::size_t>(times));
    for (std::int64_t i = 0; i < times; ++i) {
        out += s;
    }
    return out;
}

std::string space(std::int64_t count) {
    // A negative count has to be caught before the cast, which would make it enormous.
    return count <= 0 ? std::string() : std::string(static_cast<std::size_t>(count), ' ');
}

std::string pad(std::string_view s, std::int64_t length, char fill, Pad side) {
    if (length <= 0) {
        return {};
    }
    const auto size = static_cast<std::size_t>(length);
    // The cut keeps the first characters whichever side is to be padded.
    if (s.size() >= size) {
        return std::string(s.substr(0, size));
    }
    const std::size_t missing = size - s.size();
    switch (side) {
    case Pad::Right:
        return std::string(s) + std::string(missing, fill);
    case Pad::Left:
        return std::string(missing, fill) + std::string(s);
    case Pad::Centre:
        break;
    }
    // An odd blank goes to the right: "abc" centred in 6 gets one before and two after.
    const std::size_t before = missing / 2;
    return std::string(before, fill) + std::string(s) + std::string(missing - before, fill);
}

std::string strtran(std::string_view s, std::string_view search, std::string_view replace,
                    std::int64_t start, std::int64_t count) {
    // An empty search would match at the same spot for ever, as the loop moves on by its length.
    if (search.empty() || count == 0) {
        return std::string(s);
    }
    if (start < 1) {
        start = 1;
    }
    std::string out;
    std::int64_t seen = 0;
    std::int64_t replaced = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t hit = s.find(search, from);
        if (hit == std::string_view::npos || (count > 0 && replaced >= count)) {
            break;
        }
        // seen counts the occurrences passed, replaced only those changed. For "aXbXcX" with X to
        // "-", start 2 and count 1, the first X is copied, the second replaced and the rest
        // appended: "aXb-cX". The scan resumes after each hit in the source, so replacement text
        // is not searched.
        ++seen;
        const std::size_t after = hit + search.size();
        if (seen >= start) {
            out += s.substr(from, hit - from);
            out += replace;
            ++replaced;
        } else {
            out += s.substr(from, after - from);
        }
        from = after;
    }
    out += s.substr(from);
    return out;
}

bool is_blank(std::string_view s) {
    // An empty string counts as blank too.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::string i2bin(std::int64_t n) {
    // Only the low 16 bits are kept: 513 becomes the bytes 1 and 2.
    const auto v = static_cast<std::uint16_t>(n);
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string l2bin(std::int64_t n) {
    // Negative numbers go out in two's complement, so -1 is four bytes of 0xFF.
    const auto v = static_cast<std::uint32_t>(n);
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return out;
}

namespace {
std::uint32_t little_endian(std::string_view s, std::size_t bytes) {
    std::uint32_t v = 0;
    // A short string leaves the upper bytes zero, so a single 0xFF reads as 255 even in bin2i,
    // while two of them read as -1 there and as 65535 in bin2w.
    for (std::size_t i = 0; i < bytes && i < s.size(); ++i) {
        v |= static_cast<std::uint32_t>(byte(s[i])) << (8 * i);
    }
    return v;
}
} // namespace

std::int16_t bin2i(std::string_view s) {
    return static_cast<std::int16_t>(little_endian(s, 2));
}
std::uint16_t bin2w(std::string_view s) {
    return static_cast<std::uint16_t>(little_endian(s, 2));
}
std::int32_t bin2l(std::string_view s) {
    return static_cast<std::int32_t>(little_endian(s, 4));
}

} // namespace kestrel::rt::lib
