// ChooseColor answered by keys alone and by the mouse alone: the basic and
// custom grids, the full dialog's spectrum, bar and fields, Add to Custom
// Colors into the caller's array, the hook's messages and the record's
// checks; and the RGB / hue-luminance-saturation conversions under it.
#include "platform/comdlg/colour.h"
#include "platform/user/msgbox/box_driver.h"
#include "support/expected_picture.h"

#include <win32/commdlg.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrel::comdlg::test {
namespace {

namespace t = kestrel::user::testing;
using user::test::BoxDriver;

TEST(ColourConversions, KnownColoursAndRoundTrips) {
    struct Case {
        COLORREF rgb;
        Hls hls;
    };
    // The three numbers are hue, luminance and saturation on a scale of 240, with red, green and
    // blue a third of the circle apart at 0, 80 and 160. Greys have no hue of their own and report
    // 160 with saturation 0. For 128 the luminance is 120.47, kept as 120, and the way back gives
    // 127.5, which has to round up.
    const Case cases[] = {
        {RGB(255, 0, 0), {0, 120, 240}},    {RGB(0, 255, 0), {80, 120, 240}},
        {RGB(0, 0, 255), {160, 120, 240}},  {RGB(255, 255, 255), {160, 240, 0}},
        {RGB(0, 0, 0), {160, 0, 0}},        {RGB(128, 128, 128), {160, 120, 0}},
        {RGB(255, 255, 0), {40, 120, 240}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rgb_to_hls(c.rgb), c.hls) << std::hex << c.rgb;
        EXPECT_EQ(hls_to_rgb(c.hls), c.rgb) << std::hex << c.rgb;
    }
    // The steps divide 255, so each channel reaches both 0 and 255: 16 by 6 by 4 makes 384
    // colours.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 85) {
                COLORREF back = hls_to_rgb(rgb_to_hls(RGB(r, g, b)));
                // 240 steps are coarser than 256 levels, so a colour may come back slightly off.
                EXPECT_LE(std::abs(GetRValue(back) - r), 3);
                EXPECT_LE(std::abs(GetGValue(back) - g), 3);
                EXPECT_LE(std::abs(GetBValue(back) - b), 3);
            }
}

// ChooseColorW returns only when its dialog has closed, so a test queues its steps with the driver
// first and then makes the call. Each step is handed the dialog's window.
class ChooseColorTest : public user::test::BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        // All white, so that a slot the dialog fills stands out.
        for (COLORREF& c : custom_)
            c = RGB(255, 255, 255);
        cc_.lStructSize = sizeof cc_;
        cc_.hwndOwner = driver_->owner();
        cc_.lpCustColors = custom_;
        // An unlikely colour, to show whether the dialog wrote a result. It is the starting colour
        // only where a test sets CC_RGBINIT.
        cc_.rgbResult = RGB(1, 2, 3);
    }
    // The middle of cell `i` of a grid, on the screen.
    static POINT cell(HWND box, int grid, int i) {
        RECT r;
        HWND h = GetDlgItem(box, grid);
        GetClientRect(h, &r);
        // Both grids are 8 cells wide: 48 basic colours in 6 rows, 16 custom ones in 2. Cell 47 is
        // column 7 of row 5, the last one, and half a cell is added each way to reach its middle.
        const int rows = grid == COLOR_BOX1 ? 6 : 2;
        POINT p{(i % 8) * (r.right / 8) + r.right / 16,
                (i / 8) * (r.bottom / rows) + r.bottom / (2 * rows)};
        ClientToScreen(h, &p);
        return p;
    }
    // Takes the point at the fractions fx and fy of a control, in screen coordinates. The right
    // and bottom edges lie just outside a window, and the - 1 keeps a fraction of 1 on its last
    // pixel.
    static POINT in_item(HWND box, int id, double fx, double fy) {
        RECT r;
        GetWindowRect(GetDlgItem(box, id), &r);
        return POINT{r.left + LONG((r.right - r.left - 1) * fx),
                     r.top + LONG((r.bottom - r.top - 1) * fy)};
    }
    COLORREF custom_[16];
    CHOOSECOLORW cc_{};
};

