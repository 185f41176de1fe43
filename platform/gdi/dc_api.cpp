// DC lifetime, SaveDC/RestoreDC, attributes, mapping modes and capabilities.
#include "platform/gdi/api.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using namespace kestrel::gdi;

namespace kestrel::gdi {

namespace {
// A width of 0 means no size has been settled yet. Once screen_size or set_screen_size stores a
// real one, the environment is not consulted again.
SIZE g_screen{0, 0};
} // namespace

SIZE screen_size() {
    if (g_screen.cx > 0)
        return g_screen;
    SIZE s{1024, 768};
    if (const char* env = std::getenv("KESTREL_SCREEN")) {
        // Both numbers must parse and lie in 1..16384, or the default stays: "1280x720" is taken,
        // while "1280" (one number) and "20000x100" (too wide) leave 1024 x 768.
        int w = 0, h = 0;
        if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384)
            s = SIZE{w, h};
    }
    // The default is stored too, so every later call gives the same answer until set_screen_size
    // replaces it.
    g_screen = s;
    return s;
}

void set_screen_size(SIZE size) {
    // A size with a zero or negative side is ignored and the previous one stays, which keeps cx >
    // 0 a valid test for a settled size.
    if (size.cx > 0 && size.cy > 0)
        g_screen = size;
}

namespace {
// Stays null until USER registers a provider; until then display_dc fails with
// ERROR_INVALID_HANDLE.
ScreenSurfaceProvider g_screen_surface = nullptr;

// "DISPLAY" names the display driver, "\\.\DISPLAY1" its first device;
// either names the screen.
bool names_display(const std::string& name) {
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char above 0x7f can be.
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "DISPLAY" || upper == "\\\\.\\DISPLAY1";
}

// A null pointer gives an empty string, so a caller may leave out the driver or the device. Wide
// characters from 0x80 up become '?' instead of being cut to their low byte, which would turn
// U+0144 into 'D' (0x44) and could make a foreign name match.
template <class Char>
std::string narrow(const Char* s) {
    std::string out;
    for (; s && *s; ++s)
        out += *s < 0x80 ? static_cast<char>(*s) : '?';
    return out;
}

// A DC on the screen for CreateDC and CreateIC: it is the caller's to
// DeleteDC. Printers are reached through the print dialog's DCs.
template <class Char>
HDC display_dc(const char* api, const Char* driver, const Char* device) {
    if (!kestrel::kernel::gui_thread_check(api))
        return nullptr;
    // One matching name is enough, so "DISPLAY" as the driver with a null device passes, and so
    // does a null driver with the display's device name.
    if (!names_display(narrow(driver)) && !names_display(narrow(device))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The provider is asked on every call, so each new DC gets the surface that is current at that
    // moment.
    auto screen = g_screen_surface ? g_screen_surface() : nullptr;
    if (!screen) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // With origin (0, 0) and no visible region, device coordinates equal surface coordinates and
    // the whole screen can be drawn on. No owner is set here, which is what lets DeleteDC free
    // this DC later.
    HDC dc = create_surface_dc(std::move(screen), POINT{0, 0}, std::nullopt);
    if (!dc)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return dc;
}
} // namespace

void set_screen_surface_provider(ScreenSurfaceProvider provider) {
    g_screen_surface = provider;
}

namespace {
SurfaceOriginProvider g_surface_origin = nullptr;
} // namespace

void set_surface_origin_provider(SurfaceOriginProvider provider) {
    g_surface_origin = provider;
}

POINT surface_screen_origin(const DC& dc) {
    // Only a DC with an owner can be placed on the screen. For others, or before a provider is
    // registered, the answer is (0, 0), so surface coordinates pass for screen coordinates.
    return dc.owner && g_surface_origin ? g_surface_origin(dc.owner) : POINT{0, 0};
}

} // namespace kestrel::gdi

// The output name and the device mode are accepted but not used. The CreateIC pair takes the same
// path, so an information context here is a full DC that can also draw.
HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
    return display_dc("CreateDCA", driver, device);
}

HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void*) {
    return display_dc("CreateDCW", driver, device);
}

HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
    return display_dc("CreateICA", driver, device);
}

HDC WINAPI CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void*) {
    return display_dc("CreateICW", driver, device);
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (!kestrel::kernel::gui_thread_check("CreateCompatibleDC"))
        return nullptr;
    // The handle is only checked, with dc_from_handle setting the error; nothing is copied from
    // that DC. A null handle is allowed and gives the same kind of memory DC.
    if (hdc && !dc_from_handle(hdc))
        return nullptr;
    HDC h = create_memory_dc();
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

BOOL WINAPI DeleteDC(HDC hdc) {
    if (!kestrel::kernel::gui_thread_check("DeleteDC"))
        return FALSE;
    // Deleting a window's DC is a common mistake that Win32 forgives: the
    // call succeeds and the DC stays, for the ReleaseDC that gives it back.
    if (DC* dc = dc_from_handle(hdc); dc && dc->owner)
        return TRUE;
    if (!destroy_dc(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int WINAPI SaveDC(HDC hdc) {
    GDI_DC(dc, hdc, "SaveDC", 0);
    // The copy goes onto the stack first and is then counted in its place there, because each
    // DcState holding an object counts once. The returned depth is the level RestoreDC accepts:
    // the first save answers 1.
    dc->saved.push_back(dc->st);
    retain_state(dc->saved.back());
    return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int n) {
    GDI_DC(dc, hdc, "RestoreDC", FALSE);
    // With three saved states, n = -1 gives level 3 and n = -3 gives level 1. n = 0 and n = -4
    // (which comes to 0) are refused below, as is any n when nothing is saved.
    const int depth = static_cast<int>(dc->saved.size());
    // A negative number counts back from the newest saved state.
    int target = n < 0 ? depth + n + 1 : n;
    if (target < 1 || target > depth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The current state gives up its counts before it is overwritten. The saved state moves in
    // with the counts SaveDC took for it, so it must not be retained again.
    release_state(dc->st);
    dc->st = std::move(dc->saved[target - 1]);
    // States newer than the target are dropped and must give up their counts, or their objects
    // could never be deleted. From depth 3 to level 1, saved[0] has been moved out and saved[1]
    // and saved[2] are released.
    for (int i = target; i < depth; ++i)
        release_state(dc->saved[i]);
    // The restored level leaves the stack as well, so the next SaveDC answers the same number
    // again.
    dc->saved.resize(target - 1);
    // The restored state may bring another clip region or bitmap, so the cached clip rectangles no
    // longer hold.
    dc->clip_changed();
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    GDI_DC(dc, hdc, "GetDeviceCaps", 0);
    // The sink is asked first, so a printer's page size and resolution also reach fixed_extents,
    // which reads them through this call.
    if (int value = 0; dc->sink && dc->sink->device_caps(index, value))
        return value;
    const SIZE scr = screen_size();
    // 254 / 960 is 25.4 / 96 scaled up to whole numbers, and adding 480, half the divisor, rounds
    // to the nearest millimetre: 1024 pixels give 271 and 768 give 203.
    auto mm = [](int px) { return (px * 254 + 480) / 960; }; // pixels at 96 dpi -> mm
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return mm(scr.cx);
    case VERTSIZE:
        return mm(scr.cy);
    case HORZRES:
    case DESKTOPHORZRES:
        return scr.cx;
    case VERTRES:
    case DESKTOPVERTRES:
        return scr.cy;
    case BITSPIXEL:
        // A memory DC describes the device it is compatible with (the
        // screen), not the bitmap selected into it.
        return 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMMARKERS:
    case NUMFONTS:
        return 0;
    case CURVECAPS:
        return 0xff;
    case LINECAPS:
        return 0xfe;
    case POLYGONALCAPS:
        return 0xff;
    case TEXTCAPS:
        return 0x7807;
    case CLIPCAPS:
        return CP_RECTANGLE;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_FLOODFILL |
               RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
        return 36;
    // The diagonal of the 36 x 36 aspect above: the square root of 2592 is about 50.9, rounded to
    // 51.
    case ASPECTXY:
        return 51;
    // The mm conversion above assumes the same 96 pixels an inch; change both together, or the
    // size in millimetres and the resolution disagree.
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    // These go with RASTERCAPS, which does not list RC_PALETTE: the device has no palette of its
    // own.
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case VREFRESH:
        return 60;
    case BLTALIGNMENT:
        return 0;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA;
    default:
        return 0;
    }
}

// ---- Attributes --------------------------------------------------------------

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) {
    GDI_DC(dc, hdc, "SetTextColor", CLR_INVALID);
    // The colour is stored as passed, without a check. The setters answer the previous value so
    // that the caller can put it back; failure is CLR_INVALID because 0 is a real colour, black.
    return std::exchange(dc->st.text_color, c);
}
COLORREF WINAPI GetTextColor(HDC hdc) {
    GDI_DC(dc, hdc, "GetTextColor", CLR_INVALID);
    return dc->st.text_color;
}
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) {
    GDI_DC(dc, hdc, "SetBkColor", CLR_INVALID);
    return std::exchange(dc->st.bk_color, c);
}
COLORREF WINAPI GetBkColor(HDC hdc) {
    GDI_DC(dc, hdc, "GetBkColor", CLR_INVALID);
    return dc->st.bk_color;
}
int WINAPI SetBkMode(HDC hdc, int mode) {
    GDI_DC(dc, hdc, "SetBkMode", 0);
    // Checked before anything is stored, so a refused call leaves the mode alone. No valid mode is
    // 0, so the result 0 can only mean failure; SetROP2 and SetStretchBltMode work the same way.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return std::exchange(dc->st.bk_mode, mode);
}
int WINAPI GetBkMode(HDC hdc) {
    GDI_DC(dc, hdc, "GetBkMode", 0);
    return dc->st.bk_mode;
}
int WINAPI SetROP2(HDC hdc, int rop2) {
    GDI_DC(dc, hdc, "SetROP2", 0);
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return std::exchange(dc->st.rop2, rop2);
}
int WINAPI GetROP2(HDC hdc) {
    GDI_DC(dc, hdc, "GetROP2", 0);
    return dc->st.rop2;
}
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    GDI_DC(dc, hdc, "SetStretchBltMode", 0);
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return std::exchange(dc->st.stretch_mode, mode);
}
int WINAPI GetStretchBltMode(HDC hdc) {
    GDI_DC(dc, hdc, "GetStretchBltMode", 0);
    return dc->st.stretch_mode;
}
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    GDI_DC(dc, hdc, "SetBrushOrgEx", FALSE);
    // The old origin is copied out before the new one is written, and a caller that does not need
    // it may pass null.
    if (old)
        *old = dc->st.brush_org;
    dc->st.brush_org = POINT{x, y};
    return TRUE;
}
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT pt) {
    GDI_DC(dc, hdc, "GetBrushOrgEx", FALSE);
    if (!pt)
        return FALSE;
    *pt = dc->st.brush_org;
    return TRUE;
}
COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF c) {
    GDI_DC(dc, hdc, "SetDCBrushColor", CLR_INVALID);
    return std::exchange(dc->st.dc_brush_color, c);
}
COLORREF WINAPI GetDCBrushColor(HDC hdc) {
    GDI_DC(dc, hdc, "GetDCBrushColor", CLR_INVALID);
    return dc->st.dc_brush_color;
}
COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF c) {
    GDI_DC(dc, hdc, "SetDCPenColor", CLR_INVALID);
    return std::exchange(dc->st.dc_pen_color, c);
}
COLORREF WINAPI GetDCPenColor(HDC hdc) {
    GDI_DC(dc, hdc, "GetDCPenColor", CLR_INVALID);
    return dc->st.dc_pen_color;
}
BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT pt) {
    GDI_DC(dc, hdc, "GetCurrentPositionEx", FALSE);
    // The position is kept and reported in logical units. Changing the mapping leaves these
    // numbers alone but moves the pixel they stand for.
    if (!pt)
        return FALSE;
    *pt = dc->st.cur_pos;
    return TRUE;
}
BOOL WINAPI GetDCOrgEx(HDC hdc, LPPOINT pt) {
    GDI_DC(dc, hdc, "GetDCOrgEx", FALSE);
    if (!pt)
        return FALSE;
    *pt = dc->origin;
    return TRUE;
}

