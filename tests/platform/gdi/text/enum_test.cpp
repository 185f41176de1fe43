/*
 * Checks font enumeration by gathering what the callbacks receive and comparing it with the
 * expected faces and styles. The caller's vector or counter travels through the LPARAM, and the
 * callback's return value decides whether the walk goes on. The listed styles are then selected
 * into a canvas, to see that an enumerated LOGFONT really yields the metrics reported with it.
 */
#include "canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::gdi::test {
namespace {

// Holds copies, so that nothing depends on the callback's pointers after it returns.
struct Seen {
    std::u16string face;
    std::u16string style;
    LOGFONTW lf;
    NEWTEXTMETRICW tm;
};

int CALLBACK collect(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM lp) {
    auto* out = reinterpret_cast<std::vector<Seen>*>(lp);
    // The LOGFONTW is the first member of the larger structure, so the same pointer also reaches
    // the style name.
    const auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
    EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
    out->push_back(
        {lf->lfFaceName, elf->elfStyle, *lf, *reinterpret_cast<const NEWTEXTMETRICW*>(tm)});
    return 1;
}

int CALLBACK stop_at_once(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM lp) {
    ++*reinterpret_cast<int*>(lp);
    return 0;
}

TEST(FontEnum, FamiliesOnceEachThenTheStylesOfOne) {
    Canvas c(8, 8);
    LOGFONTW any{};
    any.lfCharSet = DEFAULT_CHARSET;
    std::vector<Seen> families;
    EXPECT_EQ(EnumFontFamiliesExW(c.dc(), &any, collect, reinterpret_cast<LPARAM>(&families), 0),
              1);
    // Counts instead of merely finding, so a family listed twice fails too.
    auto has = [&](std::u16string_view face) {
        int n = 0;
        for (const Seen& s : families)
            n += s.face == face;
        return n;
    };
    for (const char16_t* face : {u"Arial", u"Courier New", u"MS Sans Serif", u"Times New Roman",
                                 u"Tahoma", u"Terminal", u"DejaVu Sans"})
        EXPECT_EQ(has(face), 1) << std::string(face, face + std::u16string_view(face).size());

    // Only the OEM face has the OEM character set.
    any.lfCharSet = OEM_CHARSET;
    std::vector<Seen> oem;
    EnumFontFamiliesExW(c.dc(), &any, collect, reinterpret_cast<LPARAM>(&oem), 0);
    ASSERT_EQ(oem.size(), 1u);
    EXPECT_EQ(oem[0].face, u"Terminal");

    // One face: its four styles, and each one's LOGFONT gives that font back.
    std::vector<Seen> arial;
    // The lower-case name also checks that the face is matched without regard to case.
    EnumFontFamiliesW(c.dc(), u"arial", collect, reinterpret_cast<LPARAM>(&arial));
    ASSERT_EQ(arial.size(), 4u);
    EXPECT_EQ(arial[1].style, u"Bold");
    EXPECT_EQ(arial[1].lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(arial[2].lf.lfItalic);
    EXPECT_EQ(arial[0].lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    for (const Seen& s : arial) {
        c.use_font(s.lf);
        TEXTMETRICW tm{};
        GetTextMetricsW(c.dc(), &tm);
        EXPECT_EQ(tm.tmHeight, s.lf.lfHeight);
        EXPECT_EQ(tm.tmAveCharWidth, s.tm.tmAveCharWidth);
    }

    // A zero from the callback ends the walk, and is the answer.
    int calls = 0;
    LOGFONTA a{};
    a.lfCharSet = DEFAULT_CHARSET;
    EXPECT_EQ(EnumFontFamiliesExA(c.dc(), &a, stop_at_once, reinterpret_cast<LPARAM>(&calls), 0),
              0);
    EXPECT_EQ(calls, 1);
    // The LPARAM is 0 here, so this relies on collect not being called at all.
    EXPECT_EQ(EnumFontFamiliesExW(c.dc(), nullptr, collect, 0, 0), 0);
}

} // namespace
} // namespace kestrel::gdi::test
