// The window registry, the modeless dialog table and the modal stack.
#include "source/winapi/registry.h"

#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"

#include "runtime/lib/text.h"

#include <algorithm>
#include <string>

namespace kestrel {

// Ties window objects of the runtime to native window handles and keeps the tables that message
// delivery consults. link_window gives an object a 1-based slot, stores that number in the
// window's user data and puts bridge_proc in place of the old procedure; unlink_window restores
// the procedure and vacates the slot. Modeless dialogs sit in a fixed table that dialog_message
// walks. Two stacks, for modal dialogs and for modeless ones being created, match a new window
// handle to the object waiting for it. Everything shares one RegistryState, built on first use.
RegistryState& registry_state() {
    static RegistryState state;
    return state;
}

const WindowSymbols& window_symbols() {
    static const WindowSymbols syms;
    return syms;
}

namespace {

HWND hwnd_of(rt::Object& obj) {
    // A class without the member is no window (the send would raise).
    if (!obj.cls().lookup(window_symbols().hwnd))
        return nullptr;
    return value_handle<HWND>(rt::send(obj, window_symbols().hwnd));
}

// Handles come as numbers or as window objects.
HWND hwnd_arg(const rt::Value& v) {
    if (rt::Object* o = v.object_ptr())
        return hwnd_of(*o);
    return value_handle<HWND>(v);
}

WNDPROC proc_of(const rt::Value& v) {
    return reinterpret_cast<WNDPROC>(static_cast<std::intptr_t>(v.as_int()));
}

rt::Value proc_value(WNDPROC p) {
    return rt::Value::integer(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p)));
}

// A failed call gives a count of 0 and so an empty name. Upper case lets scan_parents compare
// class names without regard to case.
std::string upper_class_name(HWND h) {
    char name[256] = {};
    int n = GetClassNameA(h, name, static_cast<int>(sizeof name));
    return rt::lib::upper(std::string_view(name, n > 0 ? std::size_t(n) : 0));
}

} // namespace

// ---------------------------------------------------------------------------
// Window registry

std::int64_t slot_of(const rt::Object& obj) noexcept {
    const auto& items = registry_state().windows->items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].object_ptr() == &obj)
            return static_cast<std::int64_t>(i + 1);
    return 0;
}

rt::Object* slot_object(std::int64_t slot) noexcept {
    const auto& items = registry_state().windows->items();
    // The number may come straight from a window's user data, so it can be anything. Testing for
    // less than 1 first keeps a negative value from turning into a huge index.
    if (slot < 1 || std::size_t(slot) > items.size())
        return nullptr;
    return items[std::size_t(slot - 1)].object_ptr();
}

// Returns the object's slot, or 0 when it has no window handle. An object first linked without
// subclassing keeps its slot and can be subclassed by a later call.
std::int64_t link_window(rt::Object& obj, bool subclass) {
    HWND h = hwnd_of(obj);
    if (!h)
        return 0;
    auto& items = registry_state().windows->items();
    std::int64_t slot = slot_of(obj);
    if (!slot) {
        // Vacated slots are refilled, never removed, because subclassed windows carry their slot
        // number. With slot 2 of 3 vacated, the next object gets 2.
        auto free = std::find_if(items.begin(), items.end(),
                                 [](const rt::Value& v) { return !v.is_object(); });
        if (free == items.end()) {
            items.push_back(obj.self_value());
            slot = static_cast<std::int64_t>(items.size());
        } else {
            *free = obj.self_value();
            slot = static_cast<std::int64_t>(free - items.begin()) + 1;
        }
    } else if (!rt::send(obj, window_symbols().old_proc).is_nil()) {
        // Subclassing again would make the bridge its own previous
        // procedure, and every unhandled message would loop.
        return slot;
    }
    if (subclass) {
        const rt::Value old[] = {proc_value(exchange_proc(h, slot))};
        rt::send(obj, window_symbols().set_old_proc, rt::Args(std::span<const rt::Value>(old)));
    }
    return slot;
}

