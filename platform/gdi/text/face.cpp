#include "platform/gdi/text/face.h"

#include "platform/kernel/resources.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrel::gdi {

namespace {

// The font set is pinned to two Debian packages so that every machine with
// them gives the same pixels; the system's own font configuration is never
// consulted. An installed copy of the platform carries the same files in a
// folder of its own (KESTREL_INSTALLED_FONTS, relative to the libraries'
// folder), which is used instead when it is there. Both come from the build
// (platform/CMakeLists.txt), which also installs the files.
std::vector<std::string> font_dirs() {
    const std::filesystem::path installed =
        std::filesystem::path(kernel::platform_folder()) / KESTREL_INSTALLED_FONTS;
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec))
        return {installed.string()};
    std::vector<std::string> dirs;
    const std::string_view all = KESTREL_SYSTEM_FONT_DIRS;
    for (std::size_t at = 0; at <= all.size();) {
        const std::size_t end = std::min(all.find(':', at), all.size());
        if (end > at)
            dirs.emplace_back(all.substr(at, end - at));
        at = end + 1;
    }
    return dirs;
}

// Larger requests are drawn at this size: a glyph bitmap grows with the
// square of it, and nothing on a screen needs more.
constexpr int kMaxPixels = 1024;
// The glyph cache is flushed as a whole when its bitmaps pass this size.
constexpr std::size_t kGlyphCacheBytes = 32u << 20;
// Reaching this count empties the whole table; a font still held by a caller lives on through its
// shared_ptr.
constexpr std::size_t kRealizedCacheEntries = 512;
// Height used when a LOGFONT asks for none (lfHeight == 0): the cell of the
// system font.
constexpr int kDefaultCellHeight = 16;