TEST_F(ChooseColorTest, KeysMoveThroughTheBasicColoursAndEnterAnswers) {
    cc_.Flags = CC_RGBINIT;
    cc_.rgbResult = RGB(255, 0, 0); // the first cell of the second row
    int focus_id = 0;
    // Reads the focus before any key is pressed, to show that the dialog opens on the basic grid.
    driver_->steps({[&](HWND) { focus_id = GetDlgCtrlID(GetFocus()); },
                    [](HWND) { BoxDriver::press(VK_RIGHT); },
                    [](HWND) { BoxDriver::press(VK_DOWN); },
                    [](HWND) { BoxDriver::press(VK_RETURN); }});
    EXPECT_TRUE(ChooseColorW(&cc_));
    EXPECT_EQ(focus_id, COLOR_BOX1);
    // Right goes from cell 8 to 9 and Down adds a row of 8, so this is cell 17.
    EXPECT_EQ(cc_.rgbResult, RGB(255, 128, 64));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(ChooseColorTest, ClicksPickACellAndOkAnswersCancelKeepsTheRecord) {
    driver_->steps({[](HWND b) { t::click(cell(b, COLOR_BOX1, 47)); },
                    [](HWND b) { BoxDriver::click_item(b, IDOK); }});
    EXPECT_TRUE(ChooseColorW(&cc_));
    EXPECT_EQ(cc_.rgbResult, RGB(255, 255, 255));

    // Set back because the first call stored white here.
    cc_.rgbResult = RGB(1, 2, 3);
    driver_->steps({[](HWND b) { t::click(cell(b, COLOR_BOX1, 8)); },
                    [](HWND b) { BoxDriver::click_item(b, IDCANCEL); }});
    EXPECT_FALSE(ChooseColorW(&cc_));
    EXPECT_EQ(cc_.rgbResult, RGB(1, 2, 3));
    // Cancel and failure both return FALSE, and only the extended error tells them apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // A double click answers at once.
    driver_->steps({[](HWND b) {
        // Two clicks on one point make the double click. No step presses OK, so the call returns
        // only if that answers.
        POINT p = cell(b, COLOR_BOX1, 2);
        t::click(p);
        t::click(p);
    }});
    EXPECT_TRUE(ChooseColorW(&cc_));
    EXPECT_EQ(cc_.rgbResult, RGB(128, 255, 128));
}

TEST_F(ChooseColorTest, TheFullDialogsFieldsSetTheColourAndAddKeepsItInTheCallersArray) {
    cc_.Flags = CC_FULLOPEN | CC_RGBINIT;
    cc_.rgbResult = RGB(0, 0, 0);
    // Alt with a letter moves to the field or button of that mnemonic: R and U for red and blue, A
    // to add the colour. Green is left at 0.
    driver_->steps({[](HWND) { BoxDriver::press('R', {VK_MENU}); },
                    [](HWND) {
                        for (UINT k : {'2', '0', '0'})
                            BoxDriver::press(k);
                    },
                    [](HWND) { BoxDriver::press('U', {VK_MENU}); },
                    [](HWND) {
                        for (UINT k : {'5', '0'})
                            BoxDriver::press(k);
                    },
                    [](HWND) { BoxDriver::press('A', {VK_MENU}); },
                    [](HWND) { BoxDriver::press(VK_RETURN); }});
    EXPECT_TRUE(ChooseColorW(&cc_));
    EXPECT_EQ(cc_.rgbResult, RGB(200, 0, 50));
    EXPECT_EQ(custom_[0], RGB(200, 0, 50));
    // Only the first slot may change.
    EXPECT_EQ(custom_[1], RGB(255, 255, 255));
}

TEST_F(ChooseColorTest, TheSpectrumAndTheBarAnswerTheMouse) {
    RECT small{}, full{};
    std::u16string lum;
    driver_->steps({[&](HWND b) {
                        // Measured before the button widens the dialog, and again in the next step
                        // once it has.
                        GetWindowRect(b, &small);
                        BoxDriver::click_item(b, COLOR_MIX);
                    },
                    [&](HWND b) {
                        GetWindowRect(b, &full);
                        // Pure hue at the top left of the spectrum: red.
                        t::click(in_item(b, COLOR_RAINBOW, 0, 0));
                    },
                    [&](HWND b) {
                        // Read one step after the click. At luminance 0 every hue is black, so the
                        // bar has to be clicked too before red can appear.
                        lum = BoxDriver::item_text(b, COLOR_LUM);
                        // Half way up the bar keeps full colour.
                        t::click(in_item(b, COLOR_LUMSCROLL, 0.1, 0.5));
                    },
                    [](HWND) { BoxDriver::press(VK_RETURN); }});
    EXPECT_TRUE(ChooseColorW(&cc_));
    // The full dialog has to be more than half as wide again as the small one.
    EXPECT_GT(full.right - full.left, (small.right - small.left) * 3 / 2);
    EXPECT_EQ(lum, u"0"); // the spectrum keeps the luminance of black
    // Red, within the bar's one step of luminance.
    EXPECT_EQ(GetRValue(cc_.rgbResult), 255);
    // One step above the middle, 121 of 240, already gives green and blue about 2.
    EXPECT_LE(GetGValue(cc_.rgbResult), 4);
    // Equal green and blue mean that the hue is exactly red.
    EXPECT_EQ(GetGValue(cc_.rgbResult), GetBValue(cc_.rgbResult));
}

TEST_F(ChooseColorTest, PreventFullOpenAndShowHelpShapeTheButtons) {
    // Both start as the opposite of what is expected, so a step that never ran fails the test.
    bool mix_enabled = true, help_visible = false;
    // With both flags set, preventing wins over opening in full.
    cc_.Flags = CC_PREVENTFULLOPEN | CC_FULLOPEN | CC_SHOWHELP;
    driver_->steps({[&](HWND b) {
        // Asked while the dialog is up, since its controls are gone once the call returns.
        mix_enabled = IsWindowEnabled(GetDlgItem(b, COLOR_MIX));
        help_visible = IsWindowVisible(GetDlgItem(b, pshHelp));
        // Tab stays among the small dialog's controls.
        for (int i = 0; i < 8; ++i) {
            BoxDriver::press(VK_TAB);
            t::pump();
        }
        BoxDriver::press(VK_ESCAPE);
    }});
    EXPECT_FALSE(ChooseColorW(&cc_));
    EXPECT_FALSE(mix_enabled);
    EXPECT_TRUE(help_visible);
}

TEST_F(ChooseColorTest, TheHookMayRefuseTheColourAndSetAnother) {
    // The hook is a plain function pointer, so its lambda can capture nothing and shares these
    // statics with the test.
    static UINT ok_msg = 0, set_msg = 0;
    static int refusals = 0;
    // Registering the same string gives the same number everywhere, which is how the hook
    // recognises the dialog's message.
    ok_msg = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(COLOROKSTRINGW));
    set_msg = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(SETRGBSTRINGW));
    // Statics outlive the test, so a repeated run in one process would otherwise start at 2.
    refusals = 0;
    cc_.Flags = CC_ENABLEHOOK;
    cc_.lpfnHook = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> UINT_PTR {
        // The count goes up for each OK message, refused or not, and the order of the && keeps
        // other messages out of it. The final 2 is one refusal and one acceptance.
        if (msg == ok_msg && refusals++ == 0) {
            SendMessageW(dlg, set_msg, 0, RGB(10, 20, 30));
            // A nonzero answer keeps the dialog open, which is why a second Enter is queued.
            return TRUE;
        }
        return FALSE;
    };
    driver_->steps(
        {[](HWND) { BoxDriver::press(VK_RETURN); }, [](HWND) { BoxDriver::press(VK_RETURN); }});
    EXPECT_TRUE(ChooseColorW(&cc_));
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(cc_.rgbResult, RGB(10, 20, 30));
}

