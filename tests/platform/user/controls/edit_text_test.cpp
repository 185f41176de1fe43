// The edit control's text store against a plain string: random edits, the
// text and every line start agree after each one, CR LF pairs made and
// broken across the edges of an edit included.
#include "platform/user/controls/edit_text.h"

#include <gtest/gtest.h>

#include <random>

namespace kestrel::user::controls {
namespace {

std::vector<std::size_t> starts_of(const std::u16string& s) {
    std::vector<std::size_t> out{0};
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == u'\r' && s[i + 1] == u'\n')
            out.push_back(i + 2);
    return out;
}

void expect_same(const EditText& t, const std::u16string& model) {
    ASSERT_EQ(t.all(), model);
    const auto starts = starts_of(model);
    ASSERT_EQ(t.line_count(), starts.size());
    for (std::size_t l = 0; l < starts.size(); ++l) {
        ASSERT_EQ(t.line_start(l), starts[l]) << "line " << l;
        ASSERT_EQ(t.line_of(starts[l]), l);
    }
}

TEST(EditText, RandomEditsKeepTheTextAndItsLineStarts) {
    std::mt19937 rng(7);
    const std::u16string pieces[] = {u"a", u"\r", u"\n", u"\r\n", u"xy\r\nz", u"", u"\r\n\r\n"};
    EditText t;
    std::u16string model = u"one\r\ntwo\r\nthree";
    t.assign(model);
    expect_same(t, model);
    for (int step = 0; step < 3000; ++step) {
        const std::size_t pos = rng() % (model.size() + 1);
        const std::size_t removed = std::min<std::size_t>(rng() % 4, model.size() - pos);
        const std::u16string& ins = pieces[rng() % std::size(pieces)];
        t.replace(pos, removed, ins);
        model.replace(pos, removed, ins);
        SCOPED_TRACE(step);
        expect_same(t, model);
    }
}

TEST(EditText, TypingInOnePlaceLeavesTheLinesAfterItOwedAndRight) {
    EditText t;
    std::u16string model;
    for (int i = 0; i < 200; ++i)
        model += u"line\r\n";
    t.assign(model);
    // Type in line 10, then jump to line 150 and back: each change of place
    // settles what the lines after the last one were owed.
    const std::size_t places[] = {60, 61, 62, 900, 901, 63, 0, model.size()};
    for (std::size_t p : places) {
        const std::size_t at = std::min(p, model.size());
        t.replace(at, 0, u"q");
        model.insert(at, u"q");
        expect_same(t, model);
    }
    EditText single(false);
    single.assign(u"a\r\nb");
    single.replace(1, 0, u"\r\n");
    EXPECT_EQ(single.line_count(), 1u);
    EXPECT_EQ(single.all(), u"a\r\n\r\nb");
}

} // namespace
} // namespace kestrel::user::controls