void unlink_window(rt::Object& obj) {
    const std::int64_t slot = slot_of(obj);
    if (!slot)
        return;
    // The registry may hold the last reference; keep the object alive until
    // its slot is written.
    rt::Ref<rt::Object> keep(&obj);
    HWND h = hwnd_of(obj);
    rt::Value old = rt::send(obj, window_symbols().old_proc);
    // The saved procedure is cleared to NIL after the restore, because link_window takes any other
    // value to mean the window is still subclassed.
    if (!old.is_nil() && h) {
        restore_proc(h, proc_of(old));
        const rt::Value nil[] = {rt::Value()};
        rt::send(obj, window_symbols().set_old_proc, rt::Args(std::span<const rt::Value>(nil)));
    }
    // Handlers may have grown the registry meanwhile; the slot number holds.
    registry_state().windows->items()[std::size_t(slot - 1)] = rt::Value(0);
    // XFREEPROC, the release step of XCHANGEPROC, has nothing to release.
}

// Link() and Link(NIL) subclass the window, while Link(.F.) only registers the object.
void add_link_methods(rt::Class& cls) {
    cls.add_method("Link", [](rt::Object& self, rt::Args a) -> rt::Value {
        link_window(self, a[0].is_nil() || a[0].logical());
        return {};
    });
    cls.add_method("UnLink", [](rt::Object& self, rt::Args) -> rt::Value {
        unlink_window(self);
        return {};
    });
}

rt::Value object_from_hwnd(HWND h) {
    // Copy the slot values: a send of hWnd may run code that changes the
    // registry.
    const std::vector<rt::Value> items = registry_state().windows->items();
    for (const rt::Value& v : items)
        if (rt::Object* o = v.object_ptr(); o && hwnd_of(*o) == h)
            return v;
    return {};
}

rt::Value main_window_object() {
    HWND app = app_window();
    // Without this test a null handle would match the first object whose own handle is 0.
    if (!app)
        return {};
    return object_from_hwnd(app);
}

// The slot is stored before the procedure is swapped, so it is in place when bridge_proc gets its
// first message. The replaced procedure is returned for a later restore_proc.
WNDPROC exchange_proc(HWND h, std::int64_t slot) {
    SetWindowLongPtrA(h, GWLP_USERDATA, static_cast<LONG_PTR>(slot));
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&bridge_proc)));
}

WNDPROC restore_proc(HWND h, WNDPROC previous) {
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous)));
}

// Collects the parents from the nearest outward, without h itself. A parent with BROWSE in its
// class name ends the walk and is left out, whereas a final dialog or framework window is
// included: a button on a panel in a TWINDOW gives {panel, window}.
std::vector<HWND> scan_parents(HWND h) {
    std::vector<HWND> chain;
    while (h) {
        HWND p = GetParent(h);
        if (!p)
            break;
        const std::string c = upper_class_name(p);
        if (c.find("BROWSE") != std::string::npos)
            break;
        chain.push_back(p);
        // #32770 is the Windows dialog class. A dialog with WS_CHILD, such as a page inside
        // another dialog, does not end the walk, so the enclosing dialog is reached too.
        if (c == "#32770" && !(GetWindowLongA(p, GWL_STYLE) & WS_CHILD))
            break;
        // The framework's top-level and MDI child classes end the chain; the
        // names are compared whole.
        if (c == "TMDICHILD" || c == "TWINDOW")
            break;
        h = p;
    }
    return chain;
}

// ---------------------------------------------------------------------------
// Modeless dialogs

bool register_dialog(HWND dlg) {
    if (!dlg)
        return false;
    // The first empty entry is used, and a full table makes the call fail. dialog_message scans no
    // further than highest, so it must not fall below an occupied entry.
    auto& s = registry_state();
    auto free = std::find(s.modeless.begin(), s.modeless.end(), nullptr);
    if (free == s.modeless.end())
        return false;
    *free = dlg;
    const auto index = static_cast<std::uint16_t>(free - s.modeless.begin());
    if (index > s.highest)
        s.highest = index;
    return true;
}

bool can_register_dialog() noexcept {
    const auto& m = registry_state().modeless;
    return std::find(m.begin(), m.end(), nullptr) != m.end();
}

