// Str, Val, Int, Abs, Round, Max, Min, Mod and the type-level functions
// Len, Empty and ValType.
#include "runtime/error.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/numbers.h"
#include "runtime/lib/text.h"
#include "runtime/set.h"

#include <algorithm>
#include <cmath>

namespace kestrel::rt {
namespace {

// The total width Str() gives a number: its integer width, then the point
// and its decimals.
int total_width(const Value& n, int decimals) {
    // A width of 0 or less means the value carries none of its own, so the width comes from its
    // magnitude. With a width of 10 and 2 decimals the total is 10 + 2 + 1 = 13.
    const int width = n.width() > 0 ? n.width() : lib::default_int_width(n.as_double());
    return decimals > 0 ? width + decimals + 1 : width;
}

std::string format_number(const Value& n, int width, int decimals) {
    // Integers take the 64-bit overload, because a double cannot hold every digit of a value past
    // 2^53.
    if (n.is_int()) {
        return lib::str_number(n.as_int(), width, decimals);
    }
    return lib::str_number(n.as_double(), width, decimals);
}

// An integer when the double holds one that converts exactly.
Value whole_number(double d) {
    // The limit is 2^53, below which a double holds whole numbers exactly. The test also turns
    // away NaN and infinity, whose cast to an integer would be undefined. The cast drops a
    // fraction, so callers truncate or round first.
    if (std::fabs(d) < 9007199254740992.0) {
        return Value::integer(static_cast<std::int64_t>(d));
    }
    return Value::number(d, 0);
}

Value fn_str(Args a) {
    if (!a[0].is_number()) {
        return raise_arg_error(1099, "STR", a);
    }
    // NIL as the width counts as not given and falls through to the number's own format.
    if (a.pcount() > 1 && !a[1].is_nil() && !a[1].is_number()) {
        return raise_arg_error(1099, "STR", a);
    }
    if (a[1].is_number()) {
        // Clamps before narrowing to int, since a huge 64-bit width could otherwise wrap to a
        // small one: 2^32 + 5 would become 5. The lower bound of -1 keeps "not given" recognisable
        // to str().
        const auto clamp = [](std::int64_t n) {
            return static_cast<int>(std::clamp<std::int64_t>(n, -1, 1 << 16));
        };
        return Value(str(a[0], clamp(a[1].as_int()), a[2].is_number() ? clamp(a[2].as_int()) : -1));
    }
    return Value(str(a[0]));
}

Value fn_val(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(1098, "VAL", a);
    }
    return val(a[0].str());
}

Value fn_int(Args a) {
    if (!a[0].is_number()) {
        return raise_arg_error(1090, "INT", a);
    }
    if (a[0].is_int()) {
        // The value is whole already, so just its display decimals are reset to 0 and its width is
        // kept.
        return a[0].with_format(a[0].width(), 0);
    }
    // Truncates toward zero, so -3.7 gives -3 and not -4.
    return whole_number(std::trunc(a[0].as_double()));
}

Value fn_abs(Args a) {
    if (!a[0].is_number()) {
        return raise_arg_error(1089, "ABS", a);
    }
    const Value& n = a[0];
    // INT64_MIN has no positive counterpart in 64 bits and negating it would overflow, so it goes
    // through the double branch below.
    if (n.is_int() && n.as_int() != INT64_MIN) {
        return Value::integer(n.as_int() < 0 ? -n.as_int() : n.as_int(), n.width());
    }
    return Value::number(std::fabs(n.as_double()), n.width(), n.decimals());
}

Value fn_round(Args a) {
    if (!a[0].is_number() || !a[1].is_number()) {
        return raise_arg_error(1094, "ROUND", a);
    }
    const int decimals = static_cast<int>(std::clamp<std::int64_t>(a[1].as_int(), -1000, 1000));
    // An integer has no decimals to round away, so it comes back unchanged with its own format.
    if (a[0].is_int() && decimals >= 0) {
        return a[0];
    }
    // Reached by an integer just for negative decimals. It is rounded as digit strings and then
    // read back: 1250 with -2 becomes "1300", then 1300.
    const double rounded =
        a[0].is_int()
            ? std::strtod(lib::fixed_text(lib::fixed_digits(a[0].as_int(), decimals)).c_str(),
                          nullptr)
            : lib::round_number(a[0].as_double(), decimals);
    // With no decimals left the result is whole, and becomes an integer again if it is below 2^53.
    if (decimals <= 0) {
        return whole_number(rounded);
    }
    return Value::number(rounded, decimals);
}

// Shared by Max and Min. Both arguments must be of the same kind (numbers, dates or logicals); a
// mixed pair falls through to the argument error, under the caller's subcode and name.
Value pick(Args a, bool want_max, int subcode, std::string_view name) {
    const Value& x = a[0];
    const Value& y = a[1];
    if (x.is_number() && y.is_number()) {
        // The comparison is strict, so on a tie the first argument is returned, with its own width
        // and decimals.
        const bool y_wins =
            want_max ? y.as_double() > x.as_double() : y.as_double() < x.as_double();
        return y_wins ? y : x;
    }
    if (x.is_date() && y.is_date()) {
        const bool y_wins = want_max ? y.julian() > x.julian() : y.julian() < x.julian();
        return y_wins ? y : x;
    }
    if (x.is_logical() && y.is_logical()) {
        // .T. ranks above .F., which makes the maximum an "or" and the minimum an "and".
        return Value(want_max ? (x.logical() || y.logical()) : (x.logical() && y.logical()));
    }
    return raise_arg_error(subcode, name, a);
}

Value fn_max(Args a) {
    return pick(a, true, 1093, "MAX");
}
Value fn_min(Args a) {
    return pick(a, false, 1092, "MIN");
}

Value fn_mod(Args a) {
    if (!a[0].is_number() || !a[1].is_number()) {
        return raise_arg_error(1085, "MOD", a);
    }
    if (a[0].is_int() && a[1].is_int()) {
        const std::int64_t n = a[0].as_int();
        const std::int64_t b = a[1].as_int();
        // Handled before the division, which would be undefined for 0; the number itself is the
        // result.
        if (b == 0) {
            return a[0];
        }
        // Every integer divides evenly by -1, and INT64_MIN % -1 would overflow.
        if (b == -1) {
            return Value::integer(0);
        }
        std::int64_t r = n % b;
        // The C++ remainder takes the sign of the dividend, while this result must take the
        // divisor's. -7 % 3 is -1, and adding 3 gives 2; 7 % -3 is 1, and adding -3 gives -2.
        if (r != 0 && ((n > 0) != (b > 0))) {
            r += b;
        }
        return Value::integer(r);
    }
    return Value(lib::mod_number(a[0].as_double(), a[1].as_double()));
}

Value fn_len(Args a) {
    const Value& v = a[0];
    if (v.is_string() || v.is_array() || v.is_hash()) {
        return Value::integer(static_cast<std::int64_t>(v.len()));
    }
    return raise_arg_error(1111, "LEN", a);
}

Value fn_empty(Args a) {
    return Value(empty(a[0]));
}

Value fn_valtype(Args a) {
    return Value(std::string(1, a[0].valtype()));
}

// Ties each upper-case name to its handler. The array is built during static initialisation, so
// the handlers must not depend on other static objects being ready at that point.
const FunctionRegistrar kRegistrars[] = {
    {"STR", &fn_str},     {"VAL", &fn_val},     {"INT", &fn_int},         {"ABS", &fn_abs},
    {"ROUND", &fn_round}, {"MAX", &fn_max},     {"MIN", &fn_min},         {"MOD", &fn_mod},
    {"LEN", &fn_len},     {"EMPTY", &fn_empty}, {"VALTYPE", &fn_valtype},
};

} // namespace

