// Alert: a question dialog built in memory, sized to its message, with the
// icon on the left, the message in a read-only text area and one row of
// buttons, answering the number of the button pressed.
#include "source/function/msgbox.h"

#include "runtime/function.h"
#include "runtime/lib/files.h"
#include "runtime/lib/memo.h"
#include "runtime/lib/text.h"
#include "source/classes/button.h"
#include "source/classes/dialog.h"
#include "source/classes/font.h"
#include "source/function/blocks.h"
#include "source/function/valtochar.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/fonts.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/geometry.h"
#include "source/winapi/kit.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_ctl.h>
#include <win32/winuser_dlg.h>
#include <win32/winuser_edit.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using rt::Value;

// Pixels of the layout.
constexpr int kIconTop = 20;
constexpr int kIconLeft = 18;
constexpr int kIconSize = 32;
constexpr int kTextTop = 25;
constexpr int kTextLeft = 70;
constexpr int kMaxTextHeight = 400;
constexpr int kMaxTextWidth = 500;
constexpr int kMinScrolledHeight = 100;
constexpr int kButtonGap = 7;
constexpr int kMinButtonWidth = 100;
constexpr int kLineLength = 254;

// The text area is a child of the dialog with these ids.
constexpr int kTextId = 100;
constexpr int kIconId = 99;

// The icon the argument names, and whether it was loaded for this dialog
// alone (from a file) and is destroyed with it.
struct AlertIcon {
    HICON icon = nullptr;
    bool owned = false;
};

AlertIcon load_icon(const Value& arg) {
    if (arg.is_string()) {
        const std::string name = arg.to_std_string();
        if (rt::lib::file_exists(name))
            return {static_cast<HICON>(LoadImageA(nullptr, name.c_str(), IMAGE_ICON, kIconSize,
                                                  kIconSize, LR_LOADFROMFILE)),
                    true};
        return {LoadIconA(get_resources(), name.c_str()), false};
    }
    if (arg.is_number())
        return {LoadIconA(nullptr, MAKEINTRESOURCEA(static_cast<WORD>(arg.as_int()))), false};
    return {LoadIconA(nullptr, IDI_EXCLAMATION), false};
}

// The text area answers the mouse by hiding its caret and leaves nothing
// selected when it gains the focus; the rest is the edit control's.
LRESULT CALLBACK text_area_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const auto base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_USERDATA));
    const LRESULT r = CallWindowProcA(base, h, msg, wp, lp);
    if (msg == WM_MOUSEMOVE)
        DestroyCaret();
    else if (msg == WM_SETFOCUS)
        PostMessageA(h, EM_SETSEL, 0, 0);
    return r;
}

// What the layout is worked out from.
struct AlertContent {
    std::string text;               // the lines, each ended by CR LF
    std::vector<std::string> lines; // without their trailing blanks
    std::vector<std::string> options;
    std::string title;
    int chosen_default = 1;
    AlertIcon icon;
};

// The sizes, in pixels.
struct AlertLayout {
    int text_width = 0;
    int text_height = 0;
    bool vscroll = false;
    bool hscroll = false;
    int width = 0;
    int height = 0;
    int button_width = 0;
    int button_height = 0;
    int button_top = 0;
    int first_left = 0;
};

int widest(HDC dc, const std::vector<std::string>& texts, HFONT font) {
    int w = 0;
    for (const std::string& t : texts)
        w = std::max(w, get_text_width(dc, t, font));
    return w;
}

AlertLayout lay_out(const AlertContent& c, HDC dc, HFONT font, int chr_height) {
    AlertLayout l;
    l.text_height = static_cast<int>(c.lines.size()) * chr_height;
    l.text_width = widest(dc, c.lines, font) + 10;
    if (l.text_height > kMaxTextHeight) {
        l.text_height = kMaxTextHeight;
        l.vscroll = true;
    }
    if (l.text_width > kMaxTextWidth) {
        l.text_width = kMaxTextWidth;
        l.vscroll = l.hscroll = true;
    }
    if (l.vscroll)
        l.text_height = std::max(l.text_height, kMinScrolledHeight);

    l.width = std::max(l.text_width, get_text_width(dc, c.title, font)) + 80;
    const int n = static_cast<int>(c.options.size());
    l.button_width = std::max(kMinButtonWidth, widest(dc, c.options, font) + 50);
    l.button_top = std::max(l.text_height, 20) + 50;
    l.button_height = static_cast<int>(chr_height * 1.7);
    l.height = l.button_height + l.button_top + 50;
    const int row = n * l.button_width + (n + 2) * kButtonGap;
    if (row > l.width)
        l.width = row + 10;
    // The row is centred with its gaps counted, so the last button ends as
    // far from the right edge as the first begins from the left.
    l.first_left = (l.width - n * l.button_width - (n - 1) * kButtonGap) / 2;
    return l;
}