bool deregister_dialog(HWND dlg) {
    if (!dlg)
        return false;
    auto& s = registry_state();
    auto it = std::find(s.modeless.begin(), s.modeless.end(), dlg);
    if (it == s.modeless.end())
        return false;
    *it = nullptr;
    // Otherwise dialog_message would go on offering messages to a dialog that is no longer
    // registered.
    if (s.cache == dlg)
        s.cache = nullptr;
    const auto index = static_cast<std::size_t>(it - s.modeless.begin());
    if (index == s.highest) {
        // Lowers highest to the next occupied entry: with 0, 1 and 4 in use, removing 4 leaves 1.
        // The condition tests before it decrements, so the unsigned index reaches 0 without
        // wrapping.
        for (std::size_t i = index; i-- > 0;) {
            if (s.modeless[i]) {
                s.highest = static_cast<std::uint16_t>(i);
                break;
            }
        }
    }
    return true;
}

namespace {

// Whether the message is for a registered modeless dialog or one of its
// controls.
bool for_a_dialog(const MSG& msg) {
    const auto& s = registry_state();
    for (std::size_t i = 0; i <= s.highest && i < kModelessCapacity; ++i)
        if (HWND dlg = s.modeless[i]; dlg && (msg.hwnd == dlg || IsChild(dlg, msg.hwnd)))
            return true;
    return false;
}

} // namespace

