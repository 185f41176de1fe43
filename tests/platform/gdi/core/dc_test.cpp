// Device contexts and objects: lifetime, handle validation, selection,
// SaveDC/RestoreDC, mapping modes, surface DCs with origin and visible
// region, the recording seam, palettes, capabilities and PNG output.
#include "canvas.h"

#include "platform/gdi/paint.h"
#include "platform/gdi/png.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kestrel::gdi::testing {
namespace {

TEST(Handles, StaleForeignAndGarbageFailWithInvalidHandle) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(DeleteObject(brush));
    ASSERT_TRUE(DeleteDC(dc));
    // Made after the deletions, so the stale handles are tried while newer objects exist.
    Canvas live(2, 2);
    // A deleted DC, a deleted brush used as a DC, two made-up values and null must all fail alike.
    HDC bad_dcs[] = {dc, reinterpret_cast<HDC>(brush), reinterpret_cast<HDC>(0x12345),
                     reinterpret_cast<HDC>(~std::uintptr_t{0}), nullptr};
    for (HDC h : bad_dcs) {
        // Cleared on each pass, so the error read below was set in this pass and not left by an
        // earlier handle.
        SetLastError(0);
        EXPECT_FALSE(PatBlt(h, 0, 0, 1, 1, BLACKNESS));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(SelectObject(h, GetStockObject(BLACK_BRUSH)), nullptr);
        EXPECT_EQ(GetPixel(h, 0, 0), CLR_INVALID);
        // Here the destination is live and only the source is bad; that alone must make the copy
        // fail.
        EXPECT_FALSE(BitBlt(live.dc, 0, 0, 1, 1, h, 0, 0, SRCCOPY));
        EXPECT_EQ(SaveDC(h), 0);
    }
    // The live DC is in this list because a valid handle of the wrong kind must be refused as an
    // object too.
    HGDIOBJ bad_objects[] = {brush, reinterpret_cast<HGDIOBJ>(0x7), live.dc,
                             reinterpret_cast<HGDIOBJ>(0x7fffffff)};
    for (HGDIOBJ h : bad_objects) {
        SetLastError(0);
        EXPECT_EQ(SelectObject(live.dc, h), nullptr);
        EXPECT_EQ(GetObject(h, 0, nullptr), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_FALSE(DeleteDC(dc));
    RECT r{0, 0, 1, 1};
    // A live DC does not make up for a deleted brush: the fill reports 0.
    EXPECT_EQ(FillRect(live.dc, &r, brush), 0);
}

TEST(MemoryDc, StartsWithTheMonochromeBitmapAndMakesCompatibleBitmaps) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ bm = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP info{};
    ASSERT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    // The capabilities are the screen's, whatever bitmap is selected.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);

    // For a memory DC the compatible format follows the selected bitmap, still the 1 bpp one here,
    // and not the 32 bits the capabilities report.
    HBITMAP mono = CreateCompatibleBitmap(dc, 9, 2);
    GetObject(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidthBytes, 2); // rows are whole 16-bit words
    HBITMAP color = CreateBitmap(3, 3, 1, 32, nullptr);
    SelectObject(dc, color);
    // The same call now gives 32 bpp, because a colour bitmap has been selected in between.
    HBITMAP compat = CreateCompatibleBitmap(dc, 3, 3);
    GetObject(compat, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);

    // Selected bitmaps cannot be deleted or selected elsewhere.
    EXPECT_FALSE(DeleteObject(color));
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, color), nullptr);
    // Selecting the first bitmap again releases the colour one, and only then can it be deleted.
    SelectObject(dc, bm);
    EXPECT_TRUE(DeleteObject(color));
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(mono), static_cast<HGDIOBJ>(compat)})
        DeleteObject(h);
    DeleteDC(other);
    DeleteDC(dc);
    // Other depths make colour bitmaps, their initial bits converted; they
    // keep their depth for GetObject and the bitmap bits calls.
    const std::uint8_t bgr[4] = {0x10, 0x20, 0x30, 0}; // one 24-bit pixel, row padded to 16 bits
    HBITMAP deep = CreateBitmap(1, 1, 1, 24, bgr);
    ASSERT_TRUE(deep);
    GetObject(deep, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 24);
    EXPECT_EQ(info.bmWidthBytes, 4);
    // The bytes lie blue, green, red in memory, so 10 20 30 becomes red 0x30, green 0x20 and blue
    // 0x10.
    EXPECT_EQ(bitmap_from_handle(deep)->surface->pixel(0, 0), 0x00302010u);
    std::uint8_t back[4] = {};
    EXPECT_EQ(GetBitmapBits(deep, sizeof back, back), 4);
    // Only three bytes carry the pixel; the fourth is row padding and is not compared.
    EXPECT_EQ(std::memcmp(back, bgr, 3), 0);
    const std::uint8_t two[4] = {0x00, 0x7c, 0, 0}; // 5-5-5 red
    HBITMAP hi = CreateBitmap(1, 1, 1, 16, two);
    // The bytes form 0x7c00, where red has all five bits set; 31 of 31 widens to 0xff.
    EXPECT_EQ(bitmap_from_handle(hi)->surface->pixel(0, 0), 0x00ff0000u);
    // The bytes 10 20 form 0x2010, which is red 8, green 0 and blue 16 in five-bit channels.
    // Reading back the same bytes shows that nothing is lost on the way in and out.
    EXPECT_EQ(SetBitmapBits(hi, 2, bgr), 2);
    EXPECT_EQ(GetBitmapBits(hi, 2, back), 2);
    EXPECT_EQ(std::memcmp(back, bgr, 2), 0);
    DeleteObject(hi);
    DeleteObject(deep);
    // A depth between the supported ones is rounded up; none past 32.
    for (UINT asked : {2u, 3u, 5u, 7u, 9u, 15u, 17u, 23u, 25u, 31u}) {
        HBITMAP odd = CreateBitmap(1, 1, 1, asked, nullptr);
        ASSERT_TRUE(odd) << asked;
        GetObject(odd, sizeof info, &info);
        EXPECT_EQ(info.bmBitsPixel, asked <= 4    ? 4
                                    : asked <= 8  ? 8
                                    : asked <= 16 ? 16
                                    : asked <= 24 ? 24
                                                  : 32)
            << asked;
        DeleteObject(odd);
    }
    EXPECT_EQ(CreateBitmap(1, 1, 1, 33, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(1, 1, 1, 0, nullptr), nullptr);
    // A zero size answers the stock 1 x 1 bitmap, and new bitmaps are zero-filled.
    EXPECT_EQ(CreateBitmap(0, 5, 1, 1, nullptr), default_bitmap());
    HBITMAP fresh = CreateBitmap(4, 4, 1, 32, nullptr);
    std::uint32_t bits[16];
    // Filled with a non-zero pattern first, so zeros found later must have come from the bitmap.
    std::memset(bits, 0xcd, sizeof bits);
    EXPECT_EQ(GetBitmapBits(fresh, sizeof bits, bits), static_cast<LONG>(sizeof bits));
    for (auto b : bits)
        EXPECT_EQ(b, 0u);
    DeleteObject(fresh);
}