// ---- Mapping modes ---------------------------------------------------------------

namespace {

// Fixed modes: the device's size in logical units against its size in
// pixels, y up, as GetWindowExtEx and GetViewportExtEx report them.
bool fixed_extents(HDC hdc, int mode, SIZE& win, SIZE& vp) {
    // Kept as a fraction so that inch-based units stay in whole numbers: 1440 twips to 25.4 mm is
    // 14400 / 254.
    long long num, den; // logical units in a millimetre
    switch (mode) {
    case MM_LOMETRIC:
        num = 10, den = 1;
        break;
    case MM_HIMETRIC:
        num = 100, den = 1;
        break;
    case MM_LOENGLISH:
        num = 1000, den = 254;
        break;
    case MM_HIENGLISH:
        num = 10000, den = 254;
        break;
    case MM_TWIPS:
        num = 14400, den = 254;
        break;
    default:
        return false;
    }
    // Multiplying before dividing keeps the precision; the rest is cut off. A width of 271 mm is
    // 2710 units in MM_LOMETRIC and 15363 in MM_TWIPS.
    auto units = [&](int mm) { return static_cast<LONG>(mm * num / den); };
    win = SIZE{units(GetDeviceCaps(hdc, HORZSIZE)), units(GetDeviceCaps(hdc, VERTSIZE))};
    // The negative height is what makes y grow upwards in the fixed modes.
    vp = SIZE{GetDeviceCaps(hdc, HORZRES), -GetDeviceCaps(hdc, VERTRES)};
    // A device only a pixel wide rounds to 0 mm. Such an extent would leave no scale between units
    // and pixels, so it is reported as a failure.
    return win.cx > 0 && win.cy > 0 && vp.cx > 0 && vp.cy < 0;
}

// MM_ISOTROPIC keeps one unit the same size on both axes: the viewport
// extent on the axis that would stretch more is shrunk.
void fix_isotropic(DcState& st) {
    // Both window extents are divisors below, so a zero one leaves the viewport as it is.
    if (st.map_mode != MM_ISOTROPIC || !st.window_ext.cx || !st.window_ext.cy)
        return;
    const long long wx = std::llabs(st.window_ext.cx), wy = std::llabs(st.window_ext.cy);
    const long long vx = std::llabs(st.viewport_ext.cx), vy = std::llabs(st.viewport_ext.cy);
    // Compares the scales vx / wx and vy / wy by cross-multiplying, which avoids rounding; 64 bits
    // hold the products. Window 100 x 100 with viewport 200 x 50 gives 20000 against 5000, so x
    // stretches more and its extent shrinks to 50.
    const long long xs = vx * wy, ys = vy * wx;
    if (xs > ys) {
        const auto v = static_cast<LONG>(wx * vy / wy); // at most vx, which fits
        // Only the size changes. The sign carries the direction of the axis, so a mirrored axis
        // stays mirrored.
        st.viewport_ext.cx = st.viewport_ext.cx < 0 ? -v : v;
    } else if (ys > xs) {
        const auto v = static_cast<LONG>(wy * vx / wx);
        st.viewport_ext.cy = st.viewport_ext.cy < 0 ? -v : v;
    }
}

bool scalable(const DcState& st) {
    return st.map_mode == MM_ISOTROPIC || st.map_mode == MM_ANISOTROPIC;
}

} // namespace