// Folds only A to Z, so the result does not depend on the locale and other letters must match
// exactly.
std::u16string lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// Widens each byte to one UTF-16 unit, through unsigned char so that bytes above 0x7F are not
// sign-extended. A null pointer gives an empty string; FreeType's family_name can be null.
std::u16string from_ascii(const char* s) {
    std::u16string out;
    for (; s && *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    return out;
}

// Face names programs ask for and the pinned family drawn for each. Liberation
// has the metrics of the three classic outline faces; the dialog and system
// faces of the original system ("MS Sans Serif", "Tahoma", "Segoe UI",
// "MS Shell Dlg", "System") are sans serif faces of about Arial's widths, so
// they take Liberation Sans as well and dialog layouts keep their size. The
// fixed raster faces take Liberation Mono.
struct Alias {
    // Compared without regard to ASCII case, and also the spelling reported back: a request for
    // "arial" is shown as "Arial".
    const char16_t* name;
    const char* family;
};
// The pinned families map to themselves, so a request for one by name is found here instead of
// falling to the DejaVu choice for unknown names. installed_faces lists this table too, so a new
// row also appears there.
constexpr Alias kAliases[] = {
    {u"Arial", "Liberation Sans"},
    {u"Helvetica", "Liberation Sans"},
    {u"MS Sans Serif", "Liberation Sans"},
    {u"Microsoft Sans Serif", "Liberation Sans"},
    {u"MS Shell Dlg", "Liberation Sans"},
    {u"MS Shell Dlg 2", "Liberation Sans"},
    {u"Tahoma", "Liberation Sans"},
    {u"Segoe UI", "Liberation Sans"},
    {u"System", "Liberation Sans"},
    {u"Times New Roman", "Liberation Serif"},
    {u"Times", "Liberation Serif"},
    {u"MS Serif", "Liberation Serif"},
    {u"Courier New", "Liberation Mono"},
    {u"Courier", "Liberation Mono"},
    {u"Fixedsys", "Liberation Mono"},
    {u"Terminal", "Liberation Mono"},
    {u"Lucida Console", "Liberation Mono"},
    {u"Consolas", "Liberation Mono"},
    {u"Verdana", "DejaVu Sans"},
    {u"Liberation Sans", "Liberation Sans"},
    {u"Liberation Serif", "Liberation Serif"},
    {u"Liberation Mono", "Liberation Mono"},
    {u"DejaVu Sans", "DejaVu Sans"},
    {u"DejaVu Serif", "DejaVu Serif"},
    {u"DejaVu Sans Mono", "DejaVu Sans Mono"},
};

struct Target {
    std::string family;
    // Empty when no alias matched; Engine::match then reports the family name of the face file.
    std::u16string shown_name;
};

// An empty face name asks for the default face of the pitch and family; an
// unknown one gets the DejaVu face of its pitch and family.
Target target_family(const LOGFONTW& lf) {
    // The view ends at the first null, so lfFaceName must be terminated; create_font in font.cpp
    // makes sure of that for the fonts it enters.
    std::u16string_view face(lf.lfFaceName);
    std::u16string wanted = lower(face);
    for (const Alias& a : kAliases)
        if (lower(a.name) == wanted)
            return {a.family, a.name};
    int pitch = lf.lfPitchAndFamily & 0x3;
    int family = lf.lfPitchAndFamily & 0xF0;
    // FF_MODERN counts as fixed whatever the pitch bits say, and fixed is tested before roman
    // below: FIXED_PITCH with FF_ROMAN gives a monospaced face.
    bool fixed = pitch == FIXED_PITCH || family == FF_MODERN;
    bool roman = family == FF_ROMAN;
    if (face.empty()) {
        const char* f = fixed ? "Liberation Mono" : roman ? "Liberation Serif" : "Liberation Sans";
        return {f, {}};
    }
    const char* f = fixed ? "DejaVu Sans Mono" : roman ? "DejaVu Serif" : "DejaVu Sans";
    return {f, {}};
}

// Holds what decides a rendered bitmap and nothing else, so fonts that differ only in, say,
// underlining share their glyphs.
struct GlyphKey {
    int face;
    int ppem_x;
    int ppem_y;
    // 0 for upright lookups even when the font is rotated, so these share entries with unrotated
    // fonts.
    int escapement;
    bool mono;
    FT_UInt index;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::size_t h = static_cast<std::size_t>(k.face);
        // Multiplying before each xor makes the order of the fields count, so a swapped ppem_x and
        // ppem_y normally hash apart.
        for (std::size_t v : {std::size_t(k.ppem_x), std::size_t(k.ppem_y),
                              std::size_t(k.escapement), std::size_t(k.mono), std::size_t(k.index)})
            h = h * 1000003u ^ v;
        return h;
    }
};

class Engine {
public:
    static Engine& get() {
        static Engine engine;
        return engine;
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    ~Engine() {
        glyphs_.clear();
        realized_.clear();
        // Faces must be closed before the library: FT_Done_FreeType frees any face still open, and
        // FT_Done_Face would then touch freed memory. The realised fonts went first because they
        // refer to these FaceFile objects.
        for (auto& f : faces_)
            if (f->ft)
                FT_Done_Face(f->ft);
        faces_.clear();
        if (config_)
            FcConfigDestroy(config_);
        if (library_)
            FT_Done_FreeType(library_);
    }

    const FaceFile& match(const LOGFONTW& lf, std::u16string* shown_name);
    FT_Library library() const { return library_; }

    // Glyphs keep their address when the table rehashes, which the direct slots in RealizedFont
    // rely on.
    std::unordered_map<GlyphKey, std::unique_ptr<Glyph>, GlyphKeyHash> glyphs_;
    std::size_t glyph_bytes_ = 0;
    // Starts at 1 while a RealizedFont starts at 0, so the first lookup of a new font sets up its
    // direct slots.
    std::uint64_t epoch_ = 1;
    std::uint64_t renders_ = 0;
    // Keyed by the raw bytes of the LOGFONT followed by the device height and width.
    std::unordered_map<std::string, std::shared_ptr<RealizedFont>> realized_;

private:
    Engine() {
        FT_Init_FreeType(&library_);
        config_ = FcConfigCreate();
        // File by file, in name order: adding whole directories would make
        // fontconfig try to write cache files.
        std::vector<std::string> files;
        for (const std::string& dir : font_dirs()) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
                if (entry.path().extension() == ".ttf")
                    files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        for (const std::string& f : files)
            FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(f.c_str()));
    }

