// ChooseFont answered through real input: the keyboard and the mouse paths,
// the flags that shape the lists, the checks on OK, and the requests that
// fail before a dialog is shown.
#include "platform/comdlg/dialog_script.h"

#include <win32/commdlg.h>
#include <win32/dlgs.h>
#include <win32/wingdi.h>
#include <win32/winuser_lists.h>

#include <string>
#include <vector>

namespace kestrel::comdlg::test {
namespace {

using String = std::u16string;

class FontDialogs : public DialogScript {
protected:
    void SetUp() override {
        // The base goes first because owner() is used just below.
        DialogScript::SetUp();
        cf_.lStructSize = sizeof cf_;
        cf_.hwndOwner = owner();
        // The answer is written through this pointer, so tests read the chosen font from lf_.
        cf_.lpLogFont = &lf_;
        cf_.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
        set_face(u"Arial");
        lf_.lfHeight = -16; // 12 points on the 96 dpi screen
        lf_.lfWeight = FW_NORMAL;
    }
    // The whole array is cleared first, so a shorter name leaves no tail of a longer one and stays
    // terminated. The name must be under LF_FACESIZE characters.
    void set_face(const String& face) {
        std::fill(std::begin(lf_.lfFaceName), std::end(lf_.lfFaceName), 0);
        std::copy(face.begin(), face.end(), lf_.lfFaceName);
    }

