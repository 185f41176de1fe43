// The string functions, Transform and the memo line functions.
#include "runtime/error.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/memo.h"
#include "runtime/lib/numbers.h"
#include "runtime/lib/text.h"
#include "runtime/lib/transform.h"
#include "runtime/set.h"

#include <algorithm>

namespace kestrel::rt {
namespace {

using lib::Pad;

// The longest string a count argument may ask for. Beyond it Space(),
// Replicate() and the pads raise a string overflow instead of trying an
// allocation that takes the process down.
constexpr std::int64_t kLongestString = std::int64_t(1) << 30;

// Shared by the functions that take a length or count. Callers return its result at once, before
// any text is built.
Value string_overflow(std::string_view name, Args a) {
    return raise_substitute(
        {.gencode = EG_STROVERFLOW, .subcode = 1234, .operation = name, .args = a});
}

// Does the same work as RTRIM; the two are kept apart so that an error carries the name the script
// used.
Value fn_trim(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(1100, "TRIM", a);
    }
    return Value(lib::rtrim(a[0].str()));
}

Value fn_rtrim(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(1100, "RTRIM", a);
    }
    return Value(lib::rtrim(a[0].str()));
}

Value fn_ltrim(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(1101, "LTRIM", a);
    }
    return Value(lib::ltrim(a[0].str()));
}

Value fn_alltrim(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(2022, "ALLTRIM", a);
    }
    return Value(lib::alltrim(a[0].str()));
}

Value fn_upper(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(1102, "UPPER", a);
    }
    return Value(lib::upper(a[0].str()));
}

Value fn_lower(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(1103, "LOWER", a);
    }
    return Value(lib::lower(a[0].str()));
}

Value fn_substr(Args a) {
    // The count may be left out as Nil, but another type is an error rather than being taken for
    // "to the end".
    if (!a[0].is_string() || !a[1].is_number() || !(a[2].is_nil() || a[2].is_number())) {
        return raise_arg_error(1110, "SUBSTR", a);
    }
    const std::int64_t count = a[2].is_number() ? a[2].as_int() : lib::kToEnd;
    return Value(lib::substr(a[0].str(), a[1].as_int(), count));
}

Value fn_left(Args a) {
    if (!a[0].is_string() || !a[1].is_number()) {
        return raise_arg_error(1124, "LEFT", a);
    }
    return Value(lib::left(a[0].str(), a[1].as_int()));
}

// Wrong arguments give an empty string here, where LEFT raises an error. RAT differs from AT in
// the same way and answers 0.
Value fn_right(Args a) {
    if (!a[0].is_string() || !a[1].is_number()) {
        return Value("");
    }
    return Value(lib::right(a[0].str(), a[1].as_int()));
}

Value fn_at(Args a) {
    if (!a[0].is_string() || !a[1].is_string()) {
        return raise_arg_error(1108, "AT", a);
    }
    return Value::integer(static_cast<std::int64_t>(lib::at(a[0].str(), a[1].str())));
}

Value fn_rat(Args a) {
    if (!a[0].is_string() || !a[1].is_string()) {
        return Value::integer(0);
    }
    return Value::integer(static_cast<std::int64_t>(lib::rat(a[0].str(), a[1].str())));
}

Value fn_chr(Args a) {
    if (!a[0].is_number()) {
        return raise_arg_error(1104, "CHR", a);
    }
    // Only the low eight bits count: 321 is 256 + 65 and gives "A", and -1 gives byte 255. Code 0
    // gives a string of one zero byte, not an empty one.
    const auto code = static_cast<unsigned char>(a[0].as_int() & 0xFF);
    return Value(std::string(1, static_cast<char>(code)));
}