bool dialog_message(MSG& msg) {
    auto& s = registry_state();
    // A modeless dialog's keys pass the message-filter hooks first, as a
    // modal dialog's loop passes them (the folder takes its page keys there).
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.hwnd &&
        for_a_dialog(msg) && CallMsgFilterA(&msg, MSGF_DIALOGBOX))
        return true;
    if (s.cache && IsDialogMessageA(s.cache, &msg))
        return true;
    for (std::size_t i = 0; i <= s.highest && i < kModelessCapacity; ++i) {
        HWND dlg = s.modeless[i];
        if (!dlg)
            continue;
        if (IsDialogMessageA(dlg, &msg)) {
            s.cache = dlg;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Modal dialogs

void modal_push(rt::Value dialog) {
    // The entry starts without a handle, and modal_lookup fills it in. The push must therefore
    // come before the dialog's first message.
    registry_state().modal.push_back({nullptr, std::move(dialog)});
}

void modal_pop() {
    auto& modal = registry_state().modal;
    if (!modal.empty())
        modal.pop_back();
}

// Searches the innermost dialog first. An unknown handle is bound to the top entry if that has
// none yet: with A bound to h1 and B just pushed, the first lookup of h2 binds B, and h1 still
// finds A.
rt::Value modal_lookup(HWND dlg) {
    auto& modal = registry_state().modal;
    for (auto it = modal.rbegin(); it != modal.rend(); ++it)
        if (it->hwnd == dlg)
            return it->dialog;
    if (!modal.empty() && !modal.back().hwnd && modal.back().dialog.is_object()) {
        modal.back().hwnd = dlg;
        return modal.back().dialog;
    }
    return {};
}

// The object must live for the whole creation call. Nested ones must end in reverse order, since
// the destructor drops the last entry without checking whose it is.
ModelessCreation::ModelessCreation(rt::Value dialog) {
    registry_state().creating.push_back({nullptr, std::move(dialog)});
}

ModelessCreation::~ModelessCreation() {
    registry_state().creating.pop_back();
}

rt::Object* modeless_creation_object(HWND dlg) {
    auto& creating = registry_state().creating;
    if (creating.empty() || !dlg)
        return nullptr;
    // A dialog whose creation call encloses the running one (a page made
    // from its dialog's WM_INITDIALOG) still answers for its own window.
    for (auto it = creating.rbegin(); it != creating.rend(); ++it)
        if (it->hwnd == dlg)
            return it->dialog.object_ptr();
    // Only the innermost creation can claim a new window, and only once; after that, other unknown
    // handles get null instead of the wrong object.
    CreationEntry& e = creating.back();
    if (e.hwnd)
        return nullptr;
    // A window the bridge already serves belongs to another object.
    if (slot_object(GetWindowLongPtrA(dlg, GWLP_USERDATA)) &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrA(dlg, GWLP_WNDPROC)) == &bridge_proc)
        return nullptr;
    e.hwnd = dlg;
    return e.dialog.object_ptr();
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

rt::Value array_of_handles(const std::vector<HWND>& hs) {
    rt::Ref<rt::Array> a = rt::make_ref<rt::Array>();
    for (HWND h : hs)
        a->push_back(handle_value(h));
    return rt::Value(a);
}

rt::Value OWNDFROMHWND(rt::Args a) {
    return object_from_hwnd(value_handle<HWND>(a[0]));
}
rt::Value WNDMAIN(rt::Args) {
    return main_window_object();
}
rt::Value GETALLWIN(rt::Args) {
    return rt::Value(registry_state().windows);
}
// Counts slots, vacated ones included, so the number can exceed that of the linked objects.
rt::Value NWINDOWS(rt::Args) {
    return rt::Value::integer(static_cast<std::int64_t>(registry_state().windows->size()));
}
rt::Value SETWNDDEFAULT(rt::Args a) {
    registry_state().default_window = a[0];
    return {};
}
rt::Value GETWNDDEFAULT(rt::Args) {
    return registry_state().default_window;
}
rt::Value SCANPARENTS(rt::Args a) {
    return array_of_handles(scan_parents(hwnd_arg(a[0])));
}
// True when the two chains share a window. A window is not part of its own chain, so one without a
// parent or owner matches nothing, not even its own child.
rt::Value WNDPARENTS(rt::Args a) {
    const std::vector<HWND> one = scan_parents(hwnd_arg(a[0]));
    const std::vector<HWND> two = scan_parents(hwnd_arg(a[1]));
    for (HWND h : one)
        if (std::find(two.begin(), two.end(), h) != two.end())
            return true;
    return false;
}
// Changes only the native window: the registry and the object are not updated, so the caller must
// keep the returned procedure for RESTPROC.
rt::Value XCHANGEPROC(rt::Args a) {
    return proc_value(exchange_proc(value_handle<HWND>(a[0]), a[1].as_int()));
}
rt::Value RESTPROC(rt::Args a) {
    return proc_value(restore_proc(value_handle<HWND>(a[0]), proc_of(a[1])));
}
rt::Value XFREEPROC(rt::Args) {
    return {};
}
rt::Value REGDIALOG(rt::Args a) {
    return register_dialog(value_handle<HWND>(a[0]));
}
rt::Value CANREGDIALOG(rt::Args) {
    return can_register_dialog();
}
rt::Value DEREGDIALOG(rt::Args a) {
    return deregister_dialog(value_handle<HWND>(a[0]));
}

const rt::FunctionRegistrar reg_ownd("OWNDFROMHWND", &OWNDFROMHWND);
const rt::FunctionRegistrar reg_main("WNDMAIN", &WNDMAIN);
const rt::FunctionRegistrar reg_all("GETALLWIN", &GETALLWIN);
const rt::FunctionRegistrar reg_n("NWINDOWS", &NWINDOWS);
const rt::FunctionRegistrar reg_setdef("SETWNDDEFAULT", &SETWNDDEFAULT);
const rt::FunctionRegistrar reg_setdef_alias("_SETWNDDEFAUL", &SETWNDDEFAULT);
const rt::FunctionRegistrar reg_getdef("GETWNDDEFAULT", &GETWNDDEFAULT);
const rt::FunctionRegistrar reg_scan("SCANPARENTS", &SCANPARENTS);
const rt::FunctionRegistrar reg_parents("WNDPARENTS", &WNDPARENTS);
const rt::FunctionRegistrar reg_xchange("XCHANGEPROC", &XCHANGEPROC);
const rt::FunctionRegistrar reg_rest("RESTPROC", &RESTPROC);
const rt::FunctionRegistrar reg_xfree("XFREEPROC", &XFREEPROC);
const rt::FunctionRegistrar reg_regdlg("REGDIALOG", &REGDIALOG);
const rt::FunctionRegistrar reg_canreg("CANREGDIALOG", &CANREGDIALOG);
const rt::FunctionRegistrar reg_dereg("DEREGDIALOG", &DEREGDIALOG);

} // namespace

} // namespace kestrel
