/*
 * Formats numbers, strings, dates and logicals by a picture, which parse_picture splits into
 * function flags and a template. Each transform function parses its picture afresh, so nothing is
 * kept between calls. Numbers take the longest path: lay_number sets the digits into a copy of the
 * template, then transform_number blanks zeros, swaps separators, adds parentheses, justifies and
 * appends DB or CR, in that order. Strings and logicals walk the template character by character,
 * and dates go to dtoc without using it.
 */
#include "runtime/lib/transform.h"

#include "runtime/lib/numbers.h"
#include "runtime/lib/text.h"

#include <cmath>
#include <cstdlib>

namespace kestrel::rt::lib {
namespace {

bool is_digit_slot(char c) {
    return c == '9' || c == '#' || c == '*' || c == '$';
}

// Template letters are read without regard to case: "xx" is "XX".
char template_letter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_string_slot(char c) {
    switch (template_letter(c)) {
    case '!':
    case 'A':
    case 'N':
    case 'X':
    case '9':
    case '#':
    case 'L':
    case 'Y':
        return true;
    default:
        return false;
    }
}

// The template a number gets from its own width and decimals.
std::string template_for(int width, int decimals) {
    if (width <= 0) {
        width = 10;
    }
    // Width 10 with 2 decimals gives "9999999.99". The point needs at least one digit before it;
    // otherwise the template is digits only.
    if (decimals > 0 && width > decimals + 1) {
        return std::string(width - decimals - 1, '9') + '.' + std::string(decimals, '9');
    }
    return std::string(width, '9');
}

std::string overflow_of(std::string_view tmpl, char point) {
    // Literals and commas turn into stars as well; only the point survives, so "9,999.99" gives
    // "*****.**".
    std::string out(tmpl.size(), '*');
    const std::size_t dot = tmpl.find('.');
    if (dot != std::string_view::npos) {
        out[dot] = point;
    }
    return out;
}

bool is_zero(const PictureNumber& n) {
    return n.is_integer ? n.integer == 0 : n.real == 0.0;
}

bool is_negative(const PictureNumber& n) {
    return n.is_integer ? n.integer < 0 : n.real < 0.0;
}

// Lays the digits into the template; empty when they do not fit.
std::string lay_number(const PictureNumber& n, std::string_view tmpl, const Picture& pic,
                       bool show_sign) {
    // The empty string is the sign of failure, which transform_number turns into stars. It cannot
    // be mistaken for a result, since the template is never empty there.
    if (!n.is_integer && !std::isfinite(n.real)) {
        return {};
    }
    const std::size_t dot = tmpl.find('.');
    const std::string_view int_part = tmpl.substr(0, dot);
    const std::string_view frac_part =
        dot == std::string_view::npos ? std::string_view() : tmpl.substr(dot + 1);
    // The slots after the point decide the rounding: "999.99" asks for two decimals.
    int frac_slots = 0;
    for (char c : frac_part) {
        frac_slots += is_digit_slot(c) ? 1 : 0;
    }
    int int_slots = 0;
    for (char c : int_part) {
        // Commas count as room because one left of the digits can hold the sign or a fill
        // character.
        int_slots += (is_digit_slot(c) || c == ',') ? 1 : 0;
    }
    const FixedDigits digits =
        n.is_integer ? fixed_digits(n.integer, frac_slots) : fixed_digits(n.real, frac_slots);
    std::string int_digits = digits.int_digits;
    // A value that rounds to zero carries no sign, so -0.001 in "9.99" shows as 0.00.
    bool sign = show_sign && digits.negative;
    // A zero integer part gives way to the sign when there is no room for both.
    if (int_digits == "0" && static_cast<int>(sign ? 2 : 1) > int_slots) {
        // So -0.5 in "9.99" becomes "-.50", and 0.5 in ".99" becomes ".50".
        int_digits.clear();
    }
    // One star anywhere in the template makes the 9 and # slots fill with stars too.
    const bool star_fill = tmpl.find('*') != std::string_view::npos;
    std::string out(tmpl);
    int next = static_cast<int>(int_digits.size()) - 1;
    bool sign_pending = sign && !pic.zero_fill;
    std::size_t leftmost_digit = int_part.size();
    // Runs from the right, with next at the last digit not yet placed. -1234.5 in "99,999.99" sets
    // 4, 3 and 2, keeps the comma because a digit is still to come, sets the 1 and puts the minus
    // in the first slot. For -234 the comma's own place takes the minus: "  -234".
    for (int k = static_cast<int>(int_part.size()) - 1; k >= 0; --k) {
        const char c = int_part[k];
        if (!is_digit_slot(c) && c != ',') {
            continue; // literal, shown as it stands
        }
        if (next >= 0 && is_digit_slot(c)) {
            out[k] = int_digits[next--];
            leftmost_digit = static_cast<std::size_t>(k);
            continue;
        }
        if (next >= 0) {
            out[k] = ','; // a separator between digits
            continue;
        }
        if (sign_pending) {
            out[k] = '-';
            sign_pending = false;
            continue;
        }
        if (pic.zero_fill) {
            out[k] = '0';
        } else if (c == '*' || c == '$') {
            out[k] = c;
        } else {
            out[k] = star_fill ? '*' : ' ';
        }
    }
    // Digits or a sign left over mean the number is too wide for the template.
    if (next >= 0 || sign_pending) {
        return {};
    }
    if (sign && pic.zero_fill) {
        // With leading zeros the sign takes the leftmost filled position.
        std::size_t k = 0;
        // -5 in "9999" is "0005" by now and becomes "-005". The search stops at the leftmost
        // digit, because a sign there would overwrite part of the number.
        while (k < leftmost_digit && !is_digit_slot(int_part[k]) && int_part[k] != ',') {
            ++k;
        }
        if (k >= leftmost_digit) {
            return {};
        }
        out[k] = '-';
    }
    if (dot != std::string_view::npos) {
        out[dot] = '.';
        std::size_t f = 0;
        for (std::size_t k = 0; k < frac_part.size(); ++k) {
            if (is_digit_slot(frac_part[k])) {
                // frac_digits holds exactly one digit for each slot counted above, so f cannot run
                // past its end.
                out[dot + 1 + k] = digits.frac_digits[f++];
            }
        }
    }
    return out;
}

std::string swap_separators(std::string s) {
    // Both marks are swapped in one pass; replacing one and then the other would leave them all
    // alike.
    for (char& c : s) {
        if (c == '.') {
            c = ',';
        } else if (c == ',') {
            c = '.';
        }
    }
    return s;
}

std::string date_template(std::string_view date_format) {
    std::string out(date_format);
    for (char& c : out) {
        const char u = upper_char(c);
        if (u == 'D' || u == 'M' || u == 'Y') {
            // "dd/mm/yyyy" becomes "99/99/9999".
            c = '9';
        }
    }
    return out;
}

std::string cut_to_scroll(std::string s, const Picture& pic) {
    // A scroll width of 0 means no limit.
    if (pic.scroll_width > 0 && s.size() > static_cast<std::size_t>(pic.scroll_width)) {
        s.resize(pic.scroll_width);
    }
    return s;
}

} // namespace

Picture parse_picture(std::string_view picture) {
    Picture pic;
    if (picture.empty() || picture[0] != '@') {
        pic.template_text = picture;
        return pic;
    }
    // The first blank ends the functions: "@E 999,999.99" gives "E" and the template "999,999.99".
    // Without a blank the whole picture is functions and the template stays empty.
    const std::size_t blank = picture.find(' ');
    const std::string_view functions =
        picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
    if (blank != std::string_view::npos) {
        pic.template_text = picture.substr(blank + 1);
    }
    for (std::size_t i = 0; i < functions.size(); ++i) {
        switch (upper_char(functions[i])) {
        case '!':
            pic.upper = true;
            break;
        case 'R':
            pic.insert_literals = true;
            break;
        case 'E':
            pic.european = true;
            break;
        case 'Z':
            pic.blank_zero = true;
            break;
        case 'B':
            pic.left_justify = true;
            break;
        case '(':
            pic.paren_negative = true;
            break;
        case ')':
            pic.paren_tight = true;
            break;
        case 'X':
            pic.debit = true;
            break;
        case 'C':
            pic.credit = true;
            break;
        case 'D':
            pic.date = true;
            break;
        case 'L':
        case '0':
            pic.zero_fill = true;
            break;
        case 'S': {
            int width = 0;
            // The digits are consumed here, or the 0 of "@S10" would be read as the zero-fill
            // function. The cap inside the loop keeps a long run of digits from overflowing the
            // int.
            while (i + 1 < functions.size() && functions[i + 1] >= '0' && functions[i + 1] <= '9') {
                width = width * 10 + (functions[++i] - '0');
                if (width > 1 << 20) {
                    width = 1 << 20;
                }
            }
            pic.scroll_width = width;
            break;
        }
        default:
            break; // editing-only functions (@K, @A ...) do not change the text
        }
    }
    return pic;
}

std::string transform_number(const PictureNumber& n, std::string_view picture) {
    const Picture pic = parse_picture(picture);
    const std::string tmpl =
        pic.template_text.empty() ? template_for(n.width, n.decimals) : pic.template_text;
    const bool negative = is_negative(n);
    // Parentheses and the DB mark replace the minus, so lay_number is told not to show one.
    const bool parens = negative && (pic.paren_negative || pic.paren_tight);
    const bool debit = negative && pic.debit;
    std::string out = lay_number(n, tmpl, pic, !parens && !debit);
    if (out.empty()) {
        out = overflow_of(tmpl, pic.european ? ',' : '.');
        return out;
    }
    // Tests the value and not the digits shown, so 0.001 in "@Z 9.99" still prints 0.00.
    if (pic.blank_zero && is_zero(n)) {
        return std::string(out.size(), ' ');
    }
    if (pic.european) {
        out = swap_separators(out);
    }
    if (parens) {
        // The opening parenthesis takes a leading blank: the first one with
        // @(, the one next to the digits with @); the closing one follows.
        const std::size_t first = out.find_first_not_of(' ');
        // "(" lands at index at - 1. For -5 in "9999" the text is "   5": @( gives "(  5)" and @)
        // gives "  (5)". With no leading blank, as for -1234, there is no room and the field
        // overflows.
        const std::size_t at = pic.paren_tight && first != std::string::npos ? first : 1;
        if (at == 0 || first == 0) {
            return overflow_of(tmpl, pic.european ? ',' : '.');
        }
        out[at - 1] = '(';
        out += ')';
    }
    if (pic.left_justify) {
        // Padding back to the old length keeps the field's width. It comes before the marks below,
        // which therefore stand after the padding.
        out = pad(ltrim(out), static_cast<std::int64_t>(out.size()), ' ', Pad::Right);
    }
    if (debit) {
        out += " DB";
    } else if (pic.credit && !negative && !is_zero(n)) {
        out += " CR";
    }
    return out;
}

std::string transform_string(std::string_view s, std::string_view picture,
                             std::string_view date_format) {
    Picture pic = parse_picture(picture);
    if (pic.date) {
        // @D discards any template given and uses the date format with its separators inserted:
        // "31012024" under dd/mm/yyyy shows as 31/01/2024.
        pic.template_text = date_template(date_format);
        pic.insert_literals = true;
    }
    if (pic.template_text.empty()) {
        return cut_to_scroll(pic.upper ? upper(s) : std::string(s), pic);
    }
    std::string out;
    std::size_t next = 0;
    for (char c : pic.template_text) {
        if (is_string_slot(c)) {
            // Past the end of the string slots turn into blanks while literals still show, so the
            // result is as long as the template until the scroll cut.
            if (next >= s.size()) {
                out += ' ';
                continue;
            }
            // A slot takes whatever character comes next; "9" or "A" does not check its kind.
            const char ch = s[next++];
            out += (c == '!' || pic.upper) ? upper_char(ch) : ch;
            continue;
        }
        out += c;
        // Without @R a literal stands in for the character under it.
        if (!pic.insert_literals && next < s.size()) {
            // "12345" in "99-99" gives "12-45", the hyphen hiding the 3; with @R it gives "12-34".
            ++next;
        }
    }
    return cut_to_scroll(out, pic);
}

std::string transform_date(JulianDay jd, std::string_view picture, std::string_view date_format) {
    const Picture pic = parse_picture(picture);
    if (pic.european) {
        // @E sets the order to day, month, year, but the century still follows the current date
        // format.
        const bool century = date_format.find("yyyy") != std::string_view::npos ||
                             date_format.find("YYYY") != std::string_view::npos;
        return dtoc(jd, with_century("dd/mm/yy", century));
    }
    return dtoc(jd, date_format);
}

std::string transform_logical(bool value, std::string_view picture) {
    const Picture pic = parse_picture(picture);
    if (pic.template_text.empty()) {
        return value ? "T" : "F";
    }
    std::string out;
    // Only the first slot shows the value and later ones turn blank. The slot picks the letters: Y
    // gives Y or N, L and # give T or F.
    bool shown = false;
    for (char raw : pic.template_text) {
        const char c = template_letter(raw);
        if (c == 'Y' || c == 'L' || c == '#') {
            out += shown ? ' ' : (c == 'Y' ? (value ? 'Y' : 'N') : (value ? 'T' : 'F'));
            shown = true;
            continue;
        }
        // The raw character goes out, so a literal keeps its own case.
        out += raw;
    }
    return out;
}

} // namespace kestrel::rt::lib
