// The registry natives.
#include "source/winapi/regapi.h"

#include "runtime/function.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

namespace kestrel {

using rt::Args;
using rt::Value;

namespace {

// Gives programs access to the Windows registry: arguments are followed through references, one
// registry call or a short series is made, and the Win32 error code is the return value. Results
// beyond that code, such as handles, types and data, go into by-reference arguments. A key has to
// be opened or created first, its handle is passed to the query, set and delete calls, and
// REGCLOSEKEY must release it in the end. No state is kept between calls.
std::string text(const Value& v) {
    return v.deref().to_std_string();
}

HKEY key_arg(const Value& v) {
    return value_handle<HKEY>(v.deref());
}

Value code(LONG rc) {
    return int_value(rc);
}

} // namespace

// The first call asks only for the size, the second fetches the data. If a 10-byte value grows to
// 30 in between, the second call fails with ERROR_MORE_DATA but sets size to 30, and the loop
// tries again with that.
RegData reg_query(HKEY key, const std::string& name) {
    RegData out;
    DWORD size = 0;
    out.error = RegQueryValueExA(key, name.c_str(), nullptr, &out.type, nullptr, &size);
    // Another writer may grow the value between the two calls; ask again then.
    while (out.error == ERROR_SUCCESS) {
        out.bytes.resize(size);
        out.error = RegQueryValueExA(key, name.c_str(), nullptr, &out.type,
                                     reinterpret_cast<BYTE*>(out.bytes.data()), &size);
        if (out.error != ERROR_MORE_DATA) {
            // The value may also have shrunk, so the text is trimmed to what was really read, and
            // emptied on an error.
            out.bytes.resize(out.error == ERROR_SUCCESS ? size : 0);
            break;
        }
        out.error = ERROR_SUCCESS;
    }
    return out;
}

// Numeric types must have their exact width, 4 or 8 bytes; otherwise the registry is not touched.
// Other types are stored byte for byte, with no closing NUL added.
LONG reg_set(HKEY key, const std::string& name, DWORD type, const std::string& bytes) {
    bool dword = type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN;
    if ((dword && bytes.size() != 4) || (type == REG_QWORD && bytes.size() != 8))
        return ERROR_INVALID_PARAMETER;
    return RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

Value REGOPENKEYEX(Args a) {
    HKEY h = nullptr;
    LONG rc = RegOpenKeyExA(key_arg(a[0]), text(a[1]).c_str(), 0,
                            static_cast<REGSAM>(a[2].deref().as_int()), &h);
    // Assigned even when the open fails; h started as null, so the caller's variable does not keep
    // an old handle.
    rt::assign_ref(a[3], handle_value(h));
    return code(rc);
}

Value REGCREATEKEY(Args a) {
    HKEY h = nullptr;
    LONG rc = RegCreateKeyA(key_arg(a[0]), text(a[1]).c_str(), &h);
    rt::assign_ref(a[2], handle_value(h));
    return code(rc);
}

Value REGQUERYVALUEEX(Args a) {
    RegData d = reg_query(key_arg(a[0]), text(a[1]));
    // On an error the caller's three variables keep their former contents, so the code must be
    // checked before they are used.
    if (d.error == ERROR_SUCCESS) {
        rt::assign_ref(a[2], int_value(d.type));
        rt::assign_ref(a[4], int_value(static_cast<std::int64_t>(d.bytes.size())));
        rt::assign_ref(a[3], Value(d.bytes));
    }
    return code(d.error);
}

Value REGSETVALUEEX(Args a) {
    std::string data = text(a[3]);
    const Value& len = a[4].deref();
    if (len.is_number()) {
        // The length can shorten the data but not extend it: 5 with 3 bytes of data is refused.
        // The sign is tested first, because a negative number would turn huge in the unsigned
        // comparison.
        if (len.as_int() < 0 || static_cast<std::uint64_t>(len.as_int()) > data.size())
            return code(ERROR_INVALID_PARAMETER);
        data.resize(static_cast<std::size_t>(len.as_int()));
    }
    return code(
        reg_set(key_arg(a[0]), text(a[1]), static_cast<DWORD>(a[2].deref().as_int()), data));
}

// On NT systems RegDeleteKey refuses a key that still has subkeys, so those have to be deleted
// first.
Value REGDELETEKEY(Args a) {
    return code(RegDeleteKeyA(key_arg(a[0]), text(a[1]).c_str()));
}

Value REGCLOSEKEY(Args a) {
    return code(RegCloseKey(key_arg(a[0])));
}

namespace {
const rt::FunctionRegistrar r1("REGOPENKEYEX", &REGOPENKEYEX);
const rt::FunctionRegistrar r2("REGCREATEKEY", &REGCREATEKEY);
const rt::FunctionRegistrar r3("REGQUERYVALUEEX", &REGQUERYVALUEEX);
const rt::FunctionRegistrar r4("REGSETVALUEEX", &REGSETVALUEEX);
const rt::FunctionRegistrar r5("REGDELETEKEY", &REGDELETEKEY);
const rt::FunctionRegistrar r6("REGCLOSEKEY", &REGCLOSEKEY);
} // namespace

} // namespace kestrel
