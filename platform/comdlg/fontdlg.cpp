// ChooseFont: the font, style and size lists from EnumFontFamilies over the
// fonts of the screen, the effects (strikeout, underline, colour), the
// sample drawn in the font chosen, and the script; the answer in the
// caller's LOGFONT, iPointSize and rgbColors.
#include "platform/comdlg/errors.h"
#include "platform/comdlg/hooked.h"
#include "platform/user/dialog/template_writer.h"

#include <win32/commdlg.h>
#include <win32/dlgs.h>
#include <win32/wingdi.h>
#include <win32/winnls.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel::comdlg {
namespace {

using String = std::u16string;
using user::dialog::ItemClass;
using user::dialog::TemplateWriter;

// The point sizes offered in the list, smallest first. Others can be typed: current_size takes any
// whole number from 1 to 999.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The place of an entry in kColours is also its row in cmb4. init adds the names in table order,
// and handle and on_ok turn the row back into a colour, so the combo must stay unsorted.
struct NamedColour {
    const char16_t* name;
    COLORREF rgb;
};
// The sixteen colours of the colour list.
constexpr NamedColour kColours[] = {
    {u"Black", RGB(0, 0, 0)},       {u"Maroon", RGB(128, 0, 0)},    {u"Green", RGB(0, 128, 0)},
    {u"Olive", RGB(128, 128, 0)},   {u"Navy", RGB(0, 0, 128)},      {u"Purple", RGB(128, 0, 128)},
    {u"Teal", RGB(0, 128, 128)},    {u"Gray", RGB(128, 128, 128)},  {u"Silver", RGB(192, 192, 192)},
    {u"Red", RGB(255, 0, 0)},       {u"Lime", RGB(0, 255, 0)},      {u"Yellow", RGB(255, 255, 0)},
    {u"Blue", RGB(0, 0, 255)},      {u"Fuchsia", RGB(255, 0, 255)}, {u"Aqua", RGB(0, 255, 255)},
    {u"White", RGB(255, 255, 255)},
};

// Compares without regard to case for A to Z alone, so "ARIAL" equals "arial", while accented
// letters must match exactly.
bool same_face(const String& a, const WCHAR* b) {
    auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    String bb(b);
    return a.size() == bb.size() && std::equal(a.begin(), a.end(), bb.begin(),
                                               [&](auto x, auto y) { return low(x) == low(y); });
}

// One font family as enumerated; `type` keeps the RASTER_FONTTYPE and TRUETYPE_FONTTYPE bits that
// wanted tests.
struct Family {
    LOGFONTW lf;
    DWORD type;
};

// A row of the style list. The weight and slant are what chosen copies into the LOGFONT; the name
// is for show and for lpszStyle.
struct FaceStyle {
    String name;
    LONG weight;
    bool italic;
};

// A row of the script list; the charset is what identifies it, both for duplicates and for keeping
// the selection.
struct FaceScript {
    String name;
    BYTE charset;
};

// The three enumeration callbacks get their vector through `lp`. Returning nonzero keeps the
// enumeration going; zero would end it after the first font.
int CALLBACK add_family(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM lp) {
    reinterpret_cast<std::vector<Family>*>(lp)->push_back({*lf, type});
    return 1;
}

int CALLBACK add_style(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp) {
    // GDI hands over the LOGFONT as the first member of a larger structure, so the cast reaches
    // the style name behind it.
    const auto* elf = reinterpret_cast<const ENUMLOGFONTW*>(lf);
    auto* out = reinterpret_cast<std::vector<FaceStyle>*>(lp);
    FaceStyle s{elf->elfStyle, lf->lfWeight, lf->lfItalic != 0};
    // A family can report the same style more than once, so a name already listed is dropped and
    // the first one stays.
    if (std::none_of(out->begin(), out->end(),
                     [&](const FaceStyle& o) { return o.name == s.name; }))
        out->push_back(s);
    return 1;
}

int CALLBACK add_script(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp) {
    const auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
    auto* out = reinterpret_cast<std::vector<FaceScript>*>(lp);
    // With DEFAULT_CHARSET the enumeration reports each style for each charset, so Regular and
    // Bold would list the same script twice; the first for a charset is kept.
    if (std::none_of(out->begin(), out->end(),
                     [&](const FaceScript& o) { return o.charset == lf->lfCharSet; }))
        out->push_back({elf->elfScript, lf->lfCharSet});
    return 1;
}

String combo_text(HWND dlg, int id) {
    HWND h = GetDlgItem(dlg, id);
    String s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, u'\0');
    // Cut to the count really copied, which also drops the place held for the terminator.
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

// Gives -1 when no row is selected, so callers test the sign or raise it to 0 before indexing.
int cursel(HWND dlg, int id) {
    return static_cast<int>(SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0));
}