Value fn_asc(Args a) {
    if (!a[0].is_string()) {
        return raise_arg_error(1107, "ASC", a);
    }
    const std::string_view s = a[0].str();
    // The cast to unsigned keeps bytes from 128 up positive; a signed char would turn them into
    // negative codes.
    return Value::integer(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

Value fn_space(Args a) {
    if (!a[0].is_number()) {
        return raise_arg_error(1105, "SPACE", a);
    }
    // Only the upper end is checked here; zero and negative counts go on to lib::space().
    if (a[0].as_int() > kLongestString) {
        return string_overflow("SPACE", a);
    }
    return Value(lib::space(a[0].as_int()));
}

Value fn_replicate(Args a) {
    if (!a[0].is_string() || !a[1].is_number()) {
        return raise_arg_error(1106, "REPLICATE", a);
    }
    const std::int64_t times = a[1].as_int();
    // Divides the limit instead of multiplying length by times, as that product could itself
    // overflow. For a text of 4 bytes the largest count is 2^30 / 4 = 268435456. The length test
    // keeps the division away from zero.
    if (times > 0 && a[0].len() > 0 &&
        times > kLongestString / static_cast<std::int64_t>(a[0].len())) {
        return string_overflow("REPLICATE", a);
    }
    return Value(lib::replicate(a[0].str(), a[1].as_int()));
}

// PadX pads strings, and numbers and dates as the text they show.
std::string pad_source(const Value& v) {
    // Numbers lose the leading blanks of Str(), which would otherwise stand between the fill and
    // the digits. Dates use the current date format. Other types give empty text, so the result is
    // fill alone.
    if (v.is_string()) {
        return v.to_std_string();
    }
    if (v.is_number()) {
        return lib::ltrim(str(v));
    }
    if (v.is_date()) {
        return dtoc(v);
    }
    return {};
}

// Common body of the three pads; the caller's name is used only in the overflow error. A length
// that is not a number gives an empty string.
Value pad_with(Args a, Pad side, std::string_view name) {
    if (!a[1].is_number()) {
        return Value("");
    }
    if (a[1].as_int() > kLongestString) {
        return string_overflow(name, a);
    }
    // Only the first byte of the fill text is used, and a missing or empty one means a blank.
    const char fill = a[2].is_string() && !a[2].str().empty() ? a[2].str()[0] : ' ';
    return Value(lib::pad(pad_source(a[0]), a[1].as_int(), fill, side));
}

Value fn_padr(Args a) {
    return pad_with(a, Pad::Right, "PADR");
}
Value fn_padl(Args a) {
    return pad_with(a, Pad::Left, "PADL");
}
Value fn_padc(Args a) {
    return pad_with(a, Pad::Centre, "PADC");
}

Value fn_strtran(Args a) {
    if (!a[0].is_string() || !a[1].is_string()) {
        return raise_arg_error(1126, "STRTRAN", a);
    }
    // Without a replacement text the matches are replaced by nothing, which removes them.
    const std::string_view replace = a[2].is_string() ? a[2].str() : std::string_view();
    const std::int64_t start = a[3].is_number() ? a[3].as_int() : 1;
    const std::int64_t count = a[4].is_number() ? a[4].as_int() : -1;
    // The default count of -1 stands for "no limit", so a count of 0 or less from the script has
    // to be caught here. Passed on, an explicit -1 would replace every match instead of none.
    if (a[4].is_number() && count <= 0) {
        return a[0];
    }
    return Value(lib::strtran(a[0].str(), a[1].str(), replace, start, count));
}

Value fn_i2bin(Args a) {
    return Value(lib::i2bin(a[0].as_int()));
}
Value fn_l2bin(Args a) {
    return Value(lib::l2bin(a[0].as_int()));
}
// Shares i2bin() with I2BIN, as the bytes are the same whether the value is meant as signed or
// not. The sign matters on reading back, so BIN2I and BIN2W have separate readers.
Value fn_w2bin(Args a) {
    return Value(lib::i2bin(a[0].as_int()));
}
Value fn_bin2i(Args a) {
    return Value::integer(lib::bin2i(a[0].str()));
}
Value fn_bin2w(Args a) {
    return Value::integer(lib::bin2w(a[0].str()));
}
Value fn_bin2l(Args a) {
    return Value::integer(lib::bin2l(a[0].str()));
}

Value fn_transform(Args a) {
    const std::string_view picture = a[1].is_string() ? a[1].str() : std::string_view();
    const Value& v = a[0];
    // These are the types transform() below has a case for, plus Nil, which it shows as empty
    // text. The others are refused here, because its default would quietly turn them into empty
    // text too.
    if (v.is_nil() || v.is_string() || v.is_number() || v.is_date() || v.is_logical()) {
        return Value(transform(v, picture));
    }
    return raise_arg_error(1122, "TRANSFORM", a);
}

// Lengths past any line a screen or a page can hold are cut down to one.
int bounded(std::int64_t n) {
    // Limited before the narrowing to int, so a large 64-bit value cannot wrap. 100000 becomes
    // 65536, and anything negative becomes -1.
    return static_cast<int>(std::clamp<std::int64_t>(n, -1, 1 << 16));
}

// Arguments of another type, Nil among them, leave the defaults of MemoLayout in place. MEMOLINE
// and MLCOUNT both build their layout here; a loop over the lines needs the same settings in both
// calls for the count to fit.
lib::MemoLayout layout_from(const Value& length, const Value& tab, const Value& wrap) {
    lib::MemoLayout layout;
    if (length.is_number()) {
        layout.line_length = bounded(length.as_int());
    }
    if (tab.is_number()) {
        layout.tab_size = bounded(tab.as_int());
    }
    if (wrap.is_logical()) {
        layout.word_wrap = wrap.logical();
    }
    return layout;
}

Value fn_memoline(Args a) {
    const std::int64_t line = a[2].is_number() ? a[2].as_int() : 1;
    // Lines count from 1. A negative number has to stop here, as the cast to an unsigned size
    // below would make it a huge line number.
    if (line < 1) {
        return Value("");
    }
    return Value(
        lib::memoline(a[0].str(), layout_from(a[1], a[3], a[4]), static_cast<std::size_t>(line)));
}

// Tab size and wrap are arguments 3 and 4 here but 4 and 5 in MEMOLINE, which has the line number
// in between.
Value fn_mlcount(Args a) {
    return Value::integer(
        static_cast<std::int64_t>(lib::mlcount(a[0].str(), layout_from(a[1], a[2], a[3]))));
}

const FunctionRegistrar kRegistrars[] = {
    {"TRIM", &fn_trim},
    {"RTRIM", &fn_rtrim},
    {"LTRIM", &fn_ltrim},
    {"ALLTRIM", &fn_alltrim},
    {"UPPER", &fn_upper},
    {"LOWER", &fn_lower},
    {"SUBSTR", &fn_substr},
    {"LEFT", &fn_left},
    {"RIGHT", &fn_right},
    {"AT", &fn_at},
    {"RAT", &fn_rat},
    {"CHR", &fn_chr},
    {"ASC", &fn_asc},
    {"SPACE", &fn_space},
    {"REPLICATE", &fn_replicate},
    {"PADR", &fn_padr},
    {"PADL", &fn_padl},
    {"PADC", &fn_padc},
    {"STRTRAN", &fn_strtran},
    {"I2BIN", &fn_i2bin},
    {"L2BIN", &fn_l2bin},
    {"W2BIN", &fn_w2bin},
    {"BIN2I", &fn_bin2i},
    {"BIN2W", &fn_bin2w},
    {"BIN2L", &fn_bin2l},
    {"TRANSFORM", &fn_transform},
    {"MEMOLINE", &fn_memoline},
    {"MLCOUNT", &fn_mlcount},
};

} // namespace

// Chooses the formatter by type and hands over the current date format for strings as well as
// dates. Unlike TRANSFORM it raises no error: a type without a case gives empty text.
std::string transform(const Value& v, std::string_view picture) {
    switch (v.type()) {
    case Type::String:
        return lib::transform_string(v.str(), picture, settings().date_format);
    case Type::Date:
        return lib::transform_date(v.julian(), picture, settings().date_format);
    case Type::Logical:
        return lib::transform_logical(v.logical(), picture);
    case Type::Number: {
        lib::PictureNumber n;
        // Both forms of the number are filled in, and is_integer says which one the value really
        // holds.
        n.is_integer = v.is_int();
        n.integer = v.as_int();
        n.real = v.as_double();
        n.decimals = display_decimals(v);
        // The same width Str() would give it, so a wide number without a
        // width of its own is shown rather than starred out.
        const int width = v.width() > 0 ? v.width() : lib::default_int_width(v.as_double());
        // Adds the point and the decimals just as total_width() does for Str(): 10 with 2 decimals
        // gives 13. A change to one of the two must be made in the other.
        n.width = n.decimals > 0 ? width + n.decimals + 1 : width;
        return lib::transform_number(n, picture);
    }
    default:
        return {};
    }
}

} // namespace kestrel::rt
