// TReg32.
#include "source/classes/reg32.h"

#include "runtime/lib/dates.h"
#include "runtime/lib/functions.h"
#include "source/function/settings_text.h"
#include "source/function/valtochar.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/regapi.h"

#include <cmath>
#include <cstdint>

namespace kestrel {

using rt::Args;
using rt::Value;

rt::Class& TReg32::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TReg32", nullptr, &rt::factory_of<TReg32>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TREG32_DATA);
        KESTREL_METHOD(c, TReg32, New);
        KESTREL_METHOD(c, TReg32, Create);
        KESTREL_METHOD(c, TReg32, Get);
        KESTREL_METHOD(c, TReg32, GetBinary);
        KESTREL_METHOD(c, TReg32, Set);
        KESTREL_METHOD(c, TReg32, Close);
        KESTREL_METHOD(c, TReg32, Delete);
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TReg32::klass(), true);

// Query, set, create subkey, enumerate, notify, create link; and the read
// only rights (query, enumerate, notify) tried when those are refused.
constexpr REGSAM kFullAccess = 0x3F;
constexpr REGSAM kReadAccess = 0x19;

std::string little_endian(std::uint64_t v, std::size_t bytes) {
    std::string out(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<char>(v >> (8 * i));
    return out;
}

std::uint64_t read_unsigned(const std::string& b, bool big_endian) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::size_t at = big_endian ? i : b.size() - 1 - i;
        v = v << 8 | static_cast<unsigned char>(b[at]);
    }
    return v;
}

// The strings of a REG_MULTI_SZ (or one string's text): up to the empty
// string that ends the list, each without its NUL.
std::vector<std::string> strings_of(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = std::min(bytes.find('\0', pos), bytes.size());
        if (end == pos)
            break;
        out.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// The stored value as the nearest program value: a number for the number
// types, text for the string types (a list's strings joined by NUL), bytes
// otherwise.
Value natural(const RegData& d, bool want_array) {
    switch (d.type) {
    case REG_DWORD:
        if (d.bytes.size() == 4)
            return int_value(static_cast<std::int32_t>(read_unsigned(d.bytes, false)));
        break;
    case REG_DWORD_BIG_ENDIAN:
        if (d.bytes.size() == 4)
            return int_value(static_cast<std::int32_t>(read_unsigned(d.bytes, true)));
        break;
    case REG_QWORD:
        if (d.bytes.size() == 8)
            return int_value(static_cast<std::int64_t>(read_unsigned(d.bytes, false)));
        break;
    case REG_SZ:
    case REG_EXPAND_SZ:
        return Value(d.bytes.substr(0, d.bytes.find('\0')));
    case REG_MULTI_SZ: {
        std::vector<std::string> items = strings_of(d.bytes);
        if (want_array) {
            Value out = Value::array();
            for (const std::string& s : items)
                out.array_ptr()->push_back(Value(s));
            return out;
        }
        std::string joined;
        for (std::size_t i = 0; i < items.size(); ++i)
            joined += (i ? std::string(1, '\0') : std::string()) + items[i];
        return Value(joined);
    }
    default:
        break;
    }
    return Value(d.bytes);
}

// An empty value of uVar's type, for a read that failed.
Value failed_read(const Value& like) {
    if (like.is_date())
        return Value::empty_date();
    if (like.is_logical())
        return Value(false);
    if (like.is_number() || like.is_array())
        return like;
    return Value("");
}

std::string text_of(const Value& v) {
    return v.is_string() ? v.to_std_string() : val_to_char(v);
}

} // namespace

rt::Ref<TReg32> TReg32::make(Args args) {
    return make_by_new<TReg32>(args);
}

bool TReg32::usable() {
    if (member(k_lError).is_nil())
        member(k_lError) = Value(false);
    return !logical_arg(member(k_lError), false);
}

void TReg32::open(const Value& root, const Value& path) {
    HKEY h = nullptr;
    std::string sub = path.is_string() ? path.to_std_string() : "";
    LONG rc = RegOpenKeyExA(value_handle<HKEY>(root), sub.c_str(), 0, kFullAccess, &h);
    if (rc != ERROR_SUCCESS)
        rc = RegOpenKeyExA(value_handle<HKEY>(root), sub.c_str(), 0, kReadAccess, &h);
    member(k_cRegKey) = Value(sub);
    member(k_nHandle) = handle_value(rc == ERROR_SUCCESS ? h : nullptr);
    member(k_nError) = int_value(rc);
}

