// TWindow: the event methods the dispatcher sends, focus navigation among
// the child controls, the reflection of control notifications back to the
// controls, menu routing, the DDE server side, tooltips and the message-bar
// text that follows the mouse.
//
// Menus, scroll bars, message bars, radio groups, timers and help are
// reached by the messages and natives they answer (source/winapi/kit.h);
// a path whose class or native is not there does nothing.
#include "source/classes/window.h"

#include "runtime/lib/keys.h"

#include "source/winapi/create.h"
#include "source/winapi/dde.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/memory.h"
#include "source/winapi/menu_draw.h"
#include "source/winapi/palette.h"
#include "source/winapi/registry.h"
#include "source/winapi/tooltip.h"

#include "runtime/frame.h"

#include <win32/commctrl.h>
#include <win32/shellapi.h>
#include <win32/wingdi.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kestrel {

namespace {

using rt::Args;
using rt::Symbol;
using rt::Value;

// Close by double click on the system menu box.
constexpr WPARAM kCloseByDoubleClick = 0xF063;
constexpr std::int64_t kNoControlId = 0xFFFF;
// The notification code the framework's own list controls send for a new
// selection.
constexpr int kSelChange = 103;
// Key data bit of an extended key.
constexpr std::int64_t kExtendedKey = 0x01000000;

// The tooltip holder's look.
constexpr std::int64_t kTipHolderStyle = std::int64_t(WS_POPUP) | WS_BORDER;
constexpr std::int64_t kTipBackColour = 14811135;
constexpr int kTipMaxWidth = 300;

// Names sent on hot paths (every mouse move), interned once.
struct Names {
    Symbol hwnd = rt::intern("hWnd");
    Symbol set_msg = rt::intern("SetMsg");
    Symbol check_tooltip = rt::intern("CheckToolTip");
    Symbol hcursor = rt::intern("hCursor");
};
const Names& names() {
    static const Names n;
    return n;
}

std::int64_t make_long(std::int64_t lo, std::int64_t hi) {
    return (lo & 0xFFFF) | ((hi & 0xFFFF) << 16);
}

std::string upper_class_of(const Value& v) {
    return rt::upper(rt::class_name(v));
}

bool class_is_one_of(const std::string& name, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

DWORD window_style(HWND h) {
    return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE));
}

bool empty_value(const Value& v) {
    if (v.is_nil())
        return true;
    if (v.is_string())
        return v.str().find_first_not_of(' ') == std::string_view::npos;
    if (v.is_number())
        return v.as_int() == 0 && v.as_double() == 0;
    if (v.is_array())
        return v.len() == 0;
    return false;
}

Value key_setting(std::int64_t key) {
    return rt::key_action(key);
}

// A key setting runs with the procedure and line four levels up and the
// window.
Value run_key_setting(const Value& block, rt::Object& self) {
    return block.eval({Value(rt::proc_name(4)), Value(rt::proc_line(4)), self.self_value()});
}

// A designer-style handler: a block is evaluated, a string names a method
// of the window.
Value run_handler(rt::Object& self, const Value& handler, Args a) {
    if (handler.is_block())
        return handler.eval(a);
    if (handler.is_string() && !handler.str().empty())
        return rt::send(self, rt::intern(handler.str()), a);
    return {};
}

bool shift_down() {
    return GetKeyState(VK_SHIFT) < 0;
}
bool ctrl_down() {
    return GetKeyState(VK_CONTROL) < 0;
}

// ---------------------------------------------------------------------------
// Child controls

rt::Ref<rt::Array> controls_of(const TWindow& w) {
    return w.member(TWindow::k_aControls).array_ref();
}

