// TFont and the font cache.
#include "source/classes/font.h"

#include "runtime/lib/functions.h"
#include "runtime/lib/numbers.h"
#include "runtime/lib/text.h"
#include "source/winapi/fonts.h"
#include "source/winapi/handles.h"
#include "source/winapi/resources.h"

#include <win32/winuser.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// One face name that stands for a GDI stock object; stock is the number handed to GetStockObject
// once the name has matched.
struct StockFont {
    const char* name;
    int stock;
};
constexpr std::array<StockFont, 6> kStockFonts = {{
    {"OEM_FIXED_FONT", OEM_FIXED_FONT},
    {"ANSI_FIXED_FONT", ANSI_FIXED_FONT},
    {"ANSI_VAR_FONT", ANSI_VAR_FONT},
    {"SYSTEM_FONT", SYSTEM_FONT},
    {"DEVICE_DEFAULT_FONT", DEVICE_DEFAULT_FONT},
    {"SYSTEM_FIXED_FONT", SYSTEM_FIXED_FONT},
}};

// The members two fonts must share to be one font.
constexpr std::array<TFont::Slot, 15> kKey = {
    TFont::kInpHeight, TFont::kInpWidth,    TFont::kEscapement,   TFont::kOrientation,
    TFont::kWeight,    TFont::kItalic,      TFont::kUnderline,    TFont::kBold,
    TFont::kStrikeOut, TFont::kCharSet,     TFont::kOutPrecision, TFont::kClipPrecision,
    TFont::kQuality,   TFont::kPitchFamily, TFont::kFaceName,
};

// The description array's order.
constexpr std::array<TFont::Slot, 14> kDescription = {
    TFont::kInpHeight,   TFont::kInpWidth,     TFont::kEscapement,    TFont::kOrientation,
    TFont::kWeight,      TFont::kItalic,       TFont::kUnderline,     TFont::kStrikeOut,
    TFont::kCharSet,     TFont::kOutPrecision, TFont::kClipPrecision, TFont::kQuality,
    TFont::kPitchFamily, TFont::kFaceName,
};

// The result is a reference to one of the two arguments. When the fallback is a temporary, as in
// New's or_default(a[2], Value(14)), it has to be copied within the same statement, before the
// temporary dies.
const Value& or_default(const Value& v, const Value& fallback) {
    return v.is_nil() ? fallback : v;
}

// The face is upper-cased first, so "system_font" finds SYSTEM_FONT. A face that is not in the
// table gives -1, and New therefore tests for >= 0 rather than for non-zero.
int stock_font_of(std::string_view face) {
    const std::string name = rt::lib::upper(face);
    for (const StockFont& s : kStockFonts)
        if (name == s.name)
            return s.stock;
    return -1;
}

// Leading blanks are stripped so that the number sits directly after its comma or keyword in the
// source text that cGenPrg builds.
std::string number_text(const Value& v) {
    return rt::lib::ltrim(rt::str(v));
}

const char* logical_text(const Value& v) {
    return v.logical() ? ".t." : ".f.";
}

// The font dialog is reached by name: it comes with the common dialogs.
// Until it is there, asking the user is a cancelled dialog.
Value ask_user_for_font() {
    if (!rt::find_function("CHOOSEFONT"))
        return Value();
    return rt::call_function("CHOOSEFONT", {Value(), Value(0)});
}

} // namespace

// The state is built on the first call, so code that runs during static initialisation can use the
// cache without depending on the order in which source files are initialised.
FontState& font_state() {
    static FontState state;
    return state;
}

