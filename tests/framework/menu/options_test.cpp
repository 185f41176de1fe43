// The menu options structs against the positional calls they stand for:
// both forms of a case give items with equal members (their ids apart).
#include "tests/framework/menu/menu_fixture.h"

#include "source/function/pulldown.h"
#include "support/options_cases.h"

#include <functional>
#include <gtest/gtest.h>

namespace kestrel::menu_test {
namespace {

using testing::at;

// One case in its two forms. They are functions, so the items are made only when the case is
// compared, and `name` identifies the case in a failure.
struct MadeCase {
    const char* name;
    std::function<Value()> named;
    std::function<Value()> positional;
};

TEST_F(MenuTest, ItemsByNameOfParameterAreThoseOfThePositionalCall) {
    // Both forms share these two block objects, so a difference in bAction or bWhen can only come
    // from an argument landing in the wrong member.
    const Value action = window_test::recording_block("a");
    const Value when = window_test::recording_block("w", true);
    const MadeCase cases[] = {
        {"New",
         [&] {
             return Value(TMenuItem::make({.cPrompt = "&Open",
                                           .cMsg = "opens",
                                           .lActive = false,
                                           .bAction = action,
                                           .nVKState = 8,
                                           .nVirtKey = 79,
                                           .bWhen = when,
                                           .lBreak = true}));
         },
         [&] {
             // The pairs are zero-based argument positions in a call of 13 arguments, and
             // positions not listed are left unset. Position 7 is nVKState and 8 is nVirtKey, so a
             // parameter added before them shifts both.
             return Value(TMenuItem::make(at(13, {{0, "&Open"},
                                                  {1, "opens"},
                                                  {3, false},
                                                  {4, action},
                                                  {7, 8},
                                                  {8, 79},
                                                  {11, when},
                                                  {12, true}})));
         }},
        {"MenuAddItem",
         [&] {
             return menu_add_item(
                 {.cPrompt = "&Save", .bBlock = action, .lHelp = true, .nHelpId = 7});
         },
         [&] {
             // MenuAddItem has its own parameter order: here position 8 is bBlock, while in the
             // call to make above it is nVirtKey.
             return menu_add_item(at(15, {{0, "&Save"}, {8, action}, {11, true}, {12, 7}}));
         }},
    };
    for (const MadeCase& c : cases) {
        const Value named = c.named();
        const Value positional = c.positional();
        ASSERT_TRUE(named.is_object() && positional.is_object()) << c.name;
        // The two items are alive together and so have different ids. nId and cVarName are left
        // out of the comparison; all other differences count.
        EXPECT_TRUE(testing::equal_members(*named.object_ptr(), *positional.object_ptr(),
                                           {"nId", "cVarName"}))
            << c.name;
        rt::send(named, "End");
        rt::send(positional, "End");
    }
}

TEST_F(MenuTest, MenuBeginByNameOfParameter) {
    const Value popup = menu_begin({.lPopup = true, .l2007 = true});
    // Closes the build at once, with no items in it. Left open, it would take in whatever the next
    // pull-down call makes.
    menu_end();
    EXPECT_TRUE(rt::send(popup, "lPopup").logical());
    EXPECT_TRUE(rt::send(popup, "l2007").logical());
    rt::send(popup, "End");
}

} // namespace
} // namespace kestrel::menu_test

namespace kestrel::menu_test {
namespace {

// ReDefine takes over an item of a built menu: what it is given changes
// the Win32 item and lands in the menu's own item object too.
TEST_F(MenuTest, ReDefineTakesOverAnItemOfAMenu) {
    const Value popup = menu_begin({.lPopup = true});
    const Value open = add_item("&Open");
    menu_end();
    HMENU h = handle_of(popup);
    // A bare item belongs to no menu yet. The oMenu and nId passed to ReDefine select the item it
    // takes over.
    rt::Ref<TMenuItem> other = TMenuItem::make_bare();
    // cPrompt is not given, so the text has to come from the item taken over. The state and key
    // that are given replace what that item had.
    other->ReDefine({.lChecked = true,
                     .lActive = false,
                     .oMenu = rt::Ref<TMenu>(rt::object_cast<TMenu>(popup)),
                     .nId = id_of(open),
                     .nVKState = 8,
                     .nVirtKey = 76});
    const UINT state = GetMenuState(h, 0, MF_BYPOSITION);
    EXPECT_TRUE(state & MF_CHECKED);
    EXPECT_TRUE(state & MF_GRAYED);
    EXPECT_TRUE(rt::send(open, "lChecked").logical()) << "copied back into the menu's item";
    EXPECT_EQ(rt::send(other->self_value(), "cPrompt").to_std_string(), "&Open")
        << "the attributes of the item taken over";
    // &Open was added without a key, so this single entry comes from ReDefine: key 76 with flags
    // 8, under the id of the existing item.
    EXPECT_EQ(window_test::text_of(rt::send(rt::send(popup, "oAccTable"), "aItems")),
              "{{76, 8, " + std::to_string(id_of(open)) + "}}");
    rt::send(popup, "End");
    // `other` is not in the popup's item list, so its members are released separately once the
    // menu has ended.
    other->clear_members();
}

} // namespace
} // namespace kestrel::menu_test