std::ptrdiff_t index_of_window(const rt::Array& controls, HWND h) {
    if (!h)
        return -1;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (hwnd_of(controls[i]) == h)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

Value control_with_window(const TWindow& w, HWND h) {
    rt::Ref<rt::Array> a = controls_of(w);
    if (!a)
        return {};
    const std::ptrdiff_t i = index_of_window(*a, h);
    return i < 0 ? Value() : (*a)[std::size_t(i)];
}

// A plain window moves the focus through aControls in creation order,
// wrapping; dialogs leave it to the dialog manager. Answers whether hCtrl
// was one of the window's controls.
bool cycle_controls(TWindow& w, HWND ctrl, int step) {
    if (upper_class_of(w.self_value()) == "TDIALOG")
        return false;
    rt::Ref<rt::Array> a = controls_of(w);
    if (!a || a->empty())
        return false;
    const std::ptrdiff_t i = index_of_window(*a, ctrl);
    if (i < 0)
        return false;
    const auto n = static_cast<std::ptrdiff_t>(a->size());
    const std::ptrdiff_t next = (i + step + n) % n;
    if (!(window_style(w.hwnd()) & WS_TABSTOP))
        return true;
    // Remembered as the dialog manager remembers it, so that the window
    // gives the focus back to this control when it is activated again.
    const HWND target = hwnd_of((*a)[std::size_t(next)]);
    w.member(TWindow::k_hCtlFocus) = handle_value(target);
    ::SetFocus(target);
    return true;
}

bool is_folder_page(HWND h) {
    return class_is_one_of(window_class(GetParent(h)), {"TFOLDER", "TPAGES", "TFOLDEREX"});
}

// The tab stop after (or before) control `ctrl` of page `page` in the
// folder's own parent, whose tab order takes in the shown page's controls.
HWND tab_stop_beside_folder(HWND page, HWND ctrl, bool previous) {
    return tab_target(GetParent(GetParent(page)), ctrl, previous);
}

// The current page (aDialogs[nOption]) of a folder control.
Value current_page(const Value& folder) {
    const Value pages = send_if_object(folder, "aDialogs");
    const Value option = send_if_object(folder, "nOption");
    const rt::Array* a = pages.array_ptr();
    if (!a || !option.is_number() || !a->valid1(option.as_int()))
        return {};
    return (*a)[std::size_t(option.as_int() - 1)];
}

// A radio button stands for its whole group: the answer is the group's
// checked, enabled button, or the group's first button when none is both
// (a group may sit at either end of aControls, so the walk never leaves it).
Value radio_group_choice(const Value& radio, bool from_end) {
    const Value items = send_if_object(rt::send(radio, "oRadMenu"), "aItems");
    const rt::Array* group = items.array_ptr();
    if (!group || group->empty())
        return radio;
    const std::size_t n = group->size();
    for (std::size_t k = 0; k < n; ++k) {
        const Value& button = (*group)[from_end ? n - 1 - k : k];
        if (!button.is_object())
            continue;
        if (rt::send(button, "lChecked").logical() && rt::send(button, "lActive").logical())
            return button;
    }
    return (*group)[0];
}

Value active_control(const TWindow& w, bool from_end) {
    rt::Ref<rt::Array> a = controls_of(w);
    if (!a || a->empty())
        return {};
    if (a->size() == 1)
        return (*a)[0];
    const std::size_t n = a->size();
    for (std::size_t k = 0; k < n; ++k) {
        const Value& entry = (*a)[from_end ? n - 1 - k : k];
        if (!entry.is_object())
            continue;
        if (upper_class_of(entry) == "TRADIO")
            return radio_group_choice(entry, from_end);
        if (rt::send(entry, "lActive").logical() && (window_style(hwnd_of(entry)) & WS_TABSTOP))
            return entry;
    }
    return (*a)[0];
}

// ---------------------------------------------------------------------------
// Menus

// The item of a menu object with a command id, NIL when none.
Value menu_item(const Value& menu, std::int64_t id) {
    return send_if_object(menu, "GetMenuItem", {int_value(id)});
}

// Whether a menu object is the menu with that handle or holds it as a
// submenu; answers the one that is.
Value menu_for_handle(const Value& menu, HMENU h) {
    if (!menu.is_object())
        return {};
    if (value_handle<HMENU>(rt::send(menu, "hMenu")) == h)
        return menu;
    const Value sub = rt::send(menu, "GetSubMenu", {handle_value(h)});
    return sub.is_object() ? sub : Value();
}

std::string prompt_of(const Value& item) {
    const Value p = rt::send(item, "cPrompt");
    return p.is_string() ? p.to_std_string() : std::string();
}

// The 0-based position of the first item whose mnemonic is `ch`.
std::ptrdiff_t mnemonic_position(const rt::Array& items, char ch) {
    const char want = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is_object())
            continue;
        const std::string prompt = prompt_of(items[i]);
        for (std::size_t at = prompt.find('&'); at != std::string::npos && at + 1 < prompt.size();
             at = prompt.find('&', at + 1)) {
            const char c =
                static_cast<char>(std::toupper(static_cast<unsigned char>(prompt[at + 1])));
            if (c == want)
                return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Tooltips

// Ends the tooltip shown, if any; the owner records stay.
void end_tooltip() {
    WindowState& st = window_state();
    const Value holder = std::exchange(st.tooltip, Value());
    const HWND control = st.tooltip_control;
    st.tooltip_shown = false;
    if (holder.is_object())
        rt::send(holder, "End");
    // Whatever End did, at most one tooltip control lives.
    if (holder.is_object() && IsWindow(control) && window_class(control) == "TOOLTIPS_CLASS32")
        DestroyWindow(control);
}

// The object standing for the tooltip control: a small framework window
// whose own window goes at once (its hWnd becomes the control's).
Value make_tooltip_holder(TWindow& owner) {
    const Value args[] = {int_value(0), int_value(0),
                          int_value(1), int_value(5),
                          Value(),      int_value(kTipHolderStyle),
                          Value(),      Value(),
                          Value(),      owner.self_value(),
                          Value(),      Value(),
                          int_value(0), int_value(kTipBackColour),
                          Value(),      Value(),
                          Value(),      Value(),
                          Value(),      Value(),
                          Value(false)};
    rt::Ref<TWindow> holder = TWindow::make_internal(Args(std::span<const Value>(args)));
    if (!holder)
        holder = rt::Ref<TWindow>(rt::object_cast<TWindow>(Value(TWindow::klass().instantiate())));
    if (HWND own = holder->hwnd(); own && IsWindow(own))
        DestroyWindow(own);
    return Value(holder);
}

void apply_tip_extras(HWND tip, const rt::Array& items) {
    if (items.size() < 2)
        return;
    const Value& title = items[1];
    if (title.is_string() && !empty_value(title)) {
        std::int64_t icon = 1;
        if (items.size() >= 3 && !empty_value(items[2]))
            icon = items[2].as_int();
        SendMessageA(tip, TTM_SETTITLEA, static_cast<WPARAM>(icon),
                     reinterpret_cast<LPARAM>(title.string_ptr()->data()));
    }
    if (items.size() >= 4 && items[3].is_number())
        SendMessageA(tip, TTM_SETTIPTEXTCOLOR, static_cast<WPARAM>(items[3].as_int()), 0);
    if (items.size() >= 5 && items[4].is_number())
        SendMessageA(tip, TTM_SETTIPBKCOLOR, static_cast<WPARAM>(items[4].as_int()), 0);
}

// ---------------------------------------------------------------------------
// Shell drops

// Finishes a drop when it goes out of scope.
class DropFinisher {
public:
    explicit DropFinisher(HDROP drop) : drop_(drop) {}
    ~DropFinisher() {
        if (drop_)
            DragFinish(drop_);
    }
    DropFinisher(const DropFinisher&) = delete;
    DropFinisher& operator=(const DropFinisher&) = delete;
    HDROP handle() const { return drop_; }

private:
    HDROP drop_;
};

Value dropped_file_names(HDROP drop) {
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    Value files = Value::array();
    for (UINT i = 0; i < count; ++i) {
        std::string name(DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
        const UINT n = DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size()));
        name.resize(n);
        files.array_ptr()->push_back(Value(name));
    }
    return files;
}

// ---------------------------------------------------------------------------
// Help

// The object a running HelpTopic passed the request on to: the one call
// that may run while the guard is up.
const rt::Object*& help_delegate() {
    static const rt::Object* asked = nullptr;
    return asked;
}

// Keeps HelpTopic from running inside itself (a help viewer that pumps
// messages, a parent that asks its child back), while the request still
// climbs to the parent it was passed to.
class HelpTopicGuard {
public:
    explicit HelpTopicGuard(const rt::Object& self) {
        WindowState& st = window_state();
        if (!st.in_help_topic) {
            st.in_help_topic = true;
            outermost_ = entered_ = true;
        } else if (help_delegate() == &self) {
            help_delegate() = nullptr;
            entered_ = true;
        }
    }
    ~HelpTopicGuard() {
        if (!outermost_)
            return;
        window_state().in_help_topic = false;
        help_delegate() = nullptr;
    }
    HelpTopicGuard(const HelpTopicGuard&) = delete;
    HelpTopicGuard& operator=(const HelpTopicGuard&) = delete;
    bool entered() const { return entered_; }

private:
    bool outermost_ = false;
    bool entered_ = false;
};

} // namespace

