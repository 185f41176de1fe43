// The file dialog: CGETFILE and its forms, the open and save dialogs of the
// common dialogs asked for one file name or several.
//
// CGETFILE( cFileMask, [cTitle], [nFilterIndex], [cInitialDir], [lSave],
// [lLongNames], [nFlags], [cFileName] ) answers the chosen file's full
// name, or "" when the user cancels; with OFN_ALLOWMULTISELECT in nFlags the
// whole answer buffer (the folder and the names, as the dialog writes them).
// A mask "Bitmaps|*.bmp|All|*.*" gives the dialog's list of types; a mask
// without "|" is both the only pattern and the initial name. The dialog is
// owned by the active window. Whatever the flags, it never changes the
// current directory, and the save form asks before it answers a file that
// exists. An answer too long for the buffer is reported through the error
// block and answers "". CGETFILE32 is the same function.
//
// CGETFILEEX( same arguments ) lets the user choose several files and
// answers an array of their full names ({} when cancelled).
#pragma once

#include "runtime/value.h"
#include "source/classes/options.h"

#include <string>
#include <vector>

namespace kestrel {

#define KESTREL_CGETFILE_PARAMS(X)                                                                 \
    X(String, cFileMask)                                                                           \
    X(String, cTitle)                                                                              \
    X(Number, nFilterIndex)                                                                        \
    X(String, cInitialDir)                                                                         \
    X(Logical, lSave)                                                                              \
    X(Logical, lLongNames)                                                                         \
    X(Number, nFlags)                                                                              \
    X(String, cFileName)
KESTREL_OPTIONS(GetFileOptions, KESTREL_CGETFILE_PARAMS);

rt::Value cgetfile(rt::Args args);
std::string cgetfile(const GetFileOptions& options);

rt::Value cgetfile_ex(rt::Args args);
std::vector<std::string> cgetfile_ex(const GetFileOptions& options);

// The filter index the last dialog ended with (1 before any).
int last_filter_index();

} // namespace kestrel