TEST(Objects, GetObjectAndTypesForEveryKind) {
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(1, 2, 3));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(hatch, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
    HPEN pen = CreatePen(PS_DASH, 1, RGB(4, 5, 6));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnColor, RGB(4, 5, 6));
    LOGBRUSH plb{BS_SOLID, RGB(7, 8, 9), 0};
    DWORD dashes[2] = {3, 1};
    HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 5, &plb, 2, dashes);
    ASSERT_TRUE(ext);
    EXPECT_EQ(GetObjectType(ext), static_cast<DWORD>(OBJ_EXTPEN));
    // An EXTLOGPEN ends in a list of dash lengths, so its size depends on the pen. A call without
    // a buffer asks for that size, and the second call fills exactly as much.
    int need = GetObject(ext, 0, nullptr);
    std::vector<std::uint8_t> buf(need);
    ASSERT_EQ(GetObject(ext, need, buf.data()), need);
    auto* elp = reinterpret_cast<EXTLOGPEN*>(buf.data());
    EXPECT_EQ(elp->elpWidth, 5u);
    EXPECT_EQ(elp->elpNumEntries, 2u);
    EXPECT_EQ(elp->elpStyleEntry[1], 1u);
    // A cosmetic pen must be one unit wide, so width 3 is refused.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &plb, 0, nullptr), nullptr);
    // A user style needs at least one dash length, and none is given here.
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &plb, 0, nullptr), nullptr);
    // Each value is ORed into a geometric style with sound arguments, so a refusal can only come
    // from that value.
    for (DWORD bad : {DWORD{0x300}, DWORD{0x3000}, DWORD{0x100000}, DWORD{0x10}})
        EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | bad, 3, &plb, 0, nullptr), nullptr) << bad;
    HPEN wide = CreatePen(PS_SOLID, -5, 0); // the sign of a width is dropped
    ASSERT_EQ(GetObject(wide, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 5);
    DeleteObject(wide);

    struct {
        HGDIOBJ h;
        DWORD type;
    } types[] = {{hatch, OBJ_BRUSH},
                 {pen, OBJ_PEN},
                 {GetStockObject(DEFAULT_PALETTE), OBJ_PAL},
                 {GetStockObject(NULL_PEN), OBJ_PEN},
                 {GetStockObject(SYSTEM_FONT), OBJ_FONT},
                 {default_bitmap(), OBJ_BITMAP}};
    for (const auto& t : types)
        EXPECT_EQ(GetObjectType(t.h), t.type);
    // GetObject copies no more than asked.
    LOGBRUSH partial{};
    // Four bytes hold just lbStyle, so lbColor must keep the zero it was initialised with.
    EXPECT_EQ(GetObject(hatch, 4, &partial), 4);
    EXPECT_EQ(partial.lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(partial.lbColor, 0u);

    // Stock objects survive DeleteObject; selected objects are kept.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    Canvas c(1, 1);
    HGDIOBJ old = SelectObject(c.dc, hatch);
    // A new DC starts with the stock white brush, and SelectObject hands back what it replaces.
    EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(hatch));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), hatch);
    // The hatch brush has to leave the DC here, or its deletion in the loop below would fail.
    SelectObject(c.dc, old);
    for (HGDIOBJ h :
         {static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(ext)})
        EXPECT_TRUE(DeleteObject(h));
}

