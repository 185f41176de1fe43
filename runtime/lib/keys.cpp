// The key bindings of SetKey.
#include "runtime/lib/keys.h"
#include "runtime/function.h"

#include <unordered_map>

namespace kestrel::rt {
namespace {

// The condition stays NIL when none was given, and key_action() then answers the action without
// asking.
struct Binding {
    Value action;
    Value condition;
};

// A function-local static is built on first use, so the table exists even if it is called during
// static initialisation.
std::unordered_map<std::int64_t, Binding>& bindings() {
    static std::unordered_map<std::int64_t, Binding> table;
    return table;
}

} // namespace

Value set_key(Args a) {
    if (!a[0].is_number())
        return {};
    const std::int64_t key = a[0].as_int();
    auto& table = bindings();
    const auto found = table.find(key);
    // Copied before the table changes, because rebinding or erasing destroys the stored action.
    Value previous = found == table.end() ? Value() : found->second.action;
    if (a.size() < 2)
        return previous;
    // Rebinding replaces the whole entry, so an earlier condition does not survive. An action that
    // is neither a block nor NIL leaves the binding as it was.
    if (a[1].is_block())
        table[key] = Binding{a[1], a.size() > 2 && a[2].is_block() ? a[2] : Value()};
    else if (a[1].is_nil() && found != table.end())
        table.erase(found);
    return previous;
}

Value key_action(std::int64_t key) {
    const auto found = bindings().find(key);
    if (found == bindings().end())
        return {};
    // Copies: the condition may bind or unbind keys.
    const Binding b = found->second;
    if (b.condition.is_block()) {
        const Value ok = b.condition.eval({Value(key)});
        // An answer that is not logical counts as a refusal.
        if (!ok.is_logical() || !ok.logical())
            return {};
    }
    return b.action;
}

void reset_keys() {
    bindings().clear();
}

namespace {
const FunctionRegistrar kSetKey("SETKEY", &set_key);
} // namespace

} // namespace kestrel::rt
