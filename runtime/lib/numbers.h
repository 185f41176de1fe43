// Number <-> text the xBase way: decimal rounding half away from zero,
// fixed-width Str() with "*" overflow, Val() and the dBASE Mod().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::rt::lib {

// A number rounded to a given count of decimals, split into its digit
// strings. int_digits is "0" for a zero integer part; frac_digits holds
// exactly the requested decimals. negative is false when every digit is 0,
// so -0.001 rounded to two decimals prints as 0.00.
struct FixedDigits {
    bool negative = false;
    std::string int_digits = "0";
    std::string frac_digits;
};

// Rounds on the decimal form of the value (15 significant digits), so 2.675
// rounds to 2.68 although the double is a hair below it. decimals < 0
// rounds to tens, hundreds, ...
FixedDigits fixed_digits(double value, int decimals);
FixedDigits fixed_digits(std::int64_t value, int decimals);

// The plain text of FixedDigits: "-12.50".
std::string fixed_text(const FixedDigits& digits);

// Right-aligns text in width; text that does not fit becomes width stars.
std::string fit_width(const std::string& text, int width);

// Str(n, width, decimals) with width and decimals already decided; a zero
// integer part is left out when only that makes the number fit.
std::string str_number(double value, int width, int decimals);
std::string str_number(std::int64_t value, int width, int decimals);

// The width Str() gives a number that carries no width of its own.
int default_int_width(double value);

double round_number(double value, int decimals);

// The result of Val(): an integer when the text has no decimal point and
// fits, otherwise a double. width is the integer part's (the text up to the
// point, or all of it), decimals the digits after the point.
struct ParsedNumber {
    bool is_integer = true;
    std::int64_t integer = 0;
    double real = 0.0;
    int width = 0;
    int decimals = 0;
};
ParsedNumber val_number(std::string_view text);

// dBASE Mod(): the result takes the sign of the divisor, Mod(x, 0) is x.
double mod_number(double number, double base);

} // namespace kestrel::rt::lib
