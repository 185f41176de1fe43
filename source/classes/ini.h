// TIni: typed settings in one INI file, or in WIN.INI when no file is named.
// Get reads a key as the type of its default (or of uVar) and, with
// lAutoSet, writes the default back when the key is missing; Set writes any
// value as text. From C++: TIni::make({"app"}) binds "app.ini" in the
// Windows folder.
//
// Values are text in the file: numbers without blanks, logicals ".T." /
// ".F.", dates as YYYYMMDD (read back in that form or the date format's).
// An integer default reads the key with the profile's integer rule (leading
// digits, a sign, held in 32 bits); any other number default reads the text
// as a number.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"

#include <cstddef>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TINI_DATA(X)                                                                       \
    X(cIniFile, rt::Value(""), 0)                                                                  \
    X(lAutoSet, rt::Value(true), 'L')

class TIni : public rt::Object {
public:
    explicit TIni(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TIni():New( cIniFile )
    static rt::Ref<TIni> make(rt::Args args = {});

    // New( cIniFile = "" ): a name with no "." gets ".ini".
    virtual rt::Value New(rt::Args args);
    // Get( cSection, cEntry, uDefault, uVar )
    virtual rt::Value Get(rt::Args args);
    // Set( cSection, cEntry, uValue ); write failures are ignored.
    virtual rt::Value Set(rt::Args args);
    // The file's section names in file order.
    virtual rt::Value Sections(rt::Args args);
    virtual rt::Value DelSection(rt::Args args); // ( cSection )
    virtual rt::Value DelEntry(rt::Args args);   // ( cSection, cEntry )

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TINI_DATA) };

    const rt::Value& member(Slot s) const { return slot(base_ + s); }

private:
    rt::Value& member(Slot s) { return slot(base_ + s); }
    // The file argument of the natives: NIL for WIN.INI.
    rt::Value file() const;

    static inline std::size_t base_ = 0;
};

} // namespace kestrel