HICON default_window_icon() {
    WindowState& st = window_state();
    if (st.default_icon)
        return st.default_icon;
    HICON icon = ExtractIconA(GetModuleHandleA(nullptr), "user.exe", 0);
    // 1 says the file holds no icons: no icon either.
    if (reinterpret_cast<std::uintptr_t>(icon) == 1)
        icon = nullptr;
    st.default_icon = icon;
    return icon;
}

rt::Value TWindow::HandleEvent(Args args) {
    return wnd_handle_event(*this, args);
}

// ---------------------------------------------------------------------------
// Mouse

rt::Value TWindow::LButtonDown(Args a) {
    return eval_if_block(member(k_bLClicked), {a[0], a[1], a[2], self_value()});
}

rt::Value TWindow::LButtonUp(Args a) {
    if (const Value& on_click = member(k_OnClick); !on_click.is_nil())
        return run_handler(*this, on_click, {a[0], a[1], a[2]});
    return eval_if_block(member(k_bLButtonUp), {a[0], a[1], a[2], self_value()});
}

rt::Value TWindow::LDblClick(Args a) {
    return eval_if_block(member(k_bLDblClick), {a[0], a[1], a[2], self_value()});
}

rt::Value TWindow::RButtonDown(Args a) {
    eval_if_block(member(k_bRClicked), {a[0], a[1], a[2], self_value()});
    return {};
}

rt::Value TWindow::RButtonUp(Args a) {
    eval_if_block(member(k_bRButtonUp), {a[0], a[1], a[2], self_value()});
    return {};
}

rt::Value TWindow::MButtonDown(Args a) {
    eval_if_block(member(k_bMButtonDown), {a[0], a[1], a[2], self_value()});
    return {};
}

rt::Value TWindow::MButtonUp(Args a) {
    eval_if_block(member(k_bMButtonUp), {a[0], a[1], a[2], self_value()});
    return {};
}

rt::Value TWindow::MouseWheel(Args a) {
    return eval_if_block(member(k_bMouseWheel), {a[0], a[1], a[2], a[3]});
}

rt::Value TWindow::MouseMove(Args a) {
    // The class has no cursor of its own.
    HCURSOR cursor = nullptr;
    if (const Value& c = member(k_oCursor); c.is_object())
        cursor = value_handle<HCURSOR>(rt::send(c, names().hcursor));
    ::SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));

    const Value msg[] = {member(k_cMsg)};
    rt::send(*this, names().set_msg, Args(std::span<const Value>(msg)));
    rt::send(*this, names().check_tooltip);
    if (const Value& on_move = member(k_OnMouseMove); !on_move.is_nil())
        run_handler(*this, on_move, {self_value(), a[0], a[1], a[2]});
    if (const Value& moved = member(k_bMMoved); moved.is_block())
        return moved.eval({a[0], a[1], a[2]});
    return int_value(0);
}

rt::Value TWindow::NcMouseMove(Args) {
    WindowState& st = window_state();
    st.tooltip_owner = nullptr;
    st.tooltip_owner_parent = nullptr;
    end_tooltip();
    return {};
}

// ---------------------------------------------------------------------------
// Keyboard and focus

rt::Value TWindow::KeyDown(Args a) {
    const std::int64_t key = a[0].as_int();
    const Value& parent = member(k_oWnd);
    if (key == VK_TAB && parent.is_object()) {
        rt::send(parent, shift_down() ? "GoPrevCtrl" : "GoNextCtrl", {member(k_hWnd)});
        return int_value(0);
    }
    if ((key == VK_F4 || key == VK_F6) && ctrl_down() && parent.is_object() &&
        upper_class_of(parent) == "TMDICHILD") {
        rt::send(parent, "KeyDown", {a[0], a[1]});
        return int_value(0);
    }
    if (const Value setting = key_setting(key); setting.is_block()) {
        run_key_setting(setting, *this);
        return int_value(0);
    }
    if (key == VK_F1)
        return int_value(0);
    if (const Value& on_key = member(k_OnKeyDown); !on_key.is_nil())
        run_handler(*this, on_key, {self_value(), a[0], a[1]});
    // Edit fields handle their keys themselves.
    if (const Value& block = member(k_bKeyDown);
        block.is_block() && upper_class_of(self_value()) != "TGET")
        return block.eval({a[0], a[1]});
    if (parent.is_object() && IsChild(hwnd_of(parent), hwnd()))
        rt::send(parent, "KeyDown", {a[0], a[1]});
    return {};
}

rt::Value TWindow::KeyChar(Args a) {
    const std::int64_t key = a[0].as_int();
    if (a[1].as_int() & kExtendedKey) {
        if (const Value setting = key_setting(key); setting.is_block())
            return run_key_setting(setting, *this);
    }
    if (const Value& block = member(k_bKeyChar); block.is_block())
        return block.eval({a[0], a[1]});
    if (key == VK_ESCAPE && member(k_oWnd).is_object())
        rt::send(member(k_oWnd), "KeyChar", {a[0], a[1]});
    return {};
}