    const FaceFile& open(const std::string& path, int index);
    const FaceFile& fallback();

    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    // Held by pointer so that growth of the vector does not move a FaceFile that matches_ or a
    // RealizedFont refers to.
    std::vector<std::unique_ptr<FaceFile>> faces_;
    std::unordered_map<std::string, const FaceFile*> matches_;
};

// Looks for the path among the faces already opened before loading it. A file that fails to load
// is kept as well, with a null ft, so it is not tried again; users of a FaceFile must test ft
// first.
const FaceFile& Engine::open(const std::string& path, int index) {
    for (auto& f : faces_)
        if (f->path == path)
            return *f;
    auto f = std::make_unique<FaceFile>();
    // Ids count from 1 in order of opening and stand for the face in GlyphKey, so they must stay
    // unique.
    f->id = static_cast<int>(faces_.size()) + 1;
    f->path = path;
    if (FT_New_Face(library_, path.c_str(), index, &f->ft) != 0)
        f->ft = nullptr;
    if (f->ft) {
        f->family = from_ascii(f->ft->family_name);
        f->bold = (f->ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        f->italic = (f->ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        f->fixed_pitch = FT_IS_FIXED_WIDTH(f->ft);
        std::string_view fam(f->ft->family_name ? f->ft->family_name : "");
        // Fixed pitch is tested first, so a monospaced face is FF_MODERN whatever its name
        // contains.
        f->family_bits = f->fixed_pitch                           ? FF_MODERN
                         : fam.find("Serif") != std::string::npos ? FF_ROMAN
                                                                  : FF_SWISS;
        FT_UInt gi = 0;
        FT_ULong c = FT_Get_First_Char(f->ft, &gi);
        // Glyph 0 here means the character map is empty, and the default range of FaceFile is left
        // in place.
        if (gi != 0) {
            f->first_char = static_cast<unsigned>(c);
            // FreeType walks the map in ascending order and sets gi to 0 at its end, so the last
            // code kept is the highest one that fits in a UTF-16 unit.
            for (FT_ULong next = c; gi != 0; next = FT_Get_Next_Char(f->ft, next, &gi))
                if (next <= 0xFFFF)
                    f->last_char = static_cast<unsigned>(next);
        }
    }
    faces_.push_back(std::move(f));
    return *faces_.back();
}

// Used only if the pinned packages are missing: text then measures as
// nothing rather than crashing.
const FaceFile& Engine::fallback() {
    // open finds the entry again by its path, so failed matches share one FaceFile without an
    // FT_Face.
    return open(std::string(), 0);
}

const FaceFile& Engine::match(const LOGFONTW& lf, std::u16string* shown_name) {
    Target target = target_family(lf);
    // Zero (FW_DONTCARE) and negative weights mean normal; larger ones are capped, so 1500 is
    // looked up as 1000.
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<int>(lf.lfWeight, 1000);
    bool italic = lf.lfItalic != 0;
    // An italic bold Arial gives "Liberation Sans/700/i". Size is left out because an outline face
    // serves them all.
    std::string key = target.family + '/' + std::to_string(weight) + (italic ? "/i" : "/r");

    const FaceFile* face = nullptr;
    if (auto it = matches_.find(key); it != matches_.end()) {
        face = it->second;
    } else {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(target.family.c_str()));
        // fontconfig has its own weight scale, where 400 becomes 80 and 700 becomes 200.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        // FcFontMatch expects the unset properties to be filled in first.
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config_, pattern, &result);
        FcChar8* file = nullptr;
        int index = 0;
        if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(found, FC_INDEX, 0, &index);
            // The file string belongs to the found pattern, so it must be copied, as open does
            // into FaceFile::path, before the pattern is destroyed.
            face = &open(reinterpret_cast<const char*>(file), index);
        }
        if (found)
            FcPatternDestroy(found);
        FcPatternDestroy(pattern);
        // Covers both no match and a matched file that FreeType could not open; face is never null
        // after this.
        if (!face || !face->ft)
            face = &fallback();
        matches_[key] = face;
    }
    // An alias keeps the name that was asked for: "Helvetica" is reported although Liberation Sans
    // is drawn.
    if (shown_name)
        *shown_name = target.shown_name.empty() ? face->family : target.shown_name;
    return *face;
}

