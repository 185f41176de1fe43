// TClipBoard: the system clipboard for text, bitmaps and enhanced
// metafiles, opened by the object's window (oWnd: the one given, else the
// main window, else the default window). Text reaches the host's clipboard
// through the display driver.
//
// The setters (SetText, SetBitmap, SetMetaFile) open, empty, place and
// close, and answer .T. only when placing and closing both succeeded; a
// bitmap is placed as a copy. SetMetaFile leaves the clipboard as it was and
// answers .F. for a handle GDI does not know as an enhanced metafile. The
// getters open, read through GETCLPDATA and close: "" / 0 when the
// clipboard cannot be opened or the format is not there; GetBitmap's
// bitmap is a copy the caller deletes. SetData and GetData place and read
// nFormat without opening. IsEmpty answers .T. when the clipboard cannot
// be opened or nFormat is no number of the three formats.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"

#include <cstddef>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TCLIPBOARD_DATA(X)                                                                 \
    X(nFormat, rt::Value(1), 0)                                                                    \
    X(oWnd, rt::Value(), 0)

class TClipBoard : public rt::Object {
public:
    explicit TClipBoard(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TClipBoard():New( nFormat, oWnd )
    static rt::Ref<TClipBoard> make(rt::Args args = {});

    virtual rt::Value New(rt::Args args);
    virtual rt::Value Open(rt::Args args);
    virtual rt::Value Close(rt::Args args);
    virtual rt::Value Empty(rt::Args args);
    virtual rt::Value Clear(rt::Args args);
    virtual rt::Value End(rt::Args args);
    virtual rt::Value SetText(rt::Args args);
    virtual rt::Value SetBitmap(rt::Args args);
    virtual rt::Value SetMetaFile(rt::Args args);
    virtual rt::Value GetText(rt::Args args);
    virtual rt::Value GetBitmap(rt::Args args);
    virtual rt::Value GetMetaFile(rt::Args args);
    virtual rt::Value SetData(rt::Args args);
    virtual rt::Value GetData(rt::Args args);
    virtual rt::Value IsEmpty(rt::Args args);

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TCLIPBOARD_DATA) };

private:
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

    bool open();
    // Opens, empties, places `data` in `format` and closes.
    bool place(int format, const rt::Value& data);
    // Opens, reads `format` and closes; `fallback` when it cannot open.
    rt::Value read(int format, const rt::Value& fallback);

    static inline std::size_t base_ = 0;
};

} // namespace kestrel
