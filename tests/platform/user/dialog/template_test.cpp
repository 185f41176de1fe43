// Reading dialog templates: the classic and extended layouts, names and
// ordinals, fonts, creation data, and templates that lie about themselves.
#include "platform/user/dialog/template_bytes.h"

#include "platform/user/dialog/template.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrel::user::test {
namespace {

using dialog::parse_template;

// This style bit announces a point size and a face after the title. dialog_bytes writes the font
// by its face argument and ignores this bit, so a test can set one without the other.
constexpr DWORD kSetFont = 0x40;

// The two items mirror each other: the first has an ordinal class and a named title, the second a
// named class and an ordinal title. Just the second has creation data, and it comes last, so
// cutting a byte off the end damages that data. The malformed cases below depend on this layout.
Bytes two_item_template() {
    return dialog_bytes(0x80C80000, 10, 20, 200, 100, u"Hello",
                        {{.style = 0x50010001,
                          .x = 10,
                          .y = 70,
                          .cx = 50,
                          .cy = 14,
                          .id = 1,
                          .cls = WORD{0x80},
                          .title = u"OK"},
                         {.style = 0x50010000,
                          .x = 70,
                          .y = 70,
                          .cx = 50,
                          .cy = 14,
                          .id = 2,
                          .cls = u"MyButton",
                          .title = WORD{7},
                          .data = {9, 8, 7}}});
}

TEST(DialogTemplate, ReadsHeaderItemsNamesAndOrdinals) {
    Bytes b = two_item_template();
    auto t = parse_template(b);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->extended);
    EXPECT_EQ(t->style, 0x80C80000u);
    EXPECT_EQ(t->x, 10);
    EXPECT_EQ(t->y, 20);
    EXPECT_EQ(t->cx, 200);
    EXPECT_EQ(t->cy, 100);
    EXPECT_TRUE(t->menu.empty());
    EXPECT_TRUE(t->cls.empty());
    EXPECT_EQ(t->title, u"Hello");
    EXPECT_FALSE(t->has_font);
    ASSERT_EQ(t->items.size(), 2u);

    const auto& ok = t->items[0];
    EXPECT_EQ(ok.style, 0x50010001u);
    EXPECT_EQ(ok.id, 1u);
    EXPECT_TRUE(ok.cls.has_ordinal);
    EXPECT_EQ(dialog::control_class_name(ok.cls.ordinal), u"BUTTON");
    EXPECT_EQ(ok.title.name, u"OK");
    EXPECT_TRUE(ok.creation_data.empty());

    const auto& second = t->items[1];
    EXPECT_EQ(second.cls.name, u"MyButton");
    EXPECT_TRUE(second.title.has_ordinal);
    EXPECT_EQ(second.title.ordinal, 7);
    // The control gets the size word and the bytes it counts.
    ASSERT_EQ(second.creation_data.size(), 5u);
    // The five bytes are 3, 0, 9, 8, 7: the size word with its low byte first, then the data. The
    // size does not count its own two bytes.
    EXPECT_EQ(second.creation_data[0], 3);
    EXPECT_EQ(second.creation_data[2], 9);
    EXPECT_EQ(second.creation_data[4], 7);
    // The creation data points into the template's own bytes and is not a copy, so b must outlive
    // the parsed result.
    EXPECT_GE(second.creation_data.data(), b.data());
    EXPECT_LE(second.creation_data.data() + 5, b.data() + b.size());
}

TEST(DialogTemplate, ReadsTheFontOfClassicAndExtendedTemplates) {
    Bytes classic =
        dialog_bytes(0x80C80000 | kSetFont, 0, 0, 10, 10, u"F", {}, u"MS Sans Serif", 8);
    auto t = parse_template(classic);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->has_font);
    EXPECT_EQ(t->point_size, 8);
    EXPECT_EQ(t->face, u"MS Sans Serif");
    // The classic layout has no field for the weight, so it stays 0.
    EXPECT_EQ(t->weight, 0);

    Bytes ex;
    // A version word of 1 followed by 0xFFFF marks the extended layout. A classic template has its
    // style in these four bytes. dialog_bytes writes just the classic form, so this one is put
    // together by hand.
    put16(ex, 1);
    put16(ex, 0xFFFF);
    put32(ex, 77);                    // help id
    put32(ex, 0x20);                  // extended style
    put32(ex, 0x80C80000 | kSetFont); // style
    put16(ex, 1);
    for (int v : {1, 2, 30, 40})
        put16(ex, static_cast<WORD>(v));
    // Two zero words: no menu and no class name.
    put16(ex, 0);
    put16(ex, 0);
    put_string(ex, u"Ex");
    put16(ex, 9);
    put16(ex, 700);
    ex.push_back(1); // italic
    ex.push_back(0); // ANSI charset
    put_string(ex, u"Tahoma");
    pad4(ex);
    put32(ex, 5);          // help id
    put32(ex, 0);          // extended style
    put32(ex, 0x50010000); // style
    for (int v : {1, 1, 40, 12})
        put16(ex, static_cast<WORD>(v));
    // The number does not fit in 16 bits. A reader that took one word, as in the classic layout,
    // would get 70000 - 65536 = 4464.
    put32(ex, 70000); // 32-bit id
    put_field(ex, WORD{0x85});
    put_string(ex, u"Go");
    put16(ex, 2);
    ex.push_back(0xAA);
    ex.push_back(0xBB);

    auto e = parse_template(ex);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->extended);
    EXPECT_EQ(e->help_id, 77u);
    EXPECT_EQ(e->exstyle, 0x20u);
    EXPECT_EQ(e->cy, 40);
    EXPECT_EQ(e->point_size, 9);
    EXPECT_EQ(e->weight, 700);
    EXPECT_TRUE(e->italic);
    EXPECT_EQ(e->charset, 0);
    EXPECT_EQ(e->face, u"Tahoma");
    ASSERT_EQ(e->items.size(), 1u);
    EXPECT_EQ(e->items[0].id, 70000u);
    EXPECT_EQ(e->items[0].help_id, 5u);
    EXPECT_EQ(dialog::control_class_name(e->items[0].cls.ordinal), u"COMBOBOX");
    // Two bytes of size word and two of data.
    EXPECT_EQ(e->items[0].creation_data.size(), 4u);
}

