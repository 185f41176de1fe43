// DDE messages' data: command blocks, global atoms and the acknowledgement's
// lParam, for both ends of a conversation.
//
// Natives: DDECOMMAND( cText ) answers a shareable movable block
// (GMEM_DDESHARE | GMEM_MOVEABLE) of the text's full length + 1 bytes
// holding the text and its NUL (0 when memory cannot be had);
// DDEGETCOMMAND( hMem ) the text of a block, up to its NUL and never past
// the block. GLOBALADDATOM( cName ), GLOBALGETATOMNAME( nAtom ) and
// GLOBALDELATOM( nAtom ) answer what the Win32 calls answer.
//
// An acknowledgement's lParam is 64 bits here (there is no PackDDElParam):
// the status word (fAck 0x8000, fBusy 0x4000, the application's code in the
// low byte) takes the low 32 bits and a memory handle, whole, the high 32.
#pragma once

#include <win32/windows.h>

#include <cstdint>
#include <string>

namespace kestrel {

inline constexpr std::uint32_t kDdeAckPositive = 0x8000;
inline constexpr std::uint32_t kDdeAckBusy = 0x4000;

// The name of a global atom; "" for none.
std::string atom_name(ATOM atom);

inline LPARAM dde_ack_lparam(std::uint32_t status, HGLOBAL block) noexcept {
    const auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    return static_cast<LPARAM>(static_cast<std::uint64_t>(status) | (handle << 32));
}
inline std::uint32_t dde_ack_status(LPARAM lp) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(lp) & 0xFFFF);
}
inline HGLOBAL dde_ack_block(LPARAM lp) noexcept {
    return reinterpret_cast<HGLOBAL>(
        static_cast<std::uintptr_t>(static_cast<std::uint64_t>(lp) >> 32));
}

} // namespace kestrel
