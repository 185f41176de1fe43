// The runtime library's functions as C++ calls over Values, for code that
// wants Str(), Transform() or CToD() without a call by name. Each one is also
// registered under its upper-case name and behaves the same either way.
#pragma once

#include "runtime/value.h"

#include <string>
#include <string_view>

namespace kestrel::rt {

// Str(n): the number in its own width and decimals (SET FIXED honoured).
std::string str(const Value& number);
// Str(n, width, decimals); decimals < 0 means "not given" (0).
std::string str(const Value& number, int width, int decimals = -1);
// Val(text), with width and decimals taken from the text.
Value val(std::string_view text);

std::string transform(const Value& v, std::string_view picture);

// DToC / CToD under the current SET DATE FORMAT and SET EPOCH.
std::string dtoc(const Value& date);
Value ctod(std::string_view text);

// Empty(): NIL, .F., 0, blanks, the empty date, empty arrays and hashes.
bool empty(const Value& v);

// AScan's "=" match: the element equals the value (EXACT honoured for
// strings); values of unlike types never match.
bool scan_match(const Value& element, const Value& value);

} // namespace kestrel::rt
