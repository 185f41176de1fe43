// Keyboard accelerator tables and TranslateAccelerator.
#include "platform/user/services/services.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"

#include <win32/winnls.h>

#include <memory>
#include <utility>
#include <vector>

namespace kestrel::user::services {
namespace {

// Order matters: TranslateAcceleratorW searches from the front and stops at the first match.
struct AccelTable {
    std::vector<ACCEL> entries;
};

// Created on first use and never deleted, so no destructor runs for it at exit.
kernel::HandleTable<AccelTable>& tables() {
    static auto* t = new kernel::HandleTable<AccelTable>(kernel::HandleKind::Accel);
    return *t;
}

constexpr BYTE kKnownFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;
// System-menu commands go out as WM_SYSCOMMAND.
constexpr WORD kFirstSystemCommand = 0xF000;

// GetKeyState sets the high bit of its SHORT while the key is down, which makes it negative; the
// toggle bit does not affect the sign.
bool down(int vk) {
    return GetKeyState(vk) < 0;
}

// Tests one entry against one message. Virtual-key entries match only key-down messages, character
// entries only WM_CHAR and WM_SYSCHAR, so an entry cannot fire on both the key press and the
// character made from it.
bool matches(const ACCEL& a, const MSG& m) {
    // A system key or character message counts as Alt down, whatever the key state says.
    bool alt = m.message == WM_SYSKEYDOWN || m.message == WM_SYSCHAR || down(VK_MENU);
    if (a.fVirt & FVIRTKEY) {
        if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
            return false;
        if (a.key != static_cast<WORD>(m.wParam))
            return false;
        // Modifiers must agree both ways: an entry with only FCONTROL matches Ctrl+S but not
        // Ctrl+Shift+S, because Shift is down without being asked for.
        return ((a.fVirt & FSHIFT) != 0) == down(VK_SHIFT) &&
               ((a.fVirt & FCONTROL) != 0) == down(VK_CONTROL) && ((a.fVirt & FALT) != 0) == alt;
    }
    // A character accelerator: the character alone, with Alt as it says.
    if (m.message != WM_CHAR && m.message != WM_SYSCHAR)
        return false;
    // FSHIFT and FCONTROL are ignored here, since those keys have already shaped the character.
    return a.key == static_cast<WORD>(m.wParam) && ((a.fVirt & FALT) != 0) == alt;
}

// Where a command sits in a menu: the popups from the bar down to the one
// that holds it, each with its position in its parent.
using PopupChain = std::vector<std::pair<HMENU, int>>;

bool find_command(HMENU m, UINT cmd, PopupChain& chain, int depth) {
    const int n = GetMenuItemCount(m);
    for (int i = 0; i < n; ++i) {
        HMENU sub = GetSubMenu(m, i);
        if (!sub) {
            if (GetMenuItemID(m, i) == cmd)
                return true;
            continue;
        }
        chain.emplace_back(sub, i);
        if (depth < 32 && find_command(sub, cmd, chain, depth + 1))
            return true;
        chain.pop_back();
    }
    return false;
}

// A command of the window's menu is announced as if the menu opened
// (unless the window is disabled or the mouse is captured), and does not
// fire while its item is disabled or the window is minimised.
bool menu_lets_command(HWND hwnd, UINT cmd) {
    HMENU bar = GetMenu(hwnd);
    PopupChain chain;
    if (!bar || !find_command(bar, cmd, chain, 0))
        return true;
    if (IsWindowEnabled(hwnd) && !GetCapture()) {
        SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        for (const auto& [sub, pos] : chain)
            if (IsWindow(hwnd))
                SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub),
                             MAKELPARAM(pos, FALSE));
    }
    if (!IsWindow(hwnd) || IsIconic(hwnd))
        return false;
    UINT state = GetMenuState(bar, cmd, MF_BYCOMMAND);
    return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

// Character keys of the "A" calls are in the ANSI code page; the table
// holds them in UTF-16, as the "W" calls give them.
WORD char_to_wide(WORD key) {
    if (key > 0xff)
        return key;
    CHAR c = static_cast<CHAR>(key);
    WCHAR w = 0;
    return MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1) == 1 ? static_cast<WORD>(w) : key;
}

