#include "platform/user/display/driver.h"
#include "platform/user/display/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kestrel::user {
namespace {

TEST(ScreenSize, Parsing) {
    // Each side must lie in 16 to 16384, both ends included: 16x16 and 16384x16384 pass, while
    // 15x100 and 100x16385 fail. The separator may be x or X, and nothing may precede, follow or
    // split the numbers. The zeros in the refused rows are not compared.
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {
        {"1024x768", true, 1024, 768},
        {"640X480", true, 640, 480},
        {"16x16", true, 16, 16},
        {"16384x16384", true, 16384, 16384},
        {"", false, 0, 0},
        {"1024", false, 0, 0},
        {"x768", false, 0, 0},
        {"1024x", false, 0, 0},
        {"15x100", false, 0, 0},
        {"100x16385", false, 0, 0},
        {"-800x600", false, 0, 0},
        {"800x600x32", false, 0, 0},
        {" 800x600", false, 0, 0},
        {"800 x600", false, 0, 0},
        {"99999999999x1", false, 0, 0},
        {"0x0", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto s = parse_screen_size(c.text);
        ASSERT_EQ(s.has_value(), c.ok) << '"' << c.text << '"';
        if (s) {
            EXPECT_EQ(s->cx, c.w) << c.text;
            EXPECT_EQ(s->cy, c.h) << c.text;
        }
    }
}

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    // Keeps the name pointer without copying it, so the name must outlive the object; the tests
    // pass literals. The old value is copied into a string because setenv or unsetenv may
    // invalidate what getenv returned.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        // A null value means the variable is removed for the scope, which is different from
        // setting it to an empty string.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable did not exist before, so the destructor removes it again instead of
    // leaving it set to an empty string.
    std::optional<std::string> old_;
};

TEST(ScreenSize, FromTheEnvironmentWithAWarningThatSaysWhatIsWrong) {
    struct Case {
        const char* value;
        int w;
        const char* warning; // part of what stderr says; "" for silence
    } cases[] = {
        {"800x600", 800, ""},
        {nullptr, kDefaultScreen.cx, ""},
        {"huge", kDefaultScreen.cx, "is not WxH"},
        {"800x", kDefaultScreen.cx, "is not WxH"},
        {"-800x600", kDefaultScreen.cx, "is not WxH"},
        {"99999999999x600", kDefaultScreen.cx, "out of range"},
        {"15x600", kDefaultScreen.cx, "out of range (each side from 16 to 16384)"},
        {"800x20000", kDefaultScreen.cx, "out of range (each side from 16 to 16384)"},
        {"0x0", kDefaultScreen.cx, "out of range"},
    };
    for (const Case& c : cases) {
        EnvVar e("KESTREL_SCREEN", c.value);
        testing::internal::CaptureStderr();
        EXPECT_EQ(screen_size_from_env().cx, c.w) << (c.value ? c.value : "unset");
        const std::string said = testing::internal::GetCapturedStderr();
        if (!*c.warning)
            EXPECT_EQ(said, "") << c.value;
        else
            EXPECT_NE(said.find(c.warning), std::string::npos) << c.value << ": " << said;
    }
}

TEST(DriverChoice, HeadlessWhenAskedOrWhenNothingElseWorks) {
    EnvVar no_x("DISPLAY", nullptr);
    EnvVar no_wayland("WAYLAND_DISPLAY", nullptr);
    struct Case {
        const char* kind;
    } cases[] = {{"headless"}, {"auto"}, {""}, {"bogus"}};
    for (const Case& c : cases) {
        auto d = create_display_driver(c.kind, SIZE{320, 200});
        ASSERT_NE(d, nullptr) << c.kind;
        EXPECT_EQ(d->name(), "headless") << c.kind;
        EXPECT_EQ(d->screen_size().cx, 320);
    }
    {
        EnvVar k("KESTREL_DISPLAY", "headless");
        EnvVar s("KESTREL_SCREEN", "300x200");
        auto d = create_display_driver();
        EXPECT_EQ(d->name(), "headless");
        EXPECT_EQ(d->screen_size().cy, 200);
    }
    // sdl or host without a display: SDL cannot open a window, so headless
    // it is.
    for (const char* kind : {"sdl", "host"}) {
        testing::internal::CaptureStderr();
        auto d = create_display_driver(kind, SIZE{320, 200});
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name(), "headless") << kind;
        EXPECT_NE(said.find(std::string(kind) + " display unavailable"), std::string::npos) << said;
    }
}

