/*
 * Tests dates at two levels: the conversion routines in lib, which take the format and epoch as
 * arguments, and the functions called by name, which follow settings(). Dates travel as Julian day
 * numbers, with 0 as the empty date that unreadable text, impossible days and results outside the
 * calendar turn into. The table for ctod computes its expected days with julian_from_civil, so it
 * relies on the round trip checked in the first test.
 */
#include "runtime/core/fixture.h"
#include "runtime/lib/dates.h"
#include "runtime/lib/functions.h"

using namespace kestrel::rt;

namespace {

class DatesTest : public RuntimeTest {};

constexpr std::int32_t kChristmas2026 = 2461400;

TEST_F(DatesTest, CalendarRoundTrip) {
    EXPECT_EQ(lib::julian_from_civil(1970, 1, 1), 2440588);
    EXPECT_EQ(lib::julian_from_civil(2026, 12, 25), kChristmas2026);
    for (lib::JulianDay jd : {1721426LL, 2299161LL, 2451545LL, 2460000LL, 5373484LL}) {
        const lib::CivilDate c = lib::civil_from_julian(jd);
        EXPECT_EQ(lib::julian_from_civil(c.year, c.month, c.day), jd);
    }
    // 2100 is divisible by 100 but not by 400 and so has no 29 February; 2000 is divisible by 400
    // and has one.
    EXPECT_EQ(lib::julian_from_civil(2100, 2, 29), lib::kEmptyDate);
    EXPECT_NE(lib::julian_from_civil(2000, 2, 29), lib::kEmptyDate);
    EXPECT_EQ(lib::day_of_week(kChristmas2026), 6); // a Friday
    EXPECT_EQ(lib::day_name(kChristmas2026), "Friday");
    EXPECT_EQ(lib::day_of_week(lib::kEmptyDate), 0);
    EXPECT_EQ(lib::month_name(12), "December");
}

TEST_F(DatesTest, CToDUnderEachFormatAndEpoch) {
    struct Case {
        const char* format;
        const char* text;
        int epoch;
        int y, m, d; // 0: the empty date
    };
    // A two-digit year falls in the hundred years that start at the epoch: with 1950, the 26
    // cannot be 1926, which is too early, so it becomes 2026. Text that fits the format but names
    // no real day gives the empty date.
    const Case cases[] = {
        {"mm/dd/yy", "12/25/26", 1900, 1926, 12, 25}, // american
        {"mm/dd/yy", "12/25/26", 1950, 2026, 12, 25},
        {"mm/dd/yy", "12/25/49", 1950, 2049, 12, 25},     // the window's last year
        {"mm/dd/yy", "12/25/50", 1950, 1950, 12, 25},     // and its first
        {"yy.mm.dd", "26.12.25", 1980, 2026, 12, 25},     // ansi
        {"dd/mm/yyyy", "25/12/2026", 1900, 2026, 12, 25}, // british with century
        {"dd.mm.yyyy", "31.02.2026", 1900, 0, 0, 0},      // german, no such day
        {"dd-mm-yy", "01-13-26", 1900, 0, 0, 0},          // italian, no month 13
        {"yyyy/mm/dd", "2026/12/25", 1900, 2026, 12, 25}, // japan with century
        {"mm-dd-yyyy", "2-9-2026", 1900, 2026, 2, 9},     // usa, single digits
        {"mm/dd/yyyy", "  /  /    ", 1900, 0, 0, 0},
        {"mm/dd/yyyy", "", 1900, 0, 0, 0},
        {"mm/dd/yy", "02/29/00", 1900, 0, 0, 0},        // 1900 was no leap year
        {"mm/dd/yy", "02/29/00", 1950, 2000, 2, 29},    // 2000 was
        {"mm/dd/yyyy", "12/25/0026", 1950, 26, 12, 25}, // four digits are taken as written
    };
    for (const Case& c : cases) {
        const lib::JulianDay expected = c.y ? lib::julian_from_civil(c.y, c.m, c.d) : 0;
        EXPECT_EQ(lib::ctod(c.text, c.format, c.epoch), expected)
            << c.format << " " << c.text << " " << c.epoch;
    }
}

TEST_F(DatesTest, DToCKeepsTheFormatsShape) {
    struct Case {
        const char* format;
        const char* shown;
        const char* empty;
    };
    // The empty date shows blanks for the digits but keeps the separators and the width. The
    // letters of the format may be upper case.
    const Case cases[] = {
        {"mm/dd/yy", "12/25/26", "  /  /  "},
        {"yyyy.mm.dd", "2026.12.25", "    .  .  "},
        {"dd-mm-yyyy", "25-12-2026", "  -  -    "},
        {"DD.MM.YY", "25.12.26", "  .  .  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lib::dtoc(kChristmas2026, c.format), c.shown);
        EXPECT_EQ(lib::dtoc(lib::kEmptyDate, c.format), c.empty);
    }
    EXPECT_EQ(lib::date_format_named("german", true), "dd.mm.yyyy");
    EXPECT_EQ(lib::date_format_named("ANSI", false), "yy.mm.dd");
    EXPECT_EQ(lib::date_format_named("klingon", false), "");
}

TEST_F(DatesTest, FunctionsFollowTheSettings) {
    const Value xmas = Value::date(kChristmas2026);
    EXPECT_EQ(call_function("DTOC", {xmas}).str(), "12/25/26");
    // Settings changed here carry over to the lines below, so the order of the steps matters:
    // set_century widens the year to four digits, and the later formats replace the whole pattern.
    set_century(true);
    EXPECT_EQ(call_function("DTOC", {xmas}).str(), "12/25/2026");
    settings().date_format = "dd.mm.yyyy";
    EXPECT_EQ(call_function("CTOD", {Value("25.12.2026")}).julian(), kChristmas2026);
    settings().date_format = "dd/mm/yy";
    settings().epoch = 1980;
    // With the epoch at 1980, 26 means 2026; under an epoch of 1900 it would be 1926 and the
    // comparison would fail.
    EXPECT_EQ(call_function("CTOD", {Value("25/12/26")}).julian(), kChristmas2026);
    EXPECT_EQ(call_function("DTOS", {xmas}).str(), "20261225");
    EXPECT_EQ(call_function("DTOS", {Value::empty_date()}).str(), "        ");
    EXPECT_EQ(call_function("STOD", {Value("20261225")}).julian(), kChristmas2026);
    EXPECT_EQ(call_function("STOD", {Value("20260230")}).julian(), 0);
    // Seven characters are one short of yyyymmdd, so the text gives the empty date and is not
    // padded or guessed at.
    EXPECT_EQ(call_function("STOD", {Value("2026122")}).julian(), 0);
    EXPECT_EQ(call_function("YEAR", {xmas}).as_int(), 2026);
    EXPECT_EQ(call_function("MONTH", {xmas}).as_int(), 12);
    EXPECT_EQ(call_function("DAY", {Value::empty_date()}).as_int(), 0);
    EXPECT_EQ(call_function("CMONTH", {xmas}).str(), "December");
    EXPECT_EQ(call_function("CDOW", {Value::empty_date()}).str(), "");
    const std::string now = call_function("TIME").to_std_string();
    ASSERT_EQ(now.size(), 8u);
    EXPECT_EQ(now[2], ':');
    EXPECT_EQ(now[5], ':');
    const double seconds = call_function("SECONDS").as_double();
    EXPECT_TRUE(seconds >= 0 && seconds < 86400);
    // Today's date has no fixed value to compare with, so this asks for a day after 27 December
    // 2016, which is 3650 days before Christmas 2026. A machine whose clock is set earlier fails
    // here.
    EXPECT_GT(call_function("DATE").julian(), kChristmas2026 - 3650);
}

TEST_F(DatesTest, ArithmeticStaysWithinTheCalendar) {
    const Value last = Value::date(lib::kLastDate);
    const Value first = Value::date(lib::kFirstDate);
    struct Case {
        const char* what;
        Value result;
        const char* dtos;
    };
    // The empty date absorbs arithmetic: adding 1 to its day number 0 must not yield day 1. The
    // 2^62 row catches narrowing: cut to 32 bits that number is 0, and the first day would come
    // back unchanged instead of blank.
    const Case cases[] = {
        {"empty + 1", Value::empty_date() + Value(1), "        "},
        {"1 + empty", Value(1) + Value::empty_date(), "        "},
        {"empty - 1", Value::empty_date() - Value(1), "        "},
        {"last day + 1", last + Value(1), "        "},
        {"first day - 1", first - Value(1), "        "},
        {"first day + 2^62", first + Value(std::int64_t(1) << 62), "        "},
        {"last day - 1", last - Value(1), "99991230"},
        {"first day", first + Value(0), "00010101"},
        {"a day past the calendar", Value::date(lib::kLastDate + 1), "        "},
    };
    for (const Case& c : cases) {
        // Leaving the calendar gives an empty date, not NIL or a number, so the type is checked
        // before DTOS turns the value into text.
        ASSERT_TRUE(c.result.is_date()) << c.what;
        EXPECT_EQ(call_function("DTOS", {c.result}).str(), c.dtos) << c.what;
    }
    // A day number outside the calendar reads as the empty date everywhere.
    const Value beyond = Value::date(lib::kLastDate + 400);
    EXPECT_EQ(call_function("DTOC", {beyond}).str(), "  /  /  ");
    EXPECT_EQ(call_function("YEAR", {beyond}).as_int(), 0);
    EXPECT_EQ(call_function("DOW", {beyond}).as_int(), 0);
}

} // namespace