Value TReg32::New(Args a) {
    if (usable())
        open(a[0], a[1]);
    return self_value();
}

Value TReg32::Create(Args a) {
    if (!usable())
        return self_value();
    HKEY made = nullptr;
    std::string sub = a[1].is_string() ? a[1].to_std_string() : "";
    LONG rc = RegCreateKeyA(value_handle<HKEY>(a[0]), sub.c_str(), &made);
    // The creating handle is only a means; the object keeps the one it opens.
    if (rc == ERROR_SUCCESS && made != value_handle<HKEY>(a[0]))
        RegCloseKey(made);
    open(a[0], a[1]);
    if (rc != ERROR_SUCCESS)
        member(k_nError) = int_value(rc);
    return self_value();
}

Value TReg32::Get(Args a) {
    Value like = a[1].deref();
    if (!usable())
        return like;
    RegData d = reg_query(value_handle<HKEY>(member(k_nHandle)), text_of(a[0]));
    member(k_nError) = int_value(d.error);
    if (d.error != ERROR_SUCCESS)
        return failed_read(like);
    Value v = natural(d, like.is_array());
    if (like.is_number()) {
        if (v.is_number())
            return v;
        if (v.is_string() && d.type != REG_BINARY && d.type != REG_NONE)
            return rt::val(v.str());
        return like;
    }
    if (like.is_array())
        return v.is_array() ? v : Value::array({v});
    const std::string text = text_of(v);
    if (like.is_date())
        return date_from_text(text);
    if (like.is_logical())
        return Value(logical_from_text(text));
    return Value(text);
}

Value TReg32::GetBinary(Args a) {
    if (!usable())
        return Value();
    RegData d = reg_query(value_handle<HKEY>(member(k_nHandle)), text_of(a[0]));
    member(k_nError) = int_value(d.error);
    return d.error == ERROR_SUCCESS ? Value(d.bytes) : Value();
}

Value TReg32::Set(Args a) {
    if (!usable())
        return Value();
    const Value v = a[1].deref();
    const Value& given = a[2].deref();
    DWORD type = given.is_number() ? static_cast<DWORD>(given.as_int()) : REG_NONE;
    std::string bytes;
    double d = v.as_double();
    bool integral = v.is_number() && std::isfinite(d) && d == std::trunc(d);
    if (integral && type == REG_QWORD) {
        bytes = little_endian(static_cast<std::uint64_t>(v.as_int()), 8);
    } else if (integral && d >= INT32_MIN && d <= INT32_MAX &&
               (type == REG_NONE || type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN ||
                type == REG_BINARY)) {
        auto n = static_cast<std::uint32_t>(v.as_int());
        bytes = type == REG_DWORD_BIG_ENDIAN ? little_endian(__builtin_bswap32(n), 4)
                                             : little_endian(n, 4);
        if (type == REG_NONE)
            type = REG_DWORD;
    } else if (v.is_array() && (type == REG_NONE || type == REG_MULTI_SZ)) {
        for (const Value& item : *v.array_ptr())
            bytes += (item.is_date() ? rt::lib::dtos(item.julian()) : text_of(item)) + '\0';
        bytes += '\0';
        type = REG_MULTI_SZ;
    } else {
        std::string text = v.is_date()      ? rt::lib::dtos(v.julian())
                           : v.is_logical() ? std::string(v.logical() ? ".T." : ".F.")
                                            : text_of(v);
        if (type == REG_NONE || (v.is_number() && type != REG_BINARY))
            type = REG_SZ;
        bytes = text;
        if (type == REG_SZ || type == REG_EXPAND_SZ)
            bytes += '\0';
        else if (type == REG_MULTI_SZ)
            bytes += std::string(2, '\0');
    }
    member(k_nError) =
        int_value(reg_set(value_handle<HKEY>(member(k_nHandle)), text_of(a[0]), type, bytes));
    return Value();
}

Value TReg32::Close(Args) {
    if (usable())
        member(k_nError) = int_value(RegCloseKey(value_handle<HKEY>(member(k_nHandle))));
    return Value();
}

Value TReg32::Delete(Args a) {
    if (!usable())
        return Value();
    std::string sub = text_of(a[0]);
    // An empty name would delete the object's own key.
    member(k_nError) =
        int_value(sub.empty() ? ERROR_INVALID_PARAMETER
                              : RegDeleteKeyA(value_handle<HKEY>(member(k_nHandle)), sub.c_str()));
    return Value();
}

} // namespace kestrel
