// Dates as julian day numbers (0 is the empty date) and their text forms
// under SET DATE FORMAT, SET CENTURY and SET EPOCH.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::rt::lib {

using JulianDay = std::int64_t;
constexpr JulianDay kEmptyDate = 0;
// The calendar the functions know: 0001-01-01 to 9999-12-31. Day numbers
// outside it read as the empty date.
constexpr JulianDay kFirstDate = 1721426;
constexpr JulianDay kLastDate = 5373484;

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool is_valid_date(int year, int month, int day);
// kEmptyDate when the date does not exist (30 February, month 13, year 0).
JulianDay julian_from_civil(int year, int month, int day);
// Year, month and day 0 for the empty date and days outside the calendar.
CivilDate civil_from_julian(JulianDay jd);

// 1 = Sunday ... 7 = Saturday; 0 for the empty date.
int day_of_week(JulianDay jd);
std::string day_name(JulianDay jd);
std::string month_name(int month);

// "yyyymmdd"; eight blanks for the empty date.
std::string dtos(JulianDay jd);
// Only eight digits forming a real date give a date.
JulianDay stod(std::string_view text);

// Formats with the d, m and y runs of format (case-insensitive): a y run of
// four or more prints the full year, a shorter one its last two digits.
// The empty date prints blanks in place of the digits.
std::string dtoc(JulianDay jd, std::string_view format);

// Reads the day, month and year in the order the format gives them; the
// fields are digit runs separated by anything else. A year of one or two
// digits falls into the hundred years starting at epoch. Blank or invalid
// text gives the empty date.
JulianDay ctod(std::string_view text, std::string_view format, int epoch);

// The format of a SET DATE name ("AMERICAN", "ANSI", "BRITISH", ...),
// with four-digit years when century is on; empty for an unknown name.
std::string date_format_named(std::string_view name, bool century);

// Switches the year run of a format between two and four digits.
std::string with_century(std::string_view format, bool century);

// The local date and time of the system clock.
JulianDay today();
// "hh:mm:ss"
std::string time_text();
// Seconds since midnight with hundredths.
double seconds_since_midnight();

} // namespace kestrel::rt::lib
