// Text in global memory blocks.
#include "source/winapi/memory.h"

#include <cstring>

namespace kestrel {

HGLOBAL text_block(std::string_view text, UINT flags) {
    // The extra byte is for the closing NUL.
    HGLOBAL block = GlobalAlloc(flags, text.size() + 1);
    if (!block)
        return nullptr;
    auto* p = static_cast<char*>(GlobalLock(block));
    if (!p) {
        // Freed here because the caller gets only null and could not release it.
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    GlobalUnlock(block);
    return block;
}

std::string block_text(HGLOBAL block) {
    const SIZE_T size = GlobalSize(block);
    const auto* p = static_cast<const char*>(GlobalLock(block));
    if (!p)
        return {};
    // The view is bounded by the block's size; without a NUL, find answers npos and substr takes
    // it all. The copy is made before the unlock.
    const std::string_view all(p, size);
    std::string text(all.substr(0, all.find('\0')));
    GlobalUnlock(block);
    return text;
}

} // namespace kestrel
