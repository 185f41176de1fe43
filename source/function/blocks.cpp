// Setget blocks over the members of objects.
#include "source/function/blocks.h"

namespace kestrel {

rt::Value setget(const rt::Value& object, std::string_view member) {
    // Capture 0 is the object and capture 1 the member's name. Assigning falls through to the get,
    // so the answer is what the member then holds.
    return rt::make_block(
        [](rt::Args a, rt::Captures c) {
            rt::Object* o = c[0].object_ptr();
            if (!o)
                return rt::Value();
            const std::string_view name = c[1].str();
            if (a.pcount() > 0)
                o->set(name, a[0]);
            return o->get(name);
        },
        object, rt::Value(member));
}

} // namespace kestrel
