// FormatMessage: system texts and caller templates with %1..%99 inserts.
//
// Inserts take an optional printf-like format between exclamation marks
// (%1!d!, %2!-10s!, %3!08lX!). Only the forms this file can check are
// accepted: flags, a width and precision of up to three digits, the h/l/ll/
// I64/I32/I/w size prefixes and the c C d i u x X o p s S conversions; a
// format outside that set fails the call with ERROR_INVALID_PARAMETER instead
// of reaching printf. A width or precision of '*' comes from the arguments:
// %1!*.*s! takes the width from argument 1, the precision from 2 and the
// text from 3 (a negative width pads on the right); taken values past 999
// fail the same way.
#include "platform/kernel/codepage.h"
#include "platform/kernel/messages.h"

#include <win32/winbase.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::kernel {
namespace {

// The arguments behind the inserts, fetched as pointer-sized slots either
// from an array or, in order, from a va_list.
class InsertArgs {
public:
    // With the array flag the pointer is read as a plain array of slots, otherwise as a va_list. A
    // null `list` leaves both sources unset, which present() reports.
    InsertArgs(va_list* list, bool is_array) : is_array_(is_array) {
        if (list && is_array)
            array_ = reinterpret_cast<const DWORD_PTR*>(list);
        else if (list) {
            // Reading from a copy leaves the caller's va_list where it was. `has_list_` records
            // that the copy was started, so that the destructor ends it exactly once.
            va_copy(copy_, *list);
            has_list_ = true;
        }
    }
    ~InsertArgs() {
        if (has_list_)
            va_end(copy_);
    }
    // A copied object would run va_end on the same list a second time.
    InsertArgs(const InsertArgs&) = delete;
    InsertArgs& operator=(const InsertArgs&) = delete;

    // Must be true before get() is called, since get() reads its source without a check.
    bool present() const { return array_ || has_list_; }

