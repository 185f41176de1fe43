// The window registry (window object <-> slot, slot kept in the window's
// user data), the default window, the table of modeless dialogs that the
// loops feed to IsDialogMessage, and the stack of running modal dialogs.
//
// A window class gets Link([lSubclass]) and UnLink() with
// add_link_methods(cls), or calls link_window / unlink_window from its own
// methods. Link puts the object into the first free slot (or a new one),
// stores the slot number in the window's GWLP_USERDATA and subclasses the
// window with the bridge procedure (dispatch.h), keeping the old procedure
// in nOldProc. UnLink, called from Destroy (WM_DESTROY), finds the slot by
// object identity.
//
// Natives: OWNDFROMHWND, WNDMAIN, GETALLWIN, NWINDOWS, SETWNDDEFAULT (alias
// _SETWNDDEFAUL), GETWNDDEFAULT, SCANPARENTS, WNDPARENTS, XCHANGEPROC,
// RESTPROC, XFREEPROC; the modeless table's REGDIALOG, CANREGDIALOG and
// DEREGDIALOG (1500 entries).
//
// GUI thread only. All of it lives in one RegistryState that tests reset.
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kestrel {

// The member and method names the registry and the bridge use, interned
// once.
struct WindowSymbols {
    rt::Symbol hwnd = rt::intern("HWND");
    rt::Symbol old_proc = rt::intern("NOLDPROC");
    rt::Symbol set_old_proc = rt::intern("_NOLDPROC");
    rt::Symbol handle_event = rt::intern("HANDLEEVENT");
};
const WindowSymbols& window_symbols();

// ---------------------------------------------------------------------------
// Window registry

// Link: a window object takes a slot (the first free one, or a new one) and,
// when `subclass`, its window is subclassed through XCHANGEPROC with the
// previous procedure kept in nOldProc. Nothing happens while hWnd is 0. An
// object already in a slot keeps it and is never subclassed twice. Answers
// the slot, or 0.
std::int64_t link_window(rt::Object& obj, bool subclass = true);
// UnLink: gives the window its previous procedure back and frees the
// object's slot. An object that holds no slot (a modal dialog) is left alone.
void unlink_window(rt::Object& obj);
// Registers Link([lSubclass]) and UnLink() as methods of a window class.
void add_link_methods(rt::Class& cls);

// The slot that holds the object, or 0.
std::int64_t slot_of(const rt::Object& obj) noexcept;
// The object in a slot (1-based), or nullptr for a free or unknown slot.
rt::Object* slot_object(std::int64_t slot) noexcept;

// OWNDFROMHWND: the object of the first slot whose hWnd is `h` (NIL if none).
rt::Value object_from_hwnd(HWND h);
// WNDMAIN: the object whose window is the application window.
rt::Value main_window_object();

// XCHANGEPROC / RESTPROC.
WNDPROC exchange_proc(HWND h, std::int64_t slot);
WNDPROC restore_proc(HWND h, WNDPROC previous);

// SCANPARENTS: the ancestors of a window, nearest first, up to the dialog or
// framework window that ends the chain.
std::vector<HWND> scan_parents(HWND h);

// ---------------------------------------------------------------------------
// Modeless dialogs

inline constexpr std::size_t kModelessCapacity = 1500;

bool register_dialog(HWND dlg);
bool can_register_dialog() noexcept;
bool deregister_dialog(HWND dlg);
// Whether one of the registered dialogs consumed the message
// (IsDialogMessage), the one that took the last message tried first.
bool dialog_message(MSG& msg);

// ---------------------------------------------------------------------------
// Modal dialogs

// The stack of running modal calls, innermost last. It grows as deep as the
// calls nest, so every push has its pop.
void modal_push(rt::Value dialog);
void modal_pop();
// The object of the entry bound to `dlg`; failing that the innermost entry
// binds to it if it has no window yet. NIL when neither.
rt::Value modal_lookup(HWND dlg);

// Pushes for the life of a modal call (DIALOGBOX, DIALOGBOXINDIRECT).
class ModalScope {
public:
    explicit ModalScope(rt::Value dialog) { modal_push(std::move(dialog)); }
    ~ModalScope() { modal_pop(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// The dialog object whose modeless creation call (CREATEDLG,
// CREATEDLGINDIRECT) is running, for the life of that call. Calls nest: a
// page created from its dialog's WM_INITDIALOG gets its own entry.
class ModelessCreation {
public:
    explicit ModelessCreation(rt::Value dialog);
    ~ModelessCreation();
    ModelessCreation(const ModelessCreation&) = delete;
    ModelessCreation& operator=(const ModelessCreation&) = delete;
};
// The object ModelessDlgProc may call for `dlg`: the dialog of a running
// creation call bound to that window, or else the innermost call's dialog,
// which binds to the first window it sees. Nullptr otherwise.
rt::Object* modeless_creation_object(HWND dlg);

// ---------------------------------------------------------------------------

struct ModalEntry {
    HWND hwnd = nullptr; // bound on the dialog's first message
    rt::Value dialog;
};
struct CreationEntry {
    HWND hwnd = nullptr;
    rt::Value dialog;
};

struct RegistryState {
    rt::Ref<rt::Array> windows = rt::make_ref<rt::Array>(); // objects, 0 for free slots
    rt::Value default_window;
    std::array<HWND, kModelessCapacity> modeless{};
    std::uint16_t highest = 0;
    HWND cache = nullptr;
    std::vector<ModalEntry> modal;
    std::vector<CreationEntry> creating;

    void reset() {
        windows = rt::make_ref<rt::Array>();
        default_window = {};
        modeless.fill(nullptr);
        highest = 0;
        cache = nullptr;
        modal.clear();
        creating.clear();
    }
};
RegistryState& registry_state();

} // namespace kestrel
