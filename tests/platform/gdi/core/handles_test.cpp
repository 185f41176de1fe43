// Null, stale and foreign DCs and objects handed to the GDI entry points:
// each fails with its own failure value and ERROR_INVALID_HANDLE, and
// touches nothing.
#include "canvas.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace kestrel::gdi::testing {
namespace {

using Call = std::function<std::uint64_t(HDC)>;

// Folds every kind of result into 64 bits, so that one table can hold handles, colours, flags and
// counts. Pointers keep their full width. Other types pass through 32 unsigned bits first, which
// stops a negative int from being sign-extended: an int with the bits 0x80000000 stays 0x80000000
// instead of becoming 0xFFFFFFFF80000000, and so equals the unsigned constant in the table.
template <class T>
std::uint64_t bits_of(T v) {
    // The branch has to be chosen at compile time, since neither cast compiles for the other kind
    // of type.
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<std::uintptr_t>(v);
    else
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v));
}

// One entry point with its other arguments already filled in, so the DC is the one thing that
// varies. fails_with is the failure value in the form bits_of gives it.
struct DcCase {
    const char* name;
    Call call;
    std::uint64_t fails_with;
};

std::vector<DcCase> dc_cases() {
    // These are static because the lambdas below capture nothing and run after this function has
    // returned. Several entries share one variable as scratch output, so nothing may rely on its
    // contents between calls.
    static POINT pt{};
    static SIZE sz{};
    static RECT rc{0, 0, 1, 1};
    static POINT poly[3] = {{0, 0}, {2, 0}, {0, 2}};
    static TEXTMETRICA tm{};
    static char face[32];
    // GetCharWidth32A takes an inclusive range, so 'a' to 'd' needs room for four widths.
    static INT widths[4];
    static INT tab = 8;
    // CLR_INVALID and GDI_ERROR are both 0xFFFFFFFF in 32 bits and are widened without a sign, as
    // bits_of does with results. k0 serves alike for FALSE, a null handle, a zero count and the
    // region code ERROR.
    constexpr std::uint64_t kClr = CLR_INVALID, kGdi = GDI_ERROR, k0 = 0;
    // Wraps a lambda of whatever return type into a Call. f is copied into the closure, since the
    // temporary it came from is gone by the time the table is used.
    auto b = [](auto f) { return Call([f](HDC dc) { return bits_of(f(dc)); }); };
    return {
        {"SaveDC", b([](HDC d) { return SaveDC(d); }), k0},
        {"RestoreDC", b([](HDC d) { return RestoreDC(d, -1); }), k0},
        {"GetDeviceCaps", b([](HDC d) { return GetDeviceCaps(d, BITSPIXEL); }), k0},
        {"SelectObject", b([](HDC d) { return SelectObject(d, GetStockObject(BLACK_PEN)); }), k0},
        {"GetCurrentObject", b([](HDC d) { return GetCurrentObject(d, OBJ_PEN); }), k0},
        {"SetTextColor", b([](HDC d) { return SetTextColor(d, 0); }), kClr},
        {"GetTextColor", b([](HDC d) { return GetTextColor(d); }), kClr},
        {"SetBkColor", b([](HDC d) { return SetBkColor(d, 0); }), kClr},
        {"GetBkColor", b([](HDC d) { return GetBkColor(d); }), kClr},
        {"SetDCBrushColor", b([](HDC d) { return SetDCBrushColor(d, 0); }), kClr},
        {"GetDCPenColor", b([](HDC d) { return GetDCPenColor(d); }), kClr},
        {"SetBkMode", b([](HDC d) { return SetBkMode(d, OPAQUE); }), k0},
        {"GetBkMode", b([](HDC d) { return GetBkMode(d); }), k0},
        {"SetROP2", b([](HDC d) { return SetROP2(d, R2_COPYPEN); }), k0},
        {"GetROP2", b([](HDC d) { return GetROP2(d); }), k0},
        {"SetStretchBltMode", b([](HDC d) { return SetStretchBltMode(d, BLACKONWHITE); }), k0},
        {"SetPolyFillMode", b([](HDC d) { return SetPolyFillMode(d, WINDING); }), k0},
        {"GetArcDirection", b([](HDC d) { return GetArcDirection(d); }), k0},
        {"SetMapMode", b([](HDC d) { return SetMapMode(d, MM_TEXT); }), k0},
        {"GetMapMode", b([](HDC d) { return GetMapMode(d); }), k0},
        {"SetWindowExtEx", b([](HDC d) { return SetWindowExtEx(d, 1, 1, &sz); }), k0},
        {"GetViewportOrgEx", b([](HDC d) { return GetViewportOrgEx(d, &pt); }), k0},
        {"OffsetWindowOrgEx", b([](HDC d) { return OffsetWindowOrgEx(d, 1, 1, &pt); }), k0},
        {"ScaleViewportExtEx", b([](HDC d) { return ScaleViewportExtEx(d, 1, 1, 1, 1, &sz); }), k0},
        {"LPtoDP", b([](HDC d) { return LPtoDP(d, &pt, 1); }), k0},
        {"SetBrushOrgEx", b([](HDC d) { return SetBrushOrgEx(d, 0, 0, &pt); }), k0},
        {"GetCurrentPositionEx", b([](HDC d) { return GetCurrentPositionEx(d, &pt); }), k0},
        {"CreateCompatibleBitmap", b([](HDC d) { return CreateCompatibleBitmap(d, 2, 2); }), k0},
        {"PatBlt", b([](HDC d) { return PatBlt(d, 0, 0, 1, 1, BLACKNESS); }), k0},
        {"SetPixel", b([](HDC d) { return SetPixel(d, 0, 0, 0); }), kClr},
        {"SetPixelV", b([](HDC d) { return SetPixelV(d, 0, 0, 0); }), k0},
        {"GetPixel", b([](HDC d) { return GetPixel(d, 0, 0); }), kClr},
        {"FloodFill", b([](HDC d) { return FloodFill(d, 0, 0, 0); }), k0},
        {"SelectPalette", b([](HDC d) {
             // The stock palette is a valid argument, which leaves the DC as the sole reason to
             // fail.
             return SelectPalette(d, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
         }),
         k0},
        {"RealizePalette", b([](HDC d) { return RealizePalette(d); }), kGdi},
        {"GetNearestColor", b([](HDC d) { return GetNearestColor(d, 0); }), kClr},
        {"SelectClipRgn", b([](HDC d) { return SelectClipRgn(d, nullptr); }), k0},
        {"IntersectClipRect", b([](HDC d) { return IntersectClipRect(d, 0, 0, 1, 1); }), k0},
        {"OffsetClipRgn", b([](HDC d) { return OffsetClipRgn(d, 1, 1); }), k0},
        {"GetClipBox", b([](HDC d) { return GetClipBox(d, &rc); }), k0},
        {"PtVisible", b([](HDC d) { return PtVisible(d, 0, 0); }), kGdi},
        {"RectVisible", b([](HDC d) { return RectVisible(d, &rc); }), k0},
        {"MoveToEx", b([](HDC d) { return MoveToEx(d, 0, 0, &pt); }), k0},
        {"LineTo", b([](HDC d) { return LineTo(d, 1, 1); }), k0},
        {"Polyline", b([](HDC d) { return Polyline(d, poly, 3); }), k0},
        {"Rectangle", b([](HDC d) { return Rectangle(d, 0, 0, 2, 2); }), k0},
        {"Ellipse", b([](HDC d) { return Ellipse(d, 0, 0, 2, 2); }), k0},
        {"Polygon", b([](HDC d) { return Polygon(d, poly, 3); }), k0},
        {"GetTextMetricsA", b([](HDC d) { return GetTextMetricsA(d, &tm); }), k0},
        {"GetTextFaceA", b([](HDC d) { return GetTextFaceA(d, 32, face); }), k0},
        {"GetTextCharset", b([](HDC d) { return GetTextCharset(d); }), DEFAULT_CHARSET},
        {"GetTextExtentPoint32A", b([](HDC d) { return GetTextExtentPoint32A(d, "ab", 2, &sz); }),
         k0},
        {"GetCharWidth32A", b([](HDC d) { return GetCharWidth32A(d, 'a', 'd', widths); }), k0},
        {"SetTextAlign", b([](HDC d) { return SetTextAlign(d, TA_LEFT); }), kGdi},
        {"GetTextAlign", b([](HDC d) { return GetTextAlign(d); }), kGdi},
        {"SetTextCharacterExtra", b([](HDC d) { return SetTextCharacterExtra(d, 1); }),
         0x80000000u},
        {"GetTextCharacterExtra", b([](HDC d) { return GetTextCharacterExtra(d); }), 0x80000000u},
        {"TextOutA", b([](HDC d) { return TextOutA(d, 0, 0, "a", 1); }), k0},
        {"ExtTextOutA",
         b([](HDC d) { return ExtTextOutA(d, 0, 0, ETO_OPAQUE, &rc, "a", 1, nullptr); }), k0},
        {"DrawTextA", b([](HDC d) { return DrawTextA(d, "a", 1, &rc, DT_CALCRECT); }), k0},
        {"TabbedTextOutA",
         b([](HDC d) { return TabbedTextOutA(d, 0, 0, "a\tb", 3, 0, nullptr, 0); }), k0},
        {"GetTabbedTextExtentA",
         b([](HDC d) { return GetTabbedTextExtentA(d, "a\tb", 3, 1, &tab); }), k0},
    };
}

// Runs the whole table against three handles that are wrong in different ways: no handle, a handle
// whose DC is gone, and a live handle of another kind. A lookup that tested just for null, or just
// for a live object, would let one of them through.
TEST(HandleChecks, EveryDcEntryFailsOnNullStaleAndForeignDcs) {
    HDC stale = CreateCompatibleDC(nullptr);
    // The value is kept after deletion to serve as the stale handle. If the delete failed, the
    // loop would be testing a live DC, hence the assertion.
    ASSERT_TRUE(DeleteDC(stale));
    HBRUSH brush = CreateSolidBrush(0);
    const HDC bad[] = {nullptr, stale, reinterpret_cast<HDC>(brush)};
    for (const auto& c : dc_cases()) {
        for (HDC dc : bad) {
            // The last error persists between calls. Without this reset, an entry that forgot to
            // set it would pass on the ERROR_INVALID_HANDLE left by the one before.
            SetLastError(0xdeadbeef);
            EXPECT_EQ(c.call(dc), c.fails_with) << c.name << " on " << dc;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE))
                << c.name << " on " << dc;
        }
    }
    // A live DC keeps its state: the failed calls reached nothing else.
    Canvas live(2, 2);
    EXPECT_EQ(GetMapMode(live.dc), MM_TEXT);
    EXPECT_EQ(GetTextColor(live.dc), RGB(0, 0, 0));
    // The brush went through the whole table posing as a DC and must still be a live brush
    // afterwards.
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    DeleteObject(brush);
}