TEST(Objects, GetObjectWithNullAndShortBuffers) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_DASH, 1, RGB(4, 5, 6));
    LOGBRUSH plb{BS_SOLID, RGB(7, 8, 9), 0};
    DWORD dashes[2] = {3, 1};
    HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 5, &plb, 2, dashes);
    HBITMAP ddb = CreateBitmap(3, 2, 1, 32, nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    HGDIOBJ palette = GetStockObject(DEFAULT_PALETTE);
    // Measured from the start of the dash list plus two entries. The declared struct has room for
    // a single entry and may end in padding, so its sizeof would be the wrong number.
    const int ext_size = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + 2 * sizeof(DWORD));
    // kNoBuffer marks the cases that pass a null pointer. It differs from size 0 with a real
    // buffer: for a brush the first answers the full size, the second answers 0.
    constexpr int kBitmap = sizeof(BITMAP), kDib = sizeof(DIBSECTION), kNoBuffer = -1;
    // Brushes, palettes and fonts copy what fits; bitmaps and pens all or
    // nothing; a DIB section answers a BITMAP unless the buffer holds a
    // DIBSECTION.
    struct Case {
        const char* what;
        HGDIOBJ h;
        int cb;
        int want;
    } cases[] = {
        {"brush, null", brush, kNoBuffer, sizeof(LOGBRUSH)},
        {"brush, short", brush, 5, 5},
        {"brush, zero", brush, 0, 0},
        {"brush, large", brush, 100, sizeof(LOGBRUSH)},
        {"pen, null", pen, kNoBuffer, sizeof(LOGPEN)},
        {"pen, short", pen, sizeof(LOGPEN) - 1, 0},
        {"pen, large", pen, sizeof(EXTLOGPEN), sizeof(LOGPEN)},
        {"extended pen, null", ext, kNoBuffer, ext_size},
        {"extended pen, short", ext, ext_size - 1, 0},
        {"extended pen, large", ext, 200, ext_size},
        {"bitmap, null", ddb, kNoBuffer, kBitmap},
        {"bitmap, short", ddb, kBitmap - 1, 0},
        {"bitmap, large", ddb, kDib, kBitmap},
        {"section, null", dib, kNoBuffer, kBitmap},
        {"section, short", dib, kBitmap - 1, 0},
        {"section, between", dib, kDib - 1, kBitmap},
        {"section, whole", dib, kDib + 8, kDib},
        {"palette, null", palette, kNoBuffer, sizeof(WORD)},
        {"palette, short", palette, 1, 1},
        {"palette, large", palette, 8, sizeof(WORD)},
        {"font, null", font, kNoBuffer, sizeof(LOGFONTA)},
        {"font, short", font, 6, 6},
        {"font, zero", font, 0, 0},
    };
    for (const auto& c : cases) {
        // Larger than the sizes passed below, the biggest being 200 and kDib + 8. A case with a
        // larger size would need a larger buffer.
        std::vector<unsigned char> buf(256, 0xcd);
        // Neither a success nor a refused short buffer may change the last error, so a
        // recognisable value is planted first.
        SetLastError(0xdeadbeef);
        const bool none = c.cb == kNoBuffer;
        EXPECT_EQ(GetObjectA(c.h, none ? 0 : c.cb, none ? nullptr : buf.data()), c.want) << c.what;
        EXPECT_EQ(GetLastError(), 0xdeadbeefu) << c.what;
        // Bytes from the returned size onward must keep the fill pattern. Without a buffer the
        // start equals the end and nothing is checked.
        for (std::size_t i = none ? buf.size() : static_cast<std::size_t>(c.want); i < buf.size();
             ++i) {
            ASSERT_EQ(buf[i], 0xcd) << c.what << ": byte " << i << " written";
        }
    }
    // The wide call reports the wide structure's size for the same font, as its face name takes
    // two bytes per character.
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    for (HGDIOBJ h :
         {static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(ext),
          static_cast<HGDIOBJ>(ddb), static_cast<HGDIOBJ>(dib)})
        EXPECT_TRUE(DeleteObject(h));
}