// One run of the dialog. run gathers the families and shows the dialog, init fills the controls,
// handle keeps lists and sample in step with the user, and on_ok writes the answer into the
// caller's record. The lists' rows match the vectors by index, so a vector and its combo must
// change together.
class FontDialog {
public:
    FontDialog(CHOOSEFONTW& cf, LPARAM hook_param) : cf_(cf), hook_param_(hook_param) {}
    ~FontDialog() {
        // run is modal, so the sample control that used this font is gone by now.
        if (sample_font_)
            DeleteObject(sample_font_);
    }

    bool run();

    // What the dialogs' frame asks of its state.
    void init(HWND dlg);
    INT_PTR handle(UINT msg, WPARAM wp, LPARAM lp);
    // Null unless CF_ENABLEHOOK is set, whatever lpfnHook holds.
    LPCFHOOKPROC hook() const { return flag(CF_ENABLEHOOK) ? cf_.lpfnHook : nullptr; }
    // The record the application passed in. For ChooseFontA this is the A record, while `cf_` is
    // the W copy made from it.
    LPARAM record() const { return hook_param_; }
    HWND owner() const { return cf_.hwndOwner; }

private:
    bool flag(DWORD f) const { return (cf_.Flags & f) != 0; }

    bool wanted(const Family& f) const;
    const Family* face() const;
    void fill_styles();
    void fill_sizes();
    void fill_scripts();
    void update_sample();
    bool current_size(int& points) const;
    LOGFONTW chosen() const;
    void on_ok();
    // Vertical pixels per inch of the screen. init and chosen both use it, so a size goes from
    // pixels to points and back on one scale.
    int dpi() const { return GetDeviceCaps(dc_, LOGPIXELSY); }

    CHOOSEFONTW& cf_;
    LPARAM hook_param_;
    HWND dlg_ = nullptr;
    // The screen DC that run borrows. It is good only until run gives it back, which is after the
    // dialog has ended.
    HDC dc_ = nullptr;
    // Filled and sorted before the dialog opens and not changed after, so the pointers that face
    // returns stay good.
    std::vector<Family> families_;
    std::vector<FaceStyle> styles_;
    std::vector<FaceScript> scripts_;
    HFONT sample_font_ = nullptr;
};

bool FontDialog::wanted(const Family& f) const {
    // The low two bits hold the pitch; the rest of the byte is the family and is masked off.
    if (flag(CF_FIXEDPITCHONLY) && (f.lf.lfPitchAndFamily & 3) != FIXED_PITCH)
        return false;
    // Vector fonts are neither raster nor TrueType.
    if (flag(CF_NOVECTORFONTS) && !(f.type & (RASTER_FONTTYPE | TRUETYPE_FONTTYPE)))
        return false;
    if ((flag(CF_TTONLY) || flag(CF_SCALABLEONLY)) && !(f.type & TRUETYPE_FONTTYPE))
        return false;
    if (flag(CF_SCRIPTSONLY) && f.lf.lfCharSet == SYMBOL_CHARSET)
        return false;
    return true;
}