    // `index` counts from 1, as inserts do. A va_list can only be read forwards, so the slots
    // passed on the way are kept: get(3) on a fresh list reads arguments 1, 2 and 3, and a later
    // get(1) is answered from `fetched_`.
    DWORD_PTR get(unsigned index) {
        if (is_array_)
            return array_[index - 1];
        while (fetched_.size() < index)
            fetched_.push_back(va_arg(copy_, DWORD_PTR));
        return fetched_[index - 1];
    }

private:
    bool is_array_;
    const DWORD_PTR* array_ = nullptr;
    va_list copy_;
    bool has_list_ = false;
    std::vector<DWORD_PTR> fetched_;
};

// One parsed insert format. Width and precision stay as digit strings because format_insert pastes
// them into a printf format; an empty string means not given, which for the precision differs from
// "0".
struct InsertFormat {
    std::string flags;
    std::string width;
    std::string precision; // without the dot; empty when not given
    std::string size;      // "", "h", "l", "ll", "I64", "I32", "I", "w"
    char conversion = 's';
    // Set for '*'. The matching string stays empty until take_star_values fills it in.
    bool width_from_argument = false;
    bool precision_from_argument = false;
};

// The largest value three digits can hold, so widths taken from arguments obey the same limit as
// written ones.
constexpr long kLargestWidth = 999;

// Reads flags, width, precision, size and conversion strictly in that order. For example "-10s"
// gives flags "-", width "10" and conversion 's', while "08lX" gives flags "0", width "8", size
// "l" and conversion 'X'.
std::optional<InsertFormat> parse_insert_format(std::u16string_view s) {
    InsertFormat form;
    std::size_t i = 0;
    // Reading past the end yields NUL, which is neither a digit nor '*' nor '.', so the steps
    // below need no bounds checks.
    auto at = [&](std::size_t k) { return k < s.size() ? s[k] : u'\0'; };
    while (std::u16string_view(u"-+ #0").find(at(i)) != std::u16string_view::npos && at(i))
        form.flags.push_back(static_cast<char>(s[i++]));
    if (at(i) == u'*') {
        form.width_from_argument = true;
        ++i;
    }
    // Up to four digits are taken, one more than allowed, so that the length check below can see a
    // number that is too long and refuse it.
    while (!form.width_from_argument && at(i) >= u'0' && at(i) <= u'9' && form.width.size() < 4)
        form.width.push_back(static_cast<char>(s[i++]));
    if (at(i) == u'.') {
        ++i;
        if (at(i) == u'*') {
            form.precision_from_argument = true;
            ++i;
        }
        while (!form.precision_from_argument && at(i) >= u'0' && at(i) <= u'9' &&
               form.precision.size() < 4)
            form.precision.push_back(static_cast<char>(s[i++]));
        // A dot with no digits means a precision of zero, as in printf: "%1!.s!" inserts no text
        // at all.
        if (form.precision.empty() && !form.precision_from_argument)
            form.precision = "0";
    }
    if (form.width.size() > 3 || form.precision.size() > 3 || form.flags.size() > 5)
        return std::nullopt;
    std::u16string_view rest = s.substr(i);
    // Longer prefixes come before the shorter ones they start with. Were "I" tried first, "I64d"
    // would leave "64d" behind and be refused.
    for (const char* p : {"I64", "I32", "ll", "h", "l", "I", "w"}) {
        std::u16string prefix(p, p + std::strlen(p));
        if (rest.substr(0, prefix.size()) == prefix) {
            form.size = p;
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    // Exactly one character may be left, so trailing text after the conversion also fails the
    // format.
    if (rest.size() != 1 ||
        std::u16string_view(u"cCdiuxXops S").find(rest[0]) == std::u16string_view::npos)
        return std::nullopt;
    form.conversion = static_cast<char>(rest[0]);
    if (form.conversion == ' ')
        return std::nullopt;
    return form;
}

// The digit strings hold at most three digits by now, so stoul cannot overflow.
std::size_t format_number(const std::string& digits) {
    return digits.empty() ? 0 : std::stoul(digits);
}

// Applies precision and width to text inserts, counted in UTF-16 units. The precision cuts strings
// but not characters, and the fill is blank even with the '0' flag. With "-8.3s", "abcdef" is cut
// to "abc" and followed by five blanks.
void pad(std::u16string& out, std::u16string text, const InsertFormat& form) {
    if (!form.precision.empty() && (form.conversion == 's' || form.conversion == 'S'))
        text.resize(std::min(text.size(), format_number(form.precision)));
    std::size_t width = format_number(form.width);
    if (text.size() >= width) {
        out += text;
        return;
    }
    std::u16string fill(width - text.size(), u' ');
    bool left = form.flags.find('-') != std::string::npos;
    out += left ? text + fill : fill + text;
}

// Whether a string or character insert reads narrow (ANSI) or wide data.
bool narrow_text(const InsertFormat& form, bool narrow_call) {
    // A size prefix decides on its own; the call and the letter's case count only without one.
    if (form.size == "h")
        return true;
    if (form.size == "l" || form.size == "w")
        return false;
    bool upper = form.conversion == 'S' || form.conversion == 'C';
    // Lower case follows the call and upper case means the opposite: %1!S! reads ANSI text in
    // FormatMessageW and wide text in FormatMessageA.
    return narrow_call != upper;
}

// Appends one argument to `out`. Text goes through pad(), while numbers are left to snprintf with
// a format rebuilt from the checked pieces.
bool format_insert(std::u16string& out, DWORD_PTR arg, const InsertFormat& form, bool narrow_call) {
    switch (form.conversion) {
    case 's':
    case 'S': {
        std::u16string text;
        if (!arg)
            text = u"(null)";
        else if (narrow_text(form, narrow_call))
            text = ansi_to_utf16(reinterpret_cast<const char*>(arg));
        else
            text = reinterpret_cast<const char16_t*>(arg);
        pad(out, std::move(text), form);
        return true;
    }
    case 'c':
    case 'C': {
        std::u16string text;
        if (narrow_text(form, narrow_call)) {
            // A lone character has no terminator, so its length is passed along explicitly.
            char c = static_cast<char>(arg & 0xFF);
            text = ansi_to_utf16(std::string_view(&c, 1));
        } else {
            text.push_back(static_cast<char16_t>(arg & 0xFFFF));
        }
        pad(out, std::move(text), form);
        return true;
    }
    default:
        break;
    }
    // "I" is the pointer-sized prefix and counts as 64 bits here. The remaining sizes, "l"
    // included, take the 32-bit path, as a Windows long has 32 bits.
    bool wide64 =
        form.size == "ll" || form.size == "I64" || form.size == "I" || form.conversion == 'p';
    std::string fmt = "%" + form.flags + form.width;
    if (!form.precision.empty())
        fmt += "." + form.precision;
    char buf[64];
    if (form.conversion == 'p') {
        // Pointers get sixteen upper-case hex digits whatever flags, width or precision were
        // given: 0x1234 becomes 0000000000001234.
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(arg));
    } else if (wide64) {
        fmt += "ll";
        fmt.push_back(form.conversion);
        std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<unsigned long long>(arg));
    } else {
        fmt.push_back(form.conversion);
        // Only the low 32 bits of the slot count, and the cast gives them their sign: 0xFFFFFFFF
        // prints as -1 with 'd' and as 4294967295 with 'u'.
        if (form.conversion == 'd' || form.conversion == 'i')
            std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<int>(arg & 0xFFFFFFFFu));
        else
            std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<unsigned>(arg & 0xFFFFFFFFu));
    }
    out.append(buf, buf + std::strlen(buf));
    return true;
}