TEST(Objects, NullPensAreTheStockPenAndHatchStylesFollowTheirRange) {
    HPEN null_pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    LOGBRUSH solid{BS_SOLID, RGB(1, 2, 3), 0}, hollow{BS_NULL, 0, 0};
    // Width and colour mean nothing to a null pen, so the result is compared by handle: it must be
    // the stock object itself and not an equal copy.
    EXPECT_EQ(CreatePen(PS_NULL, 7, RGB(1, 2, 3)), null_pen);
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_NULL, 1, &solid, 0, nullptr), null_pen);
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_NULL, 9, &hollow, 0, nullptr), null_pen);
    // Deleting a stock object reports success and leaves it alive, so a caller may delete a null
    // pen like one of its own.
    EXPECT_TRUE(DeleteObject(null_pen));
    EXPECT_EQ(GetObjectType(null_pen), static_cast<DWORD>(OBJ_PEN));

    // The six hatches; the solid styles after them; nothing past those.
    for (int style = -1; style < 20; ++style) {
        SetLastError(0xdeadbeef);
        HBRUSH b = CreateHatchBrush(style, RGB(12, 34, 56));
        if (style < 0 || style >= HS_API_MAX) {
            EXPECT_EQ(b, nullptr) << style;
            EXPECT_EQ(GetLastError(), 0xdeadbeefu) << style;
            continue;
        }
        LOGBRUSH lb{};
        ASSERT_EQ(GetObject(b, sizeof lb, &lb), static_cast<int>(sizeof lb)) << style;
        EXPECT_EQ(lb.lbColor, RGB(12, 34, 56));
        // Styles up to HS_DIAGCROSS keep their number in lbHatch. Those after it, below
        // HS_API_MAX, come back as solid brushes with lbHatch 0.
        EXPECT_EQ(lb.lbStyle, static_cast<UINT>(style <= HS_DIAGCROSS ? BS_HATCHED : BS_SOLID))
            << style;
        EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(style <= HS_DIAGCROSS ? style : 0)) << style;
        DeleteObject(b);
    }
}

TEST(SaveDc, RestoresAttributesObjectsAndClipByNumberOrOffset) {
    Canvas c(4, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetTextColor(c.dc, RGB(1, 1, 1));
    int first = SaveDC(c.dc);
    // Saved states are numbered from 1, and the number doubles as the argument for RestoreDC.
    EXPECT_EQ(first, 1);
    SelectObject(c.dc, red);
    SetTextColor(c.dc, RGB(2, 2, 2));
    SetMapMode(c.dc, MM_LOMETRIC);
    // Set after the first save, so only going back to state 1 takes this one-pixel clip away.
    dc_from_handle(c.dc)->set_app_clip(Region(0, 0, 1, 1));
    EXPECT_EQ(SaveDC(c.dc), 2);
    SetTextColor(c.dc, RGB(3, 3, 3));
    EXPECT_FALSE(DeleteObject(red)); // held by the saved state too
    // A negative number counts back from the latest save, so -1 is state 2, taken while the text
    // colour was RGB(2, 2, 2).
    ASSERT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), RGB(2, 2, 2));
    // State 1 was saved before the brush, map mode and clip were changed, so all three return to
    // their first values together.
    ASSERT_TRUE(RestoreDC(c.dc, first));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SetPixel(c.dc, 3, 3, 0), 0u); // clip gone
    EXPECT_FALSE(RestoreDC(c.dc, 1));       // nothing left to restore
    // Neither the DC nor a saved state holds the brush any longer, so this deletion succeeds.
    EXPECT_TRUE(DeleteObject(red));
}