bool FontDialog::run() {
    HDC screen = GetDC(nullptr);
    dc_ = screen;
    std::vector<Family> all;
    EnumFontFamiliesW(dc_, nullptr, add_family, reinterpret_cast<LPARAM>(&all));
    for (const Family& f : all)
        if (wanted(f))
            families_.push_back(f);
    // Sorted by UTF-16 value, so capitals come before small letters. cmb1 has no CBS_SORT, and row
    // i is therefore families_[i].
    std::sort(families_.begin(), families_.end(), [](const Family& a, const Family& b) {
        return String(a.lf.lfFaceName) < String(b.lf.lfFaceName);
    });
    // With nothing to offer, the dialog is not opened; the DC must be given back on this way out
    // too.
    if (families_.empty()) {
        ReleaseDC(nullptr, screen);
        set_extended_error(CFERR_NOFONTS);
        return false;
    }

    TemplateWriter t(user::dialog::kSystemDialogStyle, 0, 264, 154, u"Font");
    // CBS_SIMPLE keeps the list open under an edit field, so a name or size can be typed as well
    // as picked. CBS_SORT is left out, since a sorted list would no longer match its vector by
    // row.
    const DWORD list = CBS_SIMPLE | CBS_AUTOHSCROLL | CBS_DISABLENOSCROLL | WS_VSCROLL | WS_TABSTOP;
    t.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 6, 3, 40, 9, stc1, u"&Font:");
    t.control(ItemClass::ComboBox, WS_VISIBLE | list | CBS_HASSTRINGS, 6, 13, 94, 54, cmb1);
    t.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 108, 3, 44, 9, stc2, u"Font St&yle:");
    t.control(ItemClass::ComboBox, WS_VISIBLE | list, 108, 13, 64, 54, cmb2);
    t.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 179, 3, 30, 9, stc3, u"&Size:");
    t.control(ItemClass::ComboBox, WS_VISIBLE | list, 179, 13, 32, 54, cmb3);
    t.control(ItemClass::Button, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 218, 6, 40, 14, IDOK,
              u"OK");
    t.control(ItemClass::Button, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 218, 23, 40, 14, IDCANCEL,
              u"Cancel");
    t.control(ItemClass::Button, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 218, 40, 40, 14, pshHelp,
              u"&Help");
    t.control(ItemClass::Button, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 10, 82, 49, 10, chx1,
              u"Stri&keout");
    t.control(ItemClass::Button, WS_VISIBLE | BS_AUTOCHECKBOX, 10, 94, 51, 10, chx2, u"&Underline");
    // The frames go under what they hold.
    t.control(ItemClass::Button, WS_VISIBLE | BS_GROUPBOX, 6, 72, 84, 34, grp1, u"Effects");
    t.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 6, 110, 30, 9, stc4, u"&Color:");
    t.control(ItemClass::ComboBox, WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_TABSTOP, 6,
              120, 84, 100, cmb4);
    t.control(ItemClass::Static, WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 103, 80,
              150, 37, stc5, u"AaBbYyZz");
    t.control(ItemClass::Button, WS_VISIBLE | BS_GROUPBOX, 98, 72, 160, 49, grp2, u"Sample");
    t.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 98, 124, 40, 9, stc7, u"Sc&ript:");
    t.control(ItemClass::ComboBox, WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_TABSTOP, 98,
              134, 160, 30, cmb5);
    set_extended_error(0);
    // Returns when the dialog has ended, so `this` and the DC outlive all use by the dialog. The
    // DC is released after it, because the style and script lists are enumerated while the dialog
    // is open.
    INT_PTR r = t.run_modal(cf_.hwndOwner, object_proc<FontDialog>, reinterpret_cast<LPARAM>(this));
    ReleaseDC(nullptr, screen);
    if (r == -1) {
        set_extended_error(CDERR_DIALOGFAILURE);
        return false;
    }
    return r == IDOK;
}

