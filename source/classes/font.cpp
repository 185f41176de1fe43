// TFont and the font cache.
#include "source/classes/font.h"

#include "runtime/lib/functions.h"
#include "runtime/lib/numbers.h"
#include "runtime/lib/text.h"
#include "source/function/valtochar.h"
#include "source/winapi/fonts.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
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

// Makes font objects over GDI handles and shares them: a request whose members match a font
// already in the cache gets that same object back with its count raised. New settles its
// arguments, scales the height for a device, searches the cache, and only after a miss takes a
// stock font or creates one and caches it. End lowers the count and deletes a created handle when
// no user is left; FontState::reset empties the whole cache at once. The style methods go back
// through New with one property changed, so they answer a counted font and leave this one's
// members alone.
struct StockFont {
    const char* name;
    int stock;
};
// Names must be in upper case here, since the face asked for is raised to upper case and then
// compared exactly.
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
    TFont::k_nInpHeight, TFont::k_nInpWidth,    TFont::k_nEscapement,   TFont::k_nOrientation,
    TFont::k_nWeight,    TFont::k_lItalic,      TFont::k_lUnderline,    TFont::k_lBold,
    TFont::k_lStrikeOut, TFont::k_nCharSet,     TFont::k_nOutPrecision, TFont::k_nClipPrecision,
    TFont::k_nQuality,   TFont::k_nPitchFamily, TFont::k_cFaceName,
};

// The description array's order.
constexpr std::array<TFont::Slot, 14> kDescription = {
    TFont::k_nInpHeight,   TFont::k_nInpWidth,     TFont::k_nEscapement,    TFont::k_nOrientation,
    TFont::k_nWeight,      TFont::k_lItalic,       TFont::k_lUnderline,     TFont::k_lStrikeOut,
    TFont::k_nCharSet,     TFont::k_nOutPrecision, TFont::k_nClipPrecision, TFont::k_nQuality,
    TFont::k_nPitchFamily, TFont::k_cFaceName,
};

// The match ignores case, so "System_Font" finds SYSTEM_FONT. A miss is -1, which cannot be
// mistaken for a stock index because those are not negative.
int stock_font_of(std::string_view face) {
    const std::string name = rt::lib::upper(face);
    for (const StockFont& s : kStockFonts)
        if (name == s.name)
            return s.stock;
    return -1;
}

// Spells a logical as source text for cGenPrg.
const char* logical_text(const Value& v) {
    return v.logical() ? ".t." : ".f.";
}

// The font dialog is reached by name (it belongs to the common dialogs);
// while it is not registered, asking the user is a cancelled dialog.
Value ask_user_for_font() {
    return call_if_registered("CHOOSEFONT", {Value(), Value(0)});
}

} // namespace

// A function-local static is built on first use, so the cache is ready even when a font is made
// during static initialization.
FontState& font_state() {
    static FontState state;
    return state;
}

rt::Class& TFont::klass() {
    // The lambda runs once. It sets base_ before any object exists, and every member() access by
    // slot counts from base_.
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TFont", nullptr, &rt::factory_of<TFont>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TFONT_DATA);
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
        // Lets script code compare two fonts by their members with ==, not by identity.
        c.add_method("==", &TFont::Equals);
        return c;
    }();
    return c;
}

namespace {
// Calling klass() during static initialization registers the class before any font has been asked
// for.
const bool registered = (TFont::klass(), true);
} // namespace

rt::Ref<TFont> TFont::make(Args args) {
    return make_by_new<TFont>(args);
}

// A TFont is read directly. Any other value is sent hFont, so an object of another class that
// answers that message can serve as a font too.
HFONT font_handle(const Value& font) {
    if (const TFont* f = rt::object_cast<TFont>(font))
        return f->font();
    return value_handle<HFONT>(send_if_answered(font, "hFont"));
}

HFONT TFont::font() const {
    return value_handle<HFONT>(member(k_hFont));
}
int TFont::count() const {
    return static_cast<int>(member(k_nCount).as_int());
}
// True when the handle came from create_font and is this object's to delete; false for a stock
// font.
bool TFont::created() const {
    return member(k_lDestroy).logical();
}

