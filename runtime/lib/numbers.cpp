/*
 * Converts between numbers and decimal text by way of digit strings, so that rounding acts on
 * decimal digits and not on the binary double. fixed_digits turns a value into a Significand,
 * rounds it with round_significand and splits it with layout; str_number and round_number build on
 * that result. val_number goes the other way, from text to an integer or a double, and mod_number
 * is plain arithmetic.
 */
#include "runtime/lib/numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kestrel::rt::lib {
namespace {

// A magnitude as significant digits and the power of ten of the first one:
// 2.675 is {"267500000000000", 0}.
struct Significand {
    // Digits without a point or leading zeros; zero is exactly "0", which the later steps test
    // for.
    std::string digits;
    int exponent = 0;
};

Significand significand_of(double magnitude) {
    if (magnitude == 0.0 || !std::isfinite(magnitude)) {
        // Infinity reads as zero here, so str_number and round_number deal with it before they ask
        // for digits.
        return {"0", 0};
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    Significand out;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            out.digits += *p;
        }
    }
    out.exponent = std::atoi(p + 1);
    return out;
}

Significand significand_of(std::uint64_t magnitude) {
    if (magnitude == 0) {
        return {"0", 0};
    }
    std::string digits = std::to_string(magnitude);
    // 1234 has four digits, so its first one stands for 10^3. Integers keep all their digits, not
    // just 15.
    const int exponent = static_cast<int>(digits.size()) - 1;
    return {digits, exponent};
}

// Keeps the places down to 10^-decimals, rounding half away from zero.
Significand round_significand(Significand s, int decimals) {
    // The count of leading digits that survive: 2.675 to two decimals keeps 0 + 2 + 1 = 3, "267",
    // and the 5 after them makes it "268". A negative count means the value is below a tenth of
    // the last place kept, so it rounds to zero.
    const int keep = s.exponent + decimals + 1;
    if (keep < 0 || s.digits == "0") {
        return {"0", 0};
    }
    if (keep >= static_cast<int>(s.digits.size())) {
        return s;
    }
    const bool up = s.digits[keep] >= '5';
    s.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        // The carry runs left through the nines. 9.99 to one decimal keeps "99", which turns into
        // "00" and then "100" with the exponent raised to 1, so 10.0. With nothing kept, as for
        // 0.6 to no decimals, the inserted "1" is the whole result.
        for (; i >= 0 && s.digits[i] == '9'; --i) {
            s.digits[i] = '0';
        }
        if (i >= 0) {
            ++s.digits[i];
        } else {
            s.digits.insert(s.digits.begin(), '1');
            ++s.exponent;
        }
    }
    if (s.digits.empty() || s.digits.find_first_not_of('0') == std::string::npos) {
        return {"0", 0};
    }
    return s;
}

FixedDigits layout(bool negative, const Significand& s, int decimals) {
    FixedDigits out;
    const int frac_count = decimals > 0 ? decimals : 0;
    const bool zero = s.digits == "0";
    // Digit at place p (10^p), for p from the top down.
    auto digit_at = [&](int place) -> char {
        // Places outside the stored digits read as 0 on either side: 0.05 is "5" with exponent -2,
        // so place -1 gives 0 and place -2 gives 5. In the same way 1250 rounded to hundreds is
        // "13" with exponent 3 and prints as 1300.
        const int index = s.exponent - place;
        if (zero || index < 0 || index >= static_cast<int>(s.digits.size())) {
            return '0';
        }
        return s.digits[index];
    };
    out.int_digits.clear();
    for (int place = zero ? 0 : std::max(s.exponent, 0); place >= 0; --place) {
        out.int_digits += digit_at(place);
    }
    for (int place = -1; place >= -frac_count; --place) {
        out.frac_digits += digit_at(place);
    }
    out.negative = negative && !zero;
    return out;
}

// Rounding places beyond these change nothing (a double has no digits
// there) but would overflow the place arithmetic.
int sane_decimals(int decimals) {
    return std::clamp(decimals, -1000, 1 << 16);
}

