// The profile natives.
#include "source/winapi/profile.h"

#include "runtime/function.h"
#include "source/winapi/kit.h"

#include <win32/windows.h>

#include <optional>

namespace kestrel {
namespace {

using rt::Args;
using rt::Value;

// A text argument, or none for anything that is not a string.
std::optional<std::string> text_arg(const Value& v) {
    // Follows a by-reference argument to its value first. Anything but a string becomes "none",
    // which c_str passes on as a null pointer, and the profile functions give null a meaning of
    // its own.
    const Value& t = v.deref();
    return t.is_string() ? std::optional<std::string>(t.to_std_string()) : std::nullopt;
}

// The pointer is valid only while the optional lives, so callers keep it in a variable or within
// the one call expression.
const char* c_str(const std::optional<std::string>& s) {
    return s ? s->c_str() : nullptr;
}

// NIL and "" name WIN.INI, which the platform reaches through no name.
const char* file_arg(const std::optional<std::string>& s) {
    return s && !s->empty() ? s->c_str() : nullptr;
}

// Reads one entry, or a list when a name is absent: no section lists the sections, no entry lists
// the keys.
Value get_string(Args a, const std::optional<std::string>& file) {
    auto section = text_arg(a[0]), entry = text_arg(a[1]), def = text_arg(a[2]);
    char buf[kProfileBuffer];
    DWORD n = GetPrivateProfileStringA(c_str(section), c_str(entry), def ? def->c_str() : "", buf,
                                       kProfileBuffer, file_arg(file));
    // Leaves early so that an empty list comes back as empty text and not as a single NUL.
    if (n == 0)
        return Value("");
    // A list keeps the NUL that ends its last name.
    bool list = !section || !entry;
    // A list cut to the buffer reports 1022 characters, so one more still lies within the 1024
    // bytes.
    return Value(std::string_view(buf, list ? n + 1 : n));
}

Value get_int(Args a, const std::optional<std::string>& file) {
    auto section = text_arg(a[0]), entry = text_arg(a[1]);
    INT def = int_arg(a[2].deref());
    UINT n = GetPrivateProfileIntA(c_str(section), c_str(entry), def, file_arg(file));
    // The platform answers unsigned; the cast restores the sign, so a default of -1 returns as -1
    // and not as 4294967295.
    return int_value(static_cast<INT>(n));
}

// A null entry removes the whole section and a null value removes the key; the two deleting
// natives rely on this.
Value write(const std::optional<std::string>& section, const std::optional<std::string>& entry,
            const char* value, const std::optional<std::string>& file) {
    return Value(WritePrivateProfileStringA(c_str(section), c_str(entry), value, file_arg(file)) !=
                 FALSE);
}

} // namespace

Value GETPROFINT(Args a) {
    return get_int(a, std::nullopt);
}
Value GETPROFSTRING(Args a) {
    return get_string(a, std::nullopt);
}
Value GETPVPROFINT(Args a) {
    return get_int(a, text_arg(a[3]));
}
Value GETPVPROFSTRING(Args a) {
    return get_string(a, text_arg(a[3]));
}
Value WRITEPROFSTRING(Args a) {
    // A value that is not a string is written as empty text, because null would delete the key.
    auto value = text_arg(a[2]);
    return write(text_arg(a[0]), text_arg(a[1]), value ? value->c_str() : "", std::nullopt);
}
Value WRITEPPROSTRING(Args a) {
    auto value = text_arg(a[2]);
    return write(text_arg(a[0]), text_arg(a[1]), value ? value->c_str() : "", text_arg(a[3]));
}
Value DELINISECTION(Args a) {
    // No key removes the section.
    return write(text_arg(a[0]), std::nullopt, "", text_arg(a[1]));
}
Value DELINIENTRY(Args a) {
    // No value removes the key.
    auto entry = text_arg(a[1]);
    // Without this test a missing entry would reach the platform as null and remove the entire
    // section.
    if (!entry)
        return Value(false);
    return write(text_arg(a[0]), entry, nullptr, text_arg(a[2]));
}

// The platform fills the buffer with names that each end in a NUL, and a list that does not fit is
// cut.
std::vector<std::string> profile_section_names(const std::string& file) {
    std::vector<char> buf(4096);
    DWORD n =
        GetPrivateProfileSectionNamesA(buf.data(), 4095, file.empty() ? nullptr : file.c_str());
    std::vector<std::string> names;
    // For "A" and "Bc" the position goes from 0 to 2 to 5, where the end of the data or an empty
    // name stops the loop.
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