rt::Value TWindow::GotFocus(Args) {
    member(k_lFocused) = true;
    eval_if_block(member(k_bGotFocus), {self_value()});
    if (HWND last = value_handle<HWND>(member(k_hCtlFocus))) {
        if (class_is_one_of(window_class(last), {"SYSTABCONTROL32", "TPAGES", "TFOLDEREX"})) {
            // A folder gives the focus on to its current page's control.
            const Value page = current_page(control_with_window(*this, last));
            if (HWND inner = value_handle<HWND>(send_if_object(page, "hCtlFocus")))
                ::SetFocus(inner);
        } else {
            ::SetFocus(last);
        }
        return int_value(0);
    }
    rt::Ref<rt::Array> a = controls_of(*this);
    if (a && !a->empty() && !(*a)[0].is_nil()) {
        HWND first = tab_target(hwnd(), nullptr, false);
        member(k_hCtlFocus) = handle_value(first);
        if (first)
            ::SetFocus(first);
    }
    return int_value(0);
}

rt::Value TWindow::LostFocus(Args a) {
    member(k_lFocused) = false;
    if (!window_state().tooltip.is_nil())
        end_tooltip();
    return eval_if_block(member(k_bLostFocus), {self_value(), a[0]});
}

rt::Value TWindow::KillFocus(Args a) {
    return rt::send(self_value(), "LostFocus", {a[0]});
}

rt::Value TWindow::NcActivate(Args a) {
    const Value& block = member(k_bLostFocus);
    if (a[0].logical() || !block.is_block())
        return {};
    HWND focus = GetFocus();
    if (focus != hwnd())
        block.eval({self_value(), handle_value(focus)});
    return {};
}

rt::Value TWindow::SetFocus(Args) {
    if (rt::send(self_value(), "lWhen").logical())
        ::SetFocus(hwnd());
    return {};
}

rt::Value TWindow::lWhen(Args) {
    if (const Value& block = member(k_bWhen); block.is_block())
        return block.eval();
    return true;
}

rt::Value TWindow::AEvalWhen(Args) {
    rt::Ref<rt::Array> a = controls_of(*this);
    if (!a)
        return {};
    for (const Value& control : *a) {
        if (!control.is_object())
            continue;
        const Value when = rt::send(control, "bWhen");
        if (!when.is_block())
            continue;
        rt::send(control, when.eval().logical() ? "Enable" : "Disable");
    }
    return {};
}

rt::Value TWindow::GoNextCtrl(Args a) {
    HWND ctrl = value_handle<HWND>(a[0]);
    if (cycle_controls(*this, ctrl, +1))
        return {};
    HWND next = tab_target(hwnd(), ctrl, false);
    member(k_hCtlFocus) = handle_value(next);
    rt::Ref<rt::Array> controls = controls_of(*this);
    if (controls && !controls->empty() &&
        ctrl == hwnd_of(rt::send(self_value(), "LastActiveCtrl")) && is_folder_page(hwnd())) {
        // The page's last control: on to the control after the folder, and
        // the page remembers where it was.
        next = tab_stop_beside_folder(hwnd(), ctrl, false);
        member(k_hCtlFocus) = handle_value(ctrl);
    }
    if (next == ctrl && window_class(ctrl) == "EDIT")
        next = GetNextDlgTabItem(GetParent(hwnd()), ctrl, FALSE);
    if (next && next != ctrl)
        ::SetFocus(next);
    return {};
}

rt::Value TWindow::GoPrevCtrl(Args a) {
    HWND ctrl = value_handle<HWND>(a[0]);
    HWND prev = tab_target(hwnd(), ctrl, true);
    if (cycle_controls(*this, ctrl, -1))
        return {};
    member(k_hCtlFocus) = handle_value(prev);
    rt::Ref<rt::Array> controls = controls_of(*this);
    if (controls && !controls->empty() &&
        ctrl == hwnd_of(rt::send(self_value(), "FirstActiveCtrl")) && is_folder_page(hwnd())) {
        prev = tab_stop_beside_folder(hwnd(), ctrl, true);
        member(k_hCtlFocus) = handle_value(ctrl);
    }
    if (!prev || prev == ctrl)
        return {};
    const Value folder = control_with_window(*this, prev);
    if (folder.is_object() && class_is_one_of(window_class(prev), {"SYSTABCONTROL32", "TPAGES"})) {
        // Backwards into a folder: its current page's last control.
        send_if_object(send_if_object(current_page(folder), "LastActiveCtrl"), "SetFocus");
        return {};
    }
    ::SetFocus(prev);
    return {};
}

rt::Value TWindow::FirstActiveCtrl(Args) {
    return active_control(*this, false);
}

rt::Value TWindow::LastActiveCtrl(Args) {
    return active_control(*this, true);
}

// ---------------------------------------------------------------------------
// Commands and notifications

rt::Value TWindow::Command(Args a) {
    const auto wp = static_cast<std::uint64_t>(a[0].as_int());
    const std::int64_t code = std::int64_t((wp >> 16) & 0xFFFF);
    const std::int64_t id = std::int64_t(wp & 0xFFFF);
    HWND ctl = value_handle<HWND>(a[1]);
    if (const Value& popup = member(k_oPopup); popup.is_object()) {
        rt::send(popup, "Command", {int_value(id)});
        return {};
    }
    if (!ctl) {
        send_if_object(member(k_oMenu), "Command", {int_value(id)});
        return {};
    }
    if (window_class(ctl) == "TOOLBARWINDOW32") {
        send_if_object(object_from_hwnd(ctl), "Command", {a[0], a[1]});
        return {};
    }
    switch (code) {
    case 0:
        SendMessageA(ctl, UM_CLICK, 0, 0);
        break;
    case 1:
        SendMessageA(ctl, UM_CHANGE, 0, 0);
        break;
    case 8:
        SendMessageA(ctl, UM_CLOSEUP, 0, 0);
        break;
    default:
        break;
    }
    return {};
}