WORD char_to_ansi(WORD key) {
    WCHAR w = static_cast<WCHAR>(key);
    CHAR c = 0;
    BOOL defaulted = FALSE;
    if (WideCharToMultiByte(CP_ACP, 0, &w, 1, &c, 1, nullptr, &defaulted) == 1 && !defaulted)
        return static_cast<WORD>(static_cast<unsigned char>(c));
    return key;
}

} // namespace

void reset_accelerators() {
    for (auto h : tables().handles())
        tables().remove(h);
}

} // namespace kestrel::user::services

using namespace kestrel;
using namespace kestrel::user::services;

HACCEL WINAPI CreateAcceleratorTableW(LPACCEL entries, int count) {
    if (!kernel::gui_thread_check("CreateAcceleratorTableW"))
        return nullptr;
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The table holds its own copy, so the caller may reuse or free the array afterwards.
    auto t = std::make_shared<AccelTable>();
    t->entries.assign(entries, entries + count);
    // Other flag bits are dropped on the way in, so CopyAcceleratorTableW does not return them.
    for (ACCEL& a : t->entries)
        a.fVirt &= kKnownFlags;
    kernel::HandleValue h = tables().add(std::move(t));
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return kernel::to_handle<HACCEL>(h);
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count) {
    if (!entries || count <= 0)
        return CreateAcceleratorTableW(entries, count);
    std::vector<ACCEL> wide(entries, entries + count);
    for (ACCEL& a : wide)
        if (!(a.fVirt & FVIRTKEY))
            a.key = char_to_wide(a.key);
    return CreateAcceleratorTableW(wide.data(), count);
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL table) {
    if (!kernel::gui_thread_check("DestroyAcceleratorTable"))
        return FALSE;
    if (!tables().remove(kernel::to_value(table))) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int WINAPI CopyAcceleratorTableW(HACCEL table, LPACCEL out, int count) {
    if (!kernel::gui_thread_check("CopyAcceleratorTableW"))
        return 0;
    AccelTable* t = tables().get(kernel::to_value(table));
    if (!t) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    int n = static_cast<int>(t->entries.size());
    if (!out)
        return n;
    if (count <= 0)
        return 0;
    int copied = std::min(n, count);
    std::copy_n(t->entries.begin(), copied, out);
    return copied;
}

int WINAPI CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count) {
    int n = CopyAcceleratorTableW(table, out, count);
    if (out)
        for (int i = 0; i < n; ++i)
            if (!(out[i].fVirt & FVIRTKEY))
                out[i].key = char_to_ansi(out[i].key);
    return n;
}

int WINAPI TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg) {
    if (!kernel::gui_thread_check("TranslateAcceleratorW"))
        return 0;
    AccelTable* t = tables().get(kernel::to_value(table));
    if (!t) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!msg)
        return 0;
    for (const ACCEL& a : t->entries) {
        if (!matches(a, *msg))
            continue;
        if (a.cmd >= kFirstSystemCommand)
            SendMessageW(hwnd, WM_SYSCOMMAND, a.cmd, 0);
        else if (menu_lets_command(hwnd, a.cmd))
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

int WINAPI TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
    // An "A" loop's characters are ANSI; the table's are UTF-16.
    if (!msg || (msg->message != WM_CHAR && msg->message != WM_SYSCHAR))
        return TranslateAcceleratorW(hwnd, table, msg);
    MSG wide = *msg;
    wide.wParam = char_to_wide(static_cast<WORD>(msg->wParam));
    return TranslateAcceleratorW(hwnd, table, &wide);
}
