// Window objects for the event tests: a runtime class whose methods record
// their name and arguments, on real windows of our USER, and a fixture that
// gives each test a fresh window system and empty framework tables.
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace kestrel::test {

struct Call {
    const rt::Object* self = nullptr;
    std::string method; // upper case, as interned
    std::vector<rt::Value> args;
};

// TRECORDER: data hWnd and nOldProc, Link/UnLink, HandleEvent as windows
// have it (WNDHANDLEEVENT), and every method the dispatcher sends, each
// recording its call and answering what the test asked for (NIL unless
// told otherwise).
class Recorder : public rt::Object {
public:
    explicit Recorder(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();
    static rt::Ref<Recorder> make();

    HWND hwnd();
    void set_hwnd(HWND h);
    rt::Value old_proc();
};

// A hook runs inside a recorded method after the call was logged; what it
// answers is the method's answer.
using Hook = std::function<rt::Value(Recorder& self, rt::Args args)>;

class EventTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static std::vector<Call>& calls();
    // Calls to one method (any case), in order.
    static std::vector<Call> calls_to(std::string_view method);
    static void answer(std::string_view method, rt::Value v);
    static void hook(std::string_view method, Hook h);

    // A top-level (or child) window of class "TRECORD", whose procedure is
    // DefWindowProc, with a recorder object on it. Linked unless asked not
    // to be.
    static rt::Ref<Recorder> window(HWND parent = nullptr, bool link = true,
                                    const char* cls = "TRECORD", DWORD style = 0);

    // The messages the "TPLAIN" class procedure saw, and what it answers
    // (its own number for WM_USER + 1, DefWindowProc otherwise).
    static std::vector<UINT>& plain_log();
    static constexpr LRESULT kPlainAnswer = 4242;

    // A dialog template with no items.
    static std::vector<WORD> dialog_template(DWORD style);
};

} // namespace kestrel::test