void FontDialog::init(HWND dlg) {
    // Must come first: the helpers called below find their controls through `dlg_`.
    dlg_ = dlg;
    const LOGFONTW* init = flag(CF_INITTOLOGFONTSTRUCT) ? cf_.lpLogFont : nullptr;
    // Row 0 is taken when the caller names no face or one that is not listed.
    int face_at = 0;
    for (size_t i = 0; i < families_.size(); ++i) {
        SendDlgItemMessageW(dlg_, cmb1, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(families_[i].lf.lfFaceName));
        if (init && same_face(families_[i].lf.lfFaceName, init->lfFaceName))
            face_at = static_cast<int>(i);
    }
    // The face must be selected before fill_styles and fill_scripts, which ask face() what to
    // enumerate.
    SendDlgItemMessageW(dlg_, cmb1, CB_SETCURSEL, face_at, 0);
    fill_styles();
    if (init) {
        // Weights are put in two classes, so a request for 700 finds a style of 600 or 800 as
        // well. If several styles match, the last one stays selected; if none does, the row set by
        // fill_styles stands.
        const bool bold = init->lfWeight >= FW_SEMIBOLD, italic = init->lfItalic != 0;
        for (size_t i = 0; i < styles_.size(); ++i)
            if ((styles_[i].weight >= FW_SEMIBOLD) == bold && styles_[i].italic == italic)
                SendDlgItemMessageW(dlg_, cmb2, CB_SETCURSEL, i, 0);
    }
    fill_sizes();
    int points = 10;
    if (init && init->lfHeight != 0) {
        const int h = init->lfHeight < 0 ? -init->lfHeight : init->lfHeight;
        // Pixels to points, rounded to the nearest: 16 pixels at 96 dpi is (1152 + 48) / 96 = 12
        // points. A height of 0 leaves the 10 points set above.
        points = (h * 72 + dpi() / 2) / dpi();
    }
    if (flag(CF_LIMITSIZE))
        points = std::clamp(points, cf_.nSizeMin, cf_.nSizeMax);
    for (size_t i = 0; i < std::size(kSizes); ++i)
        if (kSizes[i] == points)
            SendDlgItemMessageW(dlg_, cmb3, CB_SETCURSEL, i, 0);
    // Written into the field as text, so a size that is not in the list, such as 13, can be shown
    // as well.
    SetDlgItemInt(dlg_, cmb3, static_cast<UINT>(points), FALSE);

    const bool effects = flag(CF_EFFECTS);
    for (int id : {grp1, chx1, chx2, stc4, cmb4})
        ShowWindow(GetDlgItem(dlg_, id), effects ? SW_SHOW : SW_HIDE);
    if (effects) {
        CheckDlgButton(dlg_, chx1, init && init->lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg_, chx2, init && init->lfUnderline ? BST_CHECKED : BST_UNCHECKED);
        int colour_at = 0;
        for (size_t i = 0; i < std::size(kColours); ++i) {
            SendDlgItemMessageW(dlg_, cmb4, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(kColours[i].name));
            // The top byte of a COLORREF is not part of the colour and is masked off. A colour not
            // in the table leaves row 0, Black, selected.
            if (kColours[i].rgb == (cf_.rgbColors & 0xFFFFFF))
                colour_at = static_cast<int>(i);
        }
        SendDlgItemMessageW(dlg_, cmb4, CB_SETCURSEL, colour_at, 0);
    }
    fill_scripts();
    if (init)
        for (size_t i = 0; i < scripts_.size(); ++i)
            if (scripts_[i].charset == init->lfCharSet)
                SendDlgItemMessageW(dlg_, cmb5, CB_SETCURSEL, i, 0);
    if (flag(CF_NOSCRIPTSEL))
        EnableWindow(GetDlgItem(dlg_, cmb5), FALSE);
    if (!flag(CF_SHOWHELP))
        ShowWindow(GetDlgItem(dlg_, pshHelp), SW_HIDE);
    update_sample();
}

