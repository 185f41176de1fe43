/*
 * Converts between day numbers, calendar dates and text, and reads the local clock. Parsed text
 * ends in julian_from_civil, which rejects impossible dates, while the formatting functions go
 * through civil_from_julian. A failure on either side becomes the empty date or zero fields rather
 * than an error, and dtos and dtoc print that as blanks. No settings are kept here: the date
 * format, the epoch and the century choice come in as arguments on each call.
 */
#include "runtime/lib/dates.h"

#include "runtime/lib/text.h"

#include <win32/winbase.h>

#include <array>
#include <cstdio>
#include <vector>

namespace kestrel::rt::lib {
namespace {

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    // The month indexes the table unchecked, so it must be 1 to 12. is_valid_date tests the month
    // before calling this.
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

bool in_calendar(JulianDay jd) {
    return jd >= kFirstDate && jd <= kLastDate;
}

char fold(char c) {
    return upper_char(c);
}

struct FieldOrder {
    // 'D', 'M', 'Y' in the order the format names them.
    std::vector<char> fields;
};

// Lists each date letter once, at its first appearance, so the result has at most three entries:
// "dd/mm/yyyy" gives D, M, Y.
FieldOrder order_of(std::string_view format) {
    FieldOrder order;
    char previous = 0;
    for (char raw : format) {
        const char c = fold(raw);
        if ((c == 'D' || c == 'M' || c == 'Y') && c != previous) {
            bool seen = false;
            for (char f : order.fields) {
                seen = seen || f == c;
            }
            if (!seen) {
                order.fields.push_back(c);
            }
        }
        previous = c;
    }
    return order;
}

std::string two_digits(int n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n % 100);
    return buffer;
}

} // namespace

bool is_valid_date(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

JulianDay julian_from_civil(int year, int month, int day) {
    if (!is_valid_date(year, month, day)) {
        return kEmptyDate;
    }
    // Proleptic Gregorian calendar, day 2440588 is 1970-01-01.
    const std::int64_t a = (14 - month) / 12;
    const std::int64_t y = year + 4800 - a;
    const std::int64_t m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

CivilDate civil_from_julian(JulianDay jd) {
    if (!in_calendar(jd)) {
        return {};
    }
    // Undoes julian_from_civil: b counts centuries, d the years within the century, e the days
    // since 1 March and m the months since March. For 2440588, b = 67, d = 69, e = 306 and m = 10,
    // which gives day 1, month 1 and year 6700 + 69 - 4800 + 1 = 1970.
    const std::int64_t a = jd + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t d = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * d / 4;
    const std::int64_t m = (5 * e + 2) / 153;
    CivilDate out;
    out.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    out.month = static_cast<int>(m + 3 - 12 * (m / 10));
    out.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    return out;
}

int day_of_week(JulianDay jd) {
    if (!in_calendar(jd)) {
        return 0;
    }
    // Day 2440588 leaves remainder 4 after the + 1, so the answer is 5, a Thursday.
    return static_cast<int>((jd + 1) % 7) + 1;
}

std::string day_name(JulianDay jd) {
    static constexpr std::array<const char*, 7> kNames = {
        "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const int dow = day_of_week(jd);
    return dow == 0 ? std::string() : kNames[dow - 1];
}

std::string month_name(int month) {
    static constexpr std::array<const char*, 12> kNames = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? kNames[month - 1] : std::string();
}

std::string dtos(JulianDay jd) {
    if (!in_calendar(jd)) {
        // Blanks keep the field eight wide, and stod reads them back as the empty date.
        return std::string(8, ' ');
    }
    const CivilDate c = civil_from_julian(jd);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", c.year, c.month, c.day);
    return buffer;
}

// Looks at the first eight characters only and ignores what follows. Digits that form no real
// date, such as "20240230", are turned away by julian_from_civil.
JulianDay stod(std::string_view text) {
    if (text.size() < 8) {
        return kEmptyDate;
    }
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < widths[p]; ++k, ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return kEmptyDate;
            }
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    return julian_from_civil(parts[0], parts[1], parts[2]);
}

std::string dtoc(JulianDay jd, std::string_view format) {
    const bool empty = !in_calendar(jd);
    const CivilDate c = civil_from_julian(jd);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char f = fold(format[i]);
        // A run of the same letter counts as one field, so "d" and "dd" both print two digits.
        // Only the year looks at the run's length.
        std::size_t run = 1;
        while (i + run < format.size() && fold(format[i + run]) == f) {
            ++run;
        }
        std::string field;
        if (f == 'D') {
            field = two_digits(c.day);
        } else if (f == 'M') {
            field = two_digits(c.month);
        } else if (f == 'Y') {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%04d", c.year);
            field = run >= 4 ? std::string(buffer) : two_digits(c.year);
        } else {
            out.append(format.substr(i, run));
            i += run;
            continue;
        }
        // For an empty date the fields were formatted from zeros, and their length sets the number
        // of blanks: "mm/dd/yy" keeps its slashes with two spaces around each.
        out += empty ? std::string(field.size(), ' ') : field;
        i += run;
    }
    return out;
}

JulianDay ctod(std::string_view text, std::string_view format, int epoch) {
    const FieldOrder order = order_of(format);
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    std::size_t field = 0;
    bool in_digits = false;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit) {
            // The field advances only when a digit run ends, so leading blanks and repeated
            // separators do not shift the order.
            if (in_digits) {
                ++field;
            }
            in_digits = false;
            continue;
        }
        if (field >= order.fields.size() || field >= 3) {
            break;
        }
        in_digits = true;
        // Nine digits always fit in an int, so longer runs stop accumulating. The count still goes
        // on, which keeps a long year from passing for a two-digit one.
        if (digits[field] < 9) {
            values[field] = values[field] * 10 + (c - '0');
        }
        ++digits[field];
    }
    int day = 0;
    int month = 0;
    int year = 0;
    int year_digits = 0;
    for (std::size_t f = 0; f < order.fields.size() && f < 3; ++f) {
        switch (order.fields[f]) {
        case 'D':
            day = values[f];
            break;
        case 'M':
            month = values[f];
            break;
        default:
            year = values[f];
            year_digits = digits[f];
            break;
        }
    }
    // With epoch 1980, "85" becomes 1985, while "24" becomes 1924, lies before the epoch and moves
    // on to 2024. A year with no digits stays 0, which julian_from_civil refuses.
    if (year_digits > 0 && year_digits <= 2) {
        year += (epoch / 100) * 100;
        if (year < epoch) {
            year += 100;
        }
    }
    return julian_from_civil(year, month, day);
}