// All fifteen key members must agree. The heights compared are those stored after device scaling,
// so one face at one nominal size gives separate fonts for a screen and a printer of different
// resolution.
bool TFont::same_as(const TFont& other) const {
    return std::all_of(kKey.begin(), kKey.end(),
                       [&](Slot s) { return member(s).same(other.member(s)); });
}

// The array has no bold flag: index 4 is the weight and index 13 the face, the same places New
// reads in the font dialog's answer.
Value TFont::description() const {
    Value d = Value::array(kDescription.size());
    for (std::size_t i = 0; i < kDescription.size(); ++i)
        (*d.array_ptr())[i] = member(kDescription[i]);
    return d;
}

// Use the object this answers, not the one it was sent to: on a cache hit the answer is the older,
// shared font, and this object is left without a handle. Each call that answers a font adds one to
// its count and needs one End.
Value TFont::New(Args a) {
    const Value zero(0);
    Value face = or_default(a[0], Value("SYSTEM_FONT"));
    Value height = or_default(a[2], Value(14));
    const bool bold = a[4].logical();
    Value weight = or_default(a[7], zero);
    const Value& device = a[15];
    if (member(k_nCount).is_nil())
        member(k_nCount) = 0;
    if (member(k_lDestroy).is_nil())
        member(k_lDestroy) = true;

    // SYSTAHOMA is an alias for TAHOMA with a minimum size for negative heights: -8 becomes -12,
    // while -14 and positive heights pass unchanged. It is replaced before the cache search, so
    // both names share one font.
    if (face.is_string() && rt::lib::upper(face.str()) == "SYSTAHOMA") {
        if (height.as_double() < 0 && height.as_double() > -12)
            height = Value(-12);
        face = Value("TAHOMA");
    }

    Value chosen;
    // The dialog is opened only on request. An answer that is no array, is too short or has no
    // face string counts as cancelled, and the font is then made from the arguments.
    if (a[3].logical()) {
        chosen = ask_user_for_font();
        const rt::Array* c = chosen.array_ptr();
        if (!c || c->size() < kFontDescriptionSize || !(*c)[13].is_string())
            chosen = Value();
    }

    // Bold reaches GDI only through the weight, as the description carries no bold flag. A weight
    // left at 0 becomes 700.
    if (bold)
        weight = Value(weight.as_int() | 700);

    // A font chosen in the dialog replaces the arguments altogether, including the bold and weight
    // worked out above.
    if (const rt::Array* c = chosen.array_ptr()) {
        for (std::size_t i = 0; i < kDescription.size(); ++i)
            member(kDescription[i]) = (*c)[i];
        // Bold is what the weight says: semibold and heavier. Light weights
        // are not bold although they differ from normal.
        member(k_lBold) = is_bold_weight(static_cast<long>((*c)[4].as_int()));
    } else {
        member(k_cFaceName) = face;
        member(k_nInpWidth) = or_default(a[1], zero);
        member(k_nInpHeight) = height;
        member(k_lBold) = bold;
        member(k_nEscapement) = or_default(a[5], zero);
        member(k_nOrientation) = or_default(a[6], zero);
        member(k_nWeight) = weight;
        member(k_lItalic) = a[8].logical();
        member(k_lUnderline) = a[9].logical();
        member(k_lStrikeOut) = a[10].logical();
        member(k_nCharSet) = or_default(a[11], zero);
        member(k_nOutPrecision) = or_default(a[12], zero);
        member(k_nClipPrecision) = or_default(a[13], zero);
        member(k_nQuality) = or_default(a[14], zero);
        member(k_nPitchFamily) = or_default(a[16], zero);
    }
    member(k_hFontOld) = 0;

    // With a device the height is taken as points and turned into its pixels: 12 at 600 pixels per
    // inch gives 600 / 72 * 12 = 100. This must come before the cache search, because the height
    // is part of the key.
    if (!device.is_nil()) {
        const Value ppi = rt::send(device, "nLogPixelY");
        member(k_nInpHeight) = (ppi / Value(72.0)) * member(k_nInpHeight);
    }

    // Sharing saves a GDI handle. lNew false tells the caller that the font already existed.
    for (const rt::Ref<TFont>& f : font_state().fonts) {
        if (!f->same_as(*this))
            continue;
        f->member(k_nCount) = Value(f->count() + 1);
        f->member(k_lNew) = false;
        return Value(f);
    }

    const Value& name = member(k_cFaceName);
    // Stock fonts are looked up by face name alone and are not put in the cache, so each request
    // for one keeps its own object.
    if (const int stock = name.is_string() ? stock_font_of(name.str()) : -1; stock >= 0) {
        const HFONT h = static_cast<HFONT>(GetStockObject(stock));
        member(k_hFont) = handle_value(h);
        // The height, width and bold flag asked for give way to what the stock font really has,
        // since a stock font cannot be made to order.
        const FontInfo info = get_font_info(h);
        member(k_nInpHeight) = Value(info.height);
        member(k_nInpWidth) = Value(info.average_width);
        member(k_lBold) = info.bold;
        // Stock objects belong to the system, and this flag keeps End from deleting one.
        member(k_lDestroy) = false;
        member(k_nCount) = Value(count() + 1);
        member(k_lNew) = true;
        return self_value();
    }

    member(k_hFont) = handle_value(create_font(description()));
    member(k_lDestroy) = true;
    member(k_nCount) = Value(count() + 1);
    member(k_lNew) = true;
    Value self = self_value();
    // The cache holds a reference of its own, so a created font outlives its caller's variable
    // until End brings the count to zero or reset runs.
    font_state().fonts.push_back(rt::Ref<TFont>(this));
    return self;
}

