// SetKey: code blocks bound to keys (inkey codes), which the program's key
// handlers run in place of the key's own meaning.
//
// GUI thread only, like the rest of the runtime's settings.
#pragma once

#include "runtime/value.h"

#include <cstdint>

namespace kestrel::rt {

// SetKey( nKey [, bAction [, bCondition]] ) -> the action bound before.
// A block binds (with its condition, NIL for none); NIL given as the
// action unbinds; with the key alone nothing changes.
Value set_key(Args args);

// The action bound to a key whose condition, if any, answers .T. when
// evaluated with the key; NIL otherwise.
Value key_action(std::int64_t key);

// Forgets every binding (tests).
void reset_keys();

} // namespace kestrel::rt