// The family now meant: the selected row first, then the text of the field. Null means that the
// typed name fits no family, and callers must be ready for it. The pointer goes into families_.
const Family* FontDialog::face() const {
    int sel = cursel(dlg_, cmb1);
    if (sel >= 0 && static_cast<size_t>(sel) < families_.size())
        return &families_[static_cast<size_t>(sel)];
    // A name typed into the field counts when it names a family.
    const String typed = combo_text(dlg_, cmb1);
    for (const Family& f : families_)
        if (same_face(typed, f.lf.lfFaceName))
            return &f;
    return nullptr;
}

void FontDialog::fill_styles() {
    // Read before the combo is emptied. On the first call nothing is selected, and -1 becomes row
    // 0.
    const int old = std::max(cursel(dlg_, cmb2), 0);
    styles_.clear();
    if (const Family* f = face())
        EnumFontFamiliesW(dc_, f->lf.lfFaceName, add_style, reinterpret_cast<LPARAM>(&styles_));
    // With no face, or none reported, one plain style is put in, so the list has a row and the
    // size() - 1 below cannot wrap.
    if (styles_.empty())
        styles_.push_back({u"Regular", FW_NORMAL, false});
    SendDlgItemMessageW(dlg_, cmb2, CB_RESETCONTENT, 0, 0);
    for (const FaceStyle& s : styles_)
        SendDlgItemMessageW(dlg_, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.name.c_str()));
    // The selection is kept by position and held to the last row: row 3 of a family with four
    // styles becomes row 0 in a family with one.
    SendDlgItemMessageW(dlg_, cmb2, CB_SETCURSEL,
                        std::min<size_t>(static_cast<size_t>(old), styles_.size() - 1), 0);
}

void FontDialog::fill_sizes() {
    for (int points : kSizes) {
        if (flag(CF_LIMITSIZE) && (points < cf_.nSizeMin || points > cf_.nSizeMax))
            continue;
        String s;
        for (char c : std::to_string(points))
            s += static_cast<char16_t>(c);
        SendDlgItemMessageW(dlg_, cmb3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
}

void FontDialog::fill_scripts() {
    // The selected charset must be read before scripts_ is cleared, since the row means nothing in
    // the new list. On the first call there is no row and ANSI_CHARSET stands in.
    const int old = cursel(dlg_, cmb5);
    BYTE old_charset = old >= 0 && static_cast<size_t>(old) < scripts_.size()
                           ? scripts_[static_cast<size_t>(old)].charset
                           : ANSI_CHARSET;
    scripts_.clear();
    if (const Family* f = face()) {
        LOGFONTW lf{};
        std::copy_n(f->lf.lfFaceName, LF_FACESIZE, lf.lfFaceName);
        // DEFAULT_CHARSET asks for the face in all the charsets it has; a particular one would
        // list that script alone.
        lf.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc_, &lf, add_script, reinterpret_cast<LPARAM>(&scripts_), 0);
    }
    if (scripts_.empty())
        scripts_.push_back({u"Western", ANSI_CHARSET});
    SendDlgItemMessageW(dlg_, cmb5, CB_RESETCONTENT, 0, 0);
    // The script is kept by charset and not by row, as two fonts may list their scripts in
    // different orders. Row 0 is used when the new font lacks it.
    size_t at = 0;
    for (size_t i = 0; i < scripts_.size(); ++i) {
        SendDlgItemMessageW(dlg_, cmb5, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(scripts_[i].name.c_str()));
        if (scripts_[i].charset == old_charset)
            at = i;
    }
    SendDlgItemMessageW(dlg_, cmb5, CB_SETCURSEL, at, 0);
}

// Reads the size field as a whole number from 1 to 999. On failure `points` is left as it was,
// which chosen relies on for its default of 10.
bool FontDialog::current_size(int& points) const {
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dlg_, cmb3, &ok, FALSE);
    if (!ok || v == 0 || v > 999)
        return false;
    points = static_cast<int>(v);
    return true;
}

