// cValToChar: the text form of any value, as reports, logs, INI files and
// captions show it.
#pragma once

#include "runtime/value.h"

#include <string>

namespace kestrel {

// Strings as they are; numbers without blanks; dates in the date format;
// logicals ".T." / ".F."; "{|| ... }" for blocks, "{ ... }" for arrays,
// "{=>}" for hashes; an object's cClassName when it has one, else its
// class name; pointers in hexadecimal; NIL as "". Registered as CVALTOCHAR.
std::string val_to_char(const rt::Value& v);

// Str() of a number without its leading blanks, as generated source text
// shows numbers.
std::string number_text(const rt::Value& v);

} // namespace kestrel