int WINAPI SetMapMode(HDC hdc, int mode) {
    GDI_DC(dc, hdc, "SetMapMode", 0);
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The previous mode decides below which extents a scalable mode starts with, so it is read
    // before being overwritten.
    int old = dc->st.map_mode;
    dc->st.map_mode = mode;
    SIZE win, vp;
    if (mode == MM_TEXT) {
        // Only the extents are reset. Window and viewport origins survive a mode change, so
        // MM_TEXT alone does not mean an identity mapping.
        dc->st.window_ext = dc->st.viewport_ext = SIZE{1, 1};
    } else if (fixed_extents(hdc, mode, win, vp)) {
        // fixed_extents answers false for the two scalable modes, which is how they reach the
        // branches below.
        dc->st.window_ext = win;
        dc->st.viewport_ext = vp;
    } else if (mode == MM_ISOTROPIC && old != MM_ANISOTROPIC) {
        // Entering the scalable modes starts from the metric mapping.
        fixed_extents(hdc, MM_LOMETRIC, win, vp);
        // Coming from MM_ANISOTROPIC skips this branch, so extents the application has set there
        // carry over.
        dc->st.window_ext = win;
        dc->st.viewport_ext = vp;
    } else if (mode == MM_ANISOTROPIC && old != MM_ISOTROPIC) {
        // From a fixed mode nothing is changed: its extents stay as the starting point.
        if (old == MM_TEXT) {
            dc->st.window_ext = dc->st.viewport_ext = SIZE{1, 1};
        }
    }
    // Has an effect in MM_ISOTROPIC only. On a 1024 x 768 screen the metric start is 2710 x 2030
    // units over 1024 x -768 pixels, and the viewport comes out as 1024 x -767.
    fix_isotropic(dc->st);
    return old;
}