// Breaks lines longer than `width` at their last blank (or hard, when a
// word is longer than a line).
std::u16string wrap(const std::u16string& text, std::size_t width) {
    std::u16string out;
    std::size_t line_start = 0;
    for (char16_t c : text) {
        out.push_back(c);
        // A line break already in the text, such as one from %n, starts the count afresh.
        if (c == u'\n') {
            line_start = out.size();
            continue;
        }
        if (out.size() - line_start <= width)
            continue;
        std::size_t blank = out.find_last_of(u' ', out.size() - 1);
        // The search runs over the whole output, so a blank from an earlier line must be ruled
        // out. A blank at the very start of the line is no use either, as breaking there would
        // leave an empty line.
        if (blank != std::u16string::npos && blank > line_start) {
            // The blank is replaced by the break. With width 5, "aaa bb" becomes "aaa" and "bb",
            // and the new line starts two units after the old blank.
            out.replace(blank, 1, u"\r\n");
            line_start = blank + 2;
        } else {
            // The break goes before the character that did not fit: with width 4, "abcde" becomes
            // "abcd" and "e".
            out.insert(out.size() - 1, u"\r\n");
            line_start = out.size() - 1;
        }
    }
    return out;
}

// Fills a '*' width and precision from the arguments starting at `index`,
// which then names the value itself.
bool take_star_values(InsertFormat& form, InsertArgs& args, unsigned& index) {
    if (form.width_from_argument) {
        long width = static_cast<int>(args.get(index++) & 0xFFFFFFFFu);
        // The sign turns into the '-' flag, so -10 acts like a written "-10".
        if (width < 0) {
            form.flags += '-';
            width = -width;
        }
        if (width > kLargestWidth)
            return false;
        form.width = std::to_string(width);
    }
    if (form.precision_from_argument) {
        // The argument is used up even when its value is then ignored, so the value's index does
        // not depend on the sign.
        long precision = static_cast<int>(args.get(index++) & 0xFFFFFFFFu);
        if (precision > kLargestWidth)
            return false;
        // A negative precision counts as none, as in printf.
        if (precision >= 0)
            form.precision = std::to_string(precision);
    }
    // The taken values move the index on, so "%99!*s!" would need argument 100 and is refused.
    return index <= 99;
}

