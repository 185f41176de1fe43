// Typed values from settings text.
#include "source/function/settings_text.h"

#include "runtime/lib/dates.h"
#include "runtime/lib/functions.h"

namespace kestrel {

rt::Value date_from_text(std::string_view text) {
    if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos)
        return rt::Value::date(static_cast<std::int32_t>(rt::lib::stod(text)));
    return rt::ctod(text);
}

bool logical_from_text(std::string_view text) noexcept {
    return text.size() == 3 && text[0] == '.' && (text[1] == 'T' || text[1] == 't') &&
           text[2] == '.';
}

} // namespace kestrel
