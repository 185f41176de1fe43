/*
 * Answers a program's questions about the look and size of the system from one fixed scheme:
 * metrics, colours, brushes, fonts and SystemParametersInfo values. The exported functions at the
 * end are thin and pass to the lookups above them. Only the screen size, work area, minimized
 * arrangement and button swap can change, through the setters here; the lookups read them afresh
 * on every call, so a change shows at once. Brushes and fonts are created on first use and kept in
 * static slots. Requests to change the colours, work area or nonclient metrics fail with
 * ERROR_ACCESS_DENIED.
 */
#include "platform/user/sysparams.h"

#include "platform/gdi/objects.h"
#include "platform/kernel/thread.h"
#include "platform/user/display/driver.h"
#include "platform/user/look/nonclient.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <array>
#include <cstring>

namespace kestrel::user {

namespace {

// Starts at the default size, so metrics can be asked for before set_screen_metrics is called.
SIZE g_screen = kDefaultScreen;
std::optional<RECT> g_work; // none: the whole screen

// The classic standard scheme, face RGB(192,192,192). Index 25 has no
// colour and answers 0.
constexpr int kColorCount = COLOR_MENUBAR + 1;
// The position in the list is the COLOR_ index, so entries can't be reordered or left out:
// COLOR_HIGHLIGHT is 13 and finds the fourteenth entry, RGB(0,0,128). Index 25 needs its
// placeholder to keep COLOR_HOTLIGHT at 26.
constexpr std::array<COLORREF, kColorCount> kScheme = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(223, 223, 223), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    0,                  // 25: unused
    RGB(0, 0, 255),     // COLOR_HOTLIGHT
    RGB(16, 132, 208),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),     // COLOR_MENUHILIGHT
    RGB(192, 192, 192), // COLOR_MENUBAR
};

// Tells a real black from no colour at all, which the value 0 alone can't do. sys_color and
// sys_color_brush both depend on it to keep the array index in range.
bool valid_color_index(int index) {
    return index >= 0 && index < kColorCount && index != 25;
}

// Builds the one typeface every system font here uses; callers vary only height and weight. A
// negative height asks for the character height without internal leading: -11 is 8 points at 96
// dpi, since 8 * 96 / 72 is about 10.7.
LOGFONTW make_font(LONG height, LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    const char16_t face[] = u"MS Sans Serif";
    // sizeof(face) takes in the terminator: 14 units, well inside the 32 of lfFaceName. A longer
    // name must still fit LF_FACESIZE.
    std::memcpy(lf.lfFaceName, face, sizeof(face));
    return lf;
}

// Turns a wide LOGFONT into the ANSI one. The two structures have the same layout up to the face
// name, so that part is copied as bytes, and only the name is converted, one unit at a time.
LOGFONTA narrow(const LOGFONTW& w) {
    LOGFONTA a{};
    std::memcpy(&a, &w, offsetof(LOGFONTW, lfFaceName));
    // Our face names are ASCII.
    for (int i = 0; i < LF_FACESIZE; ++i)
        a.lfFaceName[i] = static_cast<CHAR>(w.lfFaceName[i] < 0x80 ? w.lfFaceName[i] : '?');
    // Ends the name even if the wide one filled all its places.
    a.lfFaceName[LF_FACESIZE - 1] = 0;
    return a;
}

} // namespace

// Sets the screen size and, optionally, the part of it left for windows. An empty or inverted work
// rectangle is dropped, which brings back the whole screen: {0, 0, 800, 0} has no height and
// counts as none. Passing no rectangle also clears an earlier one.
void set_screen_metrics(SIZE screen, std::optional<RECT> work) {
    g_screen = screen;
    g_work = work;
    if (g_work && (g_work->right <= g_work->left || g_work->bottom <= g_work->top))
        g_work.reset();
}

SIZE screen_metrics() {
    return g_screen;
}

namespace {
int g_arrangement = ARW_BOTTOMLEFT;
} // namespace

