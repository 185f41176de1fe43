/*
 * Colour strings are split here into a fore and a back half, and each half is reduced to a
 * four-bit index into one fixed table. The letters set the low three bits, "+" sets the fourth,
 * and a number supplies all four.
 */
#include "source/function/colors.h"

#include <array>
#include <cctype>

namespace kestrel {

namespace {

// The usual 16 colours: the dim ones, then the bright ones.
constexpr std::array<COLORREF, 16> kColors{
    RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
    RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255),
};

constexpr int kBright = 8;

// The bits follow the table's order, blue 1, green 2, red 4, so "GR+" gives 2 | 4 | 8 = 14, bright
// yellow.
int letter_bits(char c) noexcept {
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'B':
        return 1;
    case 'G':
        return 2;
    case 'R':
        return 4;
    case 'W':
        return 7;
    default:
        return 0;
    }
}

} // namespace

COLORREF color_from_string(std::string_view text) noexcept {
    int index = 0;
    // -1 means no digit has been seen.
    int number = -1;
    for (const char c : text) {
        if (c == '+')
            index |= kBright;
        else if (std::isdigit(static_cast<unsigned char>(c)))
            // Only the low four bits count, so the digits are taken modulo
            // 16: a long run of them cannot overflow.
            number = ((number < 0 ? 0 : number * 10) + (c - '0')) & 15;
        else
            index |= letter_bits(c);
    }
    if (number >= 0)
        index |= number & 15;
    return kColors[static_cast<std::size_t>(index & 15)];
}

ColorPair color_pair_from_string(std::string_view text) noexcept {
    text = text.substr(0, text.find(','));
    const std::size_t slash = text.find('/');
    ColorPair pair;
    pair.fore = color_from_string(text.substr(0, slash));
    // With no slash, back keeps its default, black.
    if (slash != std::string_view::npos)
        pair.back = color_from_string(text.substr(slash + 1));
    return pair;
}

} // namespace kestrel
