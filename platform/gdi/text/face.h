// Realised fonts: a logical font matched to one of the pinned font files at
// a device pixel size, with its metrics and its glyphs.
#pragma once

#include <win32/gdi_text.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace kestrel::gdi {

// One font file of the pinned set, opened once for the life of the process.
struct FaceFile {
    int id = 0;
    std::string path;
    std::u16string family; // "Liberation Sans"
    bool bold = false;
    bool italic = false;
    bool fixed_pitch = false;
    BYTE family_bits = FF_SWISS;
    unsigned first_char = 0x20; // lowest and highest mapped character
    unsigned last_char = 0xFF;
    FT_FaceRec_* ft = nullptr;
};

// The text metrics of a realised font, in device pixels. Positions along the
// vertical run downwards from the baseline (underline) or upwards
// (strike-out), as on the page.
struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    int ave_char_width = 0;
    int max_char_width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    BYTE pitch_and_family = 0;
    BYTE charset = ANSI_CHARSET;
    int underline_offset = 0; // top of the underline, below the baseline
    int underline_size = 1;
    int strikeout_offset = 0; // top of the strike-out line, above the baseline
    int strikeout_size = 1;
};

// A rendered glyph: coverage bytes (0..255; monochrome glyphs hold only 0
// and 255) placed relative to the pen position on the baseline.
struct Glyph {
    int left = 0; // bitmap's left edge, from the pen position
    int top = 0;  // bitmap's top edge, above the baseline
    int width = 0;
    int rows = 0;
    int advance = 0; // whole device pixels along the baseline
    int abc_a = 0;   // left side bearing
    int abc_b = 0;   // black box width
    std::vector<std::uint8_t> coverage;
};

class RealizedFont {
public:
    RealizedFont(const FaceFile& face, const LOGFONTW& lf, int ppem_x, int ppem_y,
                 const FontMetrics& metrics, std::u16string face_name);

    const FontMetrics& metrics() const { return metrics_; }
    const FaceFile& face() const { return face_; }
    // The name GetTextFace answers.
    const std::u16string& face_name() const { return face_name_; }
    int ppem_x() const { return ppem_x_; }
    int ppem_y() const { return ppem_y_; }
    bool mono() const { return mono_; }
    // Escapement in tenths of a degree, counter-clockwise, normalised to
    // 0..3599.
    int escapement() const { return escapement_; }
    bool rotated() const { return escapement_ != 0; }

    // The upright glyph of a character (for advances and ABC widths). With
    // `by_index`, `c` is a glyph index of the face (ETO_GLYPH_INDEX).
    const Glyph& upright(char16_t c, bool by_index = false);
    // The glyph as drawn: rotated by the escapement when there is one.
    const Glyph& drawn(char16_t c, bool by_index = false);
    int advance(char16_t c, bool by_index = false) { return upright(c, by_index).advance; }
    // The face's glyph for a character; 0 (the missing-glyph box) when it
    // has none.
    unsigned glyph_index(char16_t c) const;

private:
    const Glyph& lookup(char16_t c, bool rotated, bool by_index);

    const FaceFile& face_;
    FontMetrics metrics_;
    std::u16string face_name_;
    int ppem_x_;
    int ppem_y_;
    int escapement_;
    bool mono_;
    // Direct slots for the first 256 characters, revalidated against the
    // cache's epoch so a flushed cache never leaves them dangling.
    std::uint64_t epoch_ = 0;
    std::vector<const Glyph*> fast_upright_;
    std::vector<const Glyph*> fast_drawn_;
};

// The pixel em and cell sizes a LOGFONT height asks for; `device_height` is
// lfHeight already scaled to device pixels (sign kept).
std::shared_ptr<RealizedFont> realize_font(const LOGFONTW& lf, int device_height, int device_width);

// The pinned face a LOGFONT resolves to, without realising a size.
const FaceFile& match_face(const LOGFONTW& lf);

// The face names a program can ask for and get a face of its own: the
// names of the explicit map and the pinned families, sorted.
std::vector<std::u16string> installed_faces();

// Flushes the glyph cache when it has grown past its budget. Glyph
// references die with it, so this runs only at the start of a text call,
// never while a run holds glyphs.
void trim_glyph_cache();

// Counters for tests and the benchmark: how many glyphs FreeType rendered.
std::uint64_t glyph_renders();

} // namespace kestrel::gdi
