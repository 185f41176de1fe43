// DDE command blocks and global atoms.
#include "source/winapi/dde.h"

#include "runtime/function.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/memory.h"

namespace kestrel {

// The returned length excludes the NUL and is 0 on failure, which gives the empty string. Atom
// names run to 255 characters at most, so the buffer holds a whole one.
std::string atom_name(ATOM atom) {
    char buf[256] = {};
    const UINT n = GlobalGetAtomNameA(atom, buf, sizeof buf);
    return std::string(buf, n);
}

namespace {

// The cast keeps the low 16 bits: 0x1C001 becomes 0xC001.
ATOM atom_arg(const rt::Value& v) noexcept {
    return static_cast<ATOM>(v.as_int());
}

rt::Value DDECOMMAND(rt::Args a) {
    // A non-string still gets a block, of one byte holding just the NUL.
    const std::string_view text = a[0].is_string() ? a[0].str() : std::string_view();
    return handle_value(text_block(text, GMEM_DDESHARE | GMEM_MOVEABLE));
}
rt::Value DDEGETCOMMAND(rt::Args a) {
    return rt::Value(block_text(value_handle<HGLOBAL>(a[0])));
}
rt::Value GLOBALADDATOM(rt::Args a) {
    if (!a[0].is_string())
        return int_value(0);
    const std::string name(a[0].str());
    // Adding a name that already exists raises its reference count, so each successful add needs
    // its own GLOBALDELATOM.
    return int_value(GlobalAddAtomA(name.c_str()));
}
rt::Value GLOBALGETATOMNAME(rt::Args a) {
    return rt::Value(atom_name(atom_arg(a[0])));
}
rt::Value GLOBALDELATOM(rt::Args a) {
    return int_value(GlobalDeleteAtom(atom_arg(a[0])));
}

const rt::FunctionRegistrar reg_command("DDECOMMAND", &DDECOMMAND);
const rt::FunctionRegistrar reg_get("DDEGETCOMMAND", &DDEGETCOMMAND);
const rt::FunctionRegistrar reg_add("GLOBALADDATOM", &GLOBALADDATOM);
const rt::FunctionRegistrar reg_name("GLOBALGETATOMNAME", &GLOBALGETATOMNAME);
const rt::FunctionRegistrar reg_del("GLOBALDELATOM", &GLOBALDELATOM);

} // namespace

} // namespace kestrel