TEST(DialogTemplate, ItemsStartOnDwordBoundaries) {
    // Titles of odd length leave the next item two bytes off a DWORD
    // boundary unless the reader pads; a reader that does not pad reads the
    // padding as the style.
    Bytes b = dialog_bytes(0, 0, 0, 10, 10, u"ab",
                           {{.style = 0x11112222, .id = 5, .title = u"x"},
                            {.style = 0x33334444, .id = 6, .title = u"xyz"}});
    // The header with its title ends at byte 28, so the first item needs no padding. It takes 38
    // bytes and ends at 66, so two bytes of padding put the second item's style at 68.
    auto t = parse_template(b);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->items.size(), 2u);
    EXPECT_EQ(t->items[0].style, 0x11112222u);
    EXPECT_EQ(t->items[1].style, 0x33334444u);
    EXPECT_EQ(t->items[1].id, 6u);
}

// The bytes are made by a function, so they are built when the test runs and not while the table
// is initialised.
struct Malformed {
    const char* name;
    std::function<Bytes()> make;
};

// Cuts n bytes off the end; n must not exceed the size. An item that ends in a class ordinal, an
// empty title and a zero size word loses its last two words and the ordinal's high byte when five
// bytes go.
Bytes drop(Bytes b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

const Malformed kMalformed[] = {
    {"empty", [] { return Bytes{}; }},
    {"shorter than a header", [] { return Bytes(10, 0); }},
    {"title without its terminator",
     [] { return drop(dialog_bytes(0, 0, 0, 1, 1, u"Title", {}), 2); }},
    {"font flag without a font", [] { return dialog_bytes(kSetFont, 0, 0, 1, 1, u"T", {}); }},
    {"face cut short",
     [] { return drop(dialog_bytes(kSetFont, 0, 0, 1, 1, u"T", {}, u"Face", 8), 3); }},
    {"more items than bytes",
     [] {
         Bytes b = two_item_template();
         // The count follows the two 32-bit style fields, so its low byte is at offset 8.
         b[8] = 3; // three items claimed, two present
         return b;
     }},
    {"huge item count",
     [] {
         Bytes b = two_item_template();
         // The count becomes 65535, far more than the bytes can hold, so the reader must run out
         // of data and refuse.
         b[8] = b[9] = 0xFF;
         return b;
     }},
    {"creation data running past the end",
     [] {
         Bytes b = dialog_bytes(0, 0, 0, 1, 1, u"", {{.id = 1, .data = {1, 2}}});
         // The template ends with the size word 2, 0 and the data 1, 2, so the fourth byte from
         // the end is the low byte of the size.
         b[b.size() - 4] = 0x40; // the size word now claims 64 bytes
         return b;
     }},
    {"last item cut inside its class ordinal",
     [] { return drop(dialog_bytes(0, 0, 0, 1, 1, u"", {{.id = 1, .cls = WORD{0x80}}}), 5); }},
    {"odd length", [] { return drop(two_item_template(), 1); }},
};

class MalformedTemplate : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedTemplate, IsRefused) {
    Bytes b = GetParam().make();
    // An exact-size heap copy, so a read past the end trips the sanitizer.
    std::vector<BYTE> exact(b.begin(), b.end());
    EXPECT_FALSE(parse_template(exact)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedTemplate, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) {
                             // Test names may not contain spaces, so "odd length" becomes
                             // odd_length. Two table names that differ just in punctuation would
                             // clash.
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
} // namespace kestrel::user::test