// Builds the LOGFONT from the controls as they stand, for both the sample and the answer. With no
// matching family it starts from zeros, so the face name is empty and on_ok fills in what was
// typed.
LOGFONTW FontDialog::chosen() const {
    LOGFONTW lf{};
    const Family* f = face();
    if (f)
        lf = f->lf;
    int points = 10;
    current_size(points);
    // Points to pixels, rounded: 10 points at 96 dpi is (960 + 36) / 72 = 13, stored as -13. The
    // minus sign asks for character height without the internal leading.
    lf.lfHeight = -((points * dpi() + 36) / 72);
    // The enumerated family brings its own width, which would stretch the font at another height;
    // 0 lets the mapper choose the natural one.
    lf.lfWidth = 0;
    const int style = std::max(cursel(dlg_, cmb2), 0);
    if (static_cast<size_t>(style) < styles_.size()) {
        lf.lfWeight = styles_[static_cast<size_t>(style)].weight;
        lf.lfItalic = styles_[static_cast<size_t>(style)].italic;
    }
    // Without CF_EFFECTS the check boxes are hidden, so both effects are answered as off.
    lf.lfUnderline = flag(CF_EFFECTS) && IsDlgButtonChecked(dlg_, chx2) == BST_CHECKED;
    lf.lfStrikeOut = flag(CF_EFFECTS) && IsDlgButtonChecked(dlg_, chx1) == BST_CHECKED;
    const int script = cursel(dlg_, cmb5);
    if (script >= 0 && static_cast<size_t>(script) < scripts_.size())
        lf.lfCharSet = scripts_[static_cast<size_t>(script)].charset;
    return lf;
}

void FontDialog::update_sample() {
    LOGFONTW lf = chosen();
    HFONT font = CreateFontIndirectW(&lf);
    // The control gets the new font before the old one is deleted. WM_SETFONT does not hand over
    // ownership, so deleting first would leave the control with a dead handle.
    SendDlgItemMessageW(dlg_, stc5, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (sample_font_)
        DeleteObject(sample_font_);
    sample_font_ = font;
    InvalidateRect(GetDlgItem(dlg_, stc5), nullptr, TRUE);
}

INT_PTR FontDialog::handle(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lp) == GetDlgItem(dlg_, stc5)) {
        // The sample in the colour chosen, on the dialog's face.
        HDC dc = reinterpret_cast<HDC>(wp);
        // The colour is read at each repaint, so a change of colour needs no new font. Without
        // CF_EFFECTS the list is never filled and the window text colour is used.
        const int c = cursel(dlg_, cmb4);
        SetTextColor(dc,
                     flag(CF_EFFECTS) && c >= 0 ? kColours[c].rgb : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // A system brush, owned by the system, so nobody has to delete it.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    if (msg != WM_COMMAND)
        return FALSE;
    const WORD id = LOWORD(wp), code = HIWORD(wp);
    switch (id) {
    case IDOK:
        on_ok();
        return TRUE;
    case cmb1:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
            // Styles and scripts belong to the face, so both lists are rebuilt before the sample,
            // which reads its weight, slant and charset from them.
            fill_styles();
            fill_scripts();
            update_sample();
        }
        return TRUE;
    case cmb2:
    case cmb3:
    case cmb5:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)
            update_sample();
        return TRUE;
    case cmb4:
        // Colour is not part of the LOGFONT, so repainting the sample is enough; handle supplies
        // the colour when the control asks.
        if (code == CBN_SELCHANGE)
            InvalidateRect(GetDlgItem(dlg_, stc5), nullptr, TRUE);
        return TRUE;
    case chx1:
    case chx2:
        // An automatic check box has already changed its state when it sends its click, so the
        // sample is built from the new one.
        update_sample();
        return TRUE;
    default:
        return FALSE;
    }
}

