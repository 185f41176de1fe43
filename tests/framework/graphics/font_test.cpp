/*
 * Checks the life and the numbers of GDI fonts, pens and brushes made through the framework's
 * classes. Fonts with equal attributes are one cached object with a count of uses; each make adds
 * a use, each End or Release takes one off, and the last one deletes the handle. The tests
 * therefore pair every cached font with an End, since the cache and the resource list are shared
 * state that later checks expect to be empty. Other tests trace how heights, weights and angles
 * are derived, and what is written to the resource report.
 */
#include "graphics_fixture.h"

#include "runtime/object.h"
#include "source/classes/pen.h"
#include "source/winapi/fonts.h"
#include "source/winapi/handles.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrel::graphics_test {
namespace {

using rt::Value;

// TFont():New( cFaceName, nWidth, nHeight, lFromUser, lBold, ... nWeight )
rt::Ref<TFont> font(const char* face, int width, int height, const Value& bold = Value(),
                    const Value& weight = Value()) {
    // The arguments go by position: bold is the fifth and weight the eighth. Those left nil keep
    // the class's defaults.
    return TFont::make(
        {Value(face), Value(width), Value(height), Value(), bold, Value(), Value(), weight});
}

// A method's answer comes back as a general value; the cast gives an empty reference if it holds
// no font, which callers can test before they use it.
rt::Ref<TFont> as_font(const Value& v) {
    return rt::Ref<TFont>(rt::object_cast<TFont>(v));
}

TEST_F(GraphicsTest, EqualFontsShareOneFontDeletedOnce) {
    rt::Ref<TFont> a = font("Arial", 0, -12);
    ASSERT_NE(a->font(), nullptr);
    EXPECT_TRUE(a->get("lNew").logical());
    rt::Ref<TFont> b = font("Arial", 0, -12);
    // The second make returns the first object itself, not a twin with the same handle. Its count
    // goes to 2 and lNew turns false, which a caller reads to learn that the font was already
    // there.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->count(), 2);
    EXPECT_FALSE(a->get("lNew").logical());
    // Face names are compared as written.
    rt::Ref<TFont> other = font("ARIAL", 0, -12);
    EXPECT_NE(other.get(), a.get());
    // Ended now so that only the shared font remains when the cache is counted below.
    other->End({});

    // Kept in a local because the object's own handle is null after the last use, and the test
    // still has to ask GDI about the old one.
    const HFONT h = a->font();
    // The first End only lowers the count from 2 to 1, so the handle must survive. Release then
    // takes off the last use, deletes the handle and empties the cache.
    rt::send(Value(a), "End");
    EXPECT_TRUE(is_gdi_object(h));
    ASSERT_EQ(font_state().fonts.size(), 1u);
    rt::send(Value(b), "Release");
    EXPECT_FALSE(is_gdi_object(h));
    EXPECT_EQ(a->font(), nullptr);
    EXPECT_TRUE(font_state().fonts.empty());
    // Another End finds nothing left to delete and logs nothing.
    a->End({});
    EXPECT_TRUE(read_text("resources.txt").empty());
    EXPECT_TRUE(resource_state().entries.empty());
}

TEST_F(GraphicsTest, StockFontsAreNeitherCachedNorDeleted) {
    struct Case {
        Value face;
        int stock;
    };
    // No face at all means the system font, and the names are matched without regard to case, as
    // the lower-case entry shows.
    const Case cases[] = {{Value(), SYSTEM_FONT},
                          {Value("ansi_var_font"), ANSI_VAR_FONT},
                          {Value("OEM_FIXED_FONT"), OEM_FIXED_FONT},
                          {Value("SYSTEM_FIXED_FONT"), SYSTEM_FIXED_FONT}};
    for (const Case& c : cases) {
        rt::Ref<TFont> f = TFont::make({c.face});
        const HFONT stock = static_cast<HFONT>(GetStockObject(c.stock));
        EXPECT_EQ(f->font(), stock) << c.stock;
        EXPECT_FALSE(f->created());
        EXPECT_TRUE(font_state().fonts.empty());
        // Its size is what the stock font measures.
        EXPECT_EQ(f->get("nInpHeight").as_int(), get_font_info(stock).height);
        // Ending twice goes beyond the single use taken, yet the handle must stay, because a stock
        // object belongs to the system.
        f->End({});
        f->End({});
        EXPECT_TRUE(is_gdi_object(stock));
        EXPECT_EQ(f->font(), stock);
    }
    EXPECT_TRUE(resource_state().entries.empty());
}

TEST_F(GraphicsTest, BoldAddsSevenHundredToTheWeight) {
    struct Case {
        Value bold, weight;
        int want;
    };
    // The 700 is combined bit by bit, not summed: 0x190 OR 0x2BC is 0x3BC, or 956, where a sum
    // would be 1100. With no weight given, 0 OR 700 is simply 700.
    const Case cases[] = {{Value(), Value(), 0},
                          {Value(true), Value(), 700},
                          {Value(true), Value(400), 956}, // 400 OR 700
                          {Value(false), Value(300), 300}};
    for (const Case& c : cases) {
        rt::Ref<TFont> f = font("Arial", 0, -12, c.bold, c.weight);
        EXPECT_EQ(f->get("nWeight").as_int(), c.want);
        EXPECT_EQ(f->get("lBold").logical(), c.bold.logical());
        // Takes off the font's only use, so the cache does not carry over into the next row.
        f->End({});
    }
}

// A font dialog that answers a fixed choice, installed for one scope.
class FakeFontDialog {
public:
    // The function in place is looked up in the initializer, before the body registers the fake
    // over it. All instances share one answer, so only one should be alive at a time.
    explicit FakeFontDialog(Value choice) : previous_(rt::find_function("CHOOSEFONT")) {
        answer() = std::move(choice);
        rt::register_function("CHOOSEFONT", [](rt::Args) { return answer(); });
    }
    // Puts the earlier function back and drops the stored value, so neither the fake nor its array
    // outlives the scope.
    ~FakeFontDialog() {
        rt::register_function("CHOOSEFONT", previous_);
        answer() = Value();
    }

private:
    // The answer sits in a static because the registered function captures nothing and has no
    // other way to reach it.
    static Value& answer() {
        static Value v;
        return v;
    }
    rt::NativeFunction previous_;
};

// Builds the dialog's answer of fourteen slots. The tests depend on the height in slot 1, the
// weight in slot 5 and the face in slot 14.
Value choice(int weight) {
    return Value::array({Value(-16), Value(0), Value(0), Value(0), Value(weight), Value(false),
                         Value(false), Value(false), Value(0), Value(0), Value(0), Value(0),
                         Value(0), Value("Arial")});
}

TEST_F(GraphicsTest, AFontTheUserChoseIsBoldFromSemiboldOn) {
    // Here bold follows from the weight, the reverse of the constructor's rule: 400 is not bold
    // and 600 is. The weight itself is stored as chosen, with no 700 mixed in.
    const std::pair<int, bool> cases[] = {{100, false}, {300, false}, {400, false},
                                          {600, true},  {700, true},  {900, true}};
    for (const auto& [weight, bold] : cases) {
        FakeFontDialog dialog(choice(weight));
        // The fourth argument, true, asks the user. The Courier and -8 given here must give way to
        // the dialog's Arial and -16.
        rt::Ref<TFont> f = TFont::make({Value("Courier"), Value(0), Value(-8), Value(true)});
        EXPECT_EQ(f->get("cFaceName").str(), "Arial");
        EXPECT_EQ(f->get("nInpHeight").as_int(), -16);
        EXPECT_EQ(f->get("nWeight").as_int(), weight);
        EXPECT_EQ(f->get("lBold").logical(), bold) << weight;
        f->End({});
    }
    // A cancelled dialog leaves the font asked for.
    FakeFontDialog cancelled(Value::array(14));
    rt::Ref<TFont> f = TFont::make({Value("Courier"), Value(0), Value(-8), Value(true)});
    EXPECT_EQ(f->get("cFaceName").str(), "Courier");
    f->End({});
}

TEST_F(GraphicsTest, RotateAndEscapementTurnWithinAFullCircle) {
    // The sixth argument is the escapement in tenths of a degree, so a full circle is 3600.
    rt::Ref<TFont> f =
        TFont::make({Value("Arial"), Value(0), Value(-12), Value(), Value(), Value(3000)});
    struct Case {
        const char* method;
        Value angle;
        int want;
    };
    // Rotate adds to the font's own angle and Escapement sets it. Rotate without an angle adds
    // 900: 3000 + 900 = 3900, less 3600 is 300. With -3300 the sum is -300, and adding 3600 gives
    // 3300.
    const Case cases[] = {{"Rotate", Value(), 300},       // 3900 modulo 3600
                          {"Rotate", Value(-3300), 3300}, // raised past 0
                          {"Escapement", Value(4000), 400},
                          {"Escapement", Value(), 3000}};
    for (const Case& c : cases) {
        rt::Ref<TFont> turned = as_font(rt::send(Value(f), c.method, {c.angle}));
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->get("nEscapement").as_int(), c.want) << c.method;
        // An Escapement left at 3000 asks for the very attributes f has, so the cache may hand
        // back f itself; the other angles need another object.
        if (c.want != 3000) {
            EXPECT_NE(turned.get(), f.get());
        }
        // When the result is f itself, this takes off only the use just added, so the count is
        // still 1 after the loop.
        turned->End({});
    }
    // The font turned is left as it was, with its own use.
    EXPECT_EQ(f->get("nEscapement").as_int(), 3000);
    EXPECT_EQ(f->count(), 1);
    f->End({});
}