// Call it once for each New. With three users the first two calls only lower the count to 2 and 1,
// and the third deletes the handle and drops the font from the cache. A font that was never set
// up, or has no handle, is left as it is.
Value TFont::End(Args) {
    Value& n = member(k_nCount);
    if (n.is_nil())
        return {};
    n = Value(n.as_int() - 1);
    const HFONT h = font();
    if (n.as_int() >= 1 || !h || !created())
        return {};
    // Deletion comes before the cache entry is removed, so that after a failure a matching New can
    // still find the font and raise its count again.
    if (!delete_object(h)) {
        // Kept in the cache with its count at 0: the font still exists.
        const Value items[] = {Value("DeleteObject( ::hFont ) failed from TFont:End()"),
                               member(k_hFont), member(k_nCount), member(k_lDestroy)};
        log_file("resources.txt", items);
        return {};
    }
    // The cache may hold the last reference to this object.
    rt::Ref<TFont> keep(this);
    auto& fonts = font_state().fonts;
    const auto it = std::find_if(fonts.begin(), fonts.end(),
                                 [this](const rt::Ref<TFont>& f) { return f.get() == this; });
    if (it != fonts.end())
        fonts.erase(it);
    // Other references to this object may remain; a zero handle makes a further End return early
    // instead of deleting twice.
    member(k_hFont) = 0;
    member(k_nCount) = 0;
    return {};
}

Value TFont::Release(Args args) {
    return End(args);
}

// Selects the font into the device context and remembers the one it replaced. There is a single
// hFontOld per object, and shared fonts are one object, so pair each call with DeActivate on the
// same context before the next Activate.
Value TFont::Activate(Args a) {
    const HDC dc = value_handle<HDC>(a[0]);
    const HGDIOBJ old = dc ? SelectObject(dc, font()) : nullptr;
    member(k_hFontOld) = handle_value(old);
    return handle_value(old);
}

// Does nothing without a context or a remembered font.
Value TFont::DeActivate(Args a) {
    const HDC dc = value_handle<HDC>(a[0]);
    const HGDIOBJ old = value_handle<HGDIOBJ>(member(k_hFontOld));
    if (dc && old)
        SelectObject(dc, old);
    return {};
}

