// The function registry: runtime-visible functions by upper-case name, and
// calling them by name or symbol.
#pragma once

#include "runtime/value.h"

#include <string_view>

namespace kestrel::rt {

using NativeFunction = Value (*)(Args);

// Registers or replaces a function; the name is folded to upper case.
void register_function(std::string_view name, NativeFunction fn);
// nullptr when unknown. Lookup ignores case.
NativeFunction find_function(std::string_view name) noexcept;
NativeFunction find_function(Symbol sym) noexcept;
// Calls a function in its own frame. A class name with no function of that
// name calls the class function (a new instance). An unknown name raises
// "undefined function" (EG_NOFUNC) and answers the error block's substitute.
Value call_function(std::string_view name, Args args = {});
Value call_function(Symbol sym, Args args = {});

// Registers at static-initialisation time:
//     static const FunctionRegistrar reg_str("STR", &fn_str);
struct FunctionRegistrar {
    FunctionRegistrar(std::string_view name, NativeFunction fn) { register_function(name, fn); }
};

} // namespace kestrel::rt
