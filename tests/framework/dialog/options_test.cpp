// TDialog's New, Define and Activate by name of parameter store what their
// positional calls store.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/brush.h"
#include "support/options_cases.h"

namespace kestrel::dialog_test {
namespace {

using kestrel::testing::at;
using kestrel::testing::equal_members;

using DialogOptions = DialogTest;

TEST_F(DialogOptions, NewAndDefineByNameStoreWhatThePositionalCallsStore) {
    auto brush = TBrush::make({Value(), Value(0x102030)});
    auto owner = TWindow::make({.lPixel = true});
    struct Case {
        const char* what;
        rt::Ref<TDialog> named, positional;
    };
    const Case cases[] = {
        {"cells and a resource",
         TDialog::make({.nTop = 2,
                        .nLeft = 3,
                        .nBottom = 12,
                        .nRight = 40,
                        .cCaption = "Cells",
                        .cResName = Value("DLG"),
                        .nClrText = 0x0000FF,
                        .oBrush = brush}),
         TDialog::make(at(12, {{0, Value(2)},
                               {1, Value(3)},
                               {2, Value(12)},
                               {3, Value(40)},
                               {4, Value("Cells")},
                               {5, Value("DLG")},
                               {9, Value(0x0000FF)},
                               {11, Value(brush)}}))},
        {"a pixel size, an owner and a help id",
         TDialog::make({.oWnd = owner,
                        .nHelpId = Value(7),
                        .nWidth = 600,
                        .nHeight = 400,
                        .lTransparent = true}),
         TDialog::make(at(20, {{12, Value(owner)},
                               {16, Value(7)},
                               {17, Value(600)},
                               {18, Value(400)},
                               {19, Value(true)}}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(equal_members(*c.named, *c.positional));
    }
    EXPECT_EQ(cases[1].named->member(TWindow::k_nRight).as_int(), 600);

    auto named = TDialog::make();
    auto positional = TDialog::make();
    named->Define({.nTop = 1,
                   .nLeft = 2,
                   .nBottom = 30,
                   .nRight = 40,
                   .cCaption = "D",
                   .lVbx = false,
                   .oBrush = brush});
    positional->Define(at(10, {{0, Value(1)},
                               {1, Value(2)},
                               {2, Value(30)},
                               {3, Value(40)},
                               {4, Value("D")},
                               {6, Value(false)},
                               {9, Value(brush)}}));
    EXPECT_TRUE(equal_members(*named, *positional));
}

TEST_F(DialogOptions, ActivateByNameStoresWhatThePositionalCallStores) {
    const Value init = rt::make_block([](Args a) { return rt::send(a[0], "End", {Value(9)}); });
    const Value valid = rt::make_block([] { return true; });
    const Value when = rt::make_block([] { return true; });
    const Value clicked = rt::make_block([] {});
    auto named = pixel_dialog(0, 0, 100, 200);
    auto positional = pixel_dialog(0, 0, 100, 200);
    named->Activate(
        {.bLClicked = clicked, .lCentered = true, .bValid = valid, .bInit = init, .bWhen = when});
    positional->Activate(
        at(10, {{0, clicked}, {3, Value(true)}, {4, valid}, {6, init}, {8, when}}));
    EXPECT_EQ(named->member(TWindow::k_nResult).as_int(), 9);
    EXPECT_TRUE(equal_members(*named, *positional));
}

} // namespace
} // namespace kestrel::dialog_test