TEST_F(GraphicsTest, ModifyBuildsAFontFromThisOneWithTheWidthReset) {
    // Starts from a width of 7, a weight of 300 and italic set, so the test can tell what is
    // reset, what is replaced and what is carried over.
    rt::Ref<TFont> f = TFont::make({Value("Arial"), Value(7), Value(-12), Value(), Value(), Value(),
                                    Value(), Value(300), Value(true)});
    rt::Ref<TFont> bold = as_font(rt::send(Value(f), "Bold"));
    // The weight is replaced, not combined with the old one; 300 OR 700 would give 956.
    EXPECT_EQ(bold->get("nWeight").as_int(), 700);
    EXPECT_TRUE(bold->get("lBold").logical());
    EXPECT_EQ(bold->get("nInpWidth").as_int(), 0);
    EXPECT_EQ(bold->get("nInpHeight").as_int(), -12);
    EXPECT_TRUE(bold->get("lItalic").logical());
    // The same change again is the same shared font.
    rt::Ref<TFont> again = as_font(rt::send(Value(f), "Bold", {Value(true)}));
    EXPECT_EQ(again.get(), bold.get());
    EXPECT_EQ(bold->count(), 2);
    // The first argument of Modify is the height. It works from f, which is not bold, so the bold
    // font made above has no effect on it.
    rt::Ref<TFont> big = as_font(rt::send(Value(f), "Modify", {Value(-20)}));
    EXPECT_EQ(big->get("nInpHeight").as_int(), -20);
    EXPECT_FALSE(big->get("lBold").logical());
    EXPECT_EQ(f->count(), 1);
    // bold and again are the same object with two uses, so it is ended twice on purpose; once
    // would leave it in the cache.
    for (auto* x : {f.get(), bold.get(), again.get(), big.get()})
        x->End({});
    EXPECT_TRUE(font_state().fonts.empty());
}

