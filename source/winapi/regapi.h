// The registry natives: REGOPENKEYEX, REGCREATEKEY, REGQUERYVALUEEX,
// REGSETVALUEEX, REGDELETEKEY and REGCLOSEKEY over ADVAPI32. Each answers
// the API's result code; arguments that receive a result are passed by
// reference (rt::make_reference) and assigned through.
//
//   REGOPENKEYEX( hKey, cSubKey, nAccess, @hResult )
//   REGCREATEKEY( hKey, cSubKey, @hResult )
//   REGQUERYVALUEEX( hKey, cName, @nType, @cData, @nSize ): the whole value,
//       however long (its size is asked first); cData gets its bytes
//   REGSETVALUEEX( hKey, cName, nType, cData, nLen ): the first nLen bytes
//       of cData (all of them when nLen is NIL); nLen past the end of cData,
//       or a REG_DWORD of other than 4 bytes (a REG_QWORD of other than 8),
//       fails with ERROR_INVALID_PARAMETER
//   REGDELETEKEY( hKey, cSubKey ), REGCLOSEKEY( hKey )
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>

#include <string>

namespace kestrel {

rt::Value REGOPENKEYEX(rt::Args a);
rt::Value REGCREATEKEY(rt::Args a);
rt::Value REGQUERYVALUEEX(rt::Args a);
rt::Value REGSETVALUEEX(rt::Args a);
rt::Value REGDELETEKEY(rt::Args a);
rt::Value REGCLOSEKEY(rt::Args a);

// A value's type and bytes, read whole: its size first, then the data.
struct RegData {
    LONG error = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::string bytes; // strings in the ANSI page, as the A functions give them
};
RegData reg_query(HKEY key, const std::string& name);

// Writes a value after checking the size its type needs.
LONG reg_set(HKEY key, const std::string& name, DWORD type, const std::string& bytes);

} // namespace kestrel