TEST(MappingModes, LogicalToDeviceForEveryMode) {
    Canvas c(1, 1);
    // The screen has 96 pixels to the inch, and an inch is 254 tenths of a millimetre, 2540
    // hundredths, 1440 twips, or 100 or 1000 English units. Outside MM_TEXT y grows upward, so
    // -254 becomes +96.
    struct {
        int mode;
        POINT in;
        POINT want;
    } cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},      {MM_LOMETRIC, {254, -254}, {96, 96}},
        {MM_HIMETRIC, {2540, 0}, {96, 0}},  {MM_LOENGLISH, {100, -50}, {96, 48}},
        {MM_HIENGLISH, {1000, 0}, {96, 0}}, {MM_TWIPS, {1440, -720}, {96, 48}},
    };
    for (const auto& tc : cases) {
        SetMapMode(c.dc, tc.mode);
        POINT p = tc.in;
        ASSERT_TRUE(LPtoDP(c.dc, &p, 1));
        EXPECT_EQ(p.x, tc.want.x) << tc.mode;
        EXPECT_EQ(p.y, tc.want.y) << tc.mode;
        ASSERT_TRUE(DPtoLP(c.dc, &p, 1));
        EXPECT_NEAR(p.x, tc.in.x, 1) << tc.mode; // a pixel is not a whole number of units
    }
    // The fixed modes report the device's size in units against its pixels.
    SetMapMode(c.dc, MM_LOMETRIC);
    SIZE ext;
    GetWindowExtEx(c.dc, &ext);
    // MM_LOMETRIC counts tenths of a millimetre, while HORZSIZE is in millimetres, hence the
    // factor of ten.
    EXPECT_EQ(ext.cx, GetDeviceCaps(c.dc, HORZSIZE) * 10);
    EXPECT_EQ(ext.cy, GetDeviceCaps(c.dc, VERTSIZE) * 10);
    GetViewportExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, GetDeviceCaps(c.dc, HORZRES));
    // The negative height is what turns the y axis upward in this mode.
    EXPECT_EQ(ext.cy, -GetDeviceCaps(c.dc, VERTRES));
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    SetViewportExtEx(c.dc, 50, -200, nullptr);
    SetWindowOrgEx(c.dc, 10, 10, nullptr);
    SetViewportOrgEx(c.dc, 5, 300, nullptr);
    POINT p{30, 20};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 15);  // (30 - 10) * 50 / 100 + 5
    EXPECT_EQ(p.y, 280); // (20 - 10) * -200 / 100 + 300
    SetMapMode(c.dc, MM_ISOTROPIC);
    // The window extent has to come first, because setting the viewport extent in this mode fits
    // it to the window extent already there.
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    SetViewportExtEx(c.dc, 50, -200, nullptr);
    SIZE vp;
    GetViewportExtEx(c.dc, &vp);
    EXPECT_EQ(vp.cx, 50);
    // A 100 by 100 window allows 0.5 pixels per unit across and 2 down. The smaller scale wins, so
    // 200 shrinks to 50 and keeps its sign.
    EXPECT_EQ(vp.cy, -50); // one unit the same size on both axes
    // The mapping applies to drawing: a rectangle in anisotropic units.
    Canvas d(8, 8);
    SetMapMode(d.dc, MM_ANISOTROPIC);
    SetWindowExtEx(d.dc, 1, 1, nullptr);
    SetViewportExtEx(d.dc, 2, 2, nullptr);
    // Doubled, this is (2, 2) to (6, 4) in pixels. The right and bottom edges are exclusive, so
    // (5, 3) is the last pixel painted.
    RECT r{1, 1, 3, 2};
    FillRect(d.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(d.at(2, 2), 0x00ffffffu);
    EXPECT_EQ(d.at(5, 3), 0x00ffffffu);
    EXPECT_EQ(d.at(6, 3), 0u);
    EXPECT_EQ(d.at(2, 4), 0u);
}

TEST(WorldTransform, ModesErrorsAndPointsThroughTheMapping) {
    Canvas c(20, 20);
    HDC dc = c.dc;
    // scale2 maps (x, y) to (2x + 3, 2y + 1), and turn maps it to (-y, x). The determinant of flat
    // is 1 * 4 - 2 * 2 = 0.
    const XFORM scale2{2, 0, 0, 2, 3, 1}, turn{0, 1, -1, 0, 0, 0}, flat{1, 2, 2, 4, 0, 0};
    // The compatible mode takes no transform.
    EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
    // Until SetGraphicsMode switches to GM_ADVANCED, even setting the identity is refused.
    EXPECT_FALSE(SetWorldTransform(dc, &scale2));
    EXPECT_FALSE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
    SetLastError(0);
    EXPECT_EQ(SetGraphicsMode(dc, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);

    EXPECT_FALSE(SetWorldTransform(dc, &flat)); // no inverse
    ASSERT_TRUE(SetWorldTransform(dc, &scale2));
    XFORM got{};
    ASSERT_TRUE(GetWorldTransform(dc, &got));
    EXPECT_EQ(got.eM11, 2.0f);
    EXPECT_EQ(got.eDx, 3.0f);
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0); // not while a transform is set

    // Drawing and the point calls go through it, then the mapping mode.
    RECT r{0, 0, 2, 2};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    c.fill(0x00ffffff);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.at(3, 1), 0u);
    EXPECT_EQ(c.at(6, 4), 0u);
    EXPECT_EQ(c.at(7, 5), 0x00ffffffu);
    EXPECT_EQ(c.at(2, 1), 0x00ffffffu);
    SetViewportOrgEx(dc, 10, 0, nullptr);
    POINT p{1, 1};
    LPtoDP(dc, &p, 1);
    // The transform takes (1, 1) to (5, 3), and the viewport origin then adds 10 to x. DPtoLP must
    // undo both steps in reverse order.
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 3);
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);

    // Left multiplication applies the new transform first, right last.
    struct {
        DWORD mode;
        POINT want; // (1, 0) through the result
    } cases[] = {{MWT_LEFTMULTIPLY, {13, 3}}, {MWT_RIGHTMULTIPLY, {9, 5}}, {MWT_IDENTITY, {11, 0}}};
    for (const auto& tc : cases) {
        // Set anew on each pass, as the multiplications would otherwise pile up from case to case.
        ASSERT_TRUE(SetWorldTransform(dc, &scale2));
        ASSERT_TRUE(ModifyWorldTransform(dc, &turn, tc.mode)) << tc.mode;
        POINT q{1, 0};
        LPtoDP(dc, &q, 1);
        EXPECT_EQ(q.x, tc.want.x) << tc.mode;
        EXPECT_EQ(q.y, tc.want.y) << tc.mode;
    }
    // A missing matrix is accepted for MWT_IDENTITY, which needs none, but not for a
    // multiplication.
    EXPECT_FALSE(ModifyWorldTransform(dc, nullptr, MWT_LEFTMULTIPLY));
    EXPECT_FALSE(ModifyWorldTransform(dc, &turn, 9));

    XFORM both{};
    // The first matrix applies first: (x, y) becomes (2x + 3, 2y + 1) and then (-2y - 1, 2x + 3),
    // which gives the four values checked.
    ASSERT_TRUE(CombineTransform(&both, &scale2, &turn));
    EXPECT_EQ(both.eM11, 0.0f);
    EXPECT_EQ(both.eM12, 2.0f);
    EXPECT_EQ(both.eDx, -1.0f);
    EXPECT_EQ(both.eDy, 3.0f);
    EXPECT_FALSE(CombineTransform(&both, nullptr, &turn));

    // SaveDC keeps the mode and the transform.
    SetWorldTransform(dc, &scale2);
    const int saved = SaveDC(dc);
    // The transform must be the identity before the mode can change back, so this step comes ahead
    // of SetGraphicsMode.
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);
    RestoreDC(dc, saved);
    EXPECT_EQ(GetGraphicsMode(dc), GM_ADVANCED);
    GetWorldTransform(dc, &got);
    EXPECT_EQ(got.eM22, 2.0f);
}