// The lambda initialises a local static, so the class is defined once and later calls return the
// same reference. The sizes appear twice, as nHeight and _nHeight and as nWidth and _nWidth, and
// both names lead to one method that tells reading from writing by its argument.
rt::Class& TFont::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TFont", nullptr, &rt::factory_of<TFont>);
        base_ = c.add_data("cFaceName");
        c.add_data("hFont");
        c.add_data("hFontOld");
        c.add_data("lBold", Value(), 'L');
        c.add_data("lItalic", Value(), 'L');
        c.add_data("lUnderline", Value(), 'L');
        c.add_data("lStrikeOut", Value(), 'L');
        c.add_data("nInpHeight", Value(), 'N');
        c.add_data("nInpWidth", Value(), 'N');
        c.add_data("nEscapement", Value(), 'N');
        c.add_data("nOrientation", Value(), 'N');
        c.add_data("nWeight", Value(), 'N');
        c.add_data("nCharSet", Value(), 'N');
        c.add_data("nOutPrecision", Value(), 'N');
        c.add_data("nClipPrecision", Value(), 'N');
        c.add_data("nQuality", Value(), 'N');
        c.add_data("nPitchFamily", Value(), 'N');
        c.add_data("nCount", Value(), 'N');
        c.add_data("lDestroy", Value(), 'L');
        c.add_data("lNew", Value(), 'L');
        c.add_class_data("aProperties",
                         Value::array({"cFaceName", "lBold", "lItalic", "lUnderline", "lStrikeOut",
                                       "nOrientation", "nWeight", "nCharSet"}));
        KESTREL_METHOD(c, TFont, New);
        KESTREL_METHOD(c, TFont, End);
        KESTREL_METHOD(c, TFont, Release);
        KESTREL_METHOD(c, TFont, Activate);
        KESTREL_METHOD(c, TFont, DeActivate);
        KESTREL_METHOD(c, TFont, nSize);
        KESTREL_METHOD(c, TFont, nHeight);
        KESTREL_METHOD(c, TFont, nWidth);
        // Assignment forms of the two computed sizes.
        c.add_method("_nHeight",
                     [](rt::Object& self, Args a) { return static_cast<TFont&>(self).nHeight(a); });
        c.add_method("_nWidth",
                     [](rt::Object& self, Args a) { return static_cast<TFont&>(self).nWidth(a); });
        KESTREL_METHOD(c, TFont, Modify);
        KESTREL_METHOD(c, TFont, Bold);
        KESTREL_METHOD(c, TFont, Italic);
        KESTREL_METHOD(c, TFont, Underline);
        KESTREL_METHOD(c, TFont, StrikeOut);
        KESTREL_METHOD(c, TFont, Escapement);
        KESTREL_METHOD(c, TFont, Rotate);
        KESTREL_METHOD(c, TFont, cGenPrg);
        c.add_method("==", &TFont::Equals);
        return c;
    }();
    return c;
}

namespace {
// The comma expression calls klass() for its effect while statics are being initialised; the bool
// merely gives that call something to initialise.
const bool registered = (TFont::klass(), true);
} // namespace

// The object that comes back need not be the one instantiated here: New answers with a cached font
// when an equal one exists, and the fresh object is then dropped. For that reason the result is
// taken from what New returns.
rt::Ref<TFont> TFont::make(Args args) {
    static const rt::Symbol kNew = rt::intern("New");
    const Value made = rt::send(Value(klass().instantiate()), kNew, args);
    return rt::Ref<TFont>(rt::object_cast<TFont>(made));
}

HFONT TFont::font() const {
    return value_handle<HFONT>(member(kHFont));
}
int TFont::count() const {
    return static_cast<int>(member(kCount).as_int());
}
// True for a font made by create_font, which End must delete; false for a stock font, whose handle
// belongs to the system.
bool TFont::created() const {
    return member(kDestroy).logical();
}

// Compares the values in kKey only. The handle, the use count and the lNew flag stay out of it, so
// a font that New has just filled in can be compared with cached ones before it has a handle.
bool TFont::same_as(const TFont& other) const {
    return std::all_of(kKey.begin(), kKey.end(),
                       [&](Slot s) { return member(s).same(other.member(s)); });
}