// Checks the face and the size, and on a bad one shows a message, moves the focus to its field and
// leaves the dialog open. Nothing is written to the caller's record until both have passed.
void FontDialog::on_ok() {
    if (!face()) {
        // Without this flag an unknown name is let through and answered as typed further down.
        if (flag(CF_FORCEFONTEXIST)) {
            MessageBoxW(dlg_,
                        u"There is no font with that name.\nChoose a font from the list of fonts.",
                        u"Font", MB_OK | MB_ICONWARNING);
            SetFocus(GetDlgItem(dlg_, cmb1));
            return;
        }
    }
    int points = 0;
    const bool sized = current_size(points);
    // The field can hold any typed text, so the limits are checked again here, both ends included.
    // With limits of 8 and 72 the message reads "Size must be between 8 and 72 points."
    if (!sized || (flag(CF_LIMITSIZE) && (points < cf_.nSizeMin || points > cf_.nSizeMax))) {
        String text = u"Size must be a number";
        if (flag(CF_LIMITSIZE)) {
            text = u"Size must be between ";
            for (char c :
                 std::to_string(cf_.nSizeMin) + " and " + std::to_string(cf_.nSizeMax) + " points.")
                text += static_cast<char16_t>(c);
        } else {
            text += u'.';
        }
        MessageBoxW(dlg_, text.c_str(), u"Font", MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(dlg_, cmb3));
        return;
    }
    LOGFONTW lf = chosen();
    // A face typed that no family has is answered as typed.
    if (!face()) {
        // Cut to leave one place for the terminator, which the zero fill below provides.
        String typed = combo_text(dlg_, cmb1).substr(0, LF_FACESIZE - 1);
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
        std::copy(typed.begin(), typed.end(), lf.lfFaceName);
    }
    *cf_.lpLogFont = lf;
    // Tenths of a point: 12 points is answered as 120.
    cf_.iPointSize = points * 10;
    const int c = cursel(dlg_, cmb4);
    if (flag(CF_EFFECTS) && c >= 0)
        cf_.rgbColors = kColours[c].rgb;
    cf_.nFontType =
        static_cast<WORD>(SCREEN_FONTTYPE | (lf.lfWeight >= FW_SEMIBOLD ? BOLD_FONTTYPE : 0) |
                          (lf.lfItalic ? ITALIC_FONTTYPE : 0));
    // REGULAR_FONTTYPE is set when the style is neither bold nor italic, so it does not stand
    // beside either of them.
    if (!(cf_.nFontType & (BOLD_FONTTYPE | ITALIC_FONTTYPE)))
        cf_.nFontType |= REGULAR_FONTTYPE;
    if (flag(CF_USESTYLE) && cf_.lpszStyle) {
        const int s = std::max(cursel(dlg_, cmb2), 0);
        String name = static_cast<size_t>(s) < styles_.size() ? styles_[static_cast<size_t>(s)].name
                                                              : String();
        // The caller's buffer is taken to hold LF_FACESIZE characters, so the name is cut to one
        // less and the terminator follows it.
        name.resize(std::min<size_t>(name.size(), LF_FACESIZE - 1));
        std::copy(name.begin(), name.end(), cf_.lpszStyle);
        cf_.lpszStyle[name.size()] = 0;
    }
    EndDialog(dlg_, IDOK);
}

// Checks a request; false with the extended error set when no dialog can
// be shown for it.
template <class ChooseFont>
bool check_request(const ChooseFont* cf) {
    // The null test must lead, because the later ones read the record, and the size test comes
    // before any other field is read. The first fault found is the one reported. As a template it
    // measures the A and W records each against its own size.
    set_extended_error(0);
    DWORD error = 0;
    if (!cf)
        error = CDERR_INITIALIZATION;
    else if (cf->lStructSize != sizeof(ChooseFont))
        error = CDERR_STRUCTSIZE;
    else if (!cf->lpLogFont)
        error = CDERR_INITIALIZATION;
    else if ((cf->Flags & CF_ENABLEHOOK) && !cf->lpfnHook)
        error = CDERR_NOHOOK;
    else if (!(cf->Flags & CF_BOTH))
        error = CFERR_NOFONTS;
    else if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin)
        error = CFERR_MAXLESSTHANMIN;
    set_extended_error(error);
    return error == 0;
}