TEST(SurfaceDc, DrawsAtItsOriginInsideItsVisibleRegion) {
    auto s = Surface::create(10, 10, 32);
    // The region is given in surface coordinates. With the origin at (2, 2) it covers device
    // columns 0 to 3 and rows 0 to 7.
    Region visible(2, 2, 6, 10);
    HDC dc = create_surface_dc(s, POINT{2, 2}, visible);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    RECT r{0, 0, 10, 10};
    // The rectangle is larger than the visible part, so the region alone decides which pixels
    // change: surface columns 2 to 5 and rows 2 to 9.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(s->pixel(2, 2), 0x00ffffffu);
    EXPECT_EQ(s->pixel(5, 9), 0x00ffffffu);
    EXPECT_EQ(s->pixel(6, 5), 0u);
    EXPECT_EQ(s->pixel(1, 5), 0u);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)); // device (0, 0) is surface (2, 2)
    // Device column 4 is surface column 6, on the surface but outside the visible region, so it
    // cannot be read.
    EXPECT_EQ(GetPixel(dc, 4, 0), CLR_INVALID);
    Region clip;
    ASSERT_TRUE(effective_clip(*dc_from_handle(dc), clip));
    // The clip comes back in device coordinates, the region shifted by the origin: 6 - 2 = 4 on
    // the right and 10 - 2 = 8 at the bottom.
    EXPECT_EQ(clip.bounds().left, 0);
    EXPECT_EQ(clip.bounds().right, 4);
    EXPECT_EQ(clip.bounds().bottom, 8);
    // A window DC can be read back as a blit source.
    Canvas copy(2, 1);
    // Reads device columns 3 and 4, one on each side of the region's right edge; the second
    // arrives as 0.
    ASSERT_TRUE(BitBlt(copy.dc, 0, 0, 2, 1, dc, 3, 0, SRCCOPY));
    EXPECT_EQ(copy.at(0, 0), 0x00ffffffu);
    EXPECT_EQ(copy.at(1, 0), 0u);
    EXPECT_TRUE(DeleteDC(dc));
}

// Notes the name of each drawing call and stops the drawing itself, so a test can tell what
// reached the sink from what reached the surface.
struct Recorder : DeviceSink {
    std::vector<std::string> calls;
    bool before_draw(std::string_view api) override {
        // False keeps the call from drawing on the surface; the caller still gets a success
        // result.
        calls.emplace_back(api);
        return false;
    }
    bool device_caps(int index, int& value) override {
        // False leaves the usual answer in place, so only HORZRES is overridden and LOGPIXELSX
        // stays 96.
        if (index != HORZRES)
            return false;
        value = 4960;
        return true;
    }
    DWORD object_type() const override { return OBJ_ENHMETADC; }
};

TEST(SinkDc, SeesDrawingCallsAndMayTakeThemOver) {
    // The test keeps its own shared reference, so it can read the list after handing the sink to
    // the DC.
    auto rec = std::make_shared<Recorder>();
    auto page = Surface::create(4, 4, 32);
    HDC dc = create_sink_dc(rec, page);
    RECT r{0, 0, 4, 4};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 2, 2, WHITENESS));
    // Exactly one entry per call: FillRect must not show up a second time through the drawing it
    // is built on.
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0], "FillRect");
    EXPECT_EQ(page->pixel(0, 0), 0u); // the sink took it over
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4960);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_ENHMETADC));
    DeleteDC(dc);
}

