// Global and local memory. Win32 keeps one heap for both, and so do we.
//
// A fixed block's handle is its address; a moveable block lives in a handle
// table and is reached through GlobalLock, which counts. Both kinds are kept
// in one registry so that every call can tell a live block from a stale or
// foreign value without touching memory it does not own.
#include "platform/kernel/handle_table.h"

#include <win32/winbase.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace kestrel::kernel {
namespace {

struct Block {
    std::unique_ptr<std::byte[]> data; // null for a discarded (zero-size moveable) block
    std::size_t size = 0;
    std::size_t capacity = 0;
    UINT flags = 0;
    unsigned locks = 0;
    HandleValue handle = 0; // table handle of a moveable block, 0 when fixed
};

struct Heap {
    std::mutex mutex;
    HandleTable<Block> moveable{HandleKind::Global};
    std::unordered_map<const void*, std::unique_ptr<Block>> fixed;
    // Data address -> moveable handle, for GlobalHandle.
    std::unordered_map<const void*, HandleValue> by_address;
};

Heap& heap() {
    static Heap* h = new Heap; // outlives every static destructor that may free memory
    return *h;
}

bool allocate(Block& b, std::size_t size, bool zero) {
    std::size_t cap = std::max<std::size_t>(size, 1);
    std::unique_ptr<std::byte[]> data(new (std::nothrow) std::byte[cap]);
    if (!data)
        return false;
    if (zero)
        std::memset(data.get(), 0, cap);
    b.data = std::move(data);
    b.size = size;
    b.capacity = cap;
    return true;
}

// Finds the block behind a handle value; the heap lock must be held.
Block* find(Heap& h, HANDLE mem) {
    HandleValue v = to_value(mem);
    if (handle_kind(v) == HandleKind::Global)
        return h.moveable.get(v);
    auto it = h.fixed.find(mem);
    return it == h.fixed.end() ? nullptr : it->second.get();
}

HANDLE alloc(UINT flags, SIZE_T bytes) {
    Heap& h = heap();
    auto block = std::make_unique<Block>();
    bool zero = (flags & GMEM_ZEROINIT) != 0;
    block->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE);
    if (flags & GMEM_MOVEABLE) {
        if (bytes > 0 && !allocate(*block, bytes, zero)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::lock_guard lock(h.mutex);
        const void* addr = block->data.get();
        std::shared_ptr<Block> shared(std::move(block));
        HandleValue v = h.moveable.add(shared);
        if (!v) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        shared->handle = v;
        if (addr)
            h.by_address[addr] = v;
        return to_handle<HANDLE>(v);
    }
    if (!allocate(*block, bytes, zero)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* addr = block->data.get();
    std::lock_guard lock(h.mutex);
    h.fixed.emplace(addr, std::move(block));
    return addr;
}

HANDLE realloc_block(HANDLE mem, SIZE_T bytes, UINT flags) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = find(h, mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & GMEM_MODIFY) {
        // Only the discardable attribute can change; the block stays put.
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return mem;
    }
    bool is_moveable = b->handle != 0;
    bool zero = (flags & GMEM_ZEROINIT) != 0;
    std::size_t old_size = b->size;
    if (is_moveable && bytes == 0 && (flags & GMEM_MOVEABLE) && b->locks == 0) {
        // Shrinking an unlocked moveable block to nothing discards it; the
        // handle lives on and can be reallocated later.
        if (b->data)
            h.by_address.erase(b->data.get());
        b->data.reset();
        b->size = b->capacity = 0;
        return mem;
    }
    // In place whenever the capacity allows: a locked moveable block and a
    // fixed block may only move when the caller says so.
    if (b->data && bytes <= b->capacity) {
        if (zero && bytes > old_size)
            std::memset(b->data.get() + old_size, 0, bytes - old_size);
        b->size = bytes;
        return mem;
    }
    bool may_move = (is_moveable && b->locks == 0) || (flags & GMEM_MOVEABLE);
    if (!may_move && b->data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Block fresh;
    if (!allocate(fresh, bytes, zero)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (b->data)
        std::memcpy(fresh.data.get(), b->data.get(), std::min(old_size, bytes));
    if (is_moveable) {
        if (b->data)
            h.by_address.erase(b->data.get());
        b->data = std::move(fresh.data);
        b->size = fresh.size;
        b->capacity = fresh.capacity;
        h.by_address[b->data.get()] = b->handle;
        return mem;
    }
    // A fixed block that moves gets a new address, which is its new handle.
    auto moved = std::make_unique<Block>(std::move(fresh));
    moved->flags = b->flags;
    void* addr = moved->data.get();
    h.fixed.erase(mem);
    h.fixed.emplace(addr, std::move(moved));
    return addr;
}

SIZE_T block_size(HANDLE mem) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = find(h, mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

UINT block_flags(HANDLE mem) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = find(h, mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    UINT out = std::min(b->locks, 0xFFu) & GMEM_LOCKCOUNT;
    if (b->flags & GMEM_DISCARDABLE)
        out |= GMEM_DISCARDABLE;
    if (b->handle && !b->data)
        out |= GMEM_DISCARDED;
    return out;
}

LPVOID lock_block(HANDLE mem) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = find(h, mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!b->handle)
        return b->data.get();
    if (!b->data)
        return nullptr; // discarded: nothing to lock
    if (b->locks < 0xFF)
        ++b->locks;
    return b->data.get();
}

BOOL unlock_block(HANDLE mem) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = find(h, mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!b->handle)
        return TRUE; // fixed blocks are always locked, and stay so
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

HANDLE handle_of(LPCVOID p) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    if (h.fixed.count(p))
        return const_cast<LPVOID>(p);
    auto it = h.by_address.find(p);
    if (it != h.by_address.end())
        return to_handle<HANDLE>(it->second);
    // A moveable handle given back is its own handle.
    if (handle_kind(to_value(p)) == HandleKind::Global && h.moveable.contains(to_value(p)))
        return const_cast<LPVOID>(p);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HANDLE free_block(HANDLE mem) {
    if (!mem)
        return nullptr;
    Heap& h = heap();
    std::unique_ptr<Block> fixed;
    std::shared_ptr<Block> moveable;
    std::lock_guard lock(h.mutex);
    HandleValue v = to_value(mem);
    if (handle_kind(v) == HandleKind::Global) {
        moveable = h.moveable.remove(v);
        if (moveable && moveable->data)
            h.by_address.erase(moveable->data.get());
    } else if (auto it = h.fixed.find(mem); it != h.fixed.end()) {
        fixed = std::move(it->second);
        h.fixed.erase(it);
    }
    if (!fixed && !moveable) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    return nullptr;
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

namespace {
HANDLE alloc_checked(UINT flags, UINT valid, UINT heap_flags, SIZE_T bytes) {
    if (flags & ~valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return alloc(heap_flags, bytes);
}
} // namespace

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    return alloc_checked(uFlags, GMEM_VALID_FLAGS, uFlags, dwBytes);
}
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
    return realloc_block(hMem, dwBytes, uFlags);
}
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
    return block_size(hMem);
}
WINBASEAPI UINT WINAPI GlobalFlags(HGLOBAL hMem) {
    return block_flags(hMem);
}
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
    return lock_block(hMem);
}
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
    return unlock_block(hMem);
}
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
    return handle_of(pMem);
}
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
    return free_block(hMem);
}

// The local heap is the global one: the LMEM flags that matter share the
// GMEM values (LMEM_DISCARDABLE differs and is folded in).
namespace {
UINT local_flags(UINT f) {
    UINT out = f & (LMEM_MOVEABLE | LMEM_ZEROINIT | LMEM_MODIFY);
    if (f & LMEM_DISCARDABLE)
        out |= GMEM_DISCARDABLE;
    return out;
}
} // namespace

WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    return alloc_checked(uFlags, LMEM_VALID_FLAGS, local_flags(uFlags), uBytes);
}
WINBASEAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
    return realloc_block(hMem, uBytes, local_flags(uFlags));
}
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem) {
    return block_size(hMem);
}
WINBASEAPI UINT WINAPI LocalFlags(HLOCAL hMem) {
    UINT f = block_flags(hMem);
    if (f & GMEM_DISCARDABLE)
        f = (f & ~GMEM_DISCARDABLE) | LMEM_DISCARDABLE;
    return f;
}
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem) {
    return lock_block(hMem);
}
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem) {
    return unlock_block(hMem);
}
WINBASEAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem) {
    return handle_of(pMem);
}
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem) {
    return free_block(hMem);
}