TEST_F(GraphicsTest, SizesAtNinetySixDotsPerInch) {
    // Points are the height times 72 / 96, rounded to a whole number: 16 gives 12, 13 gives 9.75
    // and so 10, 11 gives 8.25 and so 8.
    const std::pair<int, double> sizes[] = {{-16, 12}, {-13, 10}, {-11, 8}};
    for (const auto& [height, points] : sizes) {
        rt::Ref<TFont> f = font("Arial", 0, height);
        EXPECT_DOUBLE_EQ(rt::send(Value(f), "nSize").as_double(), points) << height;
        f->End({});
    }
    rt::Ref<TFont> f = font("Arial", 0, -20);
    // A font asked for with width 0 reports 0.44 of its height: 20 x 0.44 = 8.8. The height is
    // read without its sign.
    EXPECT_DOUBLE_EQ(rt::send(Value(f), "nWidth").as_double(), 8.8);
    EXPECT_EQ(rt::send(Value(f), "nHeight").as_int(), 20);
    // A width can be assigned through the underscore name, and nHeight sets the height when it is
    // sent with an argument.
    rt::send(Value(f), "_nWidth", {Value(6)});
    EXPECT_EQ(rt::send(Value(f), "nWidth").as_int(), 6);
    rt::send(Value(f), "nHeight", {Value(-30)});
    EXPECT_EQ(f->get("nInpHeight").as_int(), -30);
    f->End({});
}