// Builds the array that create_font takes, in the order New also uses to read the font dialog's
// answer. The bold flag is not part of it: boldness reaches GDI through the weight alone, so the
// two have to be kept in step.
Value TFont::description() const {
    Value d = Value::array(kDescription.size());
    for (std::size_t i = 0; i < kDescription.size(); ++i)
        (*d.array_ptr())[i] = member(kDescription[i]);
    return d;
}

// Works in three stages: fill the key members from the dialog or the arguments, look for an equal
// font in the cache, and only then obtain a handle. Every adjustment of face, height or weight has
// to come before the lookup, or equal requests would stop sharing one font. Callers must keep the
// returned value, which may be a different object from the one New was sent to.
Value TFont::New(Args a) {
    const Value zero(0);
    Value face = or_default(a[0], Value("SYSTEM_FONT"));
    Value height = or_default(a[2], Value(14));
    const bool bold = a[4].logical();
    Value weight = or_default(a[7], zero);
    const Value& device = a[15];
    if (member(kCount).is_nil())
        member(kCount) = 0;
    if (member(kDestroy).is_nil())
        member(kDestroy) = true;

    // SYSTAHOMA is an alias for TAHOMA with a minimum size: a height of -11 becomes -12, while
    // -12, 0 and positive heights pass unchanged. The alias is replaced here, so the font is
    // cached under TAHOMA and shared with requests that name that face directly.
    if (face.is_string() && rt::lib::upper(face.str()) == "SYSTAHOMA") {
        if (height.as_double() < 0 && height.as_double() > -12)
            height = Value(-12);
        face = Value("TAHOMA");
    }

    Value chosen;
    // The dialog's answer is used only if it is an array of sufficient length with a string in the
    // face name's place, index 13. A cancelled dialog or an answer of another shape falls back to
    // the arguments.
    if (a[3].logical()) {
        chosen = ask_user_for_font();
        const rt::Array* c = chosen.array_ptr();
        if (!c || c->size() < kFontDescriptionSize || !(*c)[13].is_string())
            chosen = Value();
    }

    // A missing weight is 0 at this point, so a bold request ends up with 0 | 700 = 700. The
    // variants made by modified() pass no weight and rely on this.
    if (bold)
        weight = Value(weight.as_int() | 700);

    if (const rt::Array* c = chosen.array_ptr()) {
        for (std::size_t i = 0; i < kDescription.size(); ++i)
            member(kDescription[i]) = (*c)[i];
        // Bold is what the weight says: semibold and heavier. Light weights
        // are not bold although they differ from normal.
        member(kBold) = is_bold_weight(static_cast<long>((*c)[4].as_int()));
    } else {
        member(kFaceName) = face;
        member(kInpWidth) = or_default(a[1], zero);
        member(kInpHeight) = height;
        member(kBold) = bold;
        member(kEscapement) = or_default(a[5], zero);
        member(kOrientation) = or_default(a[6], zero);
        member(kWeight) = weight;
        member(kItalic) = a[8].logical();
        member(kUnderline) = a[9].logical();
        member(kStrikeOut) = a[10].logical();
        member(kCharSet) = or_default(a[11], zero);
        member(kOutPrecision) = or_default(a[12], zero);
        member(kClipPrecision) = or_default(a[13], zero);
        member(kQuality) = or_default(a[14], zero);
        member(kPitchFamily) = or_default(a[16], zero);
    }
    member(kHFontOld) = 0;

    // With a device, the height counts as points and is converted to that device's pixels: 12
    // points at 600 pixels per inch give 600 / 72 * 12 = 100. The scaled height goes into the key,
    // so the same point size on devices of different resolution makes separate fonts.
    if (!device.is_nil()) {
        const Value ppi = rt::send(device, "nLogPixelY");
        member(kInpHeight) = (ppi / Value(72.0)) * member(kInpHeight);
    }

    // A hit adds one use to the cached font, which the caller has to give back with its own End. A
    // font that End could not delete is still listed with a count of 0, and a matching request
    // brings it back into use with a count of 1.
    for (const rt::Ref<TFont>& f : font_state().fonts) {
        if (!f->same_as(*this))
            continue;
        f->member(kCount) = Value(f->count() + 1);
        f->member(kNew) = false;
        return Value(f);
    }

    const Value& name = member(kFaceName);
    // A stock font never enters the cache, so each request gets its own object around the shared
    // system handle. The height, width and bold flag asked for are overwritten with the measured
    // ones, and lDestroy is false so that End leaves the handle alone.
    if (const int stock = name.is_string() ? stock_font_of(name.str()) : -1; stock >= 0) {
        const HFONT h = static_cast<HFONT>(GetStockObject(stock));
        member(kHFont) = handle_value(h);
        const FontInfo info = get_font_info(h);
        member(kInpHeight) = Value(info.height);
        member(kInpWidth) = Value(info.average_width);
        member(kBold) = info.bold;
        member(kDestroy) = false;
        member(kCount) = Value(count() + 1);
        member(kNew) = true;
        return self_value();
    }

    member(kHFont) = handle_value(create_font(description()));
    member(kDestroy) = true;
    member(kCount) = Value(count() + 1);
    member(kNew) = true;
    Value self = self_value();
    // The cache holds a counted reference, so the font outlives a caller that merely drops its
    // own. It leaves the list through End or a reset, not through the last outside reference going
    // away.
    font_state().fonts.push_back(rt::Ref<TFont>(this));
    return self;
}