std::string str(const Value& number) {
    // The same count feeds both the width and the formatting, so the room kept for the point and
    // decimals matches what is printed.
    const int decimals = display_decimals(number);
    return format_number(number, total_width(number, decimals), decimals);
}

std::string str(const Value& number, int width, int decimals) {
    // Without a usable width the number's own format applies and the decimals argument is ignored.
    if (width < 1) {
        return str(number);
    }
    // Widths past what any number needs only pad; keep them to a sane size.
    width = std::min(width, 1 << 16);
    return format_number(number, width, decimals < 0 ? 0 : decimals);
}

Value val(std::string_view text) {
    const lib::ParsedNumber n = lib::val_number(text);
    // total_width() reads a width of 0 as "none" and would substitute the default, so at least 1
    // is stored. ".5" has no digits before the point; with width 1 and one decimal it takes 1 + 1
    // + 1 = 3 columns.
    const int width = std::max(n.width, 1);
    if (n.is_integer) {
        return Value::integer(n.integer, width);
    }
    return Value::number(n.real, width, n.decimals);
}

bool empty(const Value& v) {
    switch (v.type()) {
    case Type::Nil:
        return true;
    case Type::Logical:
        return !v.logical();
    case Type::Number:
        // Integers are compared as integers and the rest as doubles, where -0.0 also equals 0.0
        // and counts as empty.
        return v.is_int() ? v.as_int() == 0 : v.as_double() == 0.0;
    case Type::Date:
        return v.julian() == 0;
    case Type::Pointer:
        return v.ptr() == nullptr;
    case Type::String:
        return lib::is_blank(v.str());
    case Type::Array:
    case Type::Hash:
        return v.len() == 0;
    case Type::Block:
    case Type::Object:
        return false;
    case Type::Reference:
        // A reference is as empty as the value it leads to.
        return empty(v.deref());
    }
    return false;
}

} // namespace kestrel::rt
