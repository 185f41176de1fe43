// TIni.
#include "source/classes/ini.h"

#include "runtime/lib/dates.h"
#include "runtime/lib/functions.h"
#include "source/function/settings_text.h"
#include "source/function/valtochar.h"
#include "source/winapi/kit.h"
#include "source/winapi/profile.h"

namespace kestrel {

using rt::Args;
using rt::Value;

rt::Class& TIni::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TIni", nullptr, &rt::factory_of<TIni>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TINI_DATA);
        KESTREL_METHOD(c, TIni, New);
        KESTREL_METHOD(c, TIni, Get);
        KESTREL_METHOD(c, TIni, Set);
        KESTREL_METHOD(c, TIni, Sections);
        KESTREL_METHOD(c, TIni, DelSection);
        KESTREL_METHOD(c, TIni, DelEntry);
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TIni::klass(), true);

// No value read from a file holds a line break, so this default tells a
// missing key from any stored text.
constexpr char kAbsent[] = "\n";

// A value as the file stores it.
std::string setting_text(const Value& v) {
    if (v.is_date())
        return rt::lib::dtos(v.julian());
    return val_to_char(v);
}

// What a missing key reads as: the default, or the empty value of the type
// asked for.
Value missing_value(const Value& def, const Value& like) {
    if (!def.is_nil())
        return def;
    if (like.is_number())
        return Value(0);
    if (like.is_date())
        return Value::empty_date();
    if (like.is_logical())
        return Value(false);
    return Value("");
}
} // namespace

rt::Ref<TIni> TIni::make(Args args) {
    return make_by_new<TIni>(args);
}

Value TIni::file() const {
    const Value& name = member(k_cIniFile);
    return name.is_string() && !name.str().empty() ? name : Value();
}

Value TIni::New(Args a) {
    std::string name = a[0].is_string() ? a[0].to_std_string() : "";
    if (!name.empty() && name.find('.') == std::string::npos)
        name += ".ini";
    member(k_cIniFile) = Value(name);
    return self_value();
}

Value TIni::Get(Args a) {
    const Value& section = a[0];
    const Value& entry = a[1];
    const Value def = a[2].deref();
    const Value like = def.is_nil() ? a[3].deref() : def;

    Value text = GETPVPROFSTRING({section, entry, Value(kAbsent), file()});
    if (text.str() == kAbsent) {
        // Only a key that is not there takes its default, and only then is
        // the default written back: a value that does not parse stays.
        if (logical_arg(member(k_lAutoSet), true) && !def.is_nil())
            Set({section, entry, def});
        return missing_value(def, like);
    }
    if (like.is_number()) {
        if (!like.is_int())
            return rt::val(text.str());
        return GETPVPROFINT({section, entry, Value(0), file()});
    }
    if (like.is_date())
        return date_from_text(text.str());
    if (like.is_logical())
        return Value(logical_from_text(text.str()));
    return text;
}

Value TIni::Set(Args a) {
    WRITEPPROSTRING({a[0], a[1], Value(setting_text(a[2].deref())), file()});
    return Value();
}

Value TIni::Sections(Args) {
    Value out = Value::array();
    for (const std::string& name : profile_section_names(file().to_std_string()))
        out.array_ptr()->push_back(Value(name));
    return out;
}

Value TIni::DelSection(Args a) {
    DELINISECTION({a[0], file()});
    return Value();
}

Value TIni::DelEntry(Args a) {
    DELINIENTRY({a[0], a[1], file()});
    return Value();
}

} // namespace kestrel