// Gives up one use. The GDI font is deleted before the object leaves the cache, so that a failed
// deletion can leave it listed.
Value TFont::End(Args) {
    Value& n = member(kCount);
    if (n.is_nil())
        return {};
    n = Value(n.as_int() - 1);
    const HFONT h = font();
    // Stock fonts stop here whatever their count. So does an End that comes after the last one:
    // the handle has been set to 0 by then, and nothing is deleted twice.
    if (n.as_int() >= 1 || !h || !created())
        return {};
    if (!delete_object(h)) {
        // Kept in the cache with its count at 0: the font still exists.
        const Value items[] = {Value("DeleteObject( ::hFont ) failed from TFont:End()"),
                               member(kHFont), member(kCount), member(kDestroy)};
        log_file("resources.txt", items);
        return {};
    }
    // The cache may hold the last reference to this object.
    rt::Ref<TFont> keep(this);
    auto& fonts = font_state().fonts;
    // The entry is found by address, not by same_as, because the object to remove is the very one
    // whose handle has just been deleted.
    const auto it = std::find_if(fonts.begin(), fonts.end(),
                                 [this](const rt::Ref<TFont>& f) { return f.get() == this; });
    if (it != fonts.end())
        fonts.erase(it);
    member(kHFont) = 0;
    member(kCount) = 0;
    return {};
}

Value TFont::Release(Args args) {
    return End(args);
}

// Selects the font into the device context and remembers the one it displaced, which is also
// returned. There is a single place to remember it per object, and cached fonts are shared, so a
// second Activate before DeActivate overwrites the first remembered handle. A null context stores
// 0, which DeActivate then ignores.
Value TFont::Activate(Args a) {
    const HDC dc = value_handle<HDC>(a[0]);
    const HGDIOBJ old = dc ? SelectObject(dc, font()) : nullptr;
    member(kHFontOld) = handle_value(old);
    return handle_value(old);
}

Value TFont::DeActivate(Args a) {
    const HDC dc = value_handle<HDC>(a[0]);
    const HGDIOBJ old = value_handle<HGDIOBJ>(member(kHFontOld));
    if (dc && old)
        SelectObject(dc, old);
    return {};
}

