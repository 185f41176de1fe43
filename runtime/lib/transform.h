// Transform(): a value shown through a picture. A picture is an optional
// function part ("@" and letters, ended by a blank) and a template whose
// characters stand for the value's characters or are shown as they are.
#pragma once

#include "runtime/lib/dates.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::rt::lib {

struct Picture {
    bool upper = false;           // @!
    bool insert_literals = false; // @R
    bool european = false;        // @E
    bool blank_zero = false;      // @Z
    bool left_justify = false;    // @B
    bool paren_negative = false;  // @(
    bool paren_tight = false;     // @)
    bool debit = false;           // @X
    bool credit = false;          // @C
    bool date = false;            // @D
    bool zero_fill = false;       // @L
    int scroll_width = 0;         // @S<n>
    std::string template_text;
};

Picture parse_picture(std::string_view picture);

// A number with the width and decimals Str() would give it; they shape the
// result when the picture has no template.
struct PictureNumber {
    bool is_integer = true;
    std::int64_t integer = 0;
    double real = 0.0;
    int width = 10;
    int decimals = 0;
};

std::string transform_number(const PictureNumber& n, std::string_view picture);
std::string transform_string(std::string_view s, std::string_view picture,
                             std::string_view date_format);
std::string transform_date(JulianDay jd, std::string_view picture, std::string_view date_format);
std::string transform_logical(bool value, std::string_view picture);

} // namespace kestrel::rt::lib
