// The file functions.
#include "runtime/error.h"
#include "runtime/lib/files.h"
#include "runtime/lib/functions.h"

namespace kestrel::rt {
namespace {

// A name that is not a string, a file that cannot be read and an empty file all answer an empty
// string, so the result alone cannot tell them apart.
Value fn_memoread(Args a) {
    if (!a[0].is_string()) {
        return Value("");
    }
    return Value(lib::memo_read(a[0].str()).value_or(std::string()));
}

// MemoWrit(file, text, [lEof]): the end-of-file byte only when lEof is .T.
Value fn_memowrit(Args a) {
    if (!a[0].is_string() || !a[1].is_string()) {
        return Value(false);
    }
    // Anything but a logical true, a missing argument included, leaves the mark off.
    const bool end_mark = a[2].is_logical() && a[2].logical();
    return Value(lib::memo_write(a[0].str(), a[1].str(), end_mark));
}

Value fn_file(Args a) {
    return Value(a[0].is_string() && lib::file_exists(a[0].str()));
}

// Arguments that are not strings become empty text: an empty mask lists everything, and empty
// attributes leave out folders and hidden names.
Value fn_directory(Args a) {
    const std::string_view mask = a[0].is_string() ? a[0].str() : std::string_view();
    const std::string_view attributes = a[1].is_string() ? a[1].str() : std::string_view();
    Value out = Value::array();
    for (const lib::DirEntry& e : lib::directory(mask, attributes)) {
        // Each row is an array in the fixed order name, size, date, time, attributes. Scripts pick
        // the columns by position, so a new one may only go at the end.
        out.array_ptr()->push_back(Value::array({
            Value(e.name),
            Value::integer(e.size),
            Value::date(static_cast<std::int32_t>(e.date)),
            Value(e.time),
            Value(e.attributes),
        }));
    }
    return out;
}

// Answers the -1 of a failed erase when the name is not a string, so a script needs just one test.
// FRENAME does the same for either name.
Value fn_ferase(Args a) {
    if (!a[0].is_string()) {
        return Value::integer(-1);
    }
    return Value::integer(lib::ferase(a[0].str()));
}

Value fn_frename(Args a) {
    if (!a[0].is_string() || !a[1].is_string()) {
        return Value::integer(-1);
    }
    return Value::integer(lib::frename(a[0].str(), a[1].str()));
}

// FError(): the code of the last file function's failure, 0 after success.
Value fn_ferror(Args) {
    return Value::integer(lib::last_file_error());
}

Value fn_curdir(Args) {
    return Value(lib::curdir());
}

Value fn_getenv(Args a) {
    if (!a[0].is_string()) {
        return Value("");
    }
    return Value(lib::getenv_text(a[0].str()));
}

const FunctionRegistrar kRegistrars[] = {
    {"MEMOREAD", &fn_memoread},   {"MEMOWRIT", &fn_memowrit}, {"FILE", &fn_file},
    {"DIRECTORY", &fn_directory}, {"FERASE", &fn_ferase},     {"FRENAME", &fn_frename},
    {"FERROR", &fn_ferror},       {"CURDIR", &fn_curdir},     {"GETENV", &fn_getenv},
};

} // namespace
} // namespace kestrel::rt