rt::Value TWindow::Notify(Args a) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(static_cast<std::intptr_t>(a[1].as_int()));
    if (!hdr)
        return {};
    const Value target = object_from_hwnd(hdr->hwndFrom);
    if (!target.is_object())
        return {};
    const int code = static_cast<int>(hdr->code);
    if (code == kSelChange || hdr->code == TVN_SELCHANGEDA) {
        rt::send(target, "SelChanged");
        return {};
    }
    if (target.object_ptr() != this)
        return rt::send(target, "Notify", {a[0], a[1]});
    return {};
}

rt::Value TWindow::DrawItem(Args a) {
    const std::int64_t id = a[0].as_int();
    if (id != 0) {
        HWND child = GetDlgItem(hwnd(), static_cast<int>(id));
        if (!child)
            return {};
        return int_value(SendMessageA(child, UM_DRAWITEM, static_cast<WPARAM>(id),
                                      static_cast<LPARAM>(a[1].as_int())));
    }
    const auto* dis =
        reinterpret_cast<const DRAWITEMSTRUCT*>(static_cast<std::intptr_t>(a[1].as_int()));
    if (!dis)
        return {};
    HMENU drawn = reinterpret_cast<HMENU>(dis->hwndItem);
    Value context = member(k_oPopup);
    if (!context.is_object())
        context = member(k_oSysMenu);
    Value item;
    if (menu_for_handle(context, drawn).is_object()) {
        item = menu_item(context, dis->itemID);
        if (item.is_nil() && member(k_oPopup).is_object())
            member(k_oPopup) = Value();
    }
    if (!item.is_object())
        item = menu_item(member(k_oMenu), dis->itemID);
    const Value bar = send_if_object(member(k_oMenu), "hMenu");
    if (item.is_object()) {
        const bool look_2007 = send_if_object(rt::send(item, "oMenu"), "l2007").logical();
        return call_if_registered(look_2007 ? "MENUDRAW2007" : "MENUDRAWITEM",
                                  {a[1], Value(prompt_of(item)), bar.is_nil() ? int_value(0) : bar,
                                   rt::send(item, "hBitmap"), member(k_hWnd)});
    }
    if (dis->CtlType != ODT_MENU)
        return {};
    // A framework item no menu object knows: painted from its own text.
    const bool separator = call_if_registered("ISSEPARATOR", {a[1]}).logical();
    const Value text = separator ? Value("") : call_if_registered("MISTEXT", {a[1]});
    return call_if_registered("MENUDRAW2007", {a[1], text.is_string() ? text : Value(""),
                                               int_value(0), int_value(0), member(k_hWnd)});
}

rt::Value TWindow::MeasureItem(Args a) {
    const std::int64_t id = a[0].as_int();
    if (id != 0) {
        rt::Ref<rt::Array> controls = controls_of(*this);
        if (!controls)
            return {};
        for (const Value& control : *controls)
            if (control.is_object() && rt::send(control, "nId").as_int() == id)
                return rt::send(control, "FillMeasure", {a[1]});
        return {};
    }
    const auto* mis =
        reinterpret_cast<const MEASUREITEMSTRUCT*>(static_cast<std::intptr_t>(a[1].as_int()));
    if (!mis)
        return false;
    Value item = menu_item(member(k_oPopup), mis->itemID);
    if (!item.is_object())
        item = menu_item(member(k_oSysMenu), mis->itemID);
    if (!item.is_object()) {
        member(k_oPopup) = Value();
        item = menu_item(member(k_oMenu), mis->itemID);
    }
    if (item.is_object()) {
        // Measured in the menu font the item is shown in, shortcut included,
        // so no prompt is clipped.
        const std::string prompt = prompt_of(item);
        const Value owner = rt::send(item, "oMenu");
        const bool on_bar = owner.is_object() && owner.object_ptr() == member(k_oMenu).object_ptr();
        call_if_registered("MENUMEASUREITEM", {a[1], int_value(menu_item_width(prompt, !on_bar)),
                                               Value(prompt.empty())});
    } else if (mis->CtlType == ODT_MENU) {
        call_if_registered(
            "MENUMEASUREITEM",
            {a[1], int_value(0), call_if_registered("ISMISEPARATOR", {a[1]}).logical()});
    }
    return false;
}

rt::Value TWindow::CtlColor(Args a) {
    HWND ctl = value_handle<HWND>(a[0]);
    if (!ctl || (GetWindowLongPtrA(ctl, GWL_ID) & 0xFFFF) == kNoControlId ||
        GetParent(ctl) != hwnd())
        return {};
    // Only a control with an object answers UM_COLOR with a brush; any other
    // window would answer 0, which Windows would take as a null brush.
    if (!object_from_hwnd(ctl).is_object())
        return {};
    const LRESULT brush = SendMessageA(ctl, UM_COLOR, static_cast<WPARAM>(a[1].as_int()), 0);
    if (!brush)
        return {};
    return int_value(static_cast<std::int64_t>(brush));
}