namespace {

// x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy: `a` first,
// then `b`.
XFORM combine(const XFORM& a, const XFORM& b) {
    // The order matters: scaling by 2 and then moving by 10 gives an offset of 10, while moving
    // first gives 10 * 2 = 20.
    return XFORM{a.eM11 * b.eM11 + a.eM12 * b.eM21,       a.eM11 * b.eM12 + a.eM12 * b.eM22,
                 a.eM21 * b.eM11 + a.eM22 * b.eM21,       a.eM21 * b.eM12 + a.eM22 * b.eM22,
                 a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx, a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
}

// A transform that folds the plane onto a line (or holds no numbers) has
// no inverse, so no logical point could be found again.
bool usable(const XFORM& x) {
    // An infinite or NaN coefficient makes the determinant infinite or NaN, so one test covers all
    // four. The offsets do not enter it and are tested separately. Doubles keep products of float
    // coefficients from overflowing.
    const double det = double(x.eM11) * x.eM22 - double(x.eM12) * x.eM21;
    return std::isfinite(det) && det != 0 && std::isfinite(x.eDx) && std::isfinite(x.eDy);
}

} // namespace

int WINAPI SetGraphicsMode(HDC hdc, int mode) {
    GDI_DC(dc, hdc, "SetGraphicsMode", 0);
    if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Back to the compatible mode only once the world transform is the identity.
    if (mode == GM_COMPATIBLE && !dc->identity_world())
        return 0;
    // Switching to GM_ADVANCED moves nothing by itself, since the world transform is still the
    // identity. To switch back, an application first resets it, for example with MWT_IDENTITY.
    const int old = dc->st.graphics_mode;
    dc->st.graphics_mode = mode;
    return old;
}

int WINAPI GetGraphicsMode(HDC hdc) {
    GDI_DC(dc, hdc, "GetGraphicsMode", 0);
    return dc->st.graphics_mode;
}

BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* xf) {
    GDI_DC(dc, hdc, "SetWorldTransform", FALSE);
    if (!xf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Refusing the call outside GM_ADVANCED keeps the rule that a DC in the compatible mode has an
    // identity world transform.
    if (dc->st.graphics_mode != GM_ADVANCED || !usable(*xf))
        return FALSE;
    dc->st.world = *xf;
    return TRUE;
}

BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM xf) {
    GDI_DC(dc, hdc, "GetWorldTransform", FALSE);
    if (!xf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *xf = dc->st.world;
    return TRUE;
}

BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* xf, DWORD mode) {
    GDI_DC(dc, hdc, "ModifyWorldTransform", FALSE);
    if (dc->st.graphics_mode != GM_ADVANCED)
        return FALSE;
    // Starting from the identity means MWT_IDENTITY has nothing to do, and xf is not read for it
    // and may be null.
    XFORM next{1, 0, 0, 1, 0, 0};
    switch (mode) {
    case MWT_IDENTITY:
        break;
    case MWT_LEFTMULTIPLY:
    case MWT_RIGHTMULTIPLY:
        if (!xf) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // A left multiply applies xf to logical points before the current transform, a right
        // multiply after it. With a world that scales by 2 and an xf that moves by 10, left gives
        // an offset of 20 and right gives 10.
        next = mode == MWT_LEFTMULTIPLY ? combine(*xf, dc->st.world) : combine(dc->st.world, *xf);
        break;
    default:
        return FALSE;
    }
    // Two usable transforms can still multiply to one that overflows or collapses to zero, so the
    // product is tested before it is stored; on failure the old transform stays.
    if (!usable(next))
        return FALSE;
    dc->st.world = next;
    return TRUE;
}