// A misspelt KESTREL_DISPLAY is read as auto (with no display here, that is
// headless; the sdl tests see it find a display).
TEST(DriverChoice, AnUnknownKindIsTakenAsAuto) {
    EnvVar no_x("DISPLAY", nullptr);
    EnvVar no_wayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    auto d = create_display_driver("sld", SIZE{320, 200});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unknown KESTREL_DISPLAY \"sld\""), std::string::npos) << said;
    EXPECT_NE(said.find("using auto"), std::string::npos) << said;
    EXPECT_EQ(d->name(), "headless");
}

// A program that will show nothing says so, and how to see something; with
// a snapshot to write it has a picture coming and stays quiet.
TEST(DriverChoice, HeadlessWithoutASnapshotSaysHowToSeeTheProgram) {
    EnvVar kind("KESTREL_DISPLAY", "headless");
    for (const char* snapshot : {static_cast<const char*>(nullptr), "/tmp/never-written.png"}) {
        EnvVar shot("KESTREL_SNAPSHOT", snapshot);
        testing::internal::CaptureStderr();
        auto d = create_display_driver();
        const std::string said = testing::internal::GetCapturedStderr();
        if (snapshot) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find("running headless"), std::string::npos) << said;
            EXPECT_NE(said.find("KESTREL_SNAPSHOT"), std::string::npos) << said;
            EXPECT_NE(said.find("KESTREL_DISPLAY"), std::string::npos) << said;
        }
    }
}

TEST(HeadlessDriver, InputClipboardAndBookkeeping) {
    HeadlessDriver d(SIZE{100, 50});
    DWORD tick = 1000;
    // The clock captures tick by reference, so each later assignment to tick moves the driver's
    // time.
    d.set_clock([&] { return tick; });

    RawInput key;
    key.kind = RawInputKind::KeyDown;
    key.vk = 'A';
    key.scan = 0x1E;
    d.inject(key);
    // Moving the clock before the poll shows that the key was stamped on injection: it must read
    // 1000, not 1010.
    tick = 1010;
    RawInput click;
    click.kind = RawInputKind::MouseDown;
    click.button = MouseButton::Left;
    click.pt = POINT{5, 6};
    click.time = 77; // a stamp given is kept
    d.inject(click);

    std::vector<RawInput> got;
    d.poll(got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].vk, static_cast<UINT>('A'));
    EXPECT_EQ(got[0].time, 1000u);
    EXPECT_EQ(got[1].time, 77u);
    EXPECT_EQ(got[1].pt.y, 6);
    // Emptied first, so that the second poll shows the queue was drained by the first one.
    got.clear();
    d.poll(got);
    EXPECT_TRUE(got.empty());
    d.wait(1000000); // returns at once

    EXPECT_FALSE(d.clipboard_text().has_value());
    d.set_clipboard_text(u"h\u00e9llo");
    EXPECT_EQ(d.clipboard_text().value(), u"h\u00e9llo");

    d.beep(0x30);
    ASSERT_EQ(d.beeps().size(), 1u);
    EXPECT_EQ(d.beeps()[0], 0x30u);
    d.set_cursor(CursorShape::IBeam);
    EXPECT_EQ(d.cursor(), CursorShape::IBeam);
}

} // namespace
} // namespace kestrel::user