// Converts the height to points at the screen's vertical resolution; the minus sign makes the
// usual negative heights come out positive. At 96 pixels per inch, -12 gives exactly 9, -11 gives
// 8.25 and returns 8, and -13 gives 9.75 and returns 10. Without a usable screen resolution the
// answer is 0, which also avoids dividing by zero.
Value TFont::nSize(Args) {
    HDC screen = GetDC(nullptr);
    const int ppi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    if (ppi <= 0)
        return Value(0);
    const double p = -member(kInpHeight).as_double() * 72.0 / ppi;
    const double fraction = p - static_cast<double>(static_cast<std::int64_t>(p));
    // Sizes land on quarter points: a quarter rounds down, anything else up.
    if (fraction == 0.25)
        return Value(p - 0.25);
    if (fraction != 0)
        return Value(p + 0.25);
    return Value(p);
}

// With a non-nil argument this stores the height as given and returns it; the GDI font already
// made is not rebuilt. Without one it returns the size without its sign, so -12 reads as 12, and a
// height never set becomes 0.
Value TFont::nHeight(Args a) {
    if (a.pcount() > 0 && !a[0].is_nil())
        return member(kInpHeight) = a[0];
    Value& h = member(kInpHeight);
    if (h.is_nil())
        h = 0;
    return h.as_double() < 0 ? -h : h;
}

Value TFont::nWidth(Args a) {
    if (a.pcount() > 0 && !a[0].is_nil())
        return member(kInpWidth) = a[0];
    const Value& w = member(kInpWidth);
    // No width asked for: the average width of a typical face.
    if (w.is_number() && w.as_double() == 0)
        return nHeight({}) * Value(0.44);
    return w;
}

// Makes a variant through New, with nil meaning "keep this font's value". This font keeps its own
// use count, and the result is a separate use that needs its own End. The list follows New's
// argument order: the false keeps the font dialog closed, and the empty value before the pitch
// family is the device, left out so that a height already scaled is not scaled again.
Value TFont::modified(const Value& height, const Value& bold, const Value& italic,
                      const Value& underline, const Value& strike_out, const Value& escapement) {
    auto mine = [this](const Value& v, Slot s) { return v.is_nil() ? member(s) : v; };
    // The width goes back to 0 and the weight follows the bold flag alone.
    return Value(make({member(kFaceName), Value(0), mine(height, kInpHeight), Value(false),
                       mine(bold, kBold), mine(escapement, kEscapement), member(kOrientation),
                       Value(), mine(italic, kItalic), mine(underline, kUnderline),
                       mine(strike_out, kStrikeOut), member(kCharSet), member(kOutPrecision),
                       member(kClipPrecision), member(kQuality), Value(), member(kPitchFamily)}));
}

Value TFont::Modify(Args a) {
    return modified(a[0], a[1], a[2], a[3], a[4], a[5]);
}

namespace {
// Lets Bold() and its siblings switch a style on when called without an argument, while an
// explicit false still switches it off. They fill the earlier positions with nil, so Modify keeps
// those values.
Value on_or_true(const Value& v) {
    return v.is_nil() ? Value(true) : v;
}
} // namespace

Value TFont::Bold(Args a) {
    return Modify({Value(), on_or_true(a[0])});
}
Value TFont::Italic(Args a) {
    return Modify({Value(), Value(), on_or_true(a[0])});
}
Value TFont::Underline(Args a) {
    return Modify({Value(), Value(), Value(), on_or_true(a[0])});
}
Value TFont::StrikeOut(Args a) {
    return Modify({Value(), Value(), Value(), Value(), on_or_true(a[0])});
}

// The angle is absolute, in tenths of a degree, and is reduced modulo a full turn of 3600: 4500
// becomes 900. Without an argument the font's present angle is used.
Value TFont::Escapement(Args a) {
    const Value angle = a[0].is_nil() ? member(kEscapement) : a[0];
    const Value turned(rt::lib::mod_number(angle.as_double(), 3600));
    return Modify({Value(), Value(), Value(), Value(), Value(),
                   Value::integer(static_cast<std::int64_t>(turned.as_double()))});
}