// Rounds to nearest with halves away from zero: 7/2 gives 4 and -7/2 gives -4. A zero divisor
// gives 0.
int round_div(long long num, long long den) {
    if (den == 0)
        return 0;
    return static_cast<int>(std::llround(static_cast<double>(num) / static_cast<double>(den)));
}

// The average width of a font, in font units, by the classic weighting of the
// lower-case letters and the space (their frequency in English text). The
// OS/2 table's own figure averages every glyph of the font and says nothing
// about ordinary text; this one gives the familiar values (an 8-point sans
// serif is 5 pixels wide on average).
int weighted_average_width(FT_Face ft) {
    // In order a to z, then the space. The weights add up to 1000, which is the divisor at the
    // end; a changed weight must keep that total.
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    long long sum = 0;
    for (int i = 0; i < 27; ++i) {
        char32_t c = i < 26 ? static_cast<char32_t>('a' + i) : U' ';
        FT_UInt gi = FT_Get_Char_Index(ft, c);
        // Unscaled loading gives advances in font units, whatever pixel size the shared face was
        // last set to. A glyph that fails to load adds nothing to the sum.
        if (FT_Load_Glyph(ft, gi, FT_LOAD_NO_SCALE) != 0)
            continue;
        sum += static_cast<long long>(ft->glyph->advance.x >> 0) * kWeights[i];
    }
    return static_cast<int>(sum / 1000);
}

// A positive cell fixes the total height; a cell of 0 means the em was asked for and the height
// follows from ppem_y. Without an FT_Face the default, mostly zero, metrics come back.
FontMetrics measure(const FaceFile& face, const LOGFONTW& lf, int cell, int ppem_x, int ppem_y) {
    FontMetrics m;
    FT_Face ft = face.ft;
    if (!ft)
        return m;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    int upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    // Without an OS/2 table FreeType's own figures serve. Its descender is negative below the
    // baseline while usWinDescent is positive, hence the minus sign on the next line.
    int win_ascent = os2 ? os2->usWinAscent : ft->ascender;
    int win_descent = os2 ? os2->usWinDescent : -ft->descender;
    int win_total = std::max(1, win_ascent + win_descent);

    if (cell > 0) {
        m.ascent = round_div(static_cast<long long>(win_ascent) * cell, win_total);
        // Taking the remainder keeps ascent plus descent equal to the cell. With 900 and 300 units
        // in a cell of 10, the ascent is 7.5, rounded to 8, and the descent 2; rounding both would
        // give 8 + 3 = 11.
        m.descent = cell - m.ascent;
    } else {
        m.ascent = round_div(static_cast<long long>(win_ascent) * ppem_y, upem);
        m.descent = round_div(static_cast<long long>(win_descent) * ppem_y, upem);
    }
    m.height = m.ascent + m.descent;
    m.internal_leading = std::max(0, m.height - ppem_y);
    if (hhea) {
        int typo = hhea->Ascender - hhea->Descender;
        // Only the part of the line gap that the Windows ascent and descent do not already cover
        // remains as external leading: a gap of 100 with a win_total of 2300 and a typo of 2250
        // leaves 50 units.
        int gap = std::max(0, hhea->Line_Gap - (win_total - typo));
        m.external_leading = round_div(static_cast<long long>(gap) * ppem_y, upem);
        m.max_char_width =
            round_div(static_cast<long long>(hhea->advance_Width_Max) * ppem_x, upem);
    }
    m.ave_char_width =
        std::max(1, round_div(static_cast<long long>(weighted_average_width(ft)) * ppem_x, upem));
    // This is the weight of the matched file, which can differ from the requested lfWeight.
    m.weight = os2 ? os2->usWeightClass : (face.bold ? FW_BOLD : FW_NORMAL);
    m.italic = face.italic || lf.lfItalic;
    m.underline = lf.lfUnderline != 0;
    m.strikeout = lf.lfStrikeOut != 0;
    // In TEXTMETRIC the TMPF_FIXED_PITCH bit has the reverse of its name's meaning: it is set for
    // variable pitch.
    m.pitch_and_family = static_cast<BYTE>(
        TMPF_TRUETYPE | TMPF_VECTOR | (face.fixed_pitch ? 0 : TMPF_FIXED_PITCH) | face.family_bits);
    m.charset = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;

    // FreeType reports the underline by its centre line.
    int ul_size =
        std::max(1, round_div(static_cast<long long>(ft->underline_thickness) * ppem_y, upem));
    // FreeType's positions grow upwards, so the sign is flipped, and half the thickness is taken
    // off to get from the centre to the top. Position -200, thickness 100, 1000 units per em and
    // ppem_y 20 give (200 - 50) * 20 / 1000 = 3 pixels.
    int ul_top = round_div(
        (static_cast<long long>(-ft->underline_position) - ft->underline_thickness / 2) * ppem_y,
        upem);
    m.underline_size = ul_size;
    m.underline_offset =
        std::clamp(ul_top, std::min(1, m.descent), std::max(0, m.descent - ul_size));
    int st_pos = os2 ? os2->yStrikeoutPosition : upem / 4;
    int st_size = os2 ? os2->yStrikeoutSize : upem / 20;
    m.strikeout_size = std::max(1, round_div(static_cast<long long>(st_size) * ppem_y, upem));
    m.strikeout_offset = round_div(static_cast<long long>(st_pos) * ppem_y, upem);
    return m;
}

