// Typed values read back from the text of a setting (an INI key, a registry
// string), shared by TIni and TReg32.
#pragma once

#include "runtime/value.h"

#include <string_view>

namespace kestrel {

// Eight digits are a date in YYYYMMDD form, whatever the date format;
// anything else is read with CToD under the current format and epoch.
rt::Value date_from_text(std::string_view text);

// True exactly when the text is ".T." in either case.
bool logical_from_text(std::string_view text) noexcept;

} // namespace kestrel