// The value is stored as given, without a check. It comes back through SM_ARRANGE and in the
// iArrange field of MINIMIZEDMETRICS, which therefore agree.
void set_minimized_arrangement(int arrange) {
    g_arrangement = arrange;
}

int minimized_arrangement() {
    return g_arrangement;
}

namespace {
bool g_swapped = false;
}

// Only records the setting, for buttons_swapped() and SM_SWAPBUTTON to report.
void set_buttons_swapped(bool swapped) {
    g_swapped = swapped;
}

bool buttons_swapped() {
    return g_swapped;
}

// The fallback is worked out on each call, so without a work rectangle of its own the area follows
// a later change of screen size.
RECT work_area() {
    return g_work ? *g_work : RECT{0, 0, g_screen.cx, g_screen.cy};
}

// Maps an SM_ index to its value. Sizes of window parts come from the constants in look, so that
// what programs are told follows the same numbers. Figures that SystemParametersInfo also reports,
// such as the 75 of icon spacing and the 160 of minimized width, are written out again there and
// must be changed in both places.
int sys_metric(int index) {
    using namespace look;
    const int cx = g_screen.cx;
    const int cy = g_screen.cy;
    const RECT work = work_area();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return cx;
    // The full-screen pair is taken from the work area, unlike SM_CXSCREEN and SM_CYSCREEN, which
    // ignore it. With a 1024 by 768 screen and a work area ending at 740, the height here is 740
    // less the caption, while SM_CYSCREEN stays 768.
    case SM_CXFULLSCREEN:
        return work.right - work.left;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return cy;
    case SM_CYFULLSCREEN: // the client height of a maximised captioned window
        return work.bottom - work.top - (kCaption + 1);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return kScrollBar;
    // The caption metric is one more than the look constant, and SM_CYSMCAPTION follows the same
    // rule. The button sizes, SM_CYSIZE and SM_CYSMSIZE, leave the extra one out.
    case SM_CYCAPTION:
        return kCaption + 1;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kSizingFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kEdge;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return kSmallIcon;
    case SM_CYMENU:
        return kMenuBar;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return kMinTrackW;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return kMinTrackH;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return kCaption;
    case SM_CYSMCAPTION:
        return kSmallCaption + 1;
    case SM_CXSMSIZE:
        return kSmallButtonW;
    case SM_CYSMSIZE:
        return kSmallCaption;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXMINSPACING:
        return 160;
    case SM_CYMINSPACING:
        return 24;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    // The frame is counted once for each side, hence the doubling. The largest tracking size is 2
    // * kEdge greater than the maximized size below.
    case SM_CXMAXTRACK:
        return cx + 2 * (kSizingFrame + kEdge);
    case SM_CYMAXTRACK:
        return cy + 2 * (kSizingFrame + kEdge);
    case SM_CXMAXIMIZED:
        return cx + 2 * kSizingFrame;
    case SM_CYMAXIMIZED:
        return cy + 2 * kSizingFrame;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_ARRANGE:
        return minimized_arrangement();
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON:
        return buttons_swapped() ? 1 : 0;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_MOUSEHORIZONTALWHEELPRESENT:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
    case SM_NETWORK:
        return 1;
    // Zero is also a proper answer for some metrics, so a caller can't tell an unknown index from
    // one whose value is 0. No last error is set.
    default:
        return 0; // SM_DEBUG, SM_XVIRTUALSCREEN, ... and unknown ones
    }
}

// An invalid index gives 0, the same value as black; sys_color_brush answers null for it and so
// can tell the two apart.
COLORREF sys_color(int index) {
    return valid_color_index(index) ? kScheme[static_cast<std::size_t>(index)] : 0;
}

