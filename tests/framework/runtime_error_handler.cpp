// The framework's tests run under the runtime's default error handler, not
// the error dialog the framework installs when it is loaded: a test of the
// error system installs that itself.
#include "runtime/error.h"

namespace {

[[maybe_unused]] const bool default_handler = (kestrel::rt::set_error_block({}), true);

} // namespace
