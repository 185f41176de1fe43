// The list and combo boxes on a real X server under the sdl driver: xdotool
// opens a drop-down list and picks an item, types ahead in a sorted list and
// drags a selection over several items of an extended-selection list.
#include "platform/user/dialog/template_bytes.h"
#include "platform/user/testing.h"
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace t = kestrel::user::testing;
using kestrel::test::report;
using kestrel::test::tool_installed;
using kestrel::user::test::Bytes;
using kestrel::user::test::dialog_bytes;

// Builds the same dialog twice: headless in the test process, to learn where the items lie, then
// in a child program on the X screen, where xdotool aims at those points. In the child,
// dialog_proc turns control notifications into lines of text, and the test waits for those lines
// after each action. Both runs need the same screen size, template and strings, or the measured
// points no longer match. The steps share one running dialog, so their order matters too.
constexpr SIZE kScreen{400, 300};
constexpr WORD kCombo = 40, kSorted = 50, kExtended = 60;

INT_PTR CALLBACK dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_TIMER:
        // Killing the timer first makes this a one-shot, so "ready" is not repeated among the
        // lines the test reads later.
        KillTimer(dlg, wp);
        report("ready");
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        HWND ctl = reinterpret_cast<HWND>(lp);
        // Every combo notification is reported, not only selection changes, with the selection at
        // that moment: opening the list on Red gives "combo 7 0". The space after the code keeps
        // CBN_SELCHANGE (1) distinct from codes that merely begin with the same digit, such as 10.
        if (id == kCombo)
            report("combo " + std::to_string(code) + " " +
                   std::to_string(SendMessageW(ctl, CB_GETCURSEL, 0, 0)));
        else if (id == kSorted && code == LBN_SELCHANGE)
            report("sorted " + std::to_string(SendMessageW(ctl, LB_GETCURSEL, 0, 0)));
        else if (id == kExtended && code == LBN_SELCHANGE)
            report("extended " + std::to_string(SendMessageW(ctl, LB_GETSELCOUNT, 0, 0)));
        else if (id == IDOK) {
            // The dialog is modeless, so it is destroyed directly instead of through EndDialog,
            // and the quit message has to be posted here for the message loop to end.
            DestroyWindow(dlg);
            PostQuitMessage(0);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

HWND build_dialog() {
    // Dialog units scale with the font, so changing the font moves every control. The combo's
    // height of 70 includes its dropped list, and without LBS_NOTIFY the list boxes would send no
    // LBN_SELCHANGE.
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP | WS_GROUP;
    Bytes b =
        dialog_bytes(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 10, 10, 220, 120, u"Lists",
                     {{.style = kTab | CBS_DROPDOWNLIST | WS_VSCROLL,
                       .x = 8,
                       .y = 6,
                       .cx = 70,
                       .cy = 70,
                       .id = kCombo,
                       .cls = u"COMBOBOX"},
                      {.style = kTab | LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_VSCROLL,
                       .x = 90,
                       .y = 6,
                       .cx = 60,
                       .cy = 60,
                       .id = kSorted,
                       .cls = u"LISTBOX"},
                      {.style = kTab | LBS_NOTIFY | LBS_EXTENDEDSEL | WS_BORDER,
                       .x = 160,
                       .y = 6,
                       .cx = 50,
                       .cy = 60,
                       .id = kExtended,
                       .cls = u"LISTBOX"}},
                     u"MS Sans Serif", 8);
    HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(b.data()),
                                          nullptr, dialog_proc, 0);
    // There is no CBS_SORT, so the insertion order holds: Red 0, Green 1, Blue 2, Yellow 3. The
    // test relies on Blue being index 2.
    for (const char16_t* s : {u"Red", u"Green", u"Blue", u"Yellow"})
        SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageW(dlg, kCombo, CB_SETCURSEL, 0, 0);
    // LBS_SORT reorders these to Apple 0, Banana 1, Cherry 2, Cranberry 3, Date 4, which is where
    // the expected indices 0, 2 and 3 come from.
    for (const char16_t* s : {u"Banana", u"Apple", u"Cherry", u"Cranberry", u"Date"})
        SendDlgItemMessageW(dlg, kSorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (const char16_t* s : {u"one", u"two", u"three", u"four", u"five"})
        SendDlgItemMessageW(dlg, kExtended, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return dlg;
}

// Where the items are, from the same dialog drawn headless.
struct Places {
    POINT combo{}, combo_item2{}, sorted_first{}, extended[4]{};
};

// Returns the middle of item i in screen coordinates. LB_GETITEMRECT answers in the list's client
// coordinates, hence the conversion: a rectangle from (0, 26) to (80, 39) gives (40, 32) before
// it.
POINT item_point(HWND list, int i) {
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
}

Places places() {
    t::reset(kScreen);
    HWND dlg = build_dialog();
    t::pump();
    Places p;
    HWND combo = GetDlgItem(dlg, kCombo);
    RECT c;
    GetClientRect(combo, &c);
    p.combo = POINT{c.right / 3, c.bottom / 2};
    ClientToScreen(combo, &p.combo);
    // The list is opened before it is measured, so that its window stands where a user would see
    // it.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless cbSize is set beforehand.
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    p.combo_item2 = item_point(info.hwndList, 2);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    p.sorted_first = item_point(GetDlgItem(dlg, kSorted), 0);
    for (int i = 0; i < 4; ++i)
        p.extended[i] = item_point(GetDlgItem(dlg, kExtended), i);
    t::shutdown();
    return p;
}

TEST(ListsEndToEnd, AComboPicksAListTypesAheadAndADragSelectsSeveral) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    if (!tool_installed("xdotool") || !tool_installed("import"))
        GTEST_SKIP() << "xdotool or ImageMagick missing";
    const Places at = places();

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(program.start(
        [] { kestrel::test::run_scene("sdl", "400x300", build_dialog, 30000, true); }));
    ASSERT_EQ(program.until("ready"), "ready") << "the program did not start";
    POINT origin{};
    ASSERT_TRUE(kestrel::test::host_origin(origin)) << "no host window";
    kestrel::test::XScreen x(kScreen, origin);

    // The combo box opens under a click; a click on "Blue" chooses it.
    auto combo = [](int code) { return "combo " + std::to_string(code) + " "; };
    x.click(at.combo);
    // Opening the list changes no selection, so Red, index 0, is still current.
    EXPECT_EQ(program.until(combo(CBN_DROPDOWN)), combo(CBN_DROPDOWN) + "0");
    bool shown = false;
    // The notification can precede the drawing, so the screen is grabbed up to 50 times until the
    // middle of Blue's row is white. Clicking earlier could miss the list.
    for (int tries = 0; tries < 50 && !shown; ++tries)
        shown = x.grab() && x.pixel(at.combo_item2) == 0xffffffu;
    EXPECT_TRUE(shown) << "the open list is not on the screen";
    x.click(at.combo_item2);
    // The choice is already 2 when CBN_SELENDOK arrives, and the waits follow the expected order:
    // accepted, closed, then changed.
    EXPECT_EQ(program.until(combo(CBN_SELENDOK)), combo(CBN_SELENDOK) + "2");
    EXPECT_EQ(program.until(combo(CBN_CLOSEUP)), combo(CBN_CLOSEUP) + "2");
    EXPECT_EQ(program.until(combo(CBN_SELCHANGE)), combo(CBN_SELCHANGE) + "2");

    // Typed quickly, "cr" goes past Cherry to Cranberry.
    x.click(at.sorted_first);
    EXPECT_EQ(program.until("sorted"), "sorted 0");
    x.key("c r");
    EXPECT_EQ(program.until("sorted"), "sorted 2");
    EXPECT_EQ(program.until("sorted"), "sorted 3");

    // A drag from the first item to the fourth selects the four.
    x.drag(at.extended[0], at.extended[3]);
    std::string last;
    // A drag may report several counts as it crosses the items, so intermediate ones are read
    // past. The loop ends at four or on an empty line, and last keeps the final count for the
    // failure message.
    for (std::string line; !(line = program.until("extended")).empty();) {
        last = line;
        if (line == "extended 4")
            break;
    }
    EXPECT_EQ(last, "extended 4");

    // The dialog has no default button, so Enter arrives as IDOK, which ends the program.
    x.key("Return");
    EXPECT_EQ(program.until("quit"), "quit 0");
    program.finish();
}

} // namespace