namespace {

// Scroll codes 0..5 (line up, line down, page up, page down, thumb
// position, thumb track): what the window's own scroll-bar object is sent,
// and what a scroll-bar control gets instead.
struct ScrollRoute {
    const char* method;
    UINT message;
    bool with_pos;
};
constexpr ScrollRoute kScrollRoutes[] = {
    {"GoUp", UM_GOUP, false},        {"GoDown", UM_GODOWN, false},
    {"PageUp", UM_PAGEUP, false},    {"PageDown", UM_PAGEDOWN, false},
    {"ThumbPos", UM_THUMBPOS, true}, {"ThumbTrack", UM_THUMBTRACK, true},
};

// The window's own scroll bar (hBar 0) works through its object; a
// scroll-bar control gets the framework's messages.
Value scroll(const Value& own_bar, Args a) {
    const auto wp = static_cast<std::uint64_t>(a[0].as_int());
    const std::uint64_t code = wp & 0xFFFF;
    const std::int64_t pos = std::int64_t((wp >> 16) & 0xFFFF);
    if (code >= std::size(kScrollRoutes))
        return int_value(0);
    const ScrollRoute& route = kScrollRoutes[code];
    if (HWND bar = value_handle<HWND>(a[1])) {
        SendMessageA(bar, route.message, route.with_pos ? static_cast<WPARAM>(pos) : 0, 0);
        return int_value(0);
    }
    if (!own_bar.is_object())
        return int_value(0);
    if (route.with_pos)
        rt::send(own_bar, route.method, {int_value(pos)});
    else
        rt::send(own_bar, route.method);
    return int_value(0);
}

// Bitmap buttons forget their hover look when a system command starts.
void bitmap_buttons_lose_focus(const Value& controls) {
    const rt::Ref<rt::Array> a = controls.array_ref();
    if (!a)
        return;
    for (const Value& c : *a)
        if (c.is_object() && upper_class_of(c) == "TBTNBMP")
            rt::send(c, "LostFocus");
}

void release_bitmap_buttons(TWindow& w) {
    bitmap_buttons_lose_focus(send_if_object(w.member(TWindow::k_oBar), "aControls"));
    const std::string cls = upper_class_of(w.self_value());
    if (cls == "TMDIFRAME") {
        const Value children = send_if_object(w.get("oWndClient"), "aWnd");
        if (const rt::Array* a = children.array_ptr())
            for (const Value& child : *a)
                bitmap_buttons_lose_focus(
                    send_if_object(send_if_object(child, "oBar"), "aControls"));
    }
    if (w.is_kind_of("TDIALOG"))
        bitmap_buttons_lose_focus(w.member(TWindow::k_aControls));
}

// Alt or F10 for a ribbon bar among the controls: answers whether it took
// the key.
bool ribbon_takes_key_menu(TWindow& w) {
    rt::Ref<rt::Array> a = controls_of(w);
    if (!a)
        return false;
    for (const Value& c : *a) {
        if (!c.is_object() || upper_class_of(c) != "TRIBBONBAR")
            continue;
        const bool accelerators =
            rt::obj_has_msg(c, "lAccelerators") && rt::send(c, "lAccelerators").logical();
        const bool panel_open =
            rt::obj_has_msg(c, "oKeyPanel") && rt::send(c, "oKeyPanel").is_object();
        if (!panel_open) {
            if (accelerators && rt::obj_has_msg(c, "KeyboardMode"))
                rt::send(c, "KeyboardMode");
            else if (!accelerators && rt::obj_has_msg(c, "Action"))
                rt::send(c, "Action", {int_value(0)});
        }
        return accelerators;
    }
    return false;
}

} // namespace

rt::Value TWindow::SysCommand(Args a) {
    const auto wp = static_cast<WPARAM>(a[0].as_int());
    release_bitmap_buttons(*this);
    if ((wp & 0xFFF0) == SC_KEYMENU) {
        if (ribbon_takes_key_menu(*this))
            return int_value(0);
        // Alt+letter comes to the top window; the controls holding the
        // focus answer it first, the innermost first (a control on a
        // folder's page, or the folder, selects the folder's tab).
        const auto lp = static_cast<std::uint64_t>(a[1].as_int());
        const HWND focus = ::GetFocus();
        if (lp != 0 && focus && ::IsChild(hwnd(), focus))
            for (HWND h = focus; h && h != hwnd(); h = ::GetParent(h)) {
                const Value control = object_from_hwnd(h);
                if (!rt::is_kind_of(control, "TCONTROL"))
                    continue;
                if (Value answer = rt::send(control, "SysCommand",
                                            {a[0], int_value(std::int64_t(lp & 0xFFFF)),
                                             int_value(std::int64_t((lp >> 16) & 0xFFFF))});
                    answer.is_number())
                    return answer;
            }
        if (const Value setting = key_setting(VK_F10); setting.is_block()) {
            run_key_setting(setting, *this);
            return int_value(0);
        }
    }
    if (const Value& sys = member(k_oSysMenu); sys.is_object() && wp < 0xF000) {
        rt::send(sys, "Command", {a[0]});
        return {};
    }
    if (wp == SC_CLOSE || wp == kCloseByDoubleClick)
        return rt::send(self_value(), "End");
    return {};
}

rt::Value TWindow::VScroll(Args a) {
    return scroll(member(k_oVScroll), a);
}

rt::Value TWindow::HScroll(Args a) {
    return scroll(member(k_oHScroll), a);
}

// ---------------------------------------------------------------------------
// Menus

rt::Value TWindow::InitMenuPopup(Args a) {
    if (a[2].logical()) {
        send_if_object(member(k_oSysMenu), "Initiate");
        return {};
    }
    Value menu = member(k_oPopup);
    if (!menu.is_object())
        menu = member(k_oMenu);
    if (!menu.is_object())
        return {};
    rt::send(menu, "Initiate");
    const Value sub = rt::send(menu, "GetSubMenu", {a[0]});
    if (sub.is_object() && sub.object_ptr() != menu.object_ptr())
        rt::send(sub, "Initiate");
    return {};
}

rt::Value TWindow::MenuSelect(Args a) {
    if (!window_state().tooltip.is_nil())
        end_tooltip();
    sys_refresh();
    // A mouse move the update let through may have made a tip meanwhile:
    // it goes as well, so none stays up that nothing records.
    if (!window_state().tooltip.is_nil())
        end_tooltip();

    const Value& popup = member(k_oPopup);
    const Value& bar = member(k_oMenu);
    if (a[1].as_int() == -1 && value_handle<HMENU>(a[2]) == nullptr) {
        set("oMItemSelect", Value());
    } else if (popup.is_object() || bar.is_object()) {
        Value item = menu_item(popup, a[0].as_int());
        if (!item.is_object())
            item = menu_item(bar, a[0].as_int());
        set("oMItemSelect", item);
        rt::send(self_value(), "SetMsg", {item.is_object() ? rt::send(item, "cMsg") : Value()});
    }
    eval_if_block(member(k_bMenuSelect), {get("oMItemSelect"), a[1], a[2]});
    return {};
}

