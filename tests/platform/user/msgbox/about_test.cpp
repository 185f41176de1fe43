// ShellAbout: its title and texts from the two strings, its icon, and Enter
// or Esc closing it.
#include "platform/user/msgbox/box_driver.h"
#include "support/expected_picture.h"

#include <win32/shellapi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

using ShellAboutTest = BoxTest;

// The zeroed buffer gives an empty string if the call fails, and a title over 127 characters is
// cut to leave room for the terminator.
std::u16string title_of(HWND h) {
    char16_t buf[128] = {};
    GetWindowTextW(h, buf, 128);
    return buf;
}

TEST_F(ShellAboutTest, TheAppTextSplitsAtTheHashIntoTitleAndFirstLine) {
    struct Case {
        const char* app;
        std::u16string title, first;
    };
    // The part before the hash follows "About " and the part after it becomes the first line.
    // Without a hash the whole string serves as both.
    const Case cases[] = {
        {"Notes#Notes for Kestrel", u"About Notes", u"Notes for Kestrel"},
        {"Notes", u"About Notes", u"Notes"},
        {"", u"About ", u""},
    };
    for (const Case& c : cases) {
        std::u16string title, first, other;
        // ShellAbout blocks until its box closes, so the step that reads and dismisses it is set
        // up beforehand.
        driver_->steps({[&](HWND b) {
            title = title_of(b);
            first = BoxDriver::item_text(b, 0x3500);
            other = BoxDriver::item_text(b, 0x3502);
            BoxDriver::press(VK_ESCAPE);
        }});
        EXPECT_TRUE(ShellAboutA(driver_->owner(), c.app, "caf\xe9", nullptr));
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(first, c.first);
        // Byte E9 in the narrow string is é in the Western code page, so this also checks the
        // conversion to UTF-16.
        EXPECT_EQ(other, u"caf\u00e9");
    }
}

TEST_F(ShellAboutTest, ShowsTheGivenIconAndFailsForABadOwner) {
    HICON given = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_QUESTION));
    HICON shown = nullptr;
    driver_->steps({[&](HWND b) {
        shown = reinterpret_cast<HICON>(SendDlgItemMessageW(b, 0x3023, STM_GETICON, 0, 0));
        BoxDriver::press(VK_RETURN);
    }});
    EXPECT_TRUE(ShellAboutW(driver_->owner(), reinterpret_cast<LPCWSTR>(u"A"), nullptr, given));
    EXPECT_EQ(shown, given);
    // No step is queued for this call: the bad owner must make it return at once without showing a
    // box.
    EXPECT_FALSE(ShellAboutW(reinterpret_cast<HWND>(0x4321), nullptr, nullptr, nullptr));
}

TEST_F(ShellAboutTest, FirstPictureAsCommitted) {
    driver_->steps({[](HWND b) {
        kestrel::test::expect_picture(b, "msgbox/about.png");
        // The box is ended directly once its picture has been compared, so no key press is
        // involved.
        EndDialog(b, IDOK);
    }});
    ShellAboutW(driver_->owner(), reinterpret_cast<LPCWSTR>(u"Notes#Notes 1.0"),
                reinterpret_cast<LPCWSTR>(u"A small program for notes."), nullptr);
}

} // namespace
} // namespace kestrel::user::test