// Expands the template into `out`. On false the last error is set and `out` may hold a partial
// text, which format() drops.
bool expand(std::u16string_view tpl, DWORD flags, InsertArgs& args, bool narrow_call,
            std::u16string& out) {
    bool ignore_inserts = flags & FORMAT_MESSAGE_IGNORE_INSERTS;
    // Zero keeps the template's line breaks. The full mask value turns them into blanks without
    // wrapping, and values between also wrap at that width.
    DWORD width = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
    for (std::size_t i = 0; i < tpl.size(); ++i) {
        char16_t c = tpl[i];
        if (c == u'\r' || c == u'\n') {
            if (width == 0) {
                out.push_back(c);
                continue;
            }
            // With a width, the text's own line breaks become blanks.
            if (c == u'\r' && i + 1 < tpl.size() && tpl[i + 1] == u'\n')
                ++i;
            out.push_back(u' ');
            continue;
        }
        if (c != u'%') {
            out.push_back(c);
            continue;
        }
        // A single '%' at the very end is dropped.
        if (++i >= tpl.size())
            break;
        char16_t e = tpl[i];
        // %0 ends the message here, so whatever follows it, a final line break included, is left
        // out.
        if (e == u'0')
            break;
        if (e >= u'1' && e <= u'9') {
            std::size_t start = i - 1;
            unsigned n = e - u'0';
            // At most two digits belong to the number: "%123" is argument 12 followed by the text
            // "3".
            if (i + 1 < tpl.size() && tpl[i + 1] >= u'0' && tpl[i + 1] <= u'9')
                n = n * 10 + (tpl[++i] - u'0');
            std::u16string_view format_text = u"s";
            if (i + 1 < tpl.size() && tpl[i + 1] == u'!') {
                // A missing closing mark fails the call even when inserts are ignored, because
                // their extent must be known to copy them.
                std::size_t close = tpl.find(u'!', i + 2);
                if (close == std::u16string_view::npos) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return false;
                }
                // In "%1!d!" `i` is 1 and `close` is 4, which leaves the one character at index 3.
                format_text = tpl.substr(i + 2, close - i - 2);
                i = close;
            }
            // Copied unchanged from the '%' on, format included, so the result can serve as a
            // template later. The format is not checked here.
            if (ignore_inserts) {
                out.append(tpl.substr(start, i + 1 - start));
                continue;
            }
            auto form = parse_insert_format(format_text);
            // The order matters: present() guards the argument reads in take_star_values, which
            // also moves `n` on to the value itself.
            if (!form || !args.present() || !take_star_values(*form, args, n)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            format_insert(out, args.get(n), *form, narrow_call);
            continue;
        }
        switch (e) {
        case u'n':
            out += u"\r\n";
            break;
        case u'r':
            out.push_back(u'\r');
            break;
        case u't':
            out.push_back(u'\t');
            break;
        default:
            // With inserts ignored, an unknown escape keeps its '%', so "%x" stays "%x"; otherwise
            // it becomes "x".
            if (ignore_inserts && e != u'%' && e != u'!' && e != u'.' && e != u' ')
                out.push_back(u'%');
            out.push_back(e); // %% %! %. and %<blank> stand for the character
        }
    }
    // Wrapping comes last so that the inserted text counts towards the line length.
    if (width > 0 && width < FORMAT_MESSAGE_MAX_WIDTH_MASK)
        out = wrap(out, width);
    return true;
}

// The low ten bits of a language id are the primary language, so regional variants are all
// accepted: 0x0409 gives 9, which is English.
bool english(DWORD lang) {
    DWORD primary = lang & 0x3FF;
    return primary == LANG_NEUTRAL || primary == LANG_ENGLISH;
}