TEST_F(GraphicsTest, GenPrgWritesTheShortOrTheLongForm) {
    // Bold with weight 700 is what the BOLD clause already says, so no WEIGHT clause is expected.
    rt::Ref<TFont> bold = font("Arial", 0, -12, Value(true), Value(700));
    EXPECT_EQ(rt::send(Value(bold), "cGenPrg").str(),
              "DEFINE FONT oFont NAME 'Arial'  SIZE 0,-12 BOLD");
    // By position: 450 is the escapement, 300 the weight, the tenth argument the underline and 34
    // the pitch and family. Each gets a clause only because it differs from the default.
    rt::Ref<TFont> light = TFont::make(
        {Value("Arial"), Value(0), Value(-12), Value(), Value(), Value(450), Value(), Value(300),
         Value(), Value(true), Value(), Value(), Value(), Value(), Value(), Value(), Value(34)});
    EXPECT_EQ(rt::send(Value(light), "cGenPrg", {Value("oF")}).str(),
              "DEFINE FONT oF NAME 'Arial'  SIZE 0,-12 UNDERLINE PITCHFAMILY 34 WEIGHT 300 "
              "ESCAPEMENT 450");
    // Strikeout and the twelfth argument are set here, and the text becomes a call of New with
    // every argument written out. The width is the derived one, 12 x 0.44 = 5.28, and the height
    // is written as 12, without its sign.
    rt::Ref<TFont> struck =
        TFont::make({Value("Arial"), Value(0), Value(-12), Value(), Value(), Value(), Value(),
                     Value(), Value(), Value(), Value(true), Value(1)});
    EXPECT_EQ(rt::send(Value(struck), "cGenPrg").str(),
              "oFont := TFont():New( 'Arial', 5.28, 12, .f., .f., 0, 0, 0, .f., .f., .t., 1,0, "
              "0, 0,, 0 )");
    for (auto* f : {bold.get(), light.get(), struck.get()})
        f->End({});
}

TEST_F(GraphicsTest, EqualityComparesTheKeyAttributes) {
    rt::Ref<TFont> a = font("Arial", 0, -12);
    rt::Ref<TFont> stock = TFont::make();
    EXPECT_TRUE(rt::send(Value(a), "==", {Value(a)}).logical());
    EXPECT_FALSE(rt::send(Value(a), "==", {Value(stock)}).logical());
    // Comparing with a number answers false and raises no error.
    EXPECT_FALSE(rt::send(Value(a), "==", {Value(12)}).logical());
    a->End({});
}

TEST_F(GraphicsTest, TahomaForSystemHasAFloorOfTwelve) {
    // The floor concerns negative heights only: -8 becomes -12, -14 is large enough already, and a
    // positive 10 passes unchanged although it is below twelve. The face name is replaced in all
    // three.
    const std::pair<int, int> heights[] = {{-8, -12}, {-14, -14}, {10, 10}};
    for (const auto& [asked, got] : heights) {
        rt::Ref<TFont> f = font("SystaHoma", 0, asked);
        EXPECT_EQ(f->get("cFaceName").str(), "TAHOMA");
        EXPECT_EQ(f->get("nInpHeight").as_int(), got) << asked;
        f->End({});
    }
}

// A device answering its resolution, as printers do.
rt::Class& device_class() {
    // The static runs the definition once, at the first call, so the class is not defined again
    // however often the function is used.
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TGraphicsTestDevice");
        c.add_data("nLogPixelY", 600);
        return c;
    }();
    return c;
}

