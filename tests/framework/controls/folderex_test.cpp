// TFolderEx: the sample's folder, its layout, pages, selection, painting
// and the faults its first description had.
#include "framework/controls/folderex_fixture.h"

#include "support/expected_picture.h"

namespace kestrel::dialog_test {
namespace {

// Each tab owns a modeless child dialog of the folder; the selected one
// shows, and a click on another tab switches pages.
TEST_F(FolderTest, ThePagesAreChildDialogsAndAClickSwitchesThem) {
    show_sample();
    ASSERT_TRUE(folder_->hwnd());
    char cls[32] = {};
    GetClassNameA(folder_->hwnd(), cls, sizeof cls);
    EXPECT_STREQ(cls, "TFOLDEREX");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(page_hwnd(i));
        EXPECT_EQ(GetParent(page_hwnd(i)), folder_->hwnd());
        EXPECT_EQ(rt::send(page(i), "cVarName").str(), "Page" + std::to_string(i));
        EXPECT_EQ(IsWindowVisible(page_hwnd(i)) != FALSE, i == 1);
    }

    user::testing::click(tab_on_screen(3));
    pump();
    EXPECT_EQ(option(), 3);
    EXPECT_TRUE(IsWindowVisible(page_hwnd(3)));
    EXPECT_FALSE(IsWindowVisible(page_hwnd(1)));
}

} // namespace
} // namespace kestrel::dialog_test