TEST(Palettes, AsDataOnATrueColourSurface) {
    // LOGPALETTE declares a single entry, so this struct repeats its header with room for three
    // and is passed in its place.
    struct {
        WORD version, count;
        PALETTEENTRY e[3];
    } lp{0x300, 3, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    ASSERT_TRUE(pal);
    // Green is nearest, with differences of 10, 55 and 30; the other two entries are both far off
    // in two channels.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 200, 30)), 1u);
    PALETTEENTRY e[3];
    // Five entries are asked for from index 1 of three, so just two are copied, and e[1] is the
    // palette's entry 2.
    EXPECT_EQ(GetPaletteEntries(pal, 1, 5, e), 2u);
    EXPECT_EQ(e[1].peBlue, 255);
    PALETTEENTRY yellow{255, 255, 0, 0};
    EXPECT_EQ(SetPaletteEntries(pal, 2, 1, &yellow), 1u);
    Canvas c(1, 1);
    HPALETTE old = SelectPalette(c.dc, pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(c.dc), 3u);
    // The index is looked up when drawing, and the surface stores the resulting colour, which is
    // why GetPixel answers plain yellow.
    SetPixel(c.dc, 0, 0, PALETTEINDEX(2));
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(255, 255, 0));
    WORD n = 0;
    // For a palette GetObject answers the number of entries as a single WORD, not the entries.
    EXPECT_EQ(GetObject(pal, sizeof n, &n), 2);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(DeleteObject(pal)); // selected
    // The default palette goes back in, which also frees pal for the deletion further down.
    SelectPalette(c.dc, old, FALSE);
    EXPECT_EQ(RealizePalette(c.dc), 0u);

    // Growing adds black entries; only reserved entries animate.
    ASSERT_TRUE(ResizePalette(pal, 5));
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 5u);
    ASSERT_EQ(GetPaletteEntries(pal, 3, 2, e), 2u);
    EXPECT_EQ(e[0].peRed + e[0].peGreen + e[0].peBlue + e[1].peRed, 0);
    PALETTEENTRY reserved{1, 1, 1, PC_RESERVED};
    SetPaletteEntries(pal, 4, 1, &reserved);
    PALETTEENTRY grey[2] = {{9, 9, 9, 0}, {7, 7, 7, 0}};
    // Covers entries 3 and 4. Entry 3 is not reserved and stays black; entry 4 takes the new
    // colour and keeps PC_RESERVED although the new value has no flags.
    EXPECT_TRUE(AnimatePalette(pal, 3, 2, grey));
    GetPaletteEntries(pal, 3, 2, e);
    EXPECT_EQ(e[0].peRed, 0);
    EXPECT_EQ(e[1].peRed, 7);
    EXPECT_EQ(e[1].peFlags, PC_RESERVED);
    ASSERT_TRUE(ResizePalette(pal, 2));
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 2u);
    EXPECT_FALSE(ResizePalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 4));
    EXPECT_EQ(GetSystemPaletteUse(c.dc), static_cast<UINT>(SYSPAL_STATIC));
    EXPECT_EQ(SetSystemPaletteUse(c.dc, SYSPAL_NOSTATIC), static_cast<UINT>(SYSPAL_ERROR));

    EXPECT_TRUE(DeleteObject(pal));
    SetLastError(0);
    // The handle is stale by now, so the call fails and sets the invalid-handle error.
    EXPECT_FALSE(ResizePalette(pal, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetNearestColor(c.dc, RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST(Palettes, TheSystemPaletteAndPaletteIndexPatternsFollowTheDocumentedColours) {
    // The static colours sit at 0-9 and 246-255, in the system palette and
    // in the table GetDIBits gives an 8 bpp picture of a device bitmap.
    struct {
        int index;
        COLORREF color;
    } statics[] = {{0, RGB(0, 0, 0)},         {1, RGB(128, 0, 0)},       {7, RGB(192, 192, 192)},
                   {8, RGB(192, 220, 192)},   {9, RGB(166, 202, 240)},   {246, RGB(255, 251, 240)},
                   {247, RGB(160, 160, 164)}, {248, RGB(128, 128, 128)}, {249, RGB(255, 0, 0)},
                   {255, RGB(255, 255, 255)}};
    Canvas c(2, 1);
    PALETTEENTRY sys[256];
    EXPECT_EQ(GetSystemPaletteEntries(c.dc, 0, 0, nullptr), 256u);
    // Ten entries from 250 would run past the end at 256, so the count is cut to 6.
    EXPECT_EQ(GetSystemPaletteEntries(c.dc, 250, 10, sys), 6u);
    ASSERT_EQ(GetSystemPaletteEntries(c.dc, 0, 256, sys), 256u);
    // For an 8 bpp picture GetDIBits writes a colour table behind the header. BITMAPINFO alone has
    // room for one entry, so the full 256 are laid out here.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = 2;
    info.h.biHeight = 1;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    HBITMAP bm = static_cast<HBITMAP>(GetCurrentObject(c.dc, OBJ_BITMAP));
    // Two pixels of one byte each, padded to the four-byte row a DIB needs.
    std::uint8_t bits[4];
    ASSERT_EQ(GetDIBits(c.dc, bm, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              1);
    for (const auto& s : statics) {
        const PALETTEENTRY& e = sys[s.index];
        EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), s.color) << s.index;
        const RGBQUAD& q = info.colors[s.index];
        EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), s.color) << s.index;
    }

    // A DIB_PAL_COLORS pattern takes its colours from the palette of the DC
    // it paints in, not the one there when it was made.
    struct {
        BITMAPINFOHEADER h;
        WORD indices[2];
        std::uint8_t bits[4];
    } packed{{sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {1, 0}, {0, 1, 0, 0}};
    HBRUSH brush = CreateDIBPatternBrushPt(&packed, DIB_PAL_COLORS);
    ASSERT_TRUE(brush);
    struct {
        WORD version, count;
        PALETTEENTRY e[2];
    } lp{0x300, 2, {{0, 0, 255, 0}, {0, 255, 0, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    RECT r{0, 0, 2, 1};
    FillRect(c.dc, &r, brush);
    EXPECT_EQ(c.at(0, 0), 0x00800000u); // default palette 1: dark red
    EXPECT_EQ(c.at(1, 0), 0x00000000u);
    HPALETTE old = SelectPalette(c.dc, pal, FALSE);
    // The brush is the same object as before; only the palette selected in the DC has changed
    // since the first fill.
    FillRect(c.dc, &r, brush);
    EXPECT_EQ(c.at(0, 0), 0x0000ff00u); // the selected palette's 1: green
    EXPECT_EQ(c.at(1, 0), 0x000000ffu); // and its 0: blue
    SelectPalette(c.dc, old, FALSE);
    DeleteObject(brush);
    DeleteObject(pal);
}

TEST(Palettes, HalftoneAndDiscardableObjectsAreOrdinaryOnes) {
    Canvas c(1, 1);
    HPALETTE half = CreateHalftonePalette(c.dc);
    ASSERT_TRUE(half);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(half, 0, 256, e), 256u);
    EXPECT_EQ(RGB(e[255].peRed, e[255].peGreen, e[255].peBlue), RGB(255, 255, 255));
    EXPECT_EQ(RGB(e[1].peRed, e[1].peGreen, e[1].peBlue), RGB(128, 0, 0));
    PALETTEENTRY near{};
    // The components are 1, 2 and 3 times 51, which are steps of the colour cube, so the nearest
    // entry must match exactly.
    GetPaletteEntries(half, GetNearestPaletteIndex(half, RGB(51, 102, 153)), 1, &near);
    EXPECT_EQ(RGB(near.peRed, near.peGreen, near.peBlue), RGB(51, 102, 153)); // on the cube
    DeleteObject(half);
    EXPECT_EQ(CreateHalftonePalette(nullptr), nullptr);

    HBITMAP d = CreateDiscardableBitmap(c.dc, 5, 3);
    BITMAP bm{};
    ASSERT_EQ(GetObject(d, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 5);
    // The depth comes from the canvas's 32 bpp bitmap, as with an ordinary compatible bitmap.
    EXPECT_EQ(bm.bmBitsPixel, 32);
    DeleteObject(d);
}

TEST(DeviceCaps, DescribeTheScreen) {
    Canvas c(1, 1);
    // The expected sizes are taken from the screen at run time, so the test is not tied to one
    // resolution.
    SIZE scr = screen_size();
    struct {
        int index, want;
    } cases[] = {{BITSPIXEL, 32},
                 {PLANES, 1},
                 {LOGPIXELSX, 96},
                 {LOGPIXELSY, 96},
                 {HORZRES, scr.cx},
                 {VERTRES, scr.cy},
                 {TECHNOLOGY, DT_RASDISPLAY},
                 {NUMCOLORS, -1},
                 {SIZEPALETTE, 0}};
    for (const auto& tc : cases)
        EXPECT_EQ(GetDeviceCaps(c.dc, tc.index), tc.want) << tc.index;
    // Pixels to millimetres at 96 per inch is px * 25.4 / 96, or px * 254 / 960, with 480 added to
    // round to nearest. A width of 1920 gives 508.
    EXPECT_EQ(GetDeviceCaps(c.dc, HORZSIZE), (scr.cx * 254 + 480) / 960);
}

TEST(Png, WritesAReadablePictureAtomically) {
    Canvas c(3, 2);
    SetPixel(c.dc, 2, 1, RGB(255, 0, 0));
    // The process number keeps runs at the same time out of each other's directory, which the file
    // count below relies on.
    auto dir =
        std::filesystem::temp_directory_path() / ("kestrel_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "shot.png").string();
    ASSERT_TRUE(write_png(c.bitmap, path));
    std::ifstream f(path, std::ios::binary);
    std::string head(8, '\0');
    f.read(head.data(), 8);
    // The fixed eight bytes that open each PNG file. The stream is binary, so the line-end bytes
    // among them arrive unchanged.
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
    std::size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u); // no temporary left behind
    // The parent directory does not exist, and the writer must report failure and not create it.
    EXPECT_FALSE(write_png(c.bitmap, (dir / "missing" / "x.png").string()));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kestrel::gdi::testing