BOOL WINAPI CombineTransform(LPXFORM out, const XFORM* a, const XFORM* b) {
    if (!kestrel::kernel::gui_thread_check("CombineTransform"))
        return FALSE;
    // The output may be the same structure as either input, because combine builds its result
    // completely before it is stored. The product is not tested for an inverse here; that happens
    // when it is set on a DC.
    if (!out || !a || !b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = combine(*a, *b);
    return TRUE;
}

int WINAPI GetMapMode(HDC hdc) {
    GDI_DC(dc, hdc, "GetMapMode", 0);
    return dc->st.map_mode;
}

namespace {

// Origins and extents stay within int however far the application moves
// or scales them.
LONG saturate(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, std::numeric_limits<LONG>::min(),
                                                   std::numeric_limits<LONG>::max()));
}

LONG scaled(LONG ext, int num, int den) {
    // The product is formed in 64 bits and the quotient is cut toward zero. Callers must have
    // ruled out a zero den.
    return saturate(static_cast<long long>(ext) * num / den);
}

// The window and the viewport calls differ only in the field they touch.
template <class T>
BOOL read_mapping(HDC hdc, const char* api, T DcState::*field, T* out) {
    // T comes from both the field and the output pointer, so reading an origin into a SIZE does
    // not compile.
    GDI_DC(dc, hdc, api, FALSE);
    if (!out)
        return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

// Moves an origin to (x, y), or by (x, y) when `relative`.
BOOL move_origin(HDC hdc, const char* api, POINT DcState::*field, int x, int y, bool relative,
                 LPPOINT old) {
    GDI_DC(dc, hdc, api, FALSE);
    POINT& org = dc->st.*field;
    // `org` refers to the live field, so the old value has to be copied before the assignment
    // below.
    if (old)
        *old = org;
    // Sums are formed in 64 bits and then limited: 2147483640 moved by 100 stops at 2147483647
    // instead of wrapping. Origins can be moved in every mapping mode, MM_TEXT included.
    org = relative ? POINT{saturate(static_cast<long long>(org.x) + x),
                           saturate(static_cast<long long>(org.y) + y)}
                   : POINT{x, y};
    return TRUE;
}

// Extents change only in the scalable modes; elsewhere the call is ignored,
// as documented, and still answers the old extent.
BOOL set_extent(HDC hdc, const char* api, SIZE DcState::*field, int x, int y, LPSIZE old) {
    GDI_DC(dc, hdc, api, FALSE);
    SIZE& ext = dc->st.*field;
    if (old)
        *old = ext;
    if (!scalable(dc->st))
        return TRUE;
    // A zero extent would leave the axis without a scale.
    if (!x || !y) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ext = SIZE{x, y};
    // In MM_ISOTROPIC either extent call refits the viewport, and it only shrinks, so set the
    // window first. From the 2710 x 2030 metric start, window 300 x 200 and then viewport 300 x
    // 200 keeps 300 x 200; the other way round, the viewport is first cut to 267 x 200 and then to
    // 267 x 178.
    fix_isotropic(dc->st);
    return TRUE;
}

BOOL scale_extent(HDC hdc, const char* api, SIZE DcState::*field, int xn, int xd, int yn, int yd,
                  LPSIZE old) {
    GDI_DC(dc, hdc, api, FALSE);
    SIZE& ext = dc->st.*field;
    if (old)
        *old = ext;
    if (!scalable(dc->st))
        return TRUE;
    // Zero denominators cannot be divided by, and a zero numerator would wipe out the extent.
    if (!xd || !yd || !xn || !yn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ext = SIZE{scaled(ext.cx, xn, xd), scaled(ext.cy, yn, yd)};
    // Cutting toward zero can lose a small extent altogether, as 1 scaled by 1 / 3 does, so 1
    // takes its place.
    if (!ext.cx)
        ext.cx = 1;
    if (!ext.cy)
        ext.cy = 1;
    fix_isotropic(dc->st);
    return TRUE;
}

} // namespace

BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
    return set_extent(hdc, "SetWindowExtEx", &DcState::window_ext, x, y, old);
}
BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE sz) {
    return read_mapping(hdc, "GetWindowExtEx", &DcState::window_ext, sz);
}
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
    return set_extent(hdc, "SetViewportExtEx", &DcState::viewport_ext, x, y, old);
}
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE sz) {
    return read_mapping(hdc, "GetViewportExtEx", &DcState::viewport_ext, sz);
}
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return move_origin(hdc, "SetWindowOrgEx", &DcState::window_org, x, y, false, old);
}
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT pt) {
    return read_mapping(hdc, "GetWindowOrgEx", &DcState::window_org, pt);
}
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return move_origin(hdc, "SetViewportOrgEx", &DcState::viewport_org, x, y, false, old);
}
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT pt) {
    return read_mapping(hdc, "GetViewportOrgEx", &DcState::viewport_org, pt);
}
BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return move_origin(hdc, "OffsetWindowOrgEx", &DcState::window_org, x, y, true, old);
}
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return move_origin(hdc, "OffsetViewportOrgEx", &DcState::viewport_org, x, y, true, old);
}
BOOL WINAPI ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old) {
    return scale_extent(hdc, "ScaleWindowExtEx", &DcState::window_ext, xn, xd, yn, yd, old);
}
BOOL WINAPI ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old) {
    return scale_extent(hdc, "ScaleViewportExtEx", &DcState::viewport_ext, xn, xd, yn, yd, old);
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT pts, int c) {
    GDI_DC(dc, hdc, "DPtoLP", FALSE);
    if (!pts || c < 0)
        return FALSE;
    // Points are converted in place and independently; a count of 0 succeeds without touching the
    // array.
    for (int i = 0; i < c; ++i)
        pts[i] = dc->dp_to_lp(pts[i]);
    return TRUE;
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT pts, int c) {
    GDI_DC(dc, hdc, "LPtoDP", FALSE);
    if (!pts || c < 0)
        return FALSE;
    // Each point is mapped by itself, so a rectangle passed as two points is not normalised: where
    // y grows upwards, its top can come out below its bottom. The RECT overload of lp_to_dp is the
    // one that reorders edges.
    for (int i = 0; i < c; ++i)
        pts[i] = dc->lp_to_dp(pts[i]);
    return TRUE;
}