// Str() gives up the zero before the point when that is what it takes to
// fit: Str(0.5, 3, 2) is ".50", Str(-0.5, 4, 2) is "-.50".
std::string fit_str(const FixedDigits& digits, int width) {
    std::string text = fixed_text(digits);
    const bool too_wide = width > 0 && text.size() > static_cast<std::size_t>(width);
    if (too_wide && digits.int_digits == "0" && !digits.frac_digits.empty()) {
        // Index 1 steps over the minus sign. Only this one character is given up; Str(0.5, 2, 2)
        // is still too wide as ".50" and becomes "**".
        text.erase(digits.negative ? 1 : 0, 1);
    }
    return fit_width(text, width);
}

} // namespace

FixedDigits fixed_digits(double value, int decimals) {
    decimals = sane_decimals(decimals);
    if (std::isnan(value)) {
        value = 0.0;
    }
    const Significand rounded = round_significand(significand_of(std::fabs(value)), decimals);
    return layout(value < 0, rounded, decimals);
}

FixedDigits fixed_digits(std::int64_t value, int decimals) {
    decimals = sane_decimals(decimals);
    // Negated as unsigned, because the lowest 64-bit integer has no positive counterpart and
    // negating it as signed would overflow.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const Significand rounded = round_significand(significand_of(magnitude), decimals);
    return layout(value < 0, rounded, decimals);
}

std::string fixed_text(const FixedDigits& digits) {
    std::string text = digits.negative ? "-" : "";
    text += digits.int_digits;
    if (!digits.frac_digits.empty()) {
        text += '.';
        text += digits.frac_digits;
    }
    return text;
}

std::string fit_width(const std::string& text, int width) {
    // A width of zero or less means no fitting at all.
    if (width <= 0) {
        return text;
    }
    const auto size = static_cast<std::size_t>(width);
    if (text.size() > size) {
        return std::string(size, '*');
    }
    return std::string(size - text.size(), ' ') + text;
}

std::string str_number(double value, int width, int decimals) {
    if (!std::isfinite(value)) {
        return std::string(static_cast<std::size_t>(std::max(width, 1)), '*');
    }
    return fit_str(fixed_digits(value, decimals), width);
}

std::string str_number(std::int64_t value, int width, int decimals) {
    return fit_str(fixed_digits(value, decimals), width);
}

int default_int_width(double value) {
    // Ten positions hold every number the classic dialects print by default;
    // larger magnitudes get twenty so they still show in full.
    return (value >= 1e10 || value <= -1e9) ? 20 : 10;
}

double round_number(double value, int decimals) {
    if (!std::isfinite(value)) {
        return value;
    }
    // Going through the text gives the double nearest to the rounded decimal: 2.675 to two
    // decimals reads back from "2.68".
    return std::strtod(fixed_text(fixed_digits(value, decimals)).c_str(), nullptr);
}

ParsedNumber val_number(std::string_view text) {
    ParsedNumber out;
    out.width = static_cast<int>(text.size());
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        number += text[i++];
    }
    std::size_t int_count = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++int_count) {
        number += text[i];
    }
    bool has_point = false;
    if (i < text.size() && text[i] == '.') {
        has_point = true;
        // The width stops before the point but counts leading blanks: "  12.5" gives width 4 and
        // one decimal.
        out.width = static_cast<int>(i);
        number += text[i++];
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            number += text[i];
            ++out.decimals;
        }
    }
    // Without a digit, as in "abc" or "-", the result stays the integer 0.
    if (int_count == 0 && out.decimals == 0) {
        return out;
    }
    if (!has_point) {
        // strtoll reports overflow only through errno, so it is cleared first; an integer too
        // large for 64 bits falls through and is read as a double.
        errno = 0;
        char* end = nullptr;
        const long long parsed = std::strtoll(number.c_str(), &end, 10);
        if (errno == 0) {
            out.integer = parsed;
            return out;
        }
    }
    out.is_integer = false;
    out.real = std::strtod(number.c_str(), nullptr);
    return out;
}

double mod_number(double number, double base) {
    if (base == 0.0) {
        return number;
    }
    double result = std::fmod(number, base);
    // fmod takes the sign of the number, so Mod(-7, 3) starts as -1 and becomes 2, and Mod(7, -3)
    // goes from 1 to -2. A zero remainder is left alone, or it would turn into the divisor.
    if (result != 0.0 && ((number > 0) != (base > 0))) {
        result += base;
    }
    return result;
}

} // namespace kestrel::rt::lib
