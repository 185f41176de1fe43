// TBrush and the brush cache.
#include "source/classes/brush.h"

#include "runtime/lib/files.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/text.h"
#include "source/function/valtochar.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/brushes.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

constexpr std::array<const char*, 4> kPatterns = {"BORLAND", "BRICKS", "TILED", "TABS"};
constexpr std::array<const char*, 6> kHatches = {"HORIZONTAL", "VERTICAL", "FDIAGONAL",
                                                 "BDIAGONAL",  "CROSS",    "DIAGCROSS"};

struct StockColor {
    std::int64_t color;
    int stock;
};
constexpr std::array<StockColor, 5> kStockColors = {{
    {16777215, WHITE_BRUSH},
    {0, BLACK_BRUSH},
    {12632256, LTGRAY_BRUSH},
    {8421504, GRAY_BRUSH},
    {4210752, DKGRAY_BRUSH},
}};

struct ColorName {
    const char* name;
    std::int64_t value;
};
// The first name that fits a colour wins, so light grey reads CLR_HGRAY.
constexpr std::array<ColorName, 17> kColorNames = {{
    {"CLR_BLACK", 0},
    {"CLR_BLUE", 8388608},
    {"CLR_GREEN", 32768},
    {"CLR_CYAN", 8421376},
    {"CLR_RED", 128},
    {"CLR_MAGENTA", 8388736},
    {"CLR_BROWN", 32896},
    {"CLR_HGRAY", 12632256},
    {"CLR_LIGHTGRAY", 12632256},
    {"CLR_GRAY", 8421504},
    {"CLR_HBLUE", 16711680},
    {"CLR_HGREEN", 65280},
    {"CLR_HCYAN", 16776960},
    {"CLR_HRED", 255},
    {"CLR_HMAGENTA", 16711935},
    {"CLR_YELLOW", 65535},
    {"CLR_WHITE", 16777215},
}};

// 1-based position of the first keyword the style matches with the
// runtime's "=" (so SET EXACT decides whether "BRICKSX" is BRICKS), or 0.
template <std::size_t N>
int keyword_position(const Value& style, const std::array<const char*, N>& keywords) {
    if (!style.is_string())
        return 0;
    for (std::size_t i = 0; i < N; ++i)
        if (rt::equal(style, Value(keywords[i])))
            return static_cast<int>(i + 1);
    return 0;
}

bool file_named(const Value& file) {
    return file.is_string() && rt::lib::file_exists(file.str());
}

// The extension of the last path component, in lower case.
std::string extension_of(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : rt::lib::lower(name.substr(dot + 1));
}

std::string color_code(const Value& color) {
    const std::int64_t c = color.as_int();
    for (const ColorName& n : kColorNames)
        if (n.value == c)
            return n.name;
    auto part = [](std::int64_t v) {
        std::string s = std::to_string(v & 0xff);
        return std::string(4 - s.size(), ' ') + s;
    };
    return "RGB(" + part(c) + "," + part(c >> 8) + "," + part(c >> 16) + " )";
}

bool same_key(const rt::Object& a, const rt::Object& b, std::size_t base) {
    for (std::size_t s :
         {TBrush::k_cStyle, TBrush::k_nRGBColor, TBrush::k_cBmpFile, TBrush::k_cBmpRes})
        if (!a.slot(base + s).same(b.slot(base + s)))
            return false;
    return true;
}

rt::Array& cache() {
    Value& v = brush_state().brushes;
    if (!v.is_array())
        v = Value::array();
    return *v.array_ptr();
}

} // namespace

BrushState& brush_state() {
    static BrushState state;
    return state;
}

