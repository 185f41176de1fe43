// The function registry, indexed by symbol id.
#include "runtime/function.h"

#include "runtime/error.h"
#include "runtime/frame.h"
#include "runtime/object.h"

#include <vector>

namespace kestrel::rt {

namespace {

// The table is created on first use because FunctionRegistrar objects in other files may register
// during static initialisation, in no fixed order. It is never freed, so lookups made while static
// objects are being destroyed still find it.
std::vector<NativeFunction>& functions() {
    static auto* table = new std::vector<NativeFunction>;
    return *table;
}

} // namespace

void register_function(std::string_view name, NativeFunction fn) {
    Symbol s = intern(name);
    auto& t = functions();
    // Growing to id + 1 fills the slots in between with nullptr, which find_function reports as
    // unknown.
    if (t.size() <= s.id())
        t.resize(s.id() + 1);
    t[s.id()] = fn;
}

NativeFunction find_function(Symbol sym) noexcept {
    const auto& t = functions();
    return sym.id() < t.size() ? t[sym.id()] : nullptr;
}

NativeFunction find_function(std::string_view name) noexcept {
    return find_function(find_symbol(name));
}

Value call_function(Symbol sym, Args args) {
    NativeFunction fn = find_function(sym);
    if (!fn) {
        // A class's name is also its class function: it answers a new,
        // uninitialised instance.
        if (Class* cls = Class::find(sym.name()))
            return Value(cls->instantiate());
        return raise_substitute({.gencode = EG_NOFUNC,
                                 .subcode = 1001,
                                 .description = "Undefined function",
                                 .operation = sym.name(),
                                 .args = args});
    }
    Frame frame(sym.name().data(), "", 0, args);
    try {
        return fn(args);
    } catch (const Break&) {
        // Break derives from std::exception, so it has to be caught first. Otherwise the handler
        // below would turn a BREAK into a library error and the enclosing sequence would never see
        // it.
        throw;
    } catch (const std::exception& e) {
        return raise_library_exception(e, sym.name(), args);
    }
}

Value call_function(std::string_view name, Args args) {
    Symbol s = find_symbol(name);
    if (!s) {
        // ErrorInfo holds only views, so the upper-cased name needs a local that lives until the
        // raise returns.
        std::string op = upper(name);
        return raise_substitute({.gencode = EG_NOFUNC,
                                 .subcode = 1001,
                                 .description = "Undefined function",
                                 .operation = op,
                                 .args = args});
    }
    return call_function(s, args);
}

} // namespace kestrel::rt