TEST_F(GraphicsTest, DeviceFontsAndPensAreScaledToTheDevice) {
    const Value device(device_class().instantiate());
    // Seventeen arguments, nil except for the three set below; index 15 is the sixteenth argument,
    // the device.
    Value args[17];
    args[0] = Value("Arial");
    args[2] = Value(-12);
    args[15] = device;
    rt::Ref<TFont> f = TFont::make(rt::Args(std::span<const Value>(args)));
    // The size is taken as points and scaled to the device's 600 dots per inch: -12 x 600 / 72 =
    // -100.
    EXPECT_DOUBLE_EQ(f->get("nInpHeight").as_double(), -100.0);
    f->End({});

    rt::Ref<TPen> pen = TPen::make({Value(PS_DASH), Value(3), Value(255), device});
    // The pen's width scales in the same way: 3 x 600 / 72 = 25. The next check reads it back from
    // GDI, so the handle itself has that width and not only the object.
    EXPECT_DOUBLE_EQ(pen->get("nWidth").as_double(), 25.0);
    LOGPEN lp{};
    ASSERT_EQ(GetObjectA(pen->pen(), sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 25);
    // Red is the lowest byte of a colour value, so 255 is pure red.
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
    // Saved first, because End clears the object's handle along with its device.
    const HPEN h = pen->pen();
    rt::send(Value(pen), "End");
    EXPECT_FALSE(is_gdi_object(h));
    EXPECT_EQ(pen->pen(), nullptr);
    EXPECT_TRUE(pen->get("oDevice").is_nil());
}

TEST_F(GraphicsTest, PenDefaultsToAThinBlackSolidLine) {
    rt::Ref<TPen> pen = TPen::make();
    LOGPEN lp{};
    ASSERT_EQ(GetObjectA(pen->pen(), sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(lp.lopnWidth.x, 1);
    EXPECT_EQ(lp.lopnColor, RGB(0, 0, 0));
    pen->End({});
    // Pens are not entered in the resource list.
    EXPECT_TRUE(resource_state().entries.empty());
}

TEST_F(GraphicsTest, MeasuringUsesTheFontAndLeavesTheDcAsItWas) {
    rt::Ref<TFont> small = font("Arial", 0, -10);
    rt::Ref<TFont> large = font("Arial", 0, -30);
    Canvas canvas(10, 10);
    const HDC dc = canvas.dc();
    const HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
    // Goes through the function by name with a DC, the text and a font; a null DC is passed on as
    // it is, for the case below.
    auto width = [&](HDC d, HFONT f) {
        return rt::call_function("GETTEXTWIDTH", {handle_value(d), Value("Hello"), handle_value(f)})
            .as_int();
    };
    const auto w_small = width(dc, small->font());
    const auto w_large = width(dc, large->font());
    EXPECT_GT(w_small, 0);
    // The large font is three times the height of the small one. Asking for more than twice the
    // width leaves room for rounding in the glyphs.
    EXPECT_GT(w_large, 2 * w_small);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);
    // No DC: the active window's, here the screen's.
    EXPECT_EQ(width(nullptr, large->font()), w_large);

    // Activate answers the font that was selected before and leaves the large one in the DC until
    // DeActivate, so the height below is measured with the large font.
    EXPECT_EQ(rt::send(Value(large), "Activate", {handle_value(dc)}).as_int(),
              handle_value(before).as_int());
    const auto height = rt::call_function("GETTEXTHEIGHT", {Value(0), handle_value(dc)}).as_int();
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    EXPECT_EQ(height, tm.tmHeight);
    // A negative height asks for the character height without internal leading, so the full cell
    // measured here comes out above 30.
    EXPECT_GT(height, 30);
    rt::send(Value(large), "DeActivate", {handle_value(dc)});
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);

    const Value info = rt::call_function("GETFONTINFO", {handle_value(large->font())});
    // Four slots counted from 1: the height first, which must agree with the measurement above,
    // and the face name last.
    ASSERT_EQ(info.len(), 4u);
    EXPECT_EQ(info.array_ptr()->at1(1).as_int(), height);
    EXPECT_FALSE(info.array_ptr()->at1(3).logical());
    EXPECT_EQ(info.array_ptr()->at1(4).str(), "Arial");
    small->End({});
    large->End({});
}

TEST_F(GraphicsTest, NothingIsLeftAfterACreateAndEndCycle) {
    write_bmp("sky.bmp", 4, 4, [](int x, int y) { return RGB(x * 60, y * 60, 0); });
    std::vector<rt::Ref<TBrush>> brushes;
    for (const std::vector<Value>& args :
         std::vector<std::vector<Value>>{{Value(), Value(255)},
                                         {Value(), Value(16777215)},
                                         {Value("DIAGCROSS"), Value(65280)},
                                         {Value("TILED")},
                                         {Value(), Value(), Value("sky.bmp")},
                                         {Value(), Value(), Value("missing.bmp")}}) {
        // Each set is made twice, so sharing and repeated use are covered as well as single
        // objects, and one set names a bitmap file that was not written.
        brushes.push_back(TBrush::make(args));
        brushes.push_back(TBrush::make(args));
    }
    std::vector<rt::Ref<TFont>> fonts = {font("Arial", 0, -12), font("Arial", 0, -12),
                                         font("Times New Roman", 0, -20, Value(true)),
                                         TFont::make()};
    // Shows that the objects were entered in the list at all; otherwise finding nothing in the
    // report afterwards would prove little.
    EXPECT_FALSE(resource_state().entries.empty());
    for (auto& b : brushes)
        b->End({});
    for (auto& f : fonts)
        f->End({});
    rt::call_function("CHECKRES");
    const std::string report = read_text("checkres.txt");
    EXPECT_EQ(report.find("BRUSH"), std::string::npos) << report;
    EXPECT_EQ(report.find("FONT"), std::string::npos) << report;
    EXPECT_EQ(report.find("BMP"), std::string::npos) << report;
    // The row of 100 equals signs proves that the report was written. Without it, an empty or
    // absent file would also pass the three checks before it.
    EXPECT_NE(report.find(std::string(100, '=')), std::string::npos);
    EXPECT_TRUE(brush_state().brushes.array_ptr()->empty());
    EXPECT_TRUE(font_state().fonts.empty());
}

} // namespace
} // namespace kestrel::graphics_test