TEST_F(ChooseColorTest, ABadRecordFailsWithItsExtendedError) {
    struct Case {
        const char* what;
        void (*spoil)(CHOOSECOLORW&);
        DWORD error;
    };
    const Case cases[] = {
        {"size", [](CHOOSECOLORW& c) { c.lStructSize = 4; }, CDERR_STRUCTSIZE},
        {"owner", [](CHOOSECOLORW& c) { c.hwndOwner = reinterpret_cast<HWND>(0x999); },
         CDERR_DIALOGFAILURE},
        {"hook", [](CHOOSECOLORW& c) { c.Flags = CC_ENABLEHOOK; }, CDERR_NOHOOK},
        {"template", [](CHOOSECOLORW& c) { c.Flags = CC_ENABLETEMPLATE; }, CDERR_NOTEMPLATE},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that just one thing is wrong with it.
        CHOOSECOLORW bad = cc_;
        c.spoil(bad);
        EXPECT_FALSE(ChooseColorW(&bad)) << c.what;
        // No steps are queued: each of these calls has to fail without waiting for an answer.
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
    }
    EXPECT_FALSE(ChooseColorW(nullptr));
}

TEST_F(ChooseColorTest, TheAnsiFormAndNoCustomArray) {
    CHOOSECOLORA ca{};
    // The rest stays zero, so lpCustColors is null and the dialog has to do without the caller's
    // colours.
    ca.lStructSize = sizeof ca;
    ca.hwndOwner = driver_->owner();
    ca.Flags = CC_RGBINIT;
    ca.rgbResult = RGB(0, 0, 255);
    driver_->steps({[](HWND) { BoxDriver::press(VK_RETURN); }});
    EXPECT_TRUE(ChooseColorA(&ca));
    // Enter with nothing changed gives back the starting colour.
    EXPECT_EQ(ca.rgbResult, RGB(0, 0, 255));
}

TEST_F(ChooseColorTest, FirstPicturesAsCommitted) {
    cc_.Flags = CC_RGBINIT;
    cc_.rgbResult = RGB(0, 128, 128);
    // One slot that is not white, so that the pictures show the custom grid drawing the caller's
    // colours.
    custom_[3] = RGB(200, 100, 50);
    driver_->steps({[](HWND b) {
        kestrel::test::expect_picture(b, "comdlg/colour.png");
        // Ends the dialog from inside the step, since the picture is all that is checked here.
        EndDialog(b, FALSE);
    }});
    ChooseColorW(&cc_);
    cc_.Flags = CC_RGBINIT | CC_FULLOPEN;
    driver_->steps({[](HWND b) {
        kestrel::test::expect_picture(b, "comdlg/colour_full.png");
        EndDialog(b, FALSE);
    }});
    ChooseColorW(&cc_);
}

} // namespace
} // namespace kestrel::comdlg::test
