#include "framework/event/recorder.h"

#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"
#include "source/winapi/resources.h"

#include "platform/user/testing.h"
#include "runtime/frame.h"
#include "source/state.h"

namespace kestrel::test {
namespace {

std::map<std::string, rt::Value> g_answers;
std::map<std::string, Hook> g_hooks;

// One native for every recorded method: the method's own frame names it.
rt::Value record(rt::Object& self, rt::Args args) {
    // The frame gives the name in upper case, the same form in which answer() and hook() store
    // their keys.
    const std::string name(rt::frame_at(0)->method().name());
    EventTest::calls().push_back({&self, name, {args.begin(), args.end()}});
    if (auto h = g_hooks.find(name); h != g_hooks.end()) {
        // Runs a copy, so a hook that replaces itself, or makes the map change through a nested
        // message, does not destroy the function being run. A hook wins over a fixed answer.
        Hook hook = h->second;
        return hook(static_cast<Recorder&>(self), args);
    }
    auto a = g_answers.find(name);
    return a == g_answers.end() ? rt::Value() : a->second;
}

constexpr const char* kRecorded[] = {
    "Destroy",         "Moved",          "ReSize",
    "GotFocus",        "LostFocus",      "BeginPaint",
    "Paint",           "EndPaint",       "Close",
    "QueryEndSession", "EraseBkGnd",     "GetMinMaxInfo",
    "DrawItem",        "MeasureItem",    "QueryDragIcon",
    "CommNotify",      "Notify",         "Help",
    "NcActivate",      "GetDlgCode",     "NcMouseMove",
    "KeyDown",         "KeyChar",        "Command",
    "SysCommand",      "Timer",          "HScroll",
    "VScroll",         "InitMenuPopup",  "MenuSelect",
    "MenuChar",        "CtlColor",       "MouseMove",
    "LButtonDown",     "LButtonUp",      "LDblClick",
    "RButtonDown",     "RButtonUp",      "MButtonDown",
    "MButtonUp",       "MouseWheel",     "DropFiles",
    "QueryNewPalette", "PaletteChanged", "DdeInitiate",
    "DdeTerminate",    "DdeAck",         "DdeExecute",
    "HelpF1",          "DropOver",       "AsyncSelect",
    "TaskBar",
};

// HandleEvent records itself too (under HANDLEEVENT) and then does what
// windows do by default, unless a hook takes over.
rt::Value handle_event(rt::Object& self, rt::Args args) {
    EventTest::calls().push_back({&self, "HANDLEEVENT", {args.begin(), args.end()}});
    if (auto h = g_hooks.find("HANDLEEVENT"); h != g_hooks.end()) {
        Hook hook = h->second;
        return hook(static_cast<Recorder&>(self), args);
    }
    return wnd_handle_event(self, args);
}

// Logs every message it gets, which lets a test tell whether a replaced procedure ran. WM_USER + 1
// gets an answer of its own instead of default processing.
LRESULT CALLBACK plain_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    EventTest::plain_log().push_back(msg);
    if (msg == WM_USER + 1)
        return EventTest::kPlainAnswer;
    return DefWindowProcA(h, msg, wp, lp);
}

void register_classes() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TRECORD";
    RegisterClassA(&wc);
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = "TPLAIN";
    RegisterClassA(&wc);
    for (const char* name : {"TWINDOW", "T", "WINDOW", "TMDICHILD", "TBROWSE"}) {
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
}

} // namespace

rt::Class& Recorder::klass() {
    // Built once on first use and shared by all tests; the members are therefore added a single
    // time.
    static rt::Class& cls = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TRECORDER", nullptr, &rt::factory_of<Recorder>);
        c.add_data("hWnd", rt::Value(0));
        c.add_data("nOldProc");
        add_link_methods(c);
        c.add_method("HandleEvent", &handle_event);
        for (const char* m : kRecorded)
            c.add_method(m, &record);
        return c;
    }();
    return cls;
}

rt::Ref<Recorder> Recorder::make() {
    rt::Ref<rt::Object> o = klass().instantiate();
    // The cast holds because the class creates its instances through the factory for Recorder. The
    // local reference keeps the object alive until the returned one has taken hold.
    return rt::Ref<Recorder>(static_cast<Recorder*>(o.get()));
}

HWND Recorder::hwnd() {
    return value_handle<HWND>(get("hWnd"));
}

void Recorder::set_hwnd(HWND h) {
    set("hWnd", handle_value(h));
}

rt::Value Recorder::old_proc() {
    return get("nOldProc");
}

void EventTest::SetUp() {
    // The window system is reset before the classes are registered, so that they are registered in
    // the state the test will use.
    user::testing::reset();
    reset_framework();
    calls().clear();
    plain_log().clear();
    g_answers.clear();
    g_hooks.clear();
    register_classes();
}

void EventTest::TearDown() {
    // Hooks often refer to locals of a test body that has already returned, so they must go before
    // shutdown, when a message to a window could still call one.
    g_hooks.clear();
    g_answers.clear();
    user::testing::shutdown();
    // The registry holds objects; drop them with the windows.
    reset_framework();
    calls().clear();
}

std::vector<Call>& EventTest::calls() {
    static std::vector<Call> c;
    return c;
}

std::vector<Call> EventTest::calls_to(std::string_view method) {
    // Returns copies, so the result stays valid when the log is cleared or grows.
    const std::string name = rt::upper(method);
    std::vector<Call> out;
    for (const Call& c : calls())
        if (c.method == name)
            out.push_back(c);
    return out;
}

void EventTest::answer(std::string_view method, rt::Value v) {
    g_answers[rt::upper(method)] = std::move(v);
}

void EventTest::hook(std::string_view method, Hook h) {
    g_hooks[rt::upper(method)] = std::move(h);
}

rt::Ref<Recorder> EventTest::window(HWND parent, bool link, const char* cls, DWORD style) {
    // A style of 0 means choose one: a visible child if there is a parent, otherwise an ordinary
    // top-level window.
    if (!style)
        style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    HWND h =
        CreateWindowExA(0, cls, "", style, 10, 10, 200, 150, parent, nullptr, nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    rt::Ref<Recorder> r = Recorder::make();
    r->set_hwnd(h);
    // Without the link the object knows its window but gets none of its messages.
    if (link)
        link_window(*r);
    return r;
}

std::vector<UINT>& EventTest::plain_log() {
    static std::vector<UINT> l;
    return l;
}

std::vector<WORD> EventTest::dialog_template(DWORD style) {
    // style, extended style, no items, x, y, cx, cy, no menu, default
    // class, empty title.
    return {WORD(style & 0xFFFF), WORD(style >> 16), 0, 0, 0, 10, 10, 100, 60, 0, 0, 0, 0};
}

} // namespace kestrel::test