// The angle here is relative, a quarter turn of 900 by default. Negative sums are raised into
// range first, so 0 turned by -900 becomes 2700; sums past a full turn are left to Escapement,
// where 3000 + 900 = 3900 becomes 300.
Value TFont::Rotate(Args a) {
    const std::int64_t angle = a[0].is_nil() ? 900 : a[0].as_int();
    std::int64_t e = member(kEscapement).as_int() + angle;
    while (e < 0)
        e += 3600;
    return Escapement({Value::integer(e)});
}

Value TFont::cGenPrg(Args a) {
    const std::string name = a[0].is_string() ? a[0].to_std_string() : "oFont";
    const bool bold = member(kBold).logical();
    const Value& weight = member(kWeight);
    // A bold font of weight 700 says so with BOLD alone.
    const Value w = bold && weight.as_int() == 700 ? Value(0) : weight;
    // The DEFINE FONT form has no clause for any of these members, so it is chosen only when all
    // of them are empty; otherwise the full constructor call is written.
    const bool plain = rt::empty(member(kOrientation)) && rt::empty(member(kStrikeOut)) &&
                       rt::empty(member(kCharSet)) && rt::empty(member(kOutPrecision)) &&
                       rt::empty(member(kClipPrecision)) && rt::empty(member(kQuality));
    const std::string face = member(kFaceName).to_std_string();
    if (plain) {
        std::string t = "DEFINE FONT " + name + " NAME '" + face + "' " + " SIZE " +
                        number_text(member(kInpWidth)) + "," + number_text(member(kInpHeight));
        if (bold)
            t += " BOLD";
        if (member(kItalic).logical())
            t += " ITALIC";
        if (member(kUnderline).logical())
            t += " UNDERLINE";
        if (!rt::empty(member(kPitchFamily)))
            t += " PITCHFAMILY " + number_text(member(kPitchFamily));
        if (!rt::empty(w))
            t += " WEIGHT " + number_text(w);
        if (!rt::empty(member(kEscapement)))
            t += " ESCAPEMENT " + number_text(member(kEscapement));
        return Value(t);
    }
    // The positions must match New's arguments one for one. The literal .f. is the flag that would
    // open the font dialog, and the empty place between the last two commas is the device.
    std::string t = name + " := TFont():New( '" + face + "', " + number_text(nWidth({})) + ", " +
                    number_text(nHeight({})) + ", .f., " + logical_text(member(kBold)) + ", " +
                    number_text(member(kEscapement)) + ", " + number_text(member(kOrientation)) +
                    ", " + number_text(member(kWeight)) + ", " + logical_text(member(kItalic)) +
                    ", " + logical_text(member(kUnderline)) + ", " +
                    logical_text(member(kStrikeOut)) + ", " + number_text(member(kCharSet)) + "," +
                    number_text(member(kOutPrecision)) + ", " +
                    number_text(member(kClipPrecision)) + ", " + number_text(member(kQuality)) +
                    ",, " + number_text(member(kPitchFamily)) + " )";
    return Value(t);
}

// Anything that is not a TFont compares unequal, and so does a font of a derived class with the
// same values, because the class names must match too.
Value TFont::Equals(Args a) {
    const TFont* other = rt::object_cast<TFont>(a[0]);
    return other && other->class_name() == class_name() && same_as(*other);
}

// The list is moved out first, so the cache is already empty while the fonts are taken apart and
// the local copy keeps them alive. Clearing each handle matters for objects still referenced
// elsewhere: a later End on one of them finds no handle and deletes nothing.
void FontState::reset() {
    const std::vector<rt::Ref<TFont>> held = std::move(fonts);
    fonts.clear();
    for (const rt::Ref<TFont>& f : held) {
        if (f->created())
            delete_object(f->font());
        f->member(TFont::kHFont) = 0;
        f->member(TFont::kCount) = 0;
    }
}

} // namespace kestrel