HBRUSH sys_color_brush(int index) {
    if (!valid_color_index(index))
        return nullptr;
    // One brush per colour, made on first use, flagged stock so that
    // DeleteObject on it succeeds and changes nothing.
    static std::array<HBRUSH, kColorCount> brushes{};
    // A reference to the slot, so that the assignment below also updates the cache. The brush
    // belongs to this table and callers share the one handle.
    HBRUSH& b = brushes[static_cast<std::size_t>(index)];
    // Made again if GDI's tables were emptied under us (tests reset them).
    if (!b || !gdi::brush_from_handle(b)) {
        auto brush = std::make_shared<gdi::Brush>();
        brush->style = BS_SOLID;
        brush->color = sys_color(index);
        brush->stock = true;
        b = gdi::add_brush(std::move(brush));
    }
    return b;
}

namespace {

// FillRect and FrameRect take COLOR_x + 1 in place of a brush; GDI asks us
// which brush that is. Registered when the library is loaded, before any
// window can exist.
const bool g_provider_registered = [] {
    // The variable exists so that its initialiser runs; its value carries no meaning. The provider
    // is given a plain index, not COLOR_x + 1, and may answer null for an index without a colour.
    gdi::set_sys_color_brush_provider(&sys_color_brush);
    return true;
}();

} // namespace

// The caption font is the only bold one; the five below it are the same regular font, kept apart
// because the metrics structures have a separate field for each.
LOGFONTW caption_logfont() {
    return make_font(-11, FW_BOLD);
}
LOGFONTW small_caption_logfont() {
    return make_font(-11, FW_NORMAL);
}
LOGFONTW menu_logfont() {
    return make_font(-11, FW_NORMAL);
}
LOGFONTW status_logfont() {
    return make_font(-11, FW_NORMAL);
}
LOGFONTW message_logfont() {
    return make_font(-11, FW_NORMAL);
}
LOGFONTW icon_title_logfont() {
    return make_font(-11, FW_NORMAL);
}

namespace {

// Returns the font in the caller's slot, creating it first if the slot is empty or its handle no
// longer names a font, as after GDI's tables are emptied. If creation fails the slot stays null
// and the next call tries again.
HFONT system_font(HFONT& cached, const LOGFONTW& lf) {
    if (!cached || GetObjectType(cached) != OBJ_FONT)
        cached = CreateFontIndirectW(&lf);
    return cached;
}

} // namespace

// Each of these functions has its own static slot. Sharing one would hand out whichever font was
// made first, since system_font doesn't compare the description with the cached handle. The
// handles are shared, so callers must not delete them.
HFONT caption_font() {
    static HFONT f = nullptr;
    return system_font(f, caption_logfont());
}

HFONT small_caption_font() {
    static HFONT f = nullptr;
    return system_font(f, small_caption_logfont());
}

HFONT menu_font() {
    static HFONT f = nullptr;
    return system_font(f, menu_logfont());
}

