// ShellAbout: the shell's About box, naming the program and the system
// beside the program's icon.
#include "platform/kernel/codepage.h"
#include "platform/kernel/thread.h"
#include "platform/user/dialog/template_writer.h"

#include <win32/shellapi.h>
#include <win32/winuser.h>

#include <string>

namespace kestrel::user::services {
namespace {

using dialog::ItemClass;
using dialog::TemplateWriter;

constexpr WORD kIconId = 0x3023;
constexpr WORD kAppId = 0x3500;
constexpr WORD kSystemId = 0x3501;
constexpr WORD kOtherId = 0x3502;

struct About {
    HICON icon;
};

INT_PTR CALLBACK about_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        const auto& about = *reinterpret_cast<const About*>(lp);
        SendDlgItemMessageW(dlg, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(about.icon), 0);
        dialog::centre_dialog(dlg, GetWindow(dlg, GW_OWNER));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)
            EndDialog(dlg, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

// szApp reads "title#first line"; without '#' it is both.
INT about_box(HWND owner, std::u16string app, const std::u16string& other, HICON icon) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::u16string title = app, first = app;
    if (auto hash = app.find(u'#'); hash != std::u16string::npos) {
        title = app.substr(0, hash);
        first = app.substr(hash + 1);
    }
    About about{icon ? icon : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_WINLOGO))};
    TemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 250, 100,
                     u"About " + title);
    constexpr DWORD kText = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    t.control(ItemClass::Static, WS_VISIBLE | SS_ICON, 10, 10, 0, 0, kIconId);
    t.control(ItemClass::Static, kText, 44, 10, 196, 10, kAppId, first);
    t.control(ItemClass::Static, kText, 44, 22, 196, 10, kSystemId,
              u"Kestrel, an event-driven Win32 system");
    t.control(ItemClass::Static, kText, 44, 40, 196, 28, kOtherId, other);
    t.control(ItemClass::Static, WS_VISIBLE | SS_ETCHEDHORZ, 44, 72, 196, 1, 0);
    t.control(ItemClass::Button, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 190, 80, 50,
              14, IDOK, u"OK");
    return t.run_modal(owner, about_proc, reinterpret_cast<LPARAM>(&about)) == IDOK;
}

std::u16string text_of(LPCWSTR s) {
    return s ? reinterpret_cast<const char16_t*>(s) : u"";
}
std::u16string text_of(LPCSTR s) {
    return s ? kernel::ansi_to_utf16(s) : u"";
}

} // namespace
} // namespace kestrel::user::services

using namespace kestrel;

INT WINAPI ShellAboutW(HWND owner, LPCWSTR app, LPCWSTR other, HICON icon) {
    if (!kernel::gui_thread_check("ShellAboutW"))
        return FALSE;
    return user::services::about_box(owner, user::services::text_of(app),
                                     user::services::text_of(other), icon);
}

INT WINAPI ShellAboutA(HWND owner, LPCSTR app, LPCSTR other, HICON icon) {
    if (!kernel::gui_thread_check("ShellAboutA"))
        return FALSE;
    return user::services::about_box(owner, user::services::text_of(app),
                                     user::services::text_of(other), icon);
}