HWND make_text_area(HWND dlg, const AlertContent& c, const AlertLayout& l, HFONT font) {
    DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY;
    if (l.vscroll)
        style |= WS_VSCROLL;
    if (l.hscroll)
        style |= WS_HSCROLL;
    HWND h = CreateWindowExA(0, "EDIT", c.text.c_str(), style, kTextLeft, kTextTop, l.text_width,
                             l.text_height, dlg, reinterpret_cast<HMENU>(kTextId),
                             GetModuleHandleA(nullptr), nullptr);
    if (!h)
        return nullptr;
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowLongPtrA(
        h, GWLP_USERDATA,
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&text_area_proc)));
    return h;
}

void make_icon(HWND dlg, HICON icon) {
    HWND h = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, kIconLeft,
                             kIconTop, kIconSize, kIconSize, dlg, reinterpret_cast<HMENU>(kIconId),
                             GetModuleHandleA(nullptr), nullptr);
    if (h && icon)
        SendMessageA(h, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

// The init block's work: the content in its place, the buttons, the
// focus for the start block, and the dialog sized and centred.
void fill_dialog(TDialog& dlg, const AlertContent& c) {
    const HWND h = dlg.hwnd();
    const HFONT font = font_handle(dlg.member(TWindow::k_oFont));
    const int chr_height = static_cast<int>(dlg.nGetChrHeight({}).as_int());
    AlertLayout l;
    {
        WindowDC dc(h, nullptr);
        l = lay_out(c, dc.get(), font, chr_height);
    }
    make_icon(h, c.icon.icon);
    make_text_area(h, c, l, font);

    const Value self = dlg.self_value();
    std::vector<Value> buttons;
    for (std::size_t i = 0; i < c.options.size(); ++i) {
        const Value action = block(
            [](const Value&, rt::Captures cap) {
                cap[0].object_ptr()->set("Cargo", cap[1]);
                rt::send(cap[0], "End");
            },
            self, int_value(static_cast<std::int64_t>(i + 1)));
        const int left = l.first_left + static_cast<int>(i) * (l.button_width + kButtonGap);
        buttons.push_back(TButton::make({.nRow = l.button_top,
                                         .nCol = left,
                                         .cCaption = c.options[i],
                                         .oWnd = rt::Ref<TWindow>(&dlg),
                                         .bAction = action,
                                         .nWidth = l.button_width,
                                         .nHeight = l.button_height,
                                         .lPixel = true})
                              ->self_value());
    }
    const std::size_t focus =
        c.chosen_default >= 1 && static_cast<std::size_t>(c.chosen_default) <= buttons.size()
            ? static_cast<std::size_t>(c.chosen_default - 1)
            : 0;
    dlg.member(TDialog::k_bStart) =
        block([](rt::Captures cap) { rt::send(cap[0], "SetFocus"); }, buttons[focus]);

    SetWindowPos(h, nullptr, 0, 0, l.width, l.height, SWP_NOZORDER | SWP_NOACTIVATE);
    center_window(h, nullptr);
}

AlertContent content_of(rt::Args a) {
    AlertContent c;
    const std::string message = a[0].is_nil() ? std::string("Alert dialog box") : val_to_char(a[0]);
    for (const std::string& line :
         rt::lib::memo_lines(message, {.line_length = kLineLength, .word_wrap = true})) {
        c.lines.push_back(rt::lib::rtrim(line));
        c.text += c.lines.back() + "\r\n";
    }
    if (const rt::Array* options = a[1].array_ptr())
        for (const Value& o : *options)
            c.options.push_back(val_to_char(o));
    if (c.options.empty())
        c.options.push_back("&OK");
    c.title = a[2].is_nil() ? std::string("Attention") : val_to_char(a[2]);
    c.chosen_default = a[3].is_number() ? static_cast<int>(a[3].as_int()) : 1;
    c.icon = load_icon(a[4]);
    return c;
}

} // namespace

int alert(rt::Args args) {
    AlertContent content = content_of(args);
    const rt::Ref<TFont> font =
        TFont::make({.cFaceName = std::string(get_sys_font()), .nHeight = -14});
    const rt::Ref<TDialog> dlg = TDialog::make({.cCaption = content.title, .oFont = font});
    // However the dialog ends: the font goes back, an icon of our own is
    // destroyed, and the init block, which refers to this call's content,
    // is dropped.
    struct Release {
        const rt::Ref<TFont>& font;
        const rt::Ref<TDialog>& dlg;
        const AlertIcon& icon;
        ~Release() {
            dlg->member(TWindow::k_bInit) = Value();
            rt::send(font->self_value(), "End");
            if (icon.owned && icon.icon)
                DestroyIcon(icon.icon);
        }
    } release{font, dlg, content.icon};
    dlg->member(TDialog::k_lHelpIcon) = false;
    dlg->member(TWindow::k_Cargo) = Value(0);
    dlg->Activate(
        {.lCentered = false, .lModal = true, .bInit = block([&content](const Value& self) {
                                                 if (auto* d = rt::object_cast<TDialog>(self))
                                                     fill_dialog(*d, content);
                                             })});
    const Value chosen = dlg->member(TWindow::k_Cargo);
    return chosen.is_number() ? static_cast<int>(chosen.as_int()) : 0;
}

namespace {

rt::Value ALERT(rt::Args a) {
    return int_value(alert(a));
}

const rt::FunctionRegistrar r1("ALERT", &ALERT);

} // namespace

} // namespace kestrel
