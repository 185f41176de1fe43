// The classic look of every control kind and state in one dialog, against
// the committed picture (the drawing is exact: fixed metrics, colours and
// fonts); and transparent controls over a patterned dialog.
#include "platform/user/dialog/template_bytes.h"
#include "platform/user/testing.h"
#include "support/expected_picture.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

constexpr DWORD kVis = WS_VISIBLE | WS_CHILD;

// Handed out by dialog_proc as the dialog's background. Null makes that answer 0, which leaves the
// default background. The test creates the brush and the fixture's TearDown deletes it.
HBRUSH g_dialog_brush = nullptr;
// Read when a control asks for its brush, so it has to be set before make_dialog, whose pump
// paints the controls.
bool g_hollow = false;

// The WM_CTLCOLOR messages are among the few whose answer a dialog procedure returns directly as
// the brush, with no DWLP_MSGRESULT. A zero answer leaves the default brush in use.
INT_PTR CALLBACK dialog_proc(HWND, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        return FALSE; // the test places the focus
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(g_dialog_brush);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return g_hollow ? reinterpret_cast<INT_PTR>(GetStockObject(HOLLOW_BRUSH)) : 0;
    default:
        return FALSE;
    }
}

// One control of each kind, in the states that change how they look.
Bytes showcase() {
    // The ids tie this template to the rest of the file: make_dialog sets states by id, and the
    // pattern test measures 10, 13, 14 and 20. WS_GROUP on 14 opens the radio group and WS_GROUP
    // on the label, 20, closes it, so the two radio buttons belong together. Positions and sizes
    // are in dialog units, which depend on the font given at the end.
    constexpr DWORD kPush = kVis | WS_TABSTOP;
    return dialog_bytes(
        WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 4, 4, 200, 150, u"Controls",
        {{.style = kPush | BS_DEFPUSHBUTTON,
          .x = 140,
          .y = 6,
          .cx = 50,
          .cy = 14,
          .id = IDOK,
          .title = u"OK"},
         {.style = kPush, .x = 140, .y = 24, .cx = 50, .cy = 14, .id = 2, .title = u"&Focused"},
         {.style = kPush | WS_DISABLED,
          .x = 140,
          .y = 42,
          .cx = 50,
          .cy = 14,
          .id = 3,
          .title = u"Disabled"},
         {.style = kPush | BS_AUTOCHECKBOX | BS_PUSHLIKE,
          .x = 140,
          .y = 60,
          .cx = 50,
          .cy = 14,
          .id = 4,
          .title = u"Latched"},
         {.style = kPush | BS_AUTOCHECKBOX,
          .x = 8,
          .y = 6,
          .cx = 70,
          .cy = 10,
          .id = 10,
          .title = u"&Checked"},
         {.style = kPush | BS_AUTO3STATE,
          .x = 8,
          .y = 18,
          .cx = 70,
          .cy = 10,
          .id = 11,
          .title = u"Three state"},
         {.style = kPush | BS_AUTOCHECKBOX | WS_DISABLED,
          .x = 8,
          .y = 30,
          .cx = 70,
          .cy = 10,
          .id = 12,
          .title = u"Disabled"},
         {.style = kVis | BS_GROUPBOX,
          .x = 4,
          .y = 44,
          .cx = 90,
          .cy = 40,
          .id = 13,
          .title = u"Group"},
         {.style = kPush | BS_AUTORADIOBUTTON | WS_GROUP,
          .x = 10,
          .y = 56,
          .cx = 70,
          .cy = 10,
          .id = 14,
          .title = u"Radio on"},
         {.style = kPush | BS_AUTORADIOBUTTON,
          .x = 10,
          .y = 68,
          .cx = 70,
          .cy = 10,
          .id = 15,
          .title = u"Radio off"},
         {.style = kVis | SS_LEFT | WS_GROUP,
          .x = 8,
          .y = 90,
          .cx = 80,
          .cy = 10,
          .id = 20,
          .cls = u"STATIC",
          .title = u"&Label text"},
         {.style = kVis | SS_ETCHEDHORZ,
          .x = 8,
          .y = 102,
          .cx = 180,
          .cy = 2,
          .id = 21,
          .cls = u"STATIC"},
         {.style = kVis | SS_BLACKFRAME,
          .x = 100,
          .y = 80,
          .cx = 30,
          .cy = 16,
          .id = 22,
          .cls = u"STATIC"},
         {.style = kVis | SBS_HORZ,
          .x = 8,
          .y = 110,
          .cx = 120,
          .cy = 10,
          .id = 30,
          .cls = u"SCROLLBAR"},
         {.style = kVis | SBS_VERT,
          .x = 176,
          .y = 80,
          .cx = 10,
          .cy = 60,
          .id = 31,
          .cls = u"SCROLLBAR"}},
        u"MS Sans Serif", 8);
}

