// The date and time functions.
#include "runtime/error.h"
#include "runtime/lib/dates.h"
#include "runtime/lib/functions.h"
#include "runtime/set.h"

namespace kestrel::rt {
namespace {

Value fn_date(Args) {
    return Value::date(static_cast<std::int32_t>(lib::today()));
}

Value fn_time(Args) {
    return Value(lib::time_text());
}

// Carries two decimals, so hundredths of a second show when the value is turned to text.
Value fn_seconds(Args) {
    return Value::number(lib::seconds_since_midnight(), 2);
}

Value fn_dtoc(Args a) {
    if (!a[0].is_date()) {
        return raise_arg_error(1118, "DTOC", a);
    }
    // Calls the one-argument dtoc() at the end of this file, which adds the date format from the
    // settings.
    return Value(dtoc(a[0]));
}

Value fn_ctod(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(1119, "CTOD", a);
    }
    return ctod(a[0].str());
}

Value fn_dtos(Args a) {
    if (!a[0].is_date()) {
        return raise_arg_error(1120, "DTOS", a);
    }
    return Value(lib::dtos(a[0].julian()));
}

// Unlike CTOD, an argument that is not a string raises no error; it is parsed as empty text.
Value fn_stod(Args a) {
    const std::string_view text = a[0].is_string() ? a[0].str() : std::string_view();
    return Value::date(static_cast<std::int32_t>(lib::stod(text)));
}

// Day, Month and Year answer 0 for the empty date.
Value date_part(Args a, int subcode, std::string_view name, int lib::CivilDate::*part) {
    // The member pointer chooses the field, so DAY and MONTH share the check and the conversion.
    // The subcode and name come from the caller, so an error names the function the script called.
    if (!a[0].is_date()) {
        return raise_arg_error(subcode, name, a);
    }
    const lib::CivilDate c = lib::civil_from_julian(a[0].julian());
    return Value::integer(c.*part, 3);
}

Value fn_day(Args a) {
    return date_part(a, 1114, "DAY", &lib::CivilDate::day);
}
Value fn_month(Args a) {
    return date_part(a, 1113, "MONTH", &lib::CivilDate::month);
}
// Does not go through date_part(), because a year needs a display width of 5 where that helper
// gives 3.
Value fn_year(Args a) {
    if (!a[0].is_date()) {
        return raise_arg_error(1112, "YEAR", a);
    }
    return Value::integer(lib::civil_from_julian(a[0].julian()).year, 5);
}

Value fn_dow(Args a) {
    if (!a[0].is_date()) {
        return raise_arg_error(1115, "DOW", a);
    }
    return Value::integer(lib::day_of_week(a[0].julian()), 3);
}

Value fn_cdow(Args a) {
    if (!a[0].is_date()) {
        return raise_arg_error(1117, "CDOW", a);
    }
    return Value(lib::day_name(a[0].julian()));
}

// The Julian day is first split into year, month and day, as month_name() takes a month number.
// CDOW needs no such step and works from the Julian day itself.
Value fn_cmonth(Args a) {
    if (!a[0].is_date()) {
        return raise_arg_error(1116, "CMONTH", a);
    }
    return Value(lib::month_name(lib::civil_from_julian(a[0].julian()).month));
}

const FunctionRegistrar kRegistrars[] = {
    {"DATE", &fn_date},     {"TIME", &fn_time}, {"SECONDS", &fn_seconds}, {"DTOC", &fn_dtoc},
    {"CTOD", &fn_ctod},     {"DTOS", &fn_dtos}, {"STOD", &fn_stod},       {"DAY", &fn_day},
    {"MONTH", &fn_month},   {"YEAR", &fn_year}, {"DOW", &fn_dow},         {"CDOW", &fn_cdow},
    {"CMONTH", &fn_cmonth},
};

} // namespace

// The text depends on the date format in force at the time of the call, so the same date can give
// different text after the setting changes. DTOS passes no settings and is the one to use for a
// fixed form.
std::string dtoc(const Value& date) {
    return lib::dtoc(date.julian(), settings().date_format);
}

// Reads the text by the same date format that dtoc() writes with, so the two match only while that
// setting stays the same. The epoch setting goes along to the parser as well.
Value ctod(std::string_view text) {
    const Settings& s = settings();
    return Value::date(static_cast<std::int32_t>(lib::ctod(text, s.date_format, s.epoch)));
}

} // namespace kestrel::rt
