// TClipBoard and the clipboard natives over the platform clipboard: text and
// bitmap round trips, the empty and the busy clipboard, and metafile calls
// that leave what the clipboard holds alone while there is no metafile.
#include "tests/framework/window/events_support.h"

#include "source/classes/clipboard.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/kit.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <string>

namespace kestrel::window_test {
namespace {

using rt::Value;

// Tests drive TClipBoard by message name through call(), and check it against direct API calls on
// the same platform clipboard. Windows lets one window at a time hold that clipboard open, so a
// step that opens it must close it before the next call to the object.
class ClipboardTest : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        window_ = framework_window(10, 10, 100, 100);
        clip_ = TClipBoard::make({CF_TEXT, window_->self_value()});
    }
    Value call(const char* method, rt::Args args = {}) {
        return rt::send(clip_->self_value(), method, args);
    }
    // An object of an application's bitmap class: only hBitmap matters.
    static Value bitmap_object(HBITMAP h) {
        rt::Class& c = recording_class("TClipTestBitmap", {}, {"hBitmap"});
        Value o = instance_of(c);
        rt::object_cast<rt::Object>(o)->set("hBitmap", handle_value(h));
        return o;
    }
    // The text the platform clipboard holds as UTF-16, read with the API.
    static std::u16string wide_clipboard_text() {
        OpenClipboard(nullptr);
        std::u16string s;
        // The handle belongs to the clipboard, so the characters are copied into s before
        // CloseClipboard. With no text there, both calls give null and s stays empty.
        if (auto* p = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT))))
            s = p;
        CloseClipboard();
        return s;
    }

    rt::Ref<TWindow> window_;
    rt::Ref<TClipBoard> clip_;
};

TEST_F(ClipboardTest, TextGoesToThePlatformClipboardAndComesBack) {
    EXPECT_TRUE(call("IsEmpty").logical());
    EXPECT_EQ(call("GetText").to_std_string(), "");

    EXPECT_TRUE(call("SetText", {"caf\xE9 au lait"}).logical());
    // EmptyClipboard makes the window that opened the clipboard its owner, so this also shows that
    // SetText opened it for the window given in SetUp and emptied it first.
    EXPECT_EQ(GetClipboardOwner(), window_->hwnd());
    EXPECT_EQ(wide_clipboard_text(), u"caf\u00E9 au lait") << "ANSI text, read as Unicode";
    EXPECT_EQ(call("GetText").to_std_string(), "caf\xE9 au lait");
    EXPECT_FALSE(call("IsEmpty").logical());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << "each call closes what it opened";

    // Empty text is one byte: the NUL.
    EXPECT_TRUE(call("SetText", {""}).logical());
    ASSERT_TRUE(call("Open").logical());
    EXPECT_EQ(GlobalSize(GetClipboardData(CF_TEXT)), 1u);
    EXPECT_EQ(call("GetData").to_std_string(), "");
    call("Close");
    // A lone NUL still counts as content: IsEmpty goes by whether the format is present, not by
    // the length of the text.
    EXPECT_FALSE(call("IsEmpty").logical());

    call("Clear");
    EXPECT_TRUE(call("IsEmpty").logical());
}

// While another window holds the clipboard open, the calls answer false, "" or 0, and IsEmpty
// answers true although "kept" is still there. The last line shows that the failed SetText emptied
// nothing.
TEST_F(ClipboardTest, AClipboardHeldByAnotherWindowAnswersFailure) {
    call("SetText", {"kept"});
    rt::Ref<TWindow> other = framework_window(10, 200, 100, 300);
    ASSERT_TRUE(OpenClipboard(other->hwnd()));
    EXPECT_FALSE(call("SetText", {"lost"}).logical());
    EXPECT_EQ(call("GetText").to_std_string(), "");
    EXPECT_EQ(call("GetBitmap").as_int(), 0);
    EXPECT_TRUE(call("IsEmpty").logical());
    CloseClipboard();
    EXPECT_EQ(call("GetText").to_std_string(), "kept");
}