// Builds the dialog from template bytes and then adds what a template cannot carry: check states,
// scroll ranges and the focus. The callers pass a temporary, which lives until this function
// returns. Gives null when creation fails.
HWND make_dialog(const Bytes& b) {
    auto t_ = reinterpret_cast<LPCDLGTEMPLATEW>(b.data());
    HWND dlg = CreateDialogIndirectParamW(nullptr, t_, nullptr, dialog_proc, 0);
    if (!dlg)
        return nullptr;
    // Check states exist only once the buttons do, so they are sent after creation.
    // BST_INDETERMINATE goes to 11, the one three-state box. Button 4 is a push-like check box, so
    // checking it draws it pressed in.
    SendDlgItemMessageW(dlg, 4, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageW(dlg, 10, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageW(dlg, 11, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendDlgItemMessageW(dlg, 14, BM_SETCHECK, BST_CHECKED, 0);
    for (int id : {30, 31}) {
        // Range 0 to 100 with a page of 25 and position 40. The last reachable position is 100 -
        // 25 + 1 = 76, so 40 is kept as given and the thumb stands clear of both ends.
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 25, 40, 0};
        SetScrollInfo(GetDlgItem(dlg, id), SB_CTL, &si, TRUE);
    }
    // With TRUE as the last argument, the first is the window to focus. This message also updates
    // which push button looks like the default one, which a bare SetFocus would leave to the
    // caller.
    SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 2)), TRUE);
    // Lets the pending paint messages run, so that a capture taken right after this function sees
    // finished controls.
    t::pump();
    return dlg;
}

using kestrel::test::capture_window;

class Pictures : public ::testing::Test {
protected:
    // The brush and the flag are globals that outlive a test, so both go back to the plain look
    // before each one.
    void SetUp() override {
        t::reset();
        g_dialog_brush = nullptr;
        g_hollow = false;
    }
    // The brush goes last, because dialog_proc can hand it out for as long as a dialog still gets
    // messages.
    void TearDown() override {
        t::shutdown();
        if (g_dialog_brush)
            DeleteObject(g_dialog_brush);
    }
};

TEST_F(Pictures, EveryKindAndStateLooksAsCommitted) {
    HWND dlg = make_dialog(showcase());
    ASSERT_TRUE(dlg);
    kestrel::test::expect_picture(dlg, "controls/showcase.png");
}

// Captures the dialog with its controls hidden as a reference, then twice with them shown, first
// with default brushes and then with hollow ones, and counts how many pixels in a control's
// rectangle equal the reference. The three dialogs come from the same template, so equal offsets
// from the window's corner can be compared.
TEST_F(Pictures, HollowBrushesLeaveTheDialogsPatternShowing) {
    // A red and blue checkerboard the controls cannot be mistaken to paint.
    static const WORD rows[8] = {0x0f, 0x0f, 0x0f, 0x0f, 0xf0, 0xf0, 0xf0, 0xf0};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HDC screen_dc = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen_dc);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would have no colours.
    HBITMAP colour = CreateCompatibleBitmap(screen_dc, 8, 8);
    ReleaseDC(nullptr, screen_dc);
    HGDIOBJ old = SelectObject(mem, colour);
    // The leftmost pixel is the highest bit of the row. Row 0 is 0x0f, so x 0 to 3 are blue and 4
    // to 7 red; from row 4 on, 0xf0 swaps them. The result is squares of 4 by 4 pixels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(mem, x, y, ((rows[y] >> (7 - x)) & 1) ? RGB(220, 0, 0) : RGB(0, 0, 220));
    // The bitmap has to leave the DC before the DC is deleted and the brush is made from it.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bits);
    g_dialog_brush = CreatePatternBrush(colour);
    // A pattern brush keeps its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(colour);

    // The same dialog with its controls hidden shows the bare pattern.
    HWND bare = make_dialog(showcase());
    // Hiding a window leaves it in its place among its siblings, so the walk can go on from it.
    for (HWND c = GetWindow(bare, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        ShowWindow(c, SW_HIDE);
    t::pump();
    auto pattern = capture_window(bare);
    DestroyWindow(bare);
    t::pump();

    for (bool hollow : {false, true}) {
        g_hollow = hollow;
        HWND dlg = make_dialog(showcase());
        auto got = capture_window(dlg);
        RECT wr;
        GetWindowRect(dlg, &wr);
        // Check box, radio button, group box and label: the share of their
        // pixels where the pattern shows through.
        for (int id : {10, 14, 13, 20}) {
            // Both rectangles are in screen coordinates; taking the dialog's corner from them
            // gives positions in the captures.
            RECT r;
            GetWindowRect(GetDlgItem(dlg, id), &r);
            int same = 0, all = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    ++all;
                    same += got->pixel(x - wr.left, y - wr.top) ==
                            pattern->pixel(x - wr.left, y - wr.top);
                }
            if (hollow) {
                // More than half has to match, not all, because text, marks and frames still cover
                // some pixels. With default brushes less than a tenth may match: of 1000 pixels,
                // over 500 in the first case and under 100 in the second. An empty rectangle fails
                // both checks, since 0 is neither above nor below 0.
                EXPECT_GT(same * 2, all) << id;
            } else if (id != 13) { // a group box never fills its inside
                EXPECT_LT(same * 10, all) << id;
            }
        }
        DestroyWindow(dlg);
        t::pump();
    }
}

} // namespace
} // namespace kestrel::user::test