// Rendering is fixed per quality so the same program gives the same pixels
// everywhere: DEFAULT, DRAFT, PROOF and NONANTIALIASED quality are drawn
// monochrome with the hinting of the monochrome target (FT_LOAD_TARGET_MONO,
// FT_RENDER_MODE_MONO); ANTIALIASED and the CLEARTYPE qualities are drawn in
// grey levels with the light hinting target (FT_LOAD_TARGET_LIGHT,
// FT_RENDER_MODE_NORMAL). Embedded bitmaps are never used.
bool monochrome_quality(BYTE quality) {
    return quality != ANTIALIASED_QUALITY && quality != CLEARTYPE_QUALITY &&
           quality != CLEARTYPE_NATURAL_QUALITY;
}

FT_Int32 load_flags(bool mono) {
    // The hinting target has to agree with the render mode that render picks from the same flag.
    return FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
}

// The fonts' own instructions, as FreeType runs them, snap stems only
// downwards, which leaves the stems of a small bold face one pixel wide:
// bold text (the caption's) would look regular in monochrome. Such a glyph's
// picture comes from the auto-hinter, which snaps stems across as well; its
// advance stays the instructed one, so text measures as before.
bool autohint_picture(const FaceFile& face, bool mono) {
    return mono && face.bold;
}

