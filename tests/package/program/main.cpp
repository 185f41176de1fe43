// A window made through an installed copy of Kestrel: it paints a yellow
// word on a dark blue brush and answers 0 only when the word's pixels are
// there and the font files it drew them with are the installed copy's own
// (the files FreeType maps, as the process's memory map lists them). Run
// with KESTREL_SNAPSHOT, it closes itself once it is idle.
#include <kestrel.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace kestrel;

namespace {

constexpr COLORREF kWord = RGB(255, 255, 0);

// Whether any pixel of the rectangle is the word's colour.
bool word_drawn(HDC dc, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (GetPixel(dc, x, y) == kWord)
                return true;
    return false;
}

// The font files the process has mapped: how many, and how many of them are
// outside the installed copy's font folder.
struct MappedFonts {
    int all = 0;
    int foreign = 0;
};

MappedFonts mapped_fonts() {
    MappedFonts fonts;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (!line.ends_with(".ttf"))
            continue;
        ++fonts.all;
        if (line.find("/share/kestrel/fonts/") == std::string::npos)
            ++fonts.foreign;
    }
    return fonts;
}

} // namespace

int main() {
    rt::Ref<TBrush> brush = TBrush::make({.nRGBColor = RGB(0, 0, 128)});
    rt::Ref<TWindow> wnd = TWindow::make({.nTop = 10,
                                          .nLeft = 10,
                                          .nBottom = 209,
                                          .nRight = 309,
                                          .cTitle = "Installed",
                                          .oBrush = brush,
                                          .lPixel = true});
    brush->End({});
    bool drawn = false;
    const rt::Value painted = block([&drawn, &wnd](HDC hDC) {
        wnd->Say({.nRow = 20,
                  .nCol = 20,
                  .xText = "Kestrel",
                  .xClrFore = kWord,
                  .lPixel = true,
                  .lTransparent = true});
        drawn = drawn || word_drawn(hDC, RECT{20, 20, 120, 50});
    });
    wnd->Activate({.bPainted = painted});
    wnd = nullptr;
    const MappedFonts fonts = mapped_fonts();
    std::printf("%s; %d font files mapped, %d from elsewhere\n", drawn ? "drawn" : "nothing drawn",
                fonts.all, fonts.foreign);
    return drawn && fonts.all > 0 && fonts.foreign == 0 ? 0 : 1;
}