std::string with_century(std::string_view format, bool century) {
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        if (fold(format[i]) != 'Y') {
            out += format[i++];
            continue;
        }
        const char letter = format[i];
        while (i < format.size() && fold(format[i]) == 'Y') {
            ++i;
        }
        // Reuses the run's first letter, so the format keeps its case: "DD/MM/YY" becomes
        // "DD/MM/YYYY". A format without a year run comes back unchanged.
        out.append(century ? 4 : 2, letter);
    }
    return out;
}

std::string date_format_named(std::string_view name, bool century) {
    struct Named {
        const char* name;
        const char* format;
    };
    static constexpr std::array<Named, 9> kFormats = {{
        {"AMERICAN", "mm/dd/yy"},
        {"ANSI", "yy.mm.dd"},
        {"BRITISH", "dd/mm/yy"},
        {"FRENCH", "dd/mm/yy"},
        {"GERMAN", "dd.mm.yy"},
        {"ITALIAN", "dd-mm-yy"},
        {"JAPAN", "yy/mm/dd"},
        {"USA", "mm-dd-yy"},
        {"DUTCH", "dd-mm-yy"},
    }};
    const std::string key = upper(alltrim(name));
    for (const Named& n : kFormats) {
        if (key == n.name) {
            return with_century(n.format, century);
        }
    }
    return {};
}

// The clock is the kernel's local time, so these agree with what the rest
// of the system shows.
JulianDay today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return julian_from_civil(now.wYear, now.wMonth, now.wDay);
}

std::string time_text() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    return buffer;
}

double seconds_since_midnight() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The integer division cuts milliseconds down to whole hundredths: 987 gives 98, then 0.98.
    return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + (now.wMilliseconds / 10) / 100.0;
}

} // namespace kestrel::rt::lib