rt::Value TWindow::MenuChar(Args a) {
    Value menu = member(k_oPopup);
    if (!menu.is_object())
        menu = member(k_oMenu);
    if (!menu.is_object())
        return {};
    const Value holder = menu_for_handle(menu, value_handle<HMENU>(a[2]));
    if (!holder.is_object())
        return {};
    const Value items = rt::send(holder, "aMenuItems");
    const rt::Array* list = items.array_ptr();
    if (!list)
        return int_value(0);
    const std::ptrdiff_t at = mnemonic_position(*list, static_cast<char>(a[0].as_int()));
    if (at < 0)
        return int_value(0);
    return int_value(make_long(at, MNC_EXECUTE));
}

rt::Value TWindow::SetMsg(Args a) {
    Value bar = member(k_oMsgBar);
    if (!bar.is_object()) {
        const Value& bottom = member(k_oBottom);
        if (bottom.is_object() &&
            class_is_one_of(upper_class_of(bottom), {"TMSGBAR", "TSTATUSBAR"}))
            bar = bottom;
    }
    if (bar.is_object()) {
        if (a[1].is_logical() && a[1].logical())
            rt::send(bar, "_cMsgDef", {a[0]});
        else
            rt::send(bar, "SetMsg", {a[0]});
        return {};
    }
    if (const Value& parent = member(k_oWnd); parent.is_object()) {
        const Value text[] = {a[0]};
        rt::send(parent, names().set_msg, Args(std::span<const Value>(text)));
    }
    return {};
}

// ---------------------------------------------------------------------------
// Other events

rt::Value TWindow::Moved(Args a) {
    return eval_if_block(member(k_bMoved), {a[0], a[1]});
}

rt::Value TWindow::GetMinMaxInfo(Args a) {
    const rt::Array* limits = member(k_aMinMaxInfo).array_ptr();
    auto* info = reinterpret_cast<MINMAXINFO*>(static_cast<std::intptr_t>(a[0].as_int()));
    if (!limits || !info)
        return {};
    LONG* fields[] = {&info->ptMaxSize.x,      &info->ptMaxSize.y,      &info->ptMaxPosition.x,
                      &info->ptMaxPosition.y,  &info->ptMinTrackSize.x, &info->ptMinTrackSize.y,
                      &info->ptMaxTrackSize.x, &info->ptMaxTrackSize.y};
    const std::size_t n = std::min(limits->size(), std::size(fields));
    for (std::size_t i = 0; i < n; ++i)
        if ((*limits)[i].is_number())
            *fields[i] = static_cast<LONG>((*limits)[i].as_int());
    return int_value(0);
}

rt::Value TWindow::QueryEndSession(Args) {
    const Value agreed = rt::send(self_value(), "End");
    return int_value(agreed.is_logical() && agreed.logical() ? 1 : 0);
}

rt::Value TWindow::QueryNewPalette(Args) {
    if (::IsIconic(hwnd()))
        return int_value(0);
    return int_value(qry_new_pal_event());
}

rt::Value TWindow::PaletteChanged(Args a) {
    pal_chg_event(value_handle<HWND>(a[0]));
    return {};
}

rt::Value TWindow::QueryDragIcon(Args) {
    if (const Value& icon = member(k_oIcon); icon.is_object())
        return rt::send(icon, "hIcon");
    return handle_value(default_window_icon());
}

rt::Value TWindow::DropFiles(Args a) {
    // The drop is finished however the block ends, a BREAK included: the
    // shell's memory is ours to free.
    const DropFinisher drop(value_handle<HDROP>(a[0]));
    const Value& block = member(k_bDropFiles);
    if (!block.is_block())
        return {};
    POINT pt{};
    DragQueryPoint(drop.handle(), &pt);
    block.eval({int_value(pt.y), int_value(pt.x), dropped_file_names(drop.handle())});
    return {};
}

rt::Value TWindow::DropOver(Args a) {
    const Value& block = member(k_bDropOver);
    if (!block.is_block())
        return {};
    const Value info = std::exchange(window_state().drop_info, Value());
    block.eval({info, a[0], a[1], a[2]});
    return {};
}

rt::Value TWindow::DdeInitiate(Args a) {
    const Value& block = member(k_bDdeInit);
    if (!block.is_block())
        return {};
    const Value answer = block.eval({a[0], Value(atom_name(static_cast<ATOM>(a[1].as_int()))),
                                     Value(atom_name(static_cast<ATOM>(a[2].as_int())))});
    if (answer.is_logical() && !answer.logical())
        return {};
    SendMessageA(value_handle<HWND>(a[0]), WM_DDE_ACK, reinterpret_cast<WPARAM>(hwnd()),
                 static_cast<LPARAM>(make_long(a[1].as_int(), a[2].as_int())));
    return {};
}

rt::Value TWindow::DdeExecute(Args a) {
    HGLOBAL command = value_handle<HGLOBAL>(a[1]);
    if (const Value& block = member(k_bDdeExecute); block.is_block())
        block.eval({a[0], Value(block_text(command))});
    PostMessageA(value_handle<HWND>(a[0]), WM_DDE_ACK, reinterpret_cast<WPARAM>(hwnd()),
                 dde_ack_lparam(kDdeAckPositive | 1, command));
    return {};
}

rt::Value TWindow::DdeAck(Args a) {
    call_if_registered("DDEACK", {a[0], a[1]});
    return {};
}

rt::Value TWindow::DdeTerminate(Args a) {
    call_if_registered("DDETERMINATE", {a[0], handle_value(hwnd())});
    return {};
}

rt::Value TWindow::AsyncSelect(Args a) {
    eval_if_block(member(k_bSocket), {a[0], a[1]});
    return {};
}

rt::Value TWindow::CommNotify(Args a) {
    return eval_if_block(member(k_bCommNotify), {a[0], a[1]});
}