// Gives the point size from the stored height and the screen's resolution, or 0 when that cannot
// be read. At 96 pixels per inch a height of -16 is 12 points. The minus sign suits negative
// heights, which GDI takes as character height; a positive height answers a negative size.
Value TFont::nSize(Args) {
    HDC screen = GetDC(nullptr);
    const int ppi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    if (ppi <= 0)
        return Value(0);
    const double p = -member(k_nInpHeight).as_double() * 72.0 / ppi;
    // The cast drops the decimals. At 96 pixels per inch -11 gives 8.25 and answers 8, and -13
    // gives 9.75 and answers 10.
    const double fraction = p - static_cast<double>(static_cast<std::int64_t>(p));
    // Sizes land on quarter points: a quarter rounds down, anything else up.
    if (fraction == 0.25)
        return Value(p - 0.25);
    if (fraction != 0)
        return Value(p + 0.25);
    return Value(p);
}

// With a value it stores the height and answers it as given; the GDI font already made is not
// rebuilt, so use Modify for a font of another height. Without one it answers the height with its
// sign removed: -12 reads as 12.
Value TFont::nHeight(Args a) {
    if (a.pcount() > 0 && !a[0].is_nil())
        return member(k_nInpHeight) = a[0];
    Value& h = member(k_nInpHeight);
    if (h.is_nil())
        h = 0;
    return h.as_double() < 0 ? -h : h;
}

// Assigning stores the number only, as with nHeight. When reading, a stored 0 is answered with an
// estimate and stays 0: a height of -12 gives 12 * 0.44 = 5.28.
Value TFont::nWidth(Args a) {
    if (a.pcount() > 0 && !a[0].is_nil())
        return member(k_nInpWidth) = a[0];
    const Value& w = member(k_nInpWidth);
    // No width asked for: the average width of a typical face.
    if (w.is_number() && w.as_double() == 0)
        return nHeight({}) * Value(0.44);
    return w;
}

// Nil means keep this font's own value. The list follows New's parameter order: the fourth asks
// for no dialog, and the nil before the pitch is the device, left out because the stored height is
// already scaled and would be scaled twice. The caller must End the answer as well as this font.
Value TFont::modified(const Value& height, const Value& bold, const Value& italic,
                      const Value& underline, const Value& strike_out, const Value& escapement) {
    auto mine = [this](const Value& v, Slot s) { return v.is_nil() ? member(s) : v; };
    // The width goes back to 0 and the weight follows the bold flag alone.
    return Value(
        make({member(k_cFaceName), Value(0), mine(height, k_nInpHeight), Value(false),
              mine(bold, k_lBold), mine(escapement, k_nEscapement), member(k_nOrientation), Value(),
              mine(italic, k_lItalic), mine(underline, k_lUnderline),
              mine(strike_out, k_lStrikeOut), member(k_nCharSet), member(k_nOutPrecision),
              member(k_nClipPrecision), member(k_nQuality), Value(), member(k_nPitchFamily)}));
}

Value TFont::Modify(Args a) {
    return modified(a[0], a[1], a[2], a[3], a[4], a[5]);
}

namespace {
// Called without an argument, a style method switches its style on. The nil has to become true
// here because modified() reads nil as "keep".
Value on_or_true(const Value& v) {
    return v.is_nil() ? Value(true) : v;
}
} // namespace

// Bold() answers a bold font and Bold( .F. ) one without it; the other style methods work alike,
// each filling its own place in Modify's list.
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

// Angles are in tenths of a degree, so 3600 is a full turn and 4500 comes to 900. Without an angle
// the font's own is used.
Value TFont::Escapement(Args a) {
    const Value angle = a[0].is_nil() ? member(k_nEscapement) : a[0];
    const Value turned(rt::lib::mod_number(angle.as_double(), 3600));
    return Modify({Value(), Value(), Value(), Value(), Value(),
                   Value::integer(static_cast<std::int64_t>(turned.as_double()))});
}

