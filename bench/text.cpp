// DrawText of a 40-character label through the glyph cache, against
// rendering the same string with FreeType into a buffer each time.
#include <win32/wingdi.h>

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

namespace {

// The two spellings must be changed together. The assertion below checks only this one: 40
// characters and the terminator, which is the 40 passed to DrawTextW.
constexpr char16_t kLabel[] = u"Change the dialog brush: beach.bmp (BMP)";
constexpr const char* kLabelAscii = "Change the dialog brush: beach.bmp (BMP)";
static_assert(sizeof(kLabel) / sizeof(kLabel[0]) == 41);
// 8 * 96 / 72 is 10.67, rounded up to 11.
constexpr int kPixels = 11; // 8 pt at 96 dpi
constexpr int kWidth = 400;
constexpr int kHeight = 24;

void drawtext_kestrel(benchmark::State& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ old_bmp = SelectObject(dc, bmp);
    // A negative height asks for the em size rather than the cell height, which corresponds to
    // FT_Set_Pixel_Sizes in the peer.
    HFONT font = CreateFontW(-kPixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0,
                             DEFAULT_QUALITY, 0, u"Liberation Sans");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // One draw before timing fills the glyph cache, as a label drawn on
    // every repaint would have.
    RECT warm{0, 0, kWidth, kHeight};
    DrawTextW(dc, kLabel, 40, &warm, DT_SINGLELINE | DT_NOPREFIX);
    for (auto _ : state) {
        // Set up afresh because DrawTextW takes the rectangle through a pointer it may write to.
        RECT r{0, 0, kWidth, kHeight};
        benchmark::DoNotOptimize(DrawTextW(dc, kLabel, 40, &r, DT_SINGLELINE | DT_NOPREFIX));
    }
    // Font and bitmap each leave the DC before they are deleted.
    SelectObject(dc, old_font);
    DeleteObject(font);
    SelectObject(dc, old_bmp);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// The same label, monochrome and hinted as our default quality draws it,
// each glyph rendered by FreeType and merged into a coverage buffer.
void drawtext_freetype(benchmark::State& state) {
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0,
                    &face) != 0) {
        // No face was opened, so only the library has to be released.
        state.SkipWithError("Liberation Sans is not installed");
        FT_Done_FreeType(lib);
        return;
    }
    FT_Set_Pixel_Sizes(face, kPixels, kPixels);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(kWidth) * kHeight);
    const int baseline = 10;
    for (auto _ : state) {
        std::memset(buffer.data(), 0, buffer.size());
        int pen = 0;
        for (const char* p = kLabelAscii; *p; ++p) {
            FT_UInt gi = FT_Get_Char_Index(face, static_cast<unsigned char>(*p));
            // A glyph that fails to load or render is skipped without moving the pen.
            if (FT_Load_Glyph(face, gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
                continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            int gx = pen + face->glyph->bitmap_left;
            // bitmap_top counts upwards from the baseline: a glyph with a top of 8 starts at row
            // 2.
            int gy = baseline - face->glyph->bitmap_top;
            for (unsigned y = 0; y < bm.rows; ++y) {
                int ty = gy + static_cast<int>(y);
                if (ty < 0 || ty >= kHeight)
                    continue;
                const unsigned char* src = bm.buffer + y * bm.pitch;
                for (unsigned x = 0; x < bm.width; ++x) {
                    int tx = gx + static_cast<int>(x);
                    // Clips to the buffer, then tests one bit, highest bit first: x = 10 reads
                    // byte 1 with mask 0x20.
                    if (tx >= 0 && tx < kWidth && (src[x >> 3] & (0x80 >> (x & 7))))
                        buffer[static_cast<std::size_t>(ty) * kWidth + tx] = 255;
                }
            }
            // The advance is in 1/64 pixel, and adding 32 rounds to the nearest pixel: 480, or 7.5
            // pixels, becomes 8.
            pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    // The face belongs to the library, so it goes first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

} // namespace

// A fixed count replaces the automatic choice, so both versions draw the label equally often.
BENCHMARK(drawtext_kestrel)->Name("drawtext_label/kestrel")->Iterations(10000);
BENCHMARK(drawtext_freetype)->Name("drawtext_label/freetype")->Iterations(10000);

BENCHMARK_MAIN();
