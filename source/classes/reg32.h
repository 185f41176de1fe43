// TReg32: one open registry key and its values, read and written as the
// program's own types. From C++: TReg32::make({HKEY_CURRENT_USER number,
// "Software\\App"}).
//
// Get converts by the stored type: a REG_DWORD, REG_DWORD_BIG_ENDIAN or
// REG_QWORD is its number (as text when text is asked for), a string type
// its text (REG_MULTI_SZ as its strings separated by one NUL, or an array
// of them when uVar is an array), anything else its bytes; text asked as a
// number is read with Val. Set writes integers that fit 32 bits as
// REG_DWORD, other numbers as their text, dates as YYYYMMDD (read back in
// that form or the date format's), logicals as ".T." / ".F.", text with its
// NUL; nType overrides the type (REG_QWORD takes 8
// bytes, REG_MULTI_SZ an array). No method raises an error: nError holds
// the last result code.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"

#include <cstddef>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TREG32_DATA(X)                                                                     \
    X(cRegKey, rt::Value(), 0)                                                                     \
    X(nKey, rt::Value(), 0)                                                                        \
    X(nHandle, rt::Value(), 0)                                                                     \
    X(nError, rt::Value(), 0)                                                                      \
    X(lError, rt::Value(), 0)

class TReg32 : public rt::Object {
public:
    explicit TReg32(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TReg32():New( nKey, cRegKey )
    static rt::Ref<TReg32> make(rt::Args args = {});

    // New( nKey, cRegKey = "" ): opens with full access, else read only.
    virtual rt::Value New(rt::Args args);
    // Create( nKey, cRegKey = "" ): makes the key and its missing parents.
    virtual rt::Value Create(rt::Args args);
    // Get( cEntry, uVar ): the value as uVar's type; uVar itself while the
    // object is in error or a number cannot be read.
    virtual rt::Value Get(rt::Args args);
    // GetBinary( cEntry ): the raw bytes, or NIL.
    virtual rt::Value GetBinary(rt::Args args);
    // Set( cEntry, uValue, nType )
    virtual rt::Value Set(rt::Args args);
    virtual rt::Value Close(rt::Args args);
    // Delete( cSubKey ): deletes a subkey; an empty name is refused.
    virtual rt::Value Delete(rt::Args args);

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TREG32_DATA) };

    const rt::Value& member(Slot s) const { return slot(base_ + s); }

private:
    rt::Value& member(Slot s) { return slot(base_ + s); }
    // Opens `path` below `root`, full access first; stores handle and code.
    void open(const rt::Value& root, const rt::Value& path);
    // True (and lError set false on first use) while methods may act.
    bool usable();

    static inline std::size_t base_ = 0;
};

} // namespace kestrel
