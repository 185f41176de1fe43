// The profile natives.
#include "source/winapi/profile.h"

#include "runtime/function.h"
#include "source/winapi/kit.h"

#include <win32/windows.h>

namespace kestrel {
namespace {

using rt::Args;
using rt::Value;

// A text argument: given only when the value is a string. (A struct rather
// than an optional string, which GCC 12 at -O3 warns about wrongly.)
struct Text {
    bool given = false;
    std::string text;
    explicit operator bool() const { return given; }
    // The text, or NULL when none was given.
    const char* c_str() const { return given ? text.c_str() : nullptr; }
};

Text text_arg(const Value& v) {
    const Value& t = v.deref();
    return t.is_string() ? Text{true, t.to_std_string()} : Text{};
}

const Text kNone{};

// NIL and "" name WIN.INI, which the platform reaches through no name.
const char* file_arg(const Text& s) {
    return s && !s.text.empty() ? s.text.c_str() : nullptr;
}

Value get_string(Args a, const Text& file) {
    auto section = text_arg(a[0]), entry = text_arg(a[1]), def = text_arg(a[2]);
    char buf[kProfileBuffer];
    DWORD n = GetPrivateProfileStringA(section.c_str(), entry.c_str(), def ? def.c_str() : "", buf,
                                       kProfileBuffer, file_arg(file));
    if (n == 0)
        return Value("");
    // A list keeps the NUL that ends its last name.
    bool list = !section || !entry;
    return Value(std::string_view(buf, list ? n + 1 : n));
}

Value get_int(Args a, const Text& file) {
    auto section = text_arg(a[0]), entry = text_arg(a[1]);
    INT def = int_arg(a[2].deref());
    UINT n = GetPrivateProfileIntA(section.c_str(), entry.c_str(), def, file_arg(file));
    return int_value(static_cast<INT>(n));
}

Value write(const Text& section, const Text& entry, const char* value, const Text& file) {
    return Value(
        WritePrivateProfileStringA(section.c_str(), entry.c_str(), value, file_arg(file)) != FALSE);
}

} // namespace

Value GETPROFINT(Args a) {
    return get_int(a, kNone);
}
Value GETPROFSTRING(Args a) {
    return get_string(a, kNone);
}
Value GETPVPROFINT(Args a) {
    return get_int(a, text_arg(a[3]));
}
Value GETPVPROFSTRING(Args a) {
    return get_string(a, text_arg(a[3]));
}
Value WRITEPROFSTRING(Args a) {
    auto value = text_arg(a[2]);
    return write(text_arg(a[0]), text_arg(a[1]), value ? value.c_str() : "", kNone);
}
Value WRITEPPROSTRING(Args a) {
    auto value = text_arg(a[2]);
    return write(text_arg(a[0]), text_arg(a[1]), value ? value.c_str() : "", text_arg(a[3]));
}
Value DELINISECTION(Args a) {
    // No key removes the section.
    return write(text_arg(a[0]), kNone, "", text_arg(a[1]));
}
Value DELINIENTRY(Args a) {
    // No value removes the key.
    auto entry = text_arg(a[1]);
    if (!entry)
        return Value(false);
    return write(text_arg(a[0]), entry, nullptr, text_arg(a[2]));
}

std::vector<std::string> profile_section_names(const std::string& file) {
    std::vector<char> buf(4096);
    DWORD n =
        GetPrivateProfileSectionNamesA(buf.data(), 4095, file.empty() ? nullptr : file.c_str());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n && buf[i];) {
        std::string name(buf.data() + i);
        i += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

namespace {
const rt::FunctionRegistrar r1("GETPROFINT", &GETPROFINT);
const rt::FunctionRegistrar r2("GETPROFSTRING", &GETPROFSTRING);
const rt::FunctionRegistrar r3("GETPVPROFINT", &GETPVPROFINT);
const rt::FunctionRegistrar r4("GETPVPROFSTRING", &GETPVPROFSTRING);
const rt::FunctionRegistrar r5("WRITEPROFSTRING", &WRITEPROFSTRING);
const rt::FunctionRegistrar r6("WRITEPPROSTRING", &WRITEPPROSTRING);
const rt::FunctionRegistrar r7("DELINISECTION", &DELINISECTION);
const rt::FunctionRegistrar r8("DELINIENTRY", &DELINIENTRY);
} // namespace

} // namespace kestrel