namespace kestrel::graphics_test {
namespace {

// The resource list names the callers above the class's New, whichever
// native made the object.
TEST_F(GraphicsTest, ResourceListNamesWhoAskedForTheObject) {
    struct Case {
        std::function<void()> make;
        std::vector<std::string> kinds;
    };
    // Declared outside the cases so that the objects stay alive while their entries are compared,
    // and are ended only after the loop.
    std::vector<rt::Ref<TBrush>> brushes;
    std::vector<rt::Ref<TFont>> fonts;
    // BRICKS makes two entries, the bitmap and then the brush built from it, so the order of the
    // kinds matters.
    const Case cases[] = {
        {[&] {
             brushes.push_back(TBrush::make({Value(), Value(255)}));
         },
         {"BRUSH"}},
        {[&] { brushes.push_back(TBrush::make({Value("BRICKS")})); }, {"BMP", "BRUSH"}},
        {[&] {
             fonts.push_back(TFont::make({Value("Arial"), Value(0), Value(-12)}));
         },
         {"FONT"}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that only the entries of the object about to be made are
        // compared.
        resource_state().entries.clear();
        {
            rt::Frame program("MYPROG", "", 40);
            rt::Frame caller("PAINTBACK", "", 12);
            c.make();
        }
        std::vector<std::string> kinds;
        for (const ResourceEntry& e : resource_state().entries) {
            kinds.push_back(e.kind);
            // The names of the class's own methods must not appear in the chain, only the callers
            // above it, and the bitmap's entry must name the same callers as its brush.
            EXPECT_EQ(e.chain, "PAINTBACK(12)->MYPROG(40)") << e.kind;
        }
        EXPECT_EQ(kinds, c.kinds);
    }
    for (auto& b : brushes)
        b->End({});
    for (auto& f : fonts)
        f->End({});
}

} // namespace
} // namespace kestrel::graphics_test