    static std::vector<String> items(HWND dlg, int id) { return items_of(GetDlgItem(dlg, id)); }
    static bool has(const std::vector<String>& v, const String& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    // The key is captured by value because the step runs later, when this call has long returned.
    // The dialog handle is ignored: the key goes wherever the focus is.
    static Step key(UINT vk) {
        return [vk](HWND) { press(vk); };
    }

    LOGFONTW lf_{};
    CHOOSEFONTW cf_{};
};

TEST_F(FontDialogs, TheKeyboardChoosesStyleSizeEffectsAndColour) {
    std::vector<String> faces, styles, sizes;
    String face_shown;
    // ChooseFontW does not return until its dialog closes, so the step is queued beforehand and
    // runs during the call. It reads the lists before touching a key and hands them out through
    // the captured locals.
    script({[&](HWND dlg) {
        faces = items(dlg, cmb1);
        styles = items(dlg, cmb2);
        sizes = items(dlg, cmb3);
        face_shown = text_of(GetDlgItem(dlg, cmb1));
        chord(VK_MENU, 'Y');
        // One step down from Regular, in the order checked below.
        press(VK_DOWN); // Bold
        chord(VK_MENU, 'S');
        type(u"14");
        chord(VK_MENU, 'K'); // Strikeout
        chord(VK_MENU, 'C');
        // rgbColors starts as zero, which is black, and one step down from there gives RGB(128, 0,
        // 0).
        press(VK_DOWN); // Maroon
        press(VK_RETURN);
    }});
    ASSERT_TRUE(ChooseFontW(&cf_));
    EXPECT_TRUE(has(faces, u"Arial"));
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    EXPECT_EQ(face_shown, u"Arial");
    EXPECT_EQ(styles, (std::vector<String>{u"Regular", u"Bold", u"Italic", u"Bold Italic"}));
    EXPECT_EQ(sizes.front(), u"8");
    EXPECT_EQ(sizes.back(), u"72");
    EXPECT_EQ(String(lf_.lfFaceName), u"Arial");
    EXPECT_EQ(lf_.lfWeight, FW_BOLD);
    EXPECT_FALSE(lf_.lfItalic);
    // 14 points at 96 dpi are 14 * 96 / 72 = 18.67 pixels, rounded to 19; the minus sign marks a
    // character height rather than a cell height.
    EXPECT_EQ(lf_.lfHeight, -19);
    EXPECT_TRUE(lf_.lfStrikeOut);
    EXPECT_FALSE(lf_.lfUnderline);
    // The size is given in tenths of a point.
    EXPECT_EQ(cf_.iPointSize, 140);
    EXPECT_EQ(cf_.rgbColors, RGB(128, 0, 0));
    EXPECT_EQ(cf_.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FontDialogs, TheMouseChoosesAFaceAnItalicAndUnderline) {
    script({[&](HWND dlg) {
        // The face's list is the simple combo's own list.
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(GetDlgItem(dlg, cmb1), &info);
        // Starting at -1 searches the whole list from its top; a missing name gives LB_ERR, which
        // is negative.
        LRESULT at = SendMessageW(info.hwndList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(u"Courier New"));
        ASSERT_GE(at, 0);
        // The item is scrolled into view first, since the rectangle of an item out of sight lies
        // outside the list and a click there would miss it.
        SendMessageW(info.hwndList, LB_SETTOPINDEX, at, 0);
        RECT r;
        SendMessageW(info.hwndList, LB_GETITEMRECT, at, reinterpret_cast<LPARAM>(&r));
        // The item's rectangle is in the list's client coordinates, while the click wants screen
        // coordinates, hence the conversion.
        POINT p{r.left + 4, (r.top + r.bottom) / 2};
        ClientToScreen(info.hwndList, &p);
        t::click(p);
        GetComboBoxInfo(GetDlgItem(dlg, cmb2), &info);
        // Index 2 is Italic, after Regular and Bold.
        SendMessageW(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
        p = {r.left + 4, (r.top + r.bottom) / 2};
        ClientToScreen(info.hwndList, &p);
        t::click(p); // Italic
        click(GetDlgItem(dlg, chx2));
        click(GetDlgItem(dlg, IDOK));
    }});
    ASSERT_TRUE(ChooseFontW(&cf_));
    EXPECT_EQ(String(lf_.lfFaceName), u"Courier New");
    // The two low bits hold the pitch; the rest of the byte is the font family.
    EXPECT_EQ(lf_.lfPitchAndFamily & 3, FIXED_PITCH);
    EXPECT_TRUE(lf_.lfItalic);
    EXPECT_EQ(lf_.lfWeight, FW_NORMAL);
    EXPECT_TRUE(lf_.lfUnderline);
    EXPECT_EQ(cf_.iPointSize, 120);
    EXPECT_EQ(cf_.nFontType, SCREEN_FONTTYPE | ITALIC_FONTTYPE);
}

TEST_F(FontDialogs, TheFlagsShapeTheListsAndCheckTheAnswer) {
    // Fixed pitch only; sizes limited to 10-12; no effects.
    cf_.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_LIMITSIZE | CF_FORCEFONTEXIST;
    // Both limits are in points and inclusive, so the list is expected to hold exactly 10, 11 and
    // 12.
    cf_.nSizeMin = 10;
    cf_.nSizeMax = 12;
    std::vector<String> faces, sizes;
    // Starts as true, so the check below cannot pass unless the step has run.
    bool effects_shown = true;
    // The steps alternate between the font dialog and the prompt it puts up: a refused OK leaves
    // the dialog open for the next step, and Escape finally closes it.
    script({[&](HWND dlg) {
                faces = items(dlg, cmb1);
                sizes = items(dlg, cmb3);
                effects_shown = IsWindowVisible(GetDlgItem(dlg, chx1));
                chord(VK_MENU, 'S');
                type(u"20");
                press(VK_RETURN);
            },
            key(VK_RETURN), // the size prompt
            [&](HWND) {
                // The size typed as 20 is not corrected here, yet the next prompt expected is the
                // one about the face.
                chord(VK_MENU, 'F');
                type(u"Nonesuch");
                press(VK_RETURN);
            },
            key(VK_RETURN), // the face prompt
            key(VK_ESCAPE)});
    EXPECT_FALSE(ChooseFontW(&cf_));
    EXPECT_TRUE(script_done());
    EXPECT_TRUE(has(faces, u"Courier New"));
    EXPECT_FALSE(has(faces, u"Arial"));
    EXPECT_EQ(sizes, (std::vector<String>{u"10", u"11", u"12"}));
    EXPECT_FALSE(effects_shown);
    // There is one entry for each step, so the prompts are at 1 and 3.
    ASSERT_EQ(seen().size(), 5u);
    EXPECT_NE(seen()[1].find(u"Size must be between 10 and 12 points."), String::npos);
    EXPECT_NE(seen()[3].find(u"There is no font with that name."), String::npos);
    // Cancelling also returns FALSE, and only the zero extended error tells it from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FontDialogs, TheAnsiFormAnswersInItsOwnStructure) {
    LOGFONTA a{};
    // The name is given in lower case to show that the lookup ignores case and that the answer
    // carries the font's own spelling.
    std::strcpy(a.lfFaceName, "times new roman");
    a.lfHeight = -13; // 10 points
    char style[LF_FACESIZE] = {};
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner();
    cf.lpLogFont = &a;
    // With CF_USESTYLE this buffer is read for the first style and receives the chosen one; it
    // starts empty here.
    cf.lpszStyle = style;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_USESTYLE;
    script({[](HWND) {
        chord(VK_MENU, 'Y');
        for (int i = 0; i < 3; ++i)
            press(VK_DOWN); // Bold Italic
        press(VK_RETURN);
    }});
    ASSERT_TRUE(ChooseFontA(&cf));
    EXPECT_STREQ(a.lfFaceName, "Times New Roman");
    EXPECT_STREQ(style, "Bold Italic");
    EXPECT_EQ(cf.iPointSize, 100);
    // 13 pixels are 9.75 points, taken as 10, and 10 points are 13.33 pixels, so the height comes
    // back as 13.
    EXPECT_EQ(a.lfHeight, -13);
    EXPECT_EQ(cf.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE);
}

TEST_F(FontDialogs, RequestsThatCannotBeShownFailWithTheirError) {
    struct Case {
        const char* what;
        void (*spoil)(CHOOSEFONTW&);
        DWORD error;
    };
    const Case cases[] = {
        {"size", [](CHOOSEFONTW& c) { c.lStructSize = 20; }, CDERR_STRUCTSIZE},
        {"no LOGFONT", [](CHOOSEFONTW& c) { c.lpLogFont = nullptr; }, CDERR_INITIALIZATION},
        {"no hook", [](CHOOSEFONTW& c) { c.Flags |= CF_ENABLEHOOK; }, CDERR_NOHOOK},
        {"no kind of font", [](CHOOSEFONTW& c) { c.Flags &= ~CF_BOTH; }, CFERR_NOFONTS},
        {"max below min",
         [](CHOOSEFONTW& c) {
             // The limits count only with CF_LIMITSIZE, so the flag is set along with a minimum
             // above the maximum.
             c.Flags |= CF_LIMITSIZE;
             c.nSizeMin = 20;
             c.nSizeMax = 10;
         },
         CFERR_MAXLESSTHANMIN},
    };
    for (const Case& c : cases) {
        CHOOSEFONTW cf = cf_;
        c.spoil(cf);
        // No steps are queued, and seen() staying empty shows that the request failed before any
        // dialog appeared.
        script({});
        EXPECT_FALSE(ChooseFontW(&cf)) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
        EXPECT_TRUE(seen().empty()) << c.what;
    }
}

TEST_F(FontDialogs, TheHookGetsTheStructureAndCancelAnswersNothing) {
    static LPARAM s_init = 0;
    // The initialiser above runs only once per process, so a repeated run would otherwise start
    // with the old address.
    s_init = 0;
    cf_.Flags |= CF_ENABLEHOOK;
    cf_.lpfnHook = [](HWND, UINT msg, WPARAM, LPARAM lp) -> UINT_PTR {
        if (msg == WM_INITDIALOG)
            s_init = lp;
        // Zero leaves the message to the dialog's own handling.
        return 0;
    };
    const LOGFONTW before = lf_;
    script({key(VK_ESCAPE)});
    EXPECT_FALSE(ChooseFontW(&cf_));
    EXPECT_EQ(s_init, reinterpret_cast<LPARAM>(&cf_));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(String(lf_.lfFaceName), String(before.lfFaceName));
    // The field was zero before the call, so Cancel has written no size into it.
    EXPECT_EQ(cf_.iPointSize, 0);
}

TEST_F(FontDialogs, TheFirstPictureLooksAsCommitted) {
    cf_.rgbColors = RGB(0, 0, 128);
    // The picture is taken while the dialog is open and compared after it has closed, so it must
    // outlive the step.
    std::shared_ptr<gdi::Surface> got;
    script({[&](HWND dlg) {
        got = capture(dlg);
        press(VK_ESCAPE);
    }});
    EXPECT_FALSE(ChooseFontW(&cf_));
    ASSERT_TRUE(got);
    expect_picture(*got, "font.png");
}

} // namespace
} // namespace kestrel::comdlg::test
