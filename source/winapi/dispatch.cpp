// The bridge, _KSH, WNDHANDLEEVENT and the dialog procedures.
//
// Nothing here allocates per message: the method and function symbols are
// resolved once, arguments live in arrays on the stack, and _KSH answers
// through one pair it reuses.
#include "source/winapi/dispatch.h"

#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

#include "runtime/error.h"
#include "runtime/frame.h"

#include <climits>
#include <span>

namespace kestrel {

namespace {

// Deducing N from the array keeps the argument count in step with the initialiser list. The span
// only points at the caller's array, so that array has to outlive the call it feeds.
template <std::size_t N>
rt::Args args_of(const rt::Value (&a)[N]) noexcept {
    return rt::Args(std::span<const rt::Value>(a, N));
}

rt::Value word_lo(std::uint64_t x) noexcept {
    return int_value(std::int64_t(x & 0xFFFF));
}
rt::Value word_hi(std::uint64_t x) noexcept {
    return int_value(std::int64_t((x >> 16) & 0xFFFF));
}
rt::Value signed_lo(std::uint64_t x) noexcept {
    return int_value(static_cast<std::int16_t>(x & 0xFFFF));
}
rt::Value signed_hi(std::uint64_t x) noexcept {
    return int_value(static_cast<std::int16_t>((x >> 16) & 0xFFFF));
}

// Handler answers as Windows wants them. A number that fits 32 bits is read
// as the 32-bit result it was meant as (0xFFFFFFFF is -1); a wider one (an
// address) passes whole.
LRESULT to_lresult(const rt::Value& v) noexcept {
    // Anything that is not a number, nil included, becomes 0. run_bridge tests for nil before it
    // comes here.
    if (!v.is_number())
        return 0;
    const std::int64_t n = v.as_int();
    // The range covers both readings of a 32-bit pattern: 0x80000000 arrives as 2147483648 and
    // leaves as -2147483648, while -1 stays -1. 0x100000000 is one past the upper bound and is
    // passed on unchanged.
    if (n >= INT32_MIN && n <= std::int64_t(UINT32_MAX))
        return static_cast<LRESULT>(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
    return static_cast<LRESULT>(n);
}

// Each call to ksh that reaches a handler writes this same array, so a nested message overwrites
// the outer one's answer. A reader must take what it needs before it does anything that can
// dispatch another message. The last result and old procedure also stay referenced here until the
// next write.
rt::Array& result_pair() {
    static const rt::Ref<rt::Array> pair = rt::make_ref<rt::Array>(std::size_t(2));
    return *pair;
}

// Looks the name up at the first call and keeps the answer, so whatever is registered as _KSH by
// then is used from then on. The native ksh stands in when the lookup finds nothing.
rt::NativeFunction ksh_function() {
    static const rt::NativeFunction fn = [] {
        rt::NativeFunction f = rt::find_function("_KSH");
        return f ? f : &ksh;
    }();
    return fn;
}

// The methods the dispatcher sends, interned once.
struct MethodSymbols {
    rt::Symbol destroy = rt::intern("Destroy");
    rt::Symbol moved = rt::intern("Moved");
    rt::Symbol resize = rt::intern("ReSize");
    rt::Symbol got_focus = rt::intern("GotFocus");
    rt::Symbol lost_focus = rt::intern("LostFocus");
    rt::Symbol begin_paint = rt::intern("BeginPaint");
    rt::Symbol paint = rt::intern("Paint");
    rt::Symbol end_paint = rt::intern("EndPaint");
    rt::Symbol close = rt::intern("Close");
    rt::Symbol query_end_session = rt::intern("QueryEndSession");
    rt::Symbol erase_bkgnd = rt::intern("EraseBkGnd");
    rt::Symbol get_min_max_info = rt::intern("GetMinMaxInfo");
    rt::Symbol draw_item = rt::intern("DrawItem");
    rt::Symbol measure_item = rt::intern("MeasureItem");
    rt::Symbol query_drag_icon = rt::intern("QueryDragIcon");
    rt::Symbol comm_notify = rt::intern("CommNotify");
    rt::Symbol notify = rt::intern("Notify");
    rt::Symbol help = rt::intern("Help");
    rt::Symbol nc_activate = rt::intern("NcActivate");
    rt::Symbol get_dlg_code = rt::intern("GetDlgCode");
    rt::Symbol nc_mouse_move = rt::intern("NcMouseMove");
    rt::Symbol key_down = rt::intern("KeyDown");
    rt::Symbol key_char = rt::intern("KeyChar");
    rt::Symbol command = rt::intern("Command");
    rt::Symbol sys_command = rt::intern("SysCommand");
    rt::Symbol timer = rt::intern("Timer");
    rt::Symbol hscroll = rt::intern("HScroll");
    rt::Symbol vscroll = rt::intern("VScroll");
    rt::Symbol init_menu_popup = rt::intern("InitMenuPopup");
    rt::Symbol menu_select = rt::intern("MenuSelect");
    rt::Symbol menu_char = rt::intern("MenuChar");
    rt::Symbol ctl_color = rt::intern("CtlColor");
    rt::Symbol mouse_move = rt::intern("MouseMove");
    rt::Symbol lbutton_down = rt::intern("LButtonDown");
    rt::Symbol lbutton_up = rt::intern("LButtonUp");
    rt::Symbol ldbl_click = rt::intern("LDblClick");
    rt::Symbol rbutton_down = rt::intern("RButtonDown");
    rt::Symbol rbutton_up = rt::intern("RButtonUp");
    rt::Symbol mbutton_down = rt::intern("MButtonDown");
    rt::Symbol mbutton_up = rt::intern("MButtonUp");
    rt::Symbol mouse_wheel = rt::intern("MouseWheel");
    rt::Symbol drop_files = rt::intern("DropFiles");
    rt::Symbol query_new_palette = rt::intern("QueryNewPalette");
    rt::Symbol palette_changed = rt::intern("PaletteChanged");
    rt::Symbol dde_initiate = rt::intern("DdeInitiate");
    rt::Symbol dde_terminate = rt::intern("DdeTerminate");
    rt::Symbol dde_ack = rt::intern("DdeAck");
    rt::Symbol dde_execute = rt::intern("DdeExecute");
    rt::Symbol help_f1 = rt::intern("HelpF1");
    rt::Symbol drop_over = rt::intern("DropOver");
    rt::Symbol async_select = rt::intern("AsyncSelect");
    rt::Symbol task_bar = rt::intern("TaskBar");
};

const MethodSymbols& methods() {
    static const MethodSymbols m;
    return m;
}

// The probe is the send path's own lookup; only a table that is out of date
// (a free entry then) needs the full one, which rebuilds it.
const rt::Message* message_of(rt::Object& obj, rt::Symbol sym) noexcept {
    const rt::Message& m = obj.cls().probe(sym);
    if (m.kind != rt::MessageKind::None)
        return &m;
    return obj.cls().lookup(sym);
}

// Sends a dispatched method. An object whose class does not answer it (one
// that is no TWindow) leaves the message to default processing rather than
// raising, as an object without HandleEvent does.
rt::Value send_method(rt::Object& self, rt::Symbol sym, rt::Args args) {
    // The message found by the check is the one invoked, so a send costs a single lookup. The nil
    // returned for a missing method reads the same as a method that answered nil.
    const rt::Message* m = message_of(self, sym);
    if (!m)
        return {};
    return rt::invoke(self, *m, args);
}

bool has_handle_event(rt::Object& obj) noexcept {
    return message_of(obj, window_symbols().handle_event) != nullptr;
}

// nOldProc as the message would read it, straight from its slot when it is
// plain instance data.
rt::Value old_proc_of(rt::Object& obj) {
    // The slot count is checked because the index comes from the class and the slots from the
    // object. Any other kind of message goes through a normal send, and an object without the
    // message gives nil.
    const rt::Message* m = message_of(obj, window_symbols().old_proc);
    if (m && m->kind == rt::MessageKind::GetData && m->index < obj.slot_count())
        return obj.slot(m->index);
    if (!m)
        return {};
    return rt::send(obj, window_symbols().old_proc);
}

// HandleEvent(nMsg, nWParam, third) on a dialog object.
rt::Value dialog_handle_event(rt::Object& dlg, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const rt::Value a[] = {int_value(msg), int_value(std::int64_t(wp)),
                           msg == WM_INITDIALOG ? handle_value(h) : int_value(lp)};
    return rt::send(dlg, window_symbols().handle_event, args_of(a));
}

} // namespace

// ---------------------------------------------------------------------------
// The bridge

rt::Value ksh(rt::Args a) {
    // a[4] is the slot number that run_bridge passes last. A slot with no object answers nil, and
    // run_bridge then goes on to DefWindowProcA.
    rt::Object* found = slot_object(a[4].as_int());
    if (!found)
        return {};
    // The handler may unlink and release the object; it lives until the pair
    // is written.
    rt::Ref<rt::Object> obj(found);
    if (!has_handle_event(*obj))
        return {};
    // The event is message, wParam and lParam. a[0], which run_bridge fills with the window handle
    // for WM_INITDIALOG, is not used here.
    const rt::Value event[] = {a[1], a[2], a[3]};
    // The order matters. The old procedure is read after the handler, so a change the handler made
    // to it counts. Both values wait in locals until the pair is written, because either send may
    // run another message through ksh and overwrite the pair.
    rt::Value result = rt::send(*obj, window_symbols().handle_event, args_of(event));
    rt::Value old = old_proc_of(*obj);
    rt::Array& pair = result_pair();
    pair[0] = std::move(result);
    pair[1] = std::move(old);
    return rt::Value(rt::Ref<rt::Array>(&pair));
}

LRESULT run_bridge(HWND h, UINT msg, WPARAM wp, LPARAM lp, std::int64_t slot) {
    rt::Value answer;
    {
        const rt::Value a[] = {msg == WM_INITDIALOG ? handle_value(h) : int_value(lp),
                               int_value(msg), int_value(std::int64_t(wp)), int_value(lp),
                               int_value(slot)};
        rt::Frame frame("_KSH");
        answer = ksh_function()(args_of(a));
    }
    WNDPROC old = nullptr;
    if (const rt::Array* pair = answer.array_ptr(); pair && pair->size() >= 2) {
        const rt::Value& result = (*pair)[0];
        if (!result.is_nil())
            return to_lresult(result);
        old = reinterpret_cast<WNDPROC>(static_cast<std::intptr_t>((*pair)[1].as_int()));
    }
    if (old)
        return CallWindowProcA(old, h, msg, wp, lp);
    return DefWindowProcA(h, msg, wp, lp);
}

// The slot is read from the window's user data for every message, so a window linked to an object
// later is picked up from the next message on. Until then the user data reads 0.
LRESULT CALLBACK bridge_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return rt::guard_callback(
        [&] { return run_bridge(h, msg, wp, lp, GetWindowLongPtrA(h, GWLP_USERDATA)); },
        LRESULT(0));
}

// ---------------------------------------------------------------------------
// WNDHANDLEEVENT

rt::Value wnd_handle_event(rt::Object& self, rt::Args args) {
    const MethodSymbols& m = methods();
    const auto msg = static_cast<UINT>(args[0].as_int());
    const auto wp = static_cast<std::uint64_t>(args[1].as_int());
    const auto lp = static_cast<std::uint64_t>(args[2].as_int());
    const rt::Value& w = args[1];
    const rt::Value& l = args[2];

    auto send0 = [&](rt::Symbol s) { return send_method(self, s, {}); };
    auto send1 = [&](rt::Symbol s, rt::Value a0) {
        const rt::Value a[] = {std::move(a0)};
        return send_method(self, s, args_of(a));
    };
    auto send2 = [&](rt::Symbol s, rt::Value a0, rt::Value a1) {
        const rt::Value a[] = {std::move(a0), std::move(a1)};
        return send_method(self, s, args_of(a));
    };
    auto send3 = [&](rt::Symbol s, rt::Value a0, rt::Value a1, rt::Value a2) {
        const rt::Value a[] = {std::move(a0), std::move(a1), std::move(a2)};
        return send_method(self, s, args_of(a));
    };
    auto send4 = [&](rt::Symbol s, rt::Value a0, rt::Value a1, rt::Value a2, rt::Value a3) {
        const rt::Value a[] = {std::move(a0), std::move(a1), std::move(a2), std::move(a3)};
        return send_method(self, s, args_of(a));
    };
    // Mouse messages: row (y), column (x), key flags; unsigned halves.
    auto mouse = [&](rt::Symbol s) { return send3(s, word_hi(lp), word_lo(lp), w); };

    switch (msg) {
    case WM_DESTROY:
        return send0(m.destroy);
    case WM_MOVE:
        return send2(m.moved, word_hi(lp), word_lo(lp));
    case WM_SIZE:
        return send3(m.resize, w, word_lo(lp), word_hi(lp));
    case WM_SETFOCUS:
        return send1(m.got_focus, w);
    case WM_KILLFOCUS:
        return send1(m.lost_focus, w);
    case WM_PAINT:
        send0(m.begin_paint);
        // A Paint that breaks out still ends the paint, so the object does
        // not keep the paint's DC and count.
        try {
            send0(m.paint);
        } catch (...) {
            send0(m.end_paint);
            throw;
        }
        return send0(m.end_paint);
    case WM_CLOSE:
        return send1(m.close, w);
    case WM_QUERYENDSESSION:
        return send0(m.query_end_session);
    case WM_ERASEBKGND:
        return send1(m.erase_bkgnd, w);
    case WM_GETMINMAXINFO:
        return send1(m.get_min_max_info, l);
    case WM_DRAWITEM:
        return send2(m.draw_item, w, l);
    case WM_MEASUREITEM:
        return send2(m.measure_item, w, l);
    case WM_QUERYDRAGICON:
        return send0(m.query_drag_icon);
    case WM_COMMNOTIFY:
        return send2(m.comm_notify, w, l);
    case WM_NOTIFY:
        return send2(m.notify, w, l);
    case WM_HELP:
        return send2(m.help, w, l);
    case WM_NCACTIVATE:
        return send1(m.nc_activate, wp != 0);
    case WM_GETDLGCODE:
        return send1(m.get_dlg_code, w);
    case WM_NCMOUSEMOVE:
        return send3(m.nc_mouse_move, w, word_hi(lp), word_lo(lp));
    case WM_KEYDOWN:
        return send2(m.key_down, w, l);
    case WM_CHAR:
        return send2(m.key_char, w, l);
    case WM_COMMAND:
        return send2(m.command, w, l);
    case WM_SYSCOMMAND:
        return send2(m.sys_command, w, l);
    case WM_TIMER:
        return send2(m.timer, w, l);
    case WM_HSCROLL:
        return send2(m.hscroll, w, l);
    case WM_VSCROLL:
        return send2(m.vscroll, w, l);
    case WM_INITMENUPOPUP:
        return send3(m.init_menu_popup, w, word_lo(lp), ((lp >> 16) & 0xFFFF) != 0);
    case WM_MENUSELECT:
        // The menu flags, signed: a closed menu reads -1 with a null menu,
        // which is what MenuSelect looks for.
        return send3(m.menu_select, word_lo(wp), signed_hi(wp), l);
    case WM_MENUCHAR:
        return send3(m.menu_char, word_lo(wp), word_hi(lp), l);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        return send2(m.ctl_color, l, w);
    case WM_MOUSEMOVE:
        return mouse(m.mouse_move);
    case WM_LBUTTONDOWN:
        return mouse(m.lbutton_down);
    case WM_LBUTTONUP:
        return mouse(m.lbutton_up);
    case WM_LBUTTONDBLCLK:
        return mouse(m.ldbl_click);
    case WM_RBUTTONDOWN:
        return mouse(m.rbutton_down);
    case WM_RBUTTONUP:
        return mouse(m.rbutton_up);
    case WM_MBUTTONDOWN:
        return mouse(m.mbutton_down);
    case WM_MBUTTONUP:
        return mouse(m.mbutton_up);
    case WM_MOUSEWHEEL:
        return send4(m.mouse_wheel, word_lo(wp), signed_hi(wp), signed_lo(lp), signed_hi(lp));
    case WM_DROPFILES:
        return send1(m.drop_files, w);
    case WM_QUERYNEWPALETTE:
        return send0(m.query_new_palette);
    case WM_PALETTECHANGED:
        return send1(m.palette_changed, w);
    case WM_DDE_INITIATE:
        return send3(m.dde_initiate, w, word_lo(lp), word_hi(lp));
    case WM_DDE_TERMINATE:
        return send1(m.dde_terminate, w);
    case WM_DDE_ACK:
        return send2(m.dde_ack, w, l);
    case WM_DDE_EXECUTE:
        return send2(m.dde_execute, w, l);
    case UM_DRAWITEM:
        return send2(m.draw_item, w, l);
    case UM_HELPF1:
        return send0(m.help_f1);
    case UM_DROPOVER:
        return send3(m.drop_over, word_lo(lp), word_hi(lp), l);
    case UM_ASYNCSELECT:
        return send2(m.async_select, w, l);
    case UM_TASKBAR:
        return send2(m.task_bar, w, l);
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// Dialog procedures

INT_PTR CALLBACK modal_dlg_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    return rt::guard_callback(
        [&]() -> INT_PTR {
            // The value stays in scope for the whole callback, so the object behind the raw
            // pointer outlives a handler that ends the dialog and drops its other references.
            rt::Value obj = modal_lookup(dlg);
            rt::Object* o = obj.object_ptr();
            if (!o || !has_handle_event(*o))
                return FALSE;
            rt::Value r = dialog_handle_event(*o, dlg, msg, wp, lp);
            // Numbers pass through whole because some dialog messages take their real result from
            // the return value, such as the brush handle for WM_CTLCOLORSTATIC. Otherwise only a
            // true logical counts as handled; nil gives FALSE and leaves the message to the dialog
            // manager.
            if (r.is_number())
                return static_cast<INT_PTR>(r.as_int());
            return r.is_logical() && r.logical() ? TRUE : FALSE;
        },
        INT_PTR(FALSE));
}

INT_PTR CALLBACK modeless_dlg_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    return rt::guard_callback(
        [&]() -> INT_PTR {
            // Serves messages that arrive before the dialog's user data leads to its object. With
            // no object under creation, or one without HandleEvent, the answer is FALSE.
            rt::Object* found = modeless_creation_object(dlg);
            if (!found || !has_handle_event(*found))
                return FALSE;
            // Once the dialog has linked itself the bridge has already shown
            // it this message and it was left unhandled; asking again would
            // run the handler twice.
            if (slot_object(GetWindowLongPtrA(dlg, GWLP_USERDATA)) == found)
                return FALSE;
            // Holds the object through the handler, which may release it.
            rt::Ref<rt::Object> obj(found);
            rt::Value r = dialog_handle_event(*obj, dlg, msg, wp, lp);
            // Unlike the modal procedure, a numeric answer counts as FALSE here; only a true
            // logical marks the message as handled.
            return r.is_logical() && r.logical() ? TRUE : FALSE;
        },
        INT_PTR(FALSE));
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

rt::Value KSH(rt::Args a) {
    return ksh(a);
}
// WNDHANDLEEVENT(oSelf, nMsg, nWParam, nLParam)
rt::Value WNDHANDLEEVENT(rt::Args a) {
    rt::Ref<rt::Object> self = a[0].object_ref();
    if (!self)
        return {};
    return wnd_handle_event(*self, a.drop(1));
}
// Both procedures get the message and wParam whole: handles and wheel data
// live in wParam's high bits.
rt::Value DEFWINDOWPROC(rt::Args a) {
    return int_value(DefWindowProcA(value_handle<HWND>(a[0]), static_cast<UINT>(a[1].as_int()),
                                    static_cast<WPARAM>(a[2].as_int()),
                                    static_cast<LPARAM>(a[3].as_int())));
}
rt::Value CALLWINDOWPROC(rt::Args a) {
    auto proc = reinterpret_cast<WNDPROC>(static_cast<std::intptr_t>(a[0].as_int()));
    if (!proc)
        return int_value(0);
    return int_value(
        CallWindowProcA(proc, value_handle<HWND>(a[1]), static_cast<UINT>(a[2].as_int()),
                        static_cast<WPARAM>(a[3].as_int()), static_cast<LPARAM>(a[4].as_int())));
}

// These objects register the names during static initialisation. ksh_function does its lookup at
// its first call and keeps the result, so it should not be called before this one is constructed.
const rt::FunctionRegistrar reg_ksh("_KSH", &KSH);
const rt::FunctionRegistrar reg_handle("WNDHANDLEEVENT", &WNDHANDLEEVENT);
const rt::FunctionRegistrar reg_def("DEFWINDOWPROC", &DEFWINDOWPROC);
const rt::FunctionRegistrar reg_call("CALLWINDOWPROC", &CALLWINDOWPROC);

} // namespace

} // namespace kestrel

// The same path as bridge_proc, but the slot is fixed at 1 and the window's user data is not read.
extern "C" LRESULT CALLBACK __WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return kestrel::rt::guard_callback([&] { return kestrel::run_bridge(h, msg, wp, lp, 1); },
                                       LRESULT(0));
}

// Picks one of two stored procedures by the debug flag. An empty entry has its own default:
// DefWindowProcA with the flag on, __WndProc with it off.
extern "C" LRESULT CALLBACK __DbgWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const kestrel::EventState& s = kestrel::event_state();
    WNDPROC proc = s.debug_procs[s.debug_flag ? 1 : 0];
    if (!proc)
        proc = s.debug_flag ? &DefWindowProcA : &__WndProc;
    return CallWindowProcA(proc, h, msg, wp, lp);
}
