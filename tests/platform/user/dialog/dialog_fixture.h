// A fresh window system per test, stand-in controls that answer
// WM_GETDLGCODE the way the real ones do, and a log of what the dialog
// procedure and the controls are sent.
#pragma once

#include "platform/user/dialog/template_bytes.h"
#include "platform/user/testing.h"

#include <win32/winbase.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kestrel::user::test {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// The stand-in control classes; each answers WM_GETDLGCODE with its code.
inline constexpr const char16_t* kPush = u"TPush";   // DLGC_BUTTON | UNDEFPUSHBUTTON
inline constexpr const char16_t* kDefPush = u"TDef"; // DLGC_BUTTON | DEFPUSHBUTTON
inline constexpr const char16_t* kRadio = u"TRadio"; // DLGC_BUTTON | RADIOBUTTON
inline constexpr const char16_t* kCheck = u"TCheck"; // DLGC_BUTTON
inline constexpr const char16_t* kEdit = u"TEdit";   // WANTCHARS | WANTARROWS | HASSETSEL
inline constexpr const char16_t* kLabel = u"TLabel"; // DLGC_STATIC
inline constexpr const char16_t* kAllKeys = u"TAll"; // DLGC_WANTALLKEYS
inline constexpr const char16_t* kPanel = u"TPanel"; // a plain child window

// What the dialog procedure does with a message: return true to answer it
// (with `result` as the procedure's return value).
using DlgHook = std::function<bool(HWND, UINT, WPARAM, LPARAM, INT_PTR& result)>;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static std::vector<Logged>& log();
    static void set_hook(DlgHook hook);
    static INT_PTR CALLBACK dlg_proc(HWND, UINT, WPARAM, LPARAM);

    // The messages `hwnd` was sent among `interesting`, in order.
    static std::vector<UINT> messages_of(HWND hwnd, std::initializer_list<UINT> interesting);
    static int count(HWND hwnd, UINT msg);
    // The creation data a control found in its CREATESTRUCT: the size word
    // and the bytes it counts.
    static std::vector<BYTE> creation_data(HWND control);

    // The template copied into a global block, whose end the dialog
    // manager knows and never reads past.
    static HGLOBAL global(const Bytes& b);
    static HWND create(const Bytes& b, HWND owner = nullptr, LPARAM param = 0);
    static INT_PTR run(const Bytes& b, HWND owner = nullptr, LPARAM param = 0);

    // A visible top-level window to own dialogs.
    static HWND owner_window();
    static MSG key_msg(HWND h, UINT msg, WPARAM key);
};

} // namespace kestrel::user::test
