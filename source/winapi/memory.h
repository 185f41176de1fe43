// Text in global memory blocks, as the clipboard and DDE hand it over: a
// block made from a string with its terminating NUL, and the text of a block
// read up to its NUL and never past the block's end.
#pragma once

#include <win32/windows.h>

#include <string>
#include <string_view>

namespace kestrel {

// A block of `flags` (GMEM_MOVEABLE, ...) of the text's full length + 1
// bytes holding the text and a NUL; null when the memory cannot be had.
HGLOBAL text_block(std::string_view text, UINT flags);

// The text a block holds, up to its first NUL or its end; "" for a handle
// that is no block.
std::string block_text(HGLOBAL block);

} // namespace kestrel