// `cf` holds the request and takes the answer, while `hook_param` is what the hook is shown. They
// differ when ChooseFontA calls.
BOOL choose_font_w(LPCHOOSEFONTW cf, LPARAM hook_param) {
    FontDialog d(*cf, hook_param);
    return d.run() ? TRUE : FALSE;
}

} // namespace
} // namespace kestrel::comdlg

COMMDLGAPI BOOL WINAPI ChooseFontW(LPCHOOSEFONTW lpcf) {
    using namespace kestrel::comdlg;
    if (!check_request(lpcf))
        return FALSE;
    return choose_font_w(lpcf, reinterpret_cast<LPARAM>(lpcf));
}

COMMDLGAPI BOOL WINAPI ChooseFontA(LPCHOOSEFONTA lpcf) {
    using namespace kestrel::comdlg;
    if (!check_request(lpcf))
        return FALSE;
    // The same request in UTF-16, its LOGFONT and style converted both ways.
    LOGFONTW lf{};
    const LOGFONTA& a = *lpcf->lpLogFont;
    // The fields before the face name have the same layout in both forms, 28 bytes of numbers, so
    // they are copied as they are and the name alone is converted.
    std::copy_n(reinterpret_cast<const BYTE*>(&a), offsetof(LOGFONTA, lfFaceName),
                reinterpret_cast<BYTE*>(&lf));
    MultiByteToWideChar(CP_ACP, 0, a.lfFaceName, -1, lf.lfFaceName, LF_FACESIZE);
    // A name too long for the buffer is not terminated by the conversion, so the last place is set
    // by hand.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    WCHAR style[LF_FACESIZE] = {};
    CHOOSEFONTW w{};
    w.lStructSize = sizeof w;
    w.hwndOwner = lpcf->hwndOwner;
    w.hDC = lpcf->hDC;
    w.lpLogFont = &lf;
    w.iPointSize = lpcf->iPointSize;
    w.Flags = lpcf->Flags;
    w.rgbColors = lpcf->rgbColors;
    w.lCustData = lpcf->lCustData;
    w.lpfnHook = lpcf->lpfnHook;
    w.hInstance = lpcf->hInstance;
    // on_ok writes the style when this is not null and CF_USESTYLE is set, so the local buffer is
    // offered only when the caller gave one.
    w.lpszStyle = lpcf->lpszStyle ? style : nullptr;
    w.nSizeMin = lpcf->nSizeMin;
    w.nSizeMax = lpcf->nSizeMax;
    // The hook gets the caller's A record, not the local W copy. On cancel or failure this returns
    // before anything is copied back.
    if (!choose_font_w(&w, reinterpret_cast<LPARAM>(lpcf)))
        return FALSE;
    LOGFONTA& out = *lpcf->lpLogFont;
    std::copy_n(reinterpret_cast<const BYTE*>(&lf), offsetof(LOGFONTW, lfFaceName),
                reinterpret_cast<BYTE*>(&out));
    WideCharToMultiByte(CP_ACP, 0, lf.lfFaceName, -1, out.lfFaceName, LF_FACESIZE, nullptr,
                        nullptr);
    out.lfFaceName[LF_FACESIZE - 1] = 0;
    // Copied back under the same condition on_ok uses to write it; otherwise the empty local
    // buffer would wipe out the caller's text.
    if (lpcf->lpszStyle && (lpcf->Flags & CF_USESTYLE))
        WideCharToMultiByte(CP_ACP, 0, style, -1, lpcf->lpszStyle, LF_FACESIZE, nullptr, nullptr);
    lpcf->iPointSize = w.iPointSize;
    lpcf->rgbColors = w.rgbColors;
    lpcf->nFontType = w.nFontType;
    return TRUE;
}
