// What the event tests share: framework windows made in pixels, and small
// runtime classes that stand for the objects of other areas (menus, scroll
// bars, message bars, radio groups) and write down every message they get.
#pragma once

#include "tests/framework/window/window_fixture.h"

#include "source/winapi/handles.h"

#include "runtime/object.h"
#include "runtime/value.h"

#include <string>
#include <vector>

namespace kestrel::window_test {

// Every message the recording objects got, as "Name(arg, ...)".
inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

inline std::string text_of(const rt::Value& v) {
    if (v.is_nil())
        return "NIL";
    if (v.is_logical())
        return v.logical() ? ".T." : ".F.";
    if (v.is_number())
        return std::to_string(v.as_int());
    if (v.is_string())
        return "\"" + v.to_std_string() + "\"";
    if (v.is_object())
        return "obj";
    if (v.is_array()) {
        std::string s = "{";
        for (std::size_t i = 0; i < v.len(); ++i)
            s += (i ? ", " : "") + text_of((*v.array_ptr())[i]);
        return s + "}";
    }
    return "?";
}

inline std::string call_text(std::string_view name, rt::Args a, std::size_t from = 0) {
    std::string s(name);
    s += "(";
    for (std::size_t i = from; i < a.size(); ++i)
        s += (i > from ? ", " : "") + text_of(a[i]);
    return s + ")";
}

// A block that writes its call into the journal and answers `answer`.
inline rt::Value recording_block(const std::string& name, const rt::Value& answer = {}) {
    return rt::make_block(
        [](rt::Args a, rt::Captures c) {
            journal().push_back(call_text(c[0].str(), a));
            return c[1];
        },
        name, answer);
}

// A class of the root whose methods write themselves down (the receiver
// left out) and answer NIL; `data` members are plain instance data.
inline rt::Class& recording_class(std::string_view name, const std::vector<std::string>& methods,
                                  const std::vector<std::string>& data = {}) {
    rt::Class& c = rt::Class::define(name);
    for (const std::string& d : data)
        if (c.data_index(d) < 0)
            c.add_data(d);
    for (const std::string& m : methods)
        c.add_block_method(m, rt::make_block(
                                  [](rt::Args a, rt::Captures name) {
                                      journal().push_back(call_text(name[0].str(), a, 1));
                                  },
                                  m));
    return c;
}

inline rt::Value instance_of(rt::Class& c) {
    return rt::Value(c.instantiate());
}

// The windows a test made. A parent lists its controls and each control
// points back at its parent; the test breaks those links once the windows
// are gone.
inline std::vector<rt::Ref<TWindow>>& made_windows() {
    static std::vector<rt::Ref<TWindow>> windows;
    return windows;
}

// A framework window in pixels: hidden, top-level unless a parent is given.
// Style 0 lets New build the default one.
inline rt::Ref<TWindow> framework_window(int top, int left, int bottom, int right,
                                         std::int64_t style = 0, TWindow* parent = nullptr) {
    const rt::Value args[] = {top,    left,
                              bottom, right,
                              "Test", rt::Value(static_cast<long long>(style)),
                              {},     {},
                              {},     parent ? parent->self_value() : rt::Value(),
                              {},     {},
                              {},     {},
                              {},     {},
                              {},     {},
                              {},     {},
                              true};
    rt::Ref<TWindow> w = TWindow::make(rt::Args(std::span<const rt::Value>(args)));
    if (w)
        made_windows().push_back(w);
    return w;
}

// A child framework window that its parent lists in aControls.
inline rt::Ref<TWindow> child_control(TWindow& parent, int top, int left, std::int64_t style) {
    rt::Ref<TWindow> c = framework_window(top, left, top + 20, left + 60, style, &parent);
    rt::send(parent.self_value(), "AddControl", {c->self_value()});
    return c;
}

// A plain child window (DefWindowProc, no object) with a control id.
inline HWND plain_child(HWND parent, int id, DWORD style = WS_CHILD | WS_VISIBLE) {
    WNDCLASSA cls{};
    if (!GetClassInfoA(nullptr, "EventsProbe", &cls)) {
        cls.lpfnWndProc = DefWindowProcA;
        cls.lpszClassName = "EventsProbe";
        RegisterClassA(&cls);
    }
    return CreateWindowExA(0, "EventsProbe", "", style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

inline LRESULT send(const TWindow& w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessageA(w.hwnd(), msg, wp, lp);
}

class EventsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        journal().clear();
    }
    void TearDown() override {
        journal().clear();
        WindowTest::TearDown();
        for (const rt::Ref<TWindow>& w : made_windows())
            w->clear_members();
        made_windows().clear();
    }
};

// Stands in for a native of another area for the life of a test. The one
// registered before comes back afterwards; when there was none, what stays
// behind answers NIL, which callers take as the native being absent.
class NativeDouble {
public:
    NativeDouble(std::string name, rt::NativeFunction fn)
        : name_(std::move(name)), previous_(rt::find_function(name_)) {
        rt::register_function(name_, fn);
    }
    ~NativeDouble() {
        rt::register_function(
            name_, previous_ ? previous_ : [](rt::Args) { return rt::Value(); });
    }
    NativeDouble(const NativeDouble&) = delete;
    NativeDouble& operator=(const NativeDouble&) = delete;

private:
    std::string name_;
    rt::NativeFunction previous_;
};

// A native double that writes its call into the journal and answers `answer`.
#define KESTREL_RECORDING_NATIVE(NAME, ANSWER)                                                     \
    NativeDouble double_##NAME(#NAME, [](rt::Args a) -> rt::Value {                                \
        journal().push_back(call_text(#NAME, a));                                                  \
        return ANSWER;                                                                             \
    })

// With one top-level framework window to send the messages to.
class EventsWindowTest : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        window_ = framework_window(10, 10, 300, 400);
        ASSERT_TRUE(window_ && window_->hwnd());
    }
    rt::Ref<TWindow> window_;
};

} // namespace kestrel::window_test