rt::Value TWindow::TaskBar(Args a) {
    return eval_if_block(member(k_bTaskBar), {a[0], a[1]});
}

rt::Value TWindow::Timer(Args a) {
    call_if_registered("TIMEREVENT", {a[0], handle_value(hwnd())});
    return int_value(0);
}

rt::Value TWindow::Help(Args) {
    return rt::send(self_value(), "HelpTopic");
}

rt::Value TWindow::HelpF1(Args) {
    if (const Value item = get("oMItemSelect"); item.is_object())
        return rt::send(item, "HelpTopic");
    return rt::send(self_value(), "HelpTopic");
}

rt::Value TWindow::HelpTopic(Args) {
    const HelpTopicGuard guard(*this);
    if (!guard.entered())
        return {};
    if (const Value& id = member(k_nHelpId); !empty_value(id)) {
        call_if_registered("HELPTOPIC", {id});
        return {};
    }
    const Value& parent = member(k_oWnd);
    if (parent.is_object() &&
        !class_is_one_of(upper_class_of(parent),
                         {"TFOLDER", "TPAGES", "TDIALOG", "TWINDOW", "TFOLDEREX"})) {
        // The parent's topic answers for us. Only the parent may run while
        // the guard is up, so a parent that asks us back is refused.
        help_delegate() = parent.object_ptr();
        rt::send(parent, "HelpTopic");
        help_delegate() = nullptr;
        return {};
    }
    if (empty_value(call_if_registered("GETHELPTOPIC")))
        call_if_registered("HELPINDEX");
    else
        call_if_registered("HELPTOPIC");
    return {};
}

// ---------------------------------------------------------------------------
// Edit hooks

rt::Value TWindow::Copy(Args) {
    return eval_if_block(member(k_bCopy), {self_value()});
}

rt::Value TWindow::Cut(Args) {
    return eval_if_block(member(k_bCut));
}

rt::Value TWindow::Paste(Args) {
    return eval_if_block(member(k_bPaste), {self_value()});
}

rt::Value TWindow::Delete(Args) {
    return eval_if_block(member(k_bDelete), {self_value()});
}

rt::Value TWindow::Find(Args) {
    return eval_if_block(member(k_bFind), {self_value()});
}

rt::Value TWindow::FindNext(Args) {
    return eval_if_block(member(k_bFindNext), {self_value()});
}

rt::Value TWindow::Replace(Args) {
    return eval_if_block(member(k_bReplace), {self_value()});
}

rt::Value TWindow::SelectAll(Args) {
    return eval_if_block(member(k_bSelectAll), {self_value()});
}

rt::Value TWindow::UnDo(Args) {
    return eval_if_block(member(k_bUnDo), {self_value()});
}

rt::Value TWindow::ReDo(Args) {
    return eval_if_block(member(k_bReDo), {self_value()});
}

rt::Value TWindow::Zip(Args a) {
    return eval_if_block(member(k_bZip), {a[0]});
}

rt::Value TWindow::UnZip(Args a) {
    return eval_if_block(member(k_bUnZip), {a[0]});
}

// ---------------------------------------------------------------------------
// Tooltips

rt::Value TWindow::CheckToolTip(Args) {
    WindowState& st = window_state();
    HWND self = hwnd();
    const bool has_tip = !empty_value(member(k_cToolTip));
    if (!has_tip && self != st.tooltip_owner_parent && self != st.tooltip_control)
        st.tooltip_shown = false;
    if (!has_tip) {
        st.tooltip_owner = self;
        if (!st.tooltip.is_nil())
            end_tooltip();
        return {};
    }
    if (self == st.tooltip_owner)
        return {};
    st.tooltip_owner_parent = GetParent(self);
    st.tooltip_owner = self;
    if (!st.tooltip.is_nil())
        end_tooltip();
    rt::send(self_value(), "ShowToolTip");
    return {};
}

rt::Value TWindow::ShowToolTip(Args a) {
    WindowState& st = window_state();
    // A window already gone has nothing for a tip to cover.
    if (!st.tooltip.is_nil() || !IsWindow(hwnd()))
        return {};
    Value given = a.pcount() >= 3 && !a[2].is_nil() ? a[2] : member(k_cToolTip);
    if (given.is_block())
        given = given.eval();
    const rt::Array* parts = given.array_ptr();
    const Value text = parts ? (parts->empty() ? Value("") : (*parts)[0]) : given;
    if (!text.is_string())
        return {};
    const Value& balloon = member(k_lBalloon);
    const bool as_balloon = balloon.is_logical() ? balloon.logical() : create_state().balloon;

    Value holder = make_tooltip_holder(*this);
    HWND tip = create_tooltip(hwnd(), text.str(), as_balloon);
    if (!tip)
        return {};
    if (parts)
        apply_tip_extras(tip, *parts);
    SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
    rt::object_cast<TWindow>(holder)->member(k_hWnd) = handle_value(tip);
    st.tooltip = holder;
    st.tooltip_control = tip;
    st.tooltip_shown = true;
    return {};
}

rt::Value TWindow::DestroyToolTip(Args) {
    WindowState& st = window_state();
    if (!st.tooltip.is_nil())
        end_tooltip();
    st.tooltip_owner = nullptr;
    st.tooltip_owner_parent = nullptr;
    return {};
}

// ---------------------------------------------------------------------------
// Natives

namespace {

// SETDROPINFO(xInfo): what a dragged control carries to the window it is
// dropped on.
Value SETDROPINFO(Args a) {
    window_state().drop_info = a[0];
    return {};
}

// GETDROPINFO() -> the drop information, which it clears.
Value GETDROPINFO(Args) {
    return std::exchange(window_state().drop_info, Value());
}

const rt::FunctionRegistrar reg_set_drop_info("SETDROPINFO", &SETDROPINFO);
const rt::FunctionRegistrar reg_get_drop_info("GETDROPINFO", &GETDROPINFO);

} // namespace

} // namespace kestrel