rt::Class& TBrush::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TBrush", nullptr, &rt::factory_of<TBrush>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TBRUSH_DATA);
        c.add_class_data("aProperties",
                         Value::array({"cStyle", "cBmpFile", "cBmpRes", "nRGBColor", "lSystem"}));
        // The cache is the class's aBrushes, kept with the other process-wide
        // state so that it can be reset.
        c.add_method("aBrushes", [](rt::Object&, Args) { return brush_state().brushes; });
        c.add_method("_aBrushes", [](rt::Object&, Args a) { return brush_state().brushes = a[0]; });
        KESTREL_METHOD(c, TBrush, New);
        KESTREL_METHOD(c, TBrush, End);
        KESTREL_METHOD(c, TBrush, Release);
        KESTREL_METHOD(c, TBrush, Resized);
        KESTREL_METHOD(c, TBrush, cGenPRG);
        return c;
    }();
    return c;
}

namespace {
// The class exists from load on, so TBRUSH() by name finds it.
const bool registered = (TBrush::klass(), true);
} // namespace

rt::Ref<TBrush> TBrush::make(Args args) {
    return make_by_new<TBrush>(args);
}

HBRUSH brush_handle(const Value& brush) {
    if (const TBrush* b = rt::object_cast<TBrush>(brush))
        return b->brush();
    return value_handle<HBRUSH>(send_if_answered(brush, "hBrush"));
}

HBRUSH TBrush::brush() const {
    return value_handle<HBRUSH>(member(k_hBrush));
}
HBITMAP TBrush::bitmap() const {
    return value_handle<HBITMAP>(member(k_hBitmap));
}
int TBrush::count() const {
    return static_cast<int>(member(k_nCount).as_int());
}
bool TBrush::system() const {
    return member(k_lSystem).logical();
}

Value TBrush::New(Args a) {
    const Value& bitmap_arg = a[4];
    member(k_hBrush) = 0;
    member(k_hBitmap) = 0;
    member(k_cStyle) = a[0];
    member(k_nRGBColor) = a[1];
    member(k_cBmpFile) = a[2];
    member(k_cBmpRes) = a[3];
    member(k_lSystem) = false;
    // A brush made from a bitmap handle is keyed by the handle's number.
    if (bitmap_arg.is_number() && bitmap_arg.as_int() != 0)
        member(k_cBmpFile) = number_text(bitmap_arg);

    // Every style is shared, built-in patterns too: giving the cached one up
    // here would delete it under the holders that still paint with it.
    for (const Value& v : cache()) {
        TBrush* cached = rt::object_cast<TBrush>(v);
        if (!cached || !same_key(*cached, *this, base_))
            continue;
        cached->member(k_nCount) = Value(cached->count() + 1);
        return v;
    }

    make_handles(bitmap_arg);
    // Cached whether or not a brush could be made: a brush of handle 0 is
    // shared like any other.
    member(k_nCount) = 1;
    Value self = self_value();
    cache().push_back(self);
    return self;
}

void TBrush::pattern_from(HBITMAP bitmap) {
    member(k_hBitmap) = handle_value(bitmap);
    if (bitmap)
        member(k_hBrush) = handle_value(create_pattern_brush(bitmap));
}

