/*
 * Builds the numbered errors from a fixed table, hands error objects to the current error block,
 * and turns the last system error into text. The first and last are also registered as runtime
 * functions.
 */
#include "source/function/errors.h"

#include <win32/windows.h>

#include <array>

namespace kestrel {

namespace {

struct ErrorRow {
    const char* description;
    int severity;
    const char* subsystem;
    int subcode;
};

// The row for error n is at n - 1, so the order must follow the numbers. Error 4, for example, is
// the row with subcode 5300.
constexpr std::array<ErrorRow, 6> kErrors{{
    {"Non defined Id", rt::ES_CATASTROPHIC, "Kestrel", 1},
    {"Duplicated Id", rt::ES_CATASTROPHIC, "Kestrel", 2},
    {"Cannot create Dialog Box", rt::ES_CATASTROPHIC, "Kestrel", 3},
    {"Memory Low", rt::ES_WARNING, "BASE", 5300},
    {"GPF occurred", rt::ES_CATASTROPHIC, "Kestrel", 5},
    {"Cannot create window or control", rt::ES_CATASTROPHIC, "Kestrel", 6},
}};

} // namespace

rt::Ref<rt::Error> ks_gen_error(int number, std::string_view operation) {
    if (number < 1 || number > static_cast<int>(kErrors.size()))
        return nullptr;
    const ErrorRow& row = kErrors[static_cast<std::size_t>(number - 1)];
    rt::Ref<rt::Error> err = rt::error_new();
    err->set_severity(row.severity);
    // Only a row below catastrophic can be defaulted; in this table that is the memory warning.
    err->set_can_default(row.severity < rt::ES_CATASTROPHIC);
    err->set_subsystem(row.subsystem);
    err->set_subcode(row.subcode);
    err->set_description(row.description);
    err->set_operation(operation);
    return err;
}

void ks_raise(rt::Error& err) {
    const rt::Value block = rt::error_block();
    if (!block.is_block()) {
        rt::report_error(err);
        return;
    }
    block.eval({err.self_value()});
}

std::string get_err_msg() {
    // Read the code first, since a later system call may overwrite it.
    const DWORD code = GetLastError();
    LPSTR text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast. On failure `text` stays null and the result is empty.
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code,
                       0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string result = text ? std::string(text, n) : std::string();
    if (text)
        LocalFree(text);
    return result;
}

namespace {

rt::Value KSGENERROR(rt::Args a) {
    if (!a[0].is_number())
        return {};
    // An operation that is not a string becomes an empty one, while a number that is not numeric
    // gives NIL.
    const std::string operation = a[1].is_string() ? a[1].to_std_string() : std::string();
    rt::Ref<rt::Error> err = ks_gen_error(static_cast<int>(a[0].as_int()), operation);
    return err ? rt::Value(err) : rt::Value();
}

rt::Value GETERRMSG(rt::Args) {
    return rt::Value(get_err_msg());
}

const rt::FunctionRegistrar r1("_KSGENERROR", &KSGENERROR);
const rt::FunctionRegistrar r2("GETERRMSG", &GETERRMSG);

} // namespace

} // namespace kestrel