namespace {

// Fills either form of NONCLIENTMETRICS: the field names are the same, and conv turns each wide
// font description into the form the structure holds. cbSize is left to the caller, because it
// depends on the size the program passed in.
template <class NCM, class Conv>
void fill_nonclient(NCM& m, Conv conv, bool padded) {
    using namespace look;
    m.iBorderWidth = kBorder;
    m.iScrollWidth = kScrollBar;
    m.iScrollHeight = kScrollBar;
    m.iCaptionWidth = kCaption;
    m.iCaptionHeight = kCaption;
    m.lfCaptionFont = conv(caption_logfont());
    m.iSmCaptionWidth = kSmallButtonW;
    m.iSmCaptionHeight = kSmallCaption;
    m.lfSmCaptionFont = conv(small_caption_logfont());
    m.iMenuWidth = kCaption;
    m.iMenuHeight = kCaption;
    m.lfMenuFont = conv(menu_logfont());
    m.lfStatusFont = conv(status_logfont());
    m.lfMessageFont = conv(message_logfont());
    if (padded)
        m.iPaddedBorderWidth = 0;
}

// Copies exactly sizeof(T) bytes, so the type of the value decides how much of the program's
// memory is written. The casts at the calls below are there for that reason: a wider type would
// write past the program's variable. memcpy also means pv needs no particular alignment.
template <class T>
bool put(PVOID pv, const T& value) {
    if (!pv) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::memcpy(pv, &value, sizeof(T));
    return true;
}

// Answers the parameters both character sets share. `wide` selects the
// structures with LOGFONTW.
BOOL system_parameters(UINT action, PVOID pv, bool wide) {
    switch (action) {
    case SPI_GETWORKAREA:
        return put(pv, work_area());
    case SPI_GETNONCLIENTMETRICS: {
        // The buffer is input as well as output: its first field, cbSize, must be set by the
        // program before the call, so a null pointer has to be refused before it is read.
        if (!pv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Callers built before the padded border existed pass the smaller
        // size; both are accepted, anything else is refused.
        UINT size = *static_cast<UINT*>(pv);
        if (wide) {
            const UINT full = sizeof(NONCLIENTMETRICSW);
            // iPaddedBorderWidth is the last field and one int long, so the older structure is the
            // full size less sizeof(int).
            if ((size != full && size != full - sizeof(int))) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            NONCLIENTMETRICSW m{};
            fill_nonclient(
                m, [](const LOGFONTW& f) { return f; }, true);
            // The program gets back the size it passed, and only that many bytes are copied. For
            // the older size this leaves off the padded border, so nothing is written beyond the
            // end of the smaller structure.
            m.cbSize = size;
            std::memcpy(pv, &m, size);
            return TRUE;
        }
        const UINT full = sizeof(NONCLIENTMETRICSA);
        if (size != full && size != full - sizeof(int)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        NONCLIENTMETRICSA m{};
        // The same steps as for the wide form, with narrow converting each of the five fonts.
        fill_nonclient(m, narrow, true);
        m.cbSize = size;
        std::memcpy(pv, &m, size);
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        if (wide)
            return put(pv, icon_title_logfont());
        return put(pv, narrow(icon_title_logfont()));
    case SPI_GETICONMETRICS: {
        if (!pv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        UINT size = *static_cast<UINT*>(pv);
        if (wide) {
            // Only the exact size is accepted here. Passing the ANSI structure to the wide call
            // fails, because the two differ in the length of the face name.
            if (size != sizeof(ICONMETRICSW)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            // After cbSize come the horizontal and vertical spacing, the title wrap switch and the
            // title font. The 75s match SM_CXICONSPACING and the two spacing actions below, and
            // the 1 matches SPI_GETICONTITLEWRAP.
            ICONMETRICSW m{sizeof(ICONMETRICSW), 75, 75, 1, icon_title_logfont()};
            return put(pv, m);
        }
        if (size != sizeof(ICONMETRICSA)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        ICONMETRICSA m{sizeof(ICONMETRICSA), 75, 75, 1, narrow(icon_title_logfont())};
        return put(pv, m);
    }
    case SPI_GETMINIMIZEDMETRICS: {
        // The null test must come first, as the size is read through the same pointer. The
        // structure holds no text, so one form serves both character sets.
        if (!pv || *static_cast<UINT*>(pv) != sizeof(MINIMIZEDMETRICS)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        MINIMIZEDMETRICS m{sizeof(MINIMIZEDMETRICS), 160, 0, 0, minimized_arrangement()};
        return put(pv, m);
    }
    case SPI_GETMOUSE: {
        // T is the whole array here, so put writes all three ints, 12 bytes.
        const int thresholds[3] = {6, 10, 1};
        return put(pv, thresholds);
    }
    case SPI_ICONHORIZONTALSPACING:
    case SPI_ICONVERTICALSPACING:
        // With pvParam set these answer the spacing; without, they would set
        // it, which a fixed scheme refuses.
        if (!pv) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A plain literal is an int, so four bytes are written. SPI_GETBORDER, SPI_GETMOUSESPEED
        // and the zero answers rely on the same.
        return put(pv, 75);
    case SPI_GETBORDER:
        return put(pv, 1);
    case SPI_GETKEYBOARDSPEED:
        return put(pv, static_cast<DWORD>(kKeyboardSpeed));
    case SPI_GETKEYBOARDDELAY:
        return put(pv, static_cast<int>(kKeyboardDelay));
    case SPI_GETMENUSHOWDELAY:
        return put(pv, static_cast<DWORD>(kMenuShowDelay));
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
        return put(pv, static_cast<UINT>(kMouseHoverSize));
    case SPI_GETMOUSEHOVERTIME:
        return put(pv, kMouseHoverTime);
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS:
        return put(pv, kWheelScrollLines);
    case SPI_GETMOUSESPEED:
        return put(pv, 10);
    case SPI_GETGRIDGRANULARITY:
    case SPI_GETSCREENSAVETIMEOUT:
        return put(pv, 0);
    case SPI_GETCARETWIDTH:
    case SPI_GETFOCUSBORDERWIDTH:
    case SPI_GETFOCUSBORDERHEIGHT:
        return put(pv, static_cast<UINT>(1));
    case SPI_GETFONTSMOOTHINGTYPE:
        return put(pv, static_cast<UINT>(1)); // FE_FONTSMOOTHINGSTANDARD
    // Switches: the classic look is on where it is the classic behaviour
    // (beep, gradient captions, menu underlines, full-window drag is off).
    case SPI_GETBEEP:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETICONTITLEWRAP:
    case SPI_GETFASTTASKSWITCH:
        // TRUE and FALSE are ints, so a switch fills a whole BOOL; a C++ bool would set only its
        // first byte.
        return put(pv, TRUE);
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETMENUDROPALIGNMENT:
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETSHOWSOUNDS:
    case SPI_GETKEYBOARDPREF:
    case SPI_GETSCREENREADER:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETLOWPOWERACTIVE:
    case SPI_GETPOWEROFFACTIVE:
    case SPI_GETSHOWIMEUI:
    case SPI_GETSCREENSAVERRUNNING:
    case SPI_GETACTIVEWINDOWTRACKING:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETHOTTRACKING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETUIEFFECTS:
        return put(pv, FALSE);
    case SPI_SETNONCLIENTMETRICS:
    case SPI_SETWORKAREA:
        // The scheme and metrics are fixed so that pictures are the same
        // everywhere; changing them is refused rather than ignored.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    // Any action not listed lands here, other requests to set something included, and gets a
    // different error from the refusals above.
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

} // namespace

} // namespace kestrel::user

using namespace kestrel;

WINUSERAPI int WINAPI GetSystemMetrics(int nIndex) {
    return user::sys_metric(nIndex);
}

// An index without a colour answers 0 and sets no error; a program can ask GetSysColorBrush, which
// returns null for it.
WINUSERAPI DWORD WINAPI GetSysColor(int nIndex) {
    return user::sys_color(nIndex);
}

WINUSERAPI HBRUSH WINAPI GetSysColorBrush(int nIndex) {
    if (!kernel::gui_thread_check("GetSysColorBrush"))
        return nullptr;
    return user::sys_color_brush(nIndex);
}

// Fails whatever the arguments are, without reading them, so colours and cached brushes can't fall
// out of step.
WINUSERAPI BOOL WINAPI SetSysColors(int, const INT*, const COLORREF*) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// The two unnamed arguments, uiParam and fWinIni, are ignored. Structure sizes are taken from the
// cbSize field in the buffer instead.
WINUSERAPI BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT, PVOID pvParam, UINT) {
    if (!kernel::gui_thread_check("SystemParametersInfoA"))
        return FALSE;
    return user::system_parameters(uiAction, pvParam, false);
}

WINUSERAPI BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT) {
    if (!kernel::gui_thread_check("SystemParametersInfoW"))
        return FALSE;
    // The flag is the only difference from the ANSI call. It matters just for the structures that
    // hold fonts; the other actions answer both the same way.
    return user::system_parameters(uiAction, pvParam, true);
}