// The template named by the flags, or nullopt with the last error set.
std::optional<std::u16string> message_template(DWORD flags, LPCVOID source, DWORD id, DWORD lang,
                                               bool narrow_call) {
    // A caller's string wins over the other sources, and the id and language are then not looked
    // at. It must be NUL-terminated, as no length is passed.
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return std::nullopt;
        }
        if (narrow_call)
            return ansi_to_utf16(static_cast<const char*>(source));
        return std::u16string(static_cast<const char16_t*>(source));
    }
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM)) {
        // Our modules carry no message tables of their own.
        SetLastError((flags & FORMAT_MESSAGE_FROM_HMODULE) ? ERROR_RESOURCE_TYPE_NOT_FOUND
                                                           : ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    if (!english(lang)) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return std::nullopt;
    }
    const char* text = system_message(id);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return std::nullopt;
    }
    // The break is added before expansion, so a line width turns it into a blank too.
    std::string s = std::string(text) + "\r\n";
    return std::u16string(s.begin(), s.end());
}

// Hands the text over and returns its length in characters without the terminator. Zero means
// failure, but also an empty text.
template <class C>
DWORD deliver(const std::basic_string<C>& text, DWORD flags, C* buffer, DWORD size) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t need = text.size() + 1;
    // In this mode `buffer` is really the address of the caller's pointer, and `size` is the least
    // number of characters to allocate: a five-character text with size 100 gets 100. The caller
    // owns the block and releases it with LocalFree.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        std::size_t count = std::max<std::size_t>(need, size);
        auto* mem = static_cast<C*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, count * sizeof(C)));
        // LocalAlloc has already set the last error.
        if (!mem) {
            *reinterpret_cast<C**>(buffer) = nullptr;
            return 0;
        }
        std::memcpy(mem, text.c_str(), need * sizeof(C));
        *reinterpret_cast<C**>(buffer) = mem;
        return static_cast<DWORD>(text.size());
    }
    // The terminator needs room as well: five characters fit a size of 6 but not 5. On failure the
    // buffer is left untouched.
    if (need > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), need * sizeof(C));
    return static_cast<DWORD>(text.size());
}

std::optional<std::u16string> format(DWORD flags, LPCVOID source, DWORD id, DWORD lang,
                                     va_list* arguments, bool narrow_call) {
    auto tpl = message_template(flags, source, id, lang, narrow_call);
    if (!tpl)
        return std::nullopt;
    // With inserts ignored the arguments are not touched at all, so the caller may pass anything
    // there.
    InsertArgs args((flags & FORMAT_MESSAGE_IGNORE_INSERTS) ? nullptr : arguments,
                    (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0);
    std::u16string out;
    if (!expand(*tpl, flags, args, narrow_call, out))
        return std::nullopt;
    return out;
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

WINBASEAPI DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId,
                                       DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                                       va_list* Arguments) {
    auto text = format(dwFlags, lpSource, dwMessageId, dwLanguageId, Arguments, true);
    if (!text) {
        // Clearing the caller's pointer means that passing it to LocalFree after a failure does
        // nothing.
        if (lpBuffer && (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER))
            *reinterpret_cast<LPSTR*>(lpBuffer) = nullptr;
        return 0;
    }
    // The conversion comes after expansion, so `nSize` is measured against the ANSI length, not
    // the UTF-16 one.
    return deliver(utf16_to_ansi(*text), dwFlags, lpBuffer, nSize);
}

WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId,
                                       DWORD dwLanguageId, LPWSTR lpBuffer, DWORD nSize,
                                       va_list* Arguments) {
    auto text = format(dwFlags, lpSource, dwMessageId, dwLanguageId, Arguments, false);
    if (!text) {
        if (lpBuffer && (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER))
            *reinterpret_cast<LPWSTR*>(lpBuffer) = nullptr;
        return 0;
    }
    return deliver(*text, dwFlags, lpBuffer, nSize);
}