// Adds to the present angle, a quarter turn by default. Negative sums are brought up to 0 or more
// here and Escapement takes off full turns: 0 turned by -900 gives 2700, and 3000 turned by 900
// gives 300.
Value TFont::Rotate(Args a) {
    const std::int64_t angle = a[0].is_nil() ? 900 : a[0].as_int();
    std::int64_t e = member(k_nEscapement).as_int() + angle;
    while (e < 0)
        e += 3600;
    return Escapement({Value::integer(e)});
}

// Writes the source text that would define this font, under the given variable name or oFont.
Value TFont::cGenPrg(Args a) {
    const std::string name = a[0].is_string() ? a[0].to_std_string() : "oFont";
    const bool bold = member(k_lBold).logical();
    const Value& weight = member(k_nWeight);
    // A bold font of weight 700 says so with BOLD alone.
    const Value w = bold && weight.as_int() == 700 ? Value(0) : weight;
    // The short command form has no clause here for these six properties, so a font that sets one
    // of them is written as a full call to New.
    const bool plain = rt::empty(member(k_nOrientation)) && rt::empty(member(k_lStrikeOut)) &&
                       rt::empty(member(k_nCharSet)) && rt::empty(member(k_nOutPrecision)) &&
                       rt::empty(member(k_nClipPrecision)) && rt::empty(member(k_nQuality));
    const std::string face = member(k_cFaceName).to_std_string();
    if (plain) {
        std::string t = "DEFINE FONT " + name + " NAME '" + face + "' " + " SIZE " +
                        number_text(member(k_nInpWidth)) + "," + number_text(member(k_nInpHeight));
        if (bold)
            t += " BOLD";
        if (member(k_lItalic).logical())
            t += " ITALIC";
        if (member(k_lUnderline).logical())
            t += " UNDERLINE";
        if (!rt::empty(member(k_nPitchFamily)))
            t += " PITCHFAMILY " + number_text(member(k_nPitchFamily));
        if (!rt::empty(w))
            t += " WEIGHT " + number_text(w);
        if (!rt::empty(member(k_nEscapement)))
            t += " ESCAPEMENT " + number_text(member(k_nEscapement));
        return Value(t);
    }
    // The arguments stand in New's order. The empty place between quality and pitch is the device,
    // which is not part of a font's members.
    std::string t =
        name + " := TFont():New( '" + face + "', " + number_text(nWidth({})) + ", " +
        number_text(nHeight({})) + ", .f., " + logical_text(member(k_lBold)) + ", " +
        number_text(member(k_nEscapement)) + ", " + number_text(member(k_nOrientation)) + ", " +
        number_text(member(k_nWeight)) + ", " + logical_text(member(k_lItalic)) + ", " +
        logical_text(member(k_lUnderline)) + ", " + logical_text(member(k_lStrikeOut)) + ", " +
        number_text(member(k_nCharSet)) + "," + number_text(member(k_nOutPrecision)) + ", " +
        number_text(member(k_nClipPrecision)) + ", " + number_text(member(k_nQuality)) + ",, " +
        number_text(member(k_nPitchFamily)) + " )";
    return Value(t);
}

// Anything that is no TFont, or is of another class by name, is unequal.
Value TFont::Equals(Args a) {
    const TFont* other = rt::object_cast<TFont>(a[0]);
    return other && other->class_name() == class_name() && same_as(*other);
}

void FontState::reset() {
    // The list is moved out first, so the cache is already empty while the fonts are deleted and
    // the local copy keeps the objects alive through the loop.
    const std::vector<rt::Ref<TFont>> held = std::move(fonts);
    fonts.clear();
    for (const rt::Ref<TFont>& f : held) {
        if (f->created())
            delete_object(f->font());
        // Callers may still hold these fonts. With the handle at 0, a late End finds nothing to
        // delete.
        f->member(TFont::k_hFont) = 0;
        f->member(TFont::k_nCount) = 0;
    }
}

} // namespace kestrel