void TBrush::make_handles(const Value& bitmap_arg) {
    const Value style = member(k_cStyle);
    const Value color = member(k_nRGBColor);
    const Value file = member(k_cBmpFile);
    const Value res = member(k_cBmpRes);

    if (style.is_nil() && !color.is_nil()) {
        for (const StockColor& s : kStockColors) {
            if (color.as_double() == static_cast<double>(s.color)) {
                member(k_hBrush) = handle_value(GetStockObject(s.stock));
                member(k_lSystem) = true;
                return;
            }
        }
        member(k_hBrush) = handle_value(create_solid_brush(static_cast<COLORREF>(color.as_int())));
        return;
    }

    if (!style.is_nil()) {
        if (style.is_string() && style.str() == "NULL") {
            member(k_hBrush) = handle_value(GetStockObject(NULL_BRUSH));
            member(k_lSystem) = true;
            return;
        }
        if (const int pattern = keyword_position(style, kPatterns)) {
            pattern_from(ks_brushes(pattern));
            return;
        }
        if (const int hatch = keyword_position(style, kHatches)) {
            // A missing colour hatches in black.
            member(k_hBrush) =
                handle_value(create_hatch_brush(hatch - 1, static_cast<COLORREF>(color.as_int())));
            return;
        }
        // Any other style names a bitmap file, whatever its extension.
        if (file_named(file))
            pattern_from(value_handle<HBITMAP>(call_if_registered("READBITMAP", {Value(0), file})));
        return;
    }

    if (bitmap_arg.is_number() && bitmap_arg.as_int() != 0) {
        // The brush takes the caller's bitmap over and deletes it at the end.
        pattern_from(value_handle<HBITMAP>(bitmap_arg));
        return;
    }
    if (!file.is_nil()) {
        if (!file_named(file))
            return;
        if (extension_of(file.str()) == "bmp") {
            pattern_from(value_handle<HBITMAP>(call_if_registered("READBITMAP", {Value(0), file})));
            return;
        }
        // The loader answers the image's format through its second argument.
        const Value format = rt::make_reference(member(k_nBmpFormat));
        const Value loaded = call_if_registered("FILOADIMG", {file, format});
        member(k_nBmpFormat) = format.deref();
        pattern_from(value_handle<HBITMAP>(loaded));
        return;
    }
    if (!res.is_nil()) {
        const Value module = handle_value(get_resources());
        pattern_from(value_handle<HBITMAP>(call_if_registered("LOADBITMAP", {module, res})));
    }
}

void TBrush::destroy_handles() {
    const HBRUSH b = brush();
    if (b && !system() && !delete_object(b)) {
        const Value items[] = {Value("DeleteObject( ::hBrush ) failed from TBrush:End()"),
                               handle_value(b)};
        log_file("resources.txt", items);
    }
    if (const HBITMAP bm = bitmap())
        delete_object(bm);
    member(k_hBrush) = 0;
    member(k_hBitmap) = 0;
}

Value TBrush::End(Args) {
    Value& count = member(k_nCount);
    // A brush already given up has nothing left to give: a second End must
    // not take another holder's brush out of the cache.
    if (count.is_number() && count.as_int() <= 0)
        return {};
    const std::int64_t left = (count.is_nil() ? 1 : count.as_int()) - 1;
    count = Value(left);
    if (left >= 1)
        return {};

    // The cache may hold the last reference to this object.
    rt::Ref<rt::Object> keep(this);
    // By identity: stock brushes and brushes that could not be made share
    // their handles with others.
    rt::Array& brushes = cache();
    for (std::size_t i = 0; i < brushes.size(); ++i) {
        if (brushes[i].object_ptr() == this) {
            brushes.erase(i);
            break;
        }
    }
    destroy_handles();
    return {};
}

Value TBrush::Release(Args args) {
    return End(args);
}

Value TBrush::Resized(Args a) {
    const HBITMAP resized = resize_bitmap(bitmap(), a[0], a[1], a[2]);
    return Value(make({Value(), Value(), Value(), Value(), handle_value(resized)}));
}

Value TBrush::cGenPRG(Args a) {
    std::string text = "DEFINE BRUSH ";
    text += a[0].is_string() ? a[0].to_std_string() : "oBrush";
    const Value& style = member(k_cStyle);
    const Value& color = member(k_nRGBColor);
    const Value& file = member(k_cBmpFile);
    const Value& res = member(k_cBmpRes);
    if (!rt::empty(style))
        text += " STYLE '" + style.to_std_string() + "'";
    // Black is empty, so it writes no colour clause.
    if (!rt::empty(color))
        text += " COLOR " + color_code(color);
    if (!rt::empty(file))
        text += " FILE '" + file.to_std_string() + "'";
    else if (!rt::empty(res))
        text += " RESOURCE '" + (res.is_number() ? number_text(res) : res.to_std_string()) + "'";
    return Value(text);
}

void BrushState::reset() {
    const Value held = brushes;
    brushes = Value::array();
    if (const rt::Array* list = held.array_ptr()) {
        for (const Value& v : *list) {
            if (TBrush* b = rt::object_cast<TBrush>(v)) {
                b->destroy_handles();
                b->member(TBrush::k_nCount) = 0;
            }
        }
    }
}

} // namespace kestrel