// Objects handed in where an object of another kind, a stale one or none
// belongs.
TEST(HandleChecks, ObjectArgumentsAreCheckedByKind) {
    // The DC is valid throughout this test, so a call can fail only because of its object
    // argument.
    Canvas c(4, 4);
    HRGN stale_rgn = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(stale_rgn);
    HBRUSH stale_brush = CreateSolidBrush(0);
    DeleteObject(stale_brush);
    // Stays alive during the cases: it is a good handle of the wrong kind, as opposed to the two
    // stale ones above.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    // As DcCase, but the closures capture what they need and take no argument. HGDI_ERROR is a
    // handle, so the table passes it through bits_of to widen it just as the returned handle is
    // widened.
    struct Case {
        const char* name;
        std::function<std::uint64_t()> call;
        std::uint64_t fails_with;
    } cases[] = {
        {"FillRgn stale region",
         [&] {
             return bits_of(
                 FillRgn(c.dc, stale_rgn, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
         },
         0},
        {"FillRgn stale brush",
         [&] {
             HRGN r = CreateRectRgn(0, 0, 1, 1);
             auto v = bits_of(FillRgn(c.dc, r, stale_brush));
             // The last error is read after the lambda returns, so the check also relies on a
             // successful delete leaving it alone. The same holds for the CombineRgn case.
             DeleteObject(r);
             return v;
         },
         0},
        {"FillRect with a pen",
         [&] {
             RECT r{0, 0, 1, 1};
             return bits_of(FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(pen)));
         },
         0},
        {"SelectObject stale brush", [&] { return bits_of(SelectObject(c.dc, stale_brush)); }, 0},
        {"SelectObject stale region", [&] { return bits_of(SelectObject(c.dc, stale_rgn)); },
         bits_of(HGDI_ERROR)},
        {"SelectObject null", [&] { return bits_of(SelectObject(c.dc, nullptr)); }, 0},
        {"DeleteObject null", [&] { return bits_of(DeleteObject(nullptr)); }, 0},
        {"GetObjectType null", [&] { return bits_of(GetObjectType(nullptr)); }, 0},
        {"CombineRgn stale",
         [&] {
             HRGN d = CreateRectRgn(0, 0, 0, 0);
             // The destination is live and RGN_COPY uses just the first source, so the null second
             // source is allowed and the stale region is what makes this fail.
             auto v = bits_of(CombineRgn(d, stale_rgn, nullptr, RGN_COPY));
             DeleteObject(d);
             return v;
         },
         ERROR},
        {"GetRgnBox null",
         [&] {
             RECT r;
             return bits_of(GetRgnBox(nullptr, &r));
         },
         0},
        {"CreatePatternBrush stale",
         [&] { return bits_of(CreatePatternBrush(reinterpret_cast<HBITMAP>(stale_brush))); }, 0},
    };
    for (const auto& k : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(k.call(), k.fails_with) << k.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << k.name;
    }
    // A new DC starts with the white brush. Neither the refused selections nor the FillRect given
    // a pen may have replaced it.
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
}

} // namespace
} // namespace kestrel::gdi::testing