std::unique_ptr<Glyph> render(const FaceFile& face, const GlyphKey& key) {
    auto g = std::make_unique<Glyph>();
    FT_Face ft = face.ft;
    if (!ft)
        return g;
    FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(key.ppem_x), static_cast<FT_UInt>(key.ppem_y));
    if (key.escapement) {
        double a = key.escapement * std::numbers::pi / 1800.0;
        FT_Matrix m;
        m.xx = static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536.0));
        m.xy = static_cast<FT_Fixed>(std::lround(-std::sin(a) * 65536.0));
        m.yx = static_cast<FT_Fixed>(std::lround(std::sin(a) * 65536.0));
        m.yy = m.xx;
        FT_Set_Transform(ft, &m, nullptr);
    }
    FT_Error err = FT_Load_Glyph(ft, key.index, load_flags(key.mono));
    const FT_Pos advance = ft->glyph->advance.x;
    if (!err && autohint_picture(face, key.mono))
        err = FT_Load_Glyph(ft, key.index, load_flags(key.mono) | FT_LOAD_FORCE_AUTOHINT);
    if (!err)
        err = FT_Render_Glyph(ft->glyph, key.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
    if (key.escapement)
        FT_Set_Transform(ft, nullptr, nullptr);
    if (err)
        return g;
    FT_GlyphSlot slot = ft->glyph;
    g->advance = static_cast<int>((advance + 32) >> 6);
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->width = static_cast<int>(slot->bitmap.width);
    g->rows = static_cast<int>(slot->bitmap.rows);
    g->abc_a = g->width ? g->left : 0;
    g->abc_b = g->width;
    g->coverage.resize(static_cast<std::size_t>(g->width) * static_cast<std::size_t>(g->rows));
    for (int y = 0; y < g->rows; ++y) {
        const unsigned char* src = slot->bitmap.buffer + y * slot->bitmap.pitch;
        std::uint8_t* dst = g->coverage.data() + static_cast<std::size_t>(y) * g->width;
        if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < g->width; ++x)
                dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            std::memcpy(dst, src, static_cast<std::size_t>(g->width));
        }
    }
    return g;
}

} // namespace

// The face is kept by reference and belongs to the Engine. The double modulo brings negative
// angles into range: -900 becomes 2700, and 4500 becomes 900.
RealizedFont::RealizedFont(const FaceFile& face, const LOGFONTW& lf, int ppem_x, int ppem_y,
                           const FontMetrics& metrics, std::u16string face_name)
    : face_(face), metrics_(metrics), face_name_(std::move(face_name)), ppem_x_(ppem_x),
      ppem_y_(ppem_y), escapement_(((lf.lfEscapement % 3600) + 3600) % 3600),
      mono_(monochrome_quality(lf.lfQuality)) {}

// Tries the font's direct slot, then the shared cache, and renders only when both miss. The
// reference holds until trim_glyph_cache flushes.
const Glyph& RealizedFont::lookup(char16_t c, bool rotated, bool by_index) {
    Engine& e = Engine::get();
    std::vector<const Glyph*>& fast = rotated ? fast_drawn_ : fast_upright_;
    // Must come before any slot is read: after a flush the old pointers lead to freed glyphs. It
    // also gives the two tables their 256 entries on first use.
    if (epoch_ != e.epoch_) {
        fast_upright_.assign(256, nullptr);
        fast_drawn_.assign(256, nullptr);
        epoch_ = e.epoch_;
    }
    // Glyph indices stay out of the slots because index 65 and the character 'A' (65) would
    // otherwise share one.
    bool fast_slot = c < 256 && !by_index;
    if (fast_slot && fast[c])
        return *fast[c];
    // Control characters have no glyph of their own; they show the font's
    // missing-glyph box, as in the original system's outline fonts.
    FT_UInt index = by_index ? c : face_.ft && c >= 0x20 ? FT_Get_Char_Index(face_.ft, c) : 0;
    // An index passed by the caller can lie beyond the font's glyphs; it then shows the
    // missing-glyph box.
    if (face_.ft && index >= static_cast<FT_UInt>(face_.ft->num_glyphs))
        index = 0;
    GlyphKey key{face_.id, ppem_x_, ppem_y_, rotated ? escapement_ : 0, mono_, index};
    auto it = e.glyphs_.find(key);
    if (it == e.glyphs_.end()) {
        std::unique_ptr<Glyph> g = render(face_, key);
        ++e.renders_;
        // Only adds to the total and never flushes, so glyphs already handed out during a text run
        // stay valid.
        e.glyph_bytes_ += g->coverage.size() + sizeof(Glyph);
        it = e.glyphs_.emplace(key, std::move(g)).first;
    }
    const Glyph* g = it->second.get();
    if (fast_slot)
        fast[c] = g;
    return *g;
}

