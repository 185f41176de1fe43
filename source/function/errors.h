// The framework's own numbered errors and the text of the last system
// error.
#pragma once

#include "runtime/error.h"
#include "runtime/value.h"

#include <string>
#include <string_view>

namespace kestrel {

// The framework's error numbers.
enum KsError : int {
    KS_ERR_NO_ID = 1,
    KS_ERR_DUP_ID = 2,
    KS_ERR_DIALOG = 3,
    KS_ERR_LOW_MEMORY = 4,
    KS_ERR_GPF = 5,
    KS_ERR_WINDOW = 6,
};

// _KSGENERROR( nError, cOperation ): a new error object for one of the six
// framework errors, null for any other number.
rt::Ref<rt::Error> ks_gen_error(int number, std::string_view operation);

// Evaluates the current error block with the error and ignores its answer,
// as the framework's raisers do: a failed creation is reported, not thrown.
// With no block installed the error is reported on stderr.
void ks_raise(rt::Error& err);

// GETERRMSG(): FormatMessage's text for GetLastError().
std::string get_err_msg();

} // namespace kestrel
