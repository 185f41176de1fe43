// The bytes of one resource of a module, for the USER loaders.
#pragma once

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <cstdint>
#include <span>

namespace kestrel::user::services {

// The data of resource `name` of ordinal type `type`, or an empty span with
// ERROR_RESOURCE_NAME_NOT_FOUND (or ERROR_INVALID_HANDLE) set.
// Valid while the module keeps its resources.
template <class C>
std::span<const BYTE> resource_data(HINSTANCE inst, const C* name, WORD type) {
    HRSRC r;
    if constexpr (sizeof(C) == 1)
        r = FindResourceA(inst, name, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(type)));
    else
        r = FindResourceW(inst, name, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(type)));
    if (!r) {
        // USER has always reported any missing resource as a missing name
        // (a module without resources included); callers test for it.
        DWORD e = GetLastError();
        if (e >= ERROR_RESOURCE_DATA_NOT_FOUND && e <= ERROR_RESOURCE_LANG_NOT_FOUND)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return {};
    }
    auto* p = static_cast<const BYTE*>(LockResource(LoadResource(inst, r)));
    DWORD n = SizeofResource(inst, r);
    if (!p || n == 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return {};
    }
    return {p, n};
}

} // namespace kestrel::user::services