// Asks the character map directly, without the special case lookup makes for control characters.
unsigned RealizedFont::glyph_index(char16_t c) const {
    return face_.ft ? FT_Get_Char_Index(face_.ft, c) : 0;
}

const Glyph& RealizedFont::upright(char16_t c, bool by_index) {
    return lookup(c, false, by_index);
}

// Without an escapement this gives the same cached glyph as upright.
const Glyph& RealizedFont::drawn(char16_t c, bool by_index) {
    return lookup(c, escapement_ != 0, by_index);
}

const FaceFile& match_face(const LOGFONTW& lf) {
    return Engine::get().match(lf, nullptr);
}

std::shared_ptr<RealizedFont> realize_font(const LOGFONTW& lf, int device_height,
                                           int device_width) {
    Engine& e = Engine::get();
    // Two LOGFONTs share an entry only when all their bytes agree, including those after the face
    // name's terminator.
    std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    key.append(reinterpret_cast<const char*>(&device_height), sizeof device_height);
    key.append(reinterpret_cast<const char*>(&device_width), sizeof device_width);
    if (auto it = e.realized_.find(key); it != e.realized_.end())
        return it->second;

    std::u16string shown;
    const FaceFile& face = e.match(lf, &shown);
    int upem = face.ft && face.ft->units_per_EM ? face.ft->units_per_EM : 2048;
    // These stand in when there is no face or OS/2 table: the cell then equals the em and the
    // average character is half an em wide.
    int win_total = upem;
    int avg_units = upem / 2;
    if (face.ft) {
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.ft, FT_SFNT_OS2)))
            win_total = std::max(1, os2->usWinAscent + os2->usWinDescent);
        avg_units = std::max(1, weighted_average_width(face.ft));
    }
    // Negative: the em height; positive: the cell height (ascent + descent).
    int cell = 0;
    int ppem_y = 0;
    // A height of -13 gives an em of 13 pixels and leaves cell at 0, which tells measure to derive
    // the height from the em.
    if (device_height < 0) {
        ppem_y = std::min(-device_height, kMaxPixels);
    } else {
        cell = std::min(device_height == 0 ? kDefaultCellHeight : device_height, kMaxPixels);
        // Scales the cell down to the em: a cell of 16 with 2048 units per em and a win_total of
        // 2288 gives 14.3, so 14.
        ppem_y = std::max(1, round_div(static_cast<long long>(cell) * upem, win_total));
    }
    ppem_y = std::max(1, ppem_y);
    int ppem_x = ppem_y;
    // A width asks for that average character width, so the horizontal em is scaled to fit: 5
    // pixels with 2048 units per em and an average of 1024 gives 10. Zero keeps the natural
    // proportions.
    if (device_width != 0) {
        long long w = std::min(std::abs(device_width), kMaxPixels);
        ppem_x = std::clamp(round_div(w * upem, avg_units), 1, kMaxPixels);
    }
    FontMetrics metrics = measure(face, lf, cell, ppem_x, ppem_y);
    auto font = std::make_shared<RealizedFont>(face, lf, ppem_x, ppem_y, metrics, shown);
    if (e.realized_.size() >= kRealizedCacheEntries)
        e.realized_.clear();
    e.realized_.emplace(std::move(key), font);
    return font;
}

std::vector<std::u16string> installed_faces() {
    std::vector<std::u16string> names;
    for (const Alias& a : kAliases)
        names.emplace_back(a.name);
    std::sort(names.begin(), names.end(),
              [](const std::u16string& a, const std::u16string& b) { return lower(a) < lower(b); });
    return names;
}

void trim_glyph_cache() {
    Engine& e = Engine::get();
    if (e.glyph_bytes_ <= kGlyphCacheBytes)
        return;
    e.glyphs_.clear();
    e.glyph_bytes_ = 0;
    // Must go with the clear above, since it is what tells realised fonts that their direct slots
    // are stale.
    ++e.epoch_;
}

std::uint64_t glyph_renders() {
    return Engine::get().renders_;
}

} // namespace kestrel::gdi