TEST_F(ClipboardTest, BitmapsArePlacedAndReadAsCopies) {
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen, because a new memory DC would give a monochrome bitmap and
    // lose the colours written below.
    HBITMAP source = CreateCompatibleBitmap(screen, 5, 3);
    ReleaseDC(nullptr, screen);
    {
        // A bitmap can be selected into only one DC at a time, so this scope ends before SetBitmap
        // is given the source.
        MemDC dc(nullptr, source);
        // The 15 pixels all differ, for example (4,2) is RGB(160, 160, 7), so a shifted, mirrored
        // or cropped copy cannot pass.
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y)
                SetPixel(dc.get(), x, y, RGB(40 * x, 80 * y, 7));
    }
    EXPECT_TRUE(call("SetBitmap", {bitmap_object(source)}).logical());
    // The caller keeps its own bitmap.
    EXPECT_TRUE(DeleteObject(source));

    // The source is deleted by now, so the pixels compared below must come from a copy that
    // SetBitmap made.
    const auto copy = value_handle<HBITMAP>(call("GetBitmap"));
    ASSERT_NE(copy, nullptr);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(bitmap_size(copy, w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    {
        MemDC dc(nullptr, copy);
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y)
                EXPECT_EQ(GetPixel(dc.get(), x, y), RGB(40 * x, 80 * y, 7)) << x << "," << y;
    }
    // A second read is another copy; the clipboard keeps its own.
    const auto again = value_handle<HBITMAP>(call("GetBitmap"));
    // The first copy still exists here, so its handle value cannot have been reused for the
    // second.
    EXPECT_NE(again, copy);
    EXPECT_TRUE(delete_object(copy));
    EXPECT_TRUE(delete_object(again));
    // IsEmpty asks about the format in nFormat, which SetUp left at CF_TEXT.
    clip_->set("nFormat", Value(CF_BITMAP));
    EXPECT_FALSE(call("IsEmpty").logical());
}

TEST_F(ClipboardTest, WithoutMetafilesTheMetafileCallsLeaveTheClipboardAlone) {
    call("SetText", {"still here"});
    HDC screen = GetDC(nullptr);
    // A valid GDI handle of the wrong kind: SetMetaFile has to refuse it by type, not merely
    // because it is null.
    HBITMAP not_a_metafile = CreateCompatibleBitmap(screen, 2, 2);
    ReleaseDC(nullptr, screen);
    rt::Class& c = recording_class("TClipTestMeta", {}, {"hMeta"});
    Value meta = instance_of(c);
    rt::object_cast<rt::Object>(meta)->set("hMeta", handle_value(not_a_metafile));

    EXPECT_FALSE(call("SetMetaFile", {meta}).logical());
    EXPECT_EQ(call("GetText").to_std_string(), "still here");
    EXPECT_EQ(call("GetMetaFile").as_int(), 0);
    clip_->set("nFormat", Value(CF_ENHMETAFILE));
    // The text is still on the clipboard, but no enhanced metafile is.
    EXPECT_TRUE(call("IsEmpty").logical());
    DeleteObject(not_a_metafile);
}

TEST_F(ClipboardTest, TheNativesPlaceOnlyWhatTheyAreGiven) {
    // The window matters: emptying a clipboard opened without one leaves it with no owner, and
    // SetClipboardData then fails.
    ASSERT_TRUE(rt::call_function("OPENCLIPBOARD", {handle_value(window_->hwnd())}).logical());
    ASSERT_TRUE(rt::call_function("EMPTYCLIPBOARD").logical());
    const struct {
        const char* name;
        std::vector<Value> args;
    } refused[] = {
        {"one argument", {CF_TEXT}},       {"no string", {CF_TEXT, 12}},
        {"no bitmap", {CF_BITMAP, 12345}}, {"no metafile", {CF_ENHMETAFILE, 12345}},
        {"another format", {CF_DIB, "x"}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rt::call_function("SETCLIPBOARDDATA", r.args).as_int(), 0);
        // The count shows that a refused call placed nothing, which the 0 it returned would not
        // prove.
        EXPECT_EQ(CountClipboardFormats(), 0);
    }
    // A valid pair succeeds in the same open session, so the refusals above were due to their
    // arguments.
    EXPECT_NE(rt::call_function("SETCLIPBOARDDATA", {CF_TEXT, "abc"}).as_int(), 0);
    EXPECT_EQ(rt::call_function("GETCLPDATA", {CF_TEXT}).to_std_string(), "abc");
    EXPECT_EQ(rt::call_function("GETCLPDATA", {CF_BITMAP}).as_int(), 0);
    EXPECT_TRUE(rt::call_function("CLOSECLIPBOARD").logical());
    EXPECT_FALSE(rt::call_function("CLOSECLIPBOARD").logical());
}

TEST_F(ClipboardTest, TheWindowDefaultsToTheMainThenTheDefaultWindow) {
    // Created after window_, this becomes the default window, so the two candidates differ and the
    // test can tell which one was chosen.
    rt::Ref<TWindow> later = framework_window(10, 200, 100, 300);
    ASSERT_TRUE(same_object(registry_state().default_window, later->self_value()));
    EXPECT_TRUE(same_object(TClipBoard::make()->get("oWnd"), later->self_value()));
    set_app_window(window_->hwnd());
    EXPECT_TRUE(same_object(TClipBoard::make()->get("oWnd"), window_->self_value()));
    EXPECT_EQ(TClipBoard::make()->get("nFormat").as_int(), CF_TEXT);
}

} // namespace
} // namespace kestrel::window_test
