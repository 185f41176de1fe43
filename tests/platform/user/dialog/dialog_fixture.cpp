/*
 * Puts recording windows around the dialog manager: both window procedures and the dialog
 * procedure append each message to one shared log, then answer it. Messages to the dialog and its
 * owner go through one hook, which a test may set; controls answer from the kind table and from
 * state kept per window handle. A template travels from bytes to a locked global block to the
 * dialog manager, modeless or modal. SetUp must run first, since it empties the shared state and
 * registers the window classes.
 */
#include "platform/user/dialog/dialog_fixture.h"

#include <algorithm>
#include <map>

namespace kestrel::user::test {
namespace {

DlgHook g_hook;
// These maps are keyed by handle and keep their entries after a window is destroyed; only SetUp
// empties them.
std::map<HWND, UINT> g_checks;
std::map<HWND, std::vector<BYTE>> g_creation;
std::map<HWND, bool> g_default_look; // push buttons restyled by BM_SETSTYLE

struct ControlKind {
    const char16_t* cls;
    UINT code;
};
const ControlKind kKinds[] = {
    {kPush, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
    {kDefPush, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
    {kRadio, DLGC_BUTTON | DLGC_RADIOBUTTON},
    {kCheck, DLGC_BUTTON},
    {kEdit, DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL},
    {kLabel, DLGC_STATIC},
    {kAllKeys, DLGC_WANTALLKEYS},
    {kPanel, 0},
};

// The recorded look overrides the table for the two push kinds only: a TPush sent BM_SETSTYLE with
// BS_DEFPUSHBUTTON then answers DLGC_DEFPUSHBUTTON, while a radio button keeps its own code. An
// unlisted class yields 0.
UINT code_of(HWND h) {
    char16_t name[32] = {};
    GetClassNameW(h, name, 32);
    for (const auto& k : kKinds) {
        if (std::u16string_view(name) != k.cls)
            continue;
        auto look = g_default_look.find(h);
        if (look == g_default_look.end() || !(k.code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            return k.code;
        return DLGC_BUTTON | (look->second ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    return 0;
}

LRESULT CALLBACK control_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    DialogTest::log().push_back({h, msg, wp, lp});
    switch (msg) {
    case WM_CREATE: {
        auto data = static_cast<const BYTE*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        // The leading word is little-endian and does not count itself: 2, 0, 5, 6 gives 2 + 2, so
        // four bytes are kept.
        if (data)
            g_creation[h].assign(data, data + 2 + (data[0] | (data[1] << 8)));
        return 0;
    }
    case WM_GETDLGCODE:
        return code_of(h);
    case WM_SETFOCUS:
        // A radio button given the focus from the keyboard checks itself.
        if ((code_of(h) & DLGC_RADIOBUTTON) && GetKeyState(VK_LBUTTON) >= 0 && !g_checks[h]) {
            // Set before the parent hears of it, so a handler that asks BM_GETCHECK sees the new
            // state.
            g_checks[h] = BST_CHECKED;
            SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED),
                         reinterpret_cast<LPARAM>(h));
        }
        return 0;
    case BM_SETSTYLE:
        g_default_look[h] = (wp & 0x0f) == BS_DEFPUSHBUTTON;
        return 0;
    case BM_GETCHECK:
        return g_checks[h];
    case BM_SETCHECK:
        g_checks[h] = static_cast<UINT>(wp);
        return 0;
    case BM_CLICK: {
        UINT code = code_of(h);
        // A radio button only sets itself; clearing the rest of its group is left to whoever sends
        // BM_SETCHECK.
        if (code & DLGC_RADIOBUTTON)
            g_checks[h] = BST_CHECKED;
        else if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            g_checks[h] = g_checks[h] ? BST_UNCHECKED : BST_CHECKED;
        SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED),
                     reinterpret_cast<LPARAM>(h));
        return 0;
    }
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

void register_controls() {
    for (const auto& k : kKinds) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = control_proc;
        wc.lpszClassName = k.cls;
        RegisterClassW(&wc);
    }
}

LRESULT CALLBACK owner_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    DialogTest::log().push_back({h, msg, wp, lp});
    INT_PTR r = 0;
    if (g_hook && g_hook(h, msg, wp, lp, r))
        return r;
    return DefWindowProcW(h, msg, wp, lp);
}

} // namespace

void DialogTest::SetUp() {
    testing::reset();
    log().clear();
    g_hook = nullptr;
    g_checks.clear();
    g_creation.clear();
    g_default_look.clear();
    register_controls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = owner_proc;
    wc.lpszClassName = u"TOwner";
    RegisterClassW(&wc);
}

void DialogTest::TearDown() {
    // Hooks capture a test's locals by reference, and those are gone by now, so no late message
    // may reach one.
    g_hook = nullptr;
    testing::shutdown();
}

std::vector<Logged>& DialogTest::log() {
    static std::vector<Logged> l;
    return l;
}

// Not for use inside a running hook: the assignment would destroy the function being executed.
void DialogTest::set_hook(DlgHook hook) {
    g_hook = std::move(hook);
}

INT_PTR CALLBACK DialogTest::dlg_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    log().push_back({h, msg, wp, lp});
    INT_PTR r = 0;
    if (g_hook && g_hook(h, msg, wp, lp, r))
        return r;
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

std::vector<UINT> DialogTest::messages_of(HWND hwnd, std::initializer_list<UINT> interesting) {
    std::vector<UINT> out;
    for (const Logged& l : log())
        if ((!hwnd || l.hwnd == hwnd) &&
            std::find(interesting.begin(), interesting.end(), l.msg) != interesting.end())
            out.push_back(l.msg);
    return out;
}

int DialogTest::count(HWND hwnd, UINT msg) {
    return static_cast<int>(std::count_if(log().begin(), log().end(), [&](const Logged& l) {
        return l.hwnd == hwnd && l.msg == msg;
    }));
}

std::vector<BYTE> DialogTest::creation_data(HWND control) {
    return g_creation[control];
}

HGLOBAL DialogTest::global(const Bytes& b) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, b.size());
    // The lock taken here is not released, so the caller gets the block with a lock count of one.
    std::copy(b.begin(), b.end(), static_cast<BYTE*>(GlobalLock(g)));
    return g;
}

HWND DialogTest::create(const Bytes& b, HWND owner, LPARAM param) {
    HGLOBAL g = global(b);
    auto t = static_cast<LPCDLGTEMPLATEW>(GlobalLock(g));
    HWND h = CreateDialogIndirectParamW(nullptr, t, owner, dlg_proc, param);
    // One unlock for create's own lock, one for the lock that global left.
    GlobalUnlock(g);
    GlobalUnlock(g);
    GlobalFree(g);
    return h;
}

INT_PTR DialogTest::run(const Bytes& b, HWND owner, LPARAM param) {
    HGLOBAL g = global(b);
    auto t = static_cast<LPCDLGTEMPLATEW>(GlobalLock(g));
    INT_PTR r = DialogBoxIndirectParamW(nullptr, t, owner, dlg_proc, param);
    GlobalUnlock(g);
    GlobalUnlock(g);
    GlobalFree(g);
    return r;
}

HWND DialogTest::owner_window() {
    return CreateWindowExW(0, u"TOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                           nullptr, nullptr, nullptr, nullptr);
}

MSG DialogTest::key_msg(HWND h, UINT msg, WPARAM key) {
    MSG m{};
    m.hwnd = h;
    m.message = msg;
    m.wParam = key;
    // A repeat count of one, with no scan code or flags.
    m.lParam = 1;
    return m;
}

} // namespace kestrel::user::test
