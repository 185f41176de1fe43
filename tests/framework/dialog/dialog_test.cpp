// TDialog: the template it builds, where its controls land, how a modal
// dialog ends and what it answers, modeless and nested dialogs, the VBX
// alert, and that dialogs run in a loop leave nothing behind.
#include "framework/dialog/dialog_fixture.h"
#include "framework/function/box_answerer.h"

#include "runtime/lib/functions.h"
#include "source/classes/font.h"
#include "source/winapi/dlg.h"
#include "source/winapi/registry.h"

#include <cstring>
#include <vector>

namespace kestrel::dialog_test {
namespace {

// A template read back: the header's numbers and title, and each item's
// offset, rectangle, id, class and caption.
struct Item {
    std::size_t offset = 0;
    int x = 0, y = 0, cx = 0, cy = 0, id = 0;
    std::u16string cls, caption;
};
struct Parsed {
    DWORD style = 0, ex_style = 0;
    int items = 0, x = 0, y = 0, cx = 0, cy = 0;
    std::u16string title;
    std::vector<Item> list;
};

class Reader {
public:
    explicit Reader(const std::string& b) : b_(b) {}
    WORD word() {
        const auto lo = static_cast<unsigned char>(b_.at(at_));
        const auto hi = static_cast<unsigned char>(b_.at(at_ + 1));
        at_ += 2;
        return static_cast<WORD>(lo | (hi << 8));
    }
    DWORD dword() {
        const DWORD lo = word();
        return lo | (DWORD{word()} << 16);
    }
    int sword() { return static_cast<std::int16_t>(word()); }
    std::u16string text() {
        std::u16string s;
        for (WORD w = word(); w; w = word())
            s.push_back(static_cast<char16_t>(w));
        return s;
    }
    void align() { at_ = (at_ + 3) & ~std::size_t{3}; }
    std::size_t at() const { return at_; }

private:
    const std::string& b_;
    std::size_t at_ = 0;
};

Parsed parse(const std::string& bytes) {
    Reader r(bytes);
    Parsed p;
    p.style = r.dword();
    p.ex_style = r.dword();
    p.items = r.word();
    p.x = r.sword();
    p.y = r.sword();
    p.cx = r.sword();
    p.cy = r.sword();
    r.word(); // menu
    r.word(); // class
    p.title = r.text();
    r.align();
    for (int i = 0; i < p.items; ++i) {
        Item it;
        it.offset = r.at();
        r.dword();
        r.dword();
        it.x = r.sword();
        it.y = r.sword();
        it.cx = r.sword();
        it.cy = r.sword();
        it.id = r.word();
        it.cls = r.text();
        it.caption = r.text();
        r.word(); // creation data
        r.align();
        p.list.push_back(it);
    }
    EXPECT_EQ(r.at(), bytes.size());
    return p;
}

SIZE base_units() {
    const LONG u = GetDialogBaseUnits();
    return SIZE{LOWORD(u), HIWORD(u)};
}

using DialogTemplate = DialogTest;

// The 600 x 400 dialog: its pixel span, its header in dialog units, and
// three items, each on a 4-byte boundary, each converted with the
// header's factors.
TEST_F(DialogTemplate, ADialogOfPixelsAndItsItemsInDialogUnits) {
    auto dlg = TDialog::make({Value(), Value(), Value(), Value(), Value("Sample"), Value(), Value(),
                              Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                              Value(), Value(), Value(), Value(600), Value(400)});
    EXPECT_EQ(dlg->member(TWindow::k_nTop).as_int(), 0);
    EXPECT_EQ(dlg->member(TWindow::k_nLeft).as_int(), 0);
    EXPECT_EQ(dlg->member(TWindow::k_nBottom).as_int(), 400);
    EXPECT_EQ(dlg->member(TWindow::k_nRight).as_int(), 600);
    button(*dlg, {6, 6, 406, 306}, "Folder", BS_GROUPBOX);
    button(*dlg, {320, 10, 400, 34}, "OK", BS_DEFPUSHBUTTON, Value(1));
    button(*dlg, {321, 12, 403, 37}, "Cancel", BS_PUSHBUTTON, Value(2));

    const SIZE b = base_units();
    const Parsed p = parse(rt::send(dlg->self_value(), "cToChar", {Value(0)}).to_std_string());
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.cx, 4 * 600 / b.cx + 1);
    EXPECT_EQ(p.cy, 8 * 400 / b.cy + 1);
    EXPECT_EQ(p.title, u"Sample");
    EXPECT_EQ(p.style & DS_SETFONT, 0u); // no font part
    ASSERT_EQ(p.items, 3);
    const RECT px[] = {{6, 6, 406, 306}, {320, 10, 400, 34}, {321, 12, 403, 37}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Item& it = p.list[static_cast<std::size_t>(i)];
        EXPECT_EQ(it.offset % 4, 0u);
        EXPECT_EQ(it.cls, u"BUTTON");
        EXPECT_EQ(it.x, 4 * px[i].left / b.cx);
        EXPECT_EQ(it.y, 8 * px[i].top / b.cy);
        EXPECT_EQ(it.cx, 4 * (px[i].right - 1) / b.cx - 4 * px[i].left / b.cx + 1);
    }
    EXPECT_EQ(p.list[1].id, 1);
}

// The header's title comes from the OEM code page, the items' captions from
// the ANSI code page; a caption of any length fits, and a font part brings
// DS_SETFONT with it.
TEST_F(DialogTemplate, CaptionsCodePagesLongTitlesAndTheFontPart) {
    const std::string accented = "\x82t\xe9";
    const Value header =
        rt::call_function("CDLG2CHR", {Value(1), Value(0), Value(0), Value(10), Value(10),
                                       Value(accented), Value::integer(WS_POPUP)});
    const Value item = rt::call_function("CCTRL2CHR", {Value(0), Value(0), Value(9), Value(9),
                                                       Value(5), Value::integer(WS_CHILD),
                                                       Value("BUTTON"), Value(accented)});
    const Parsed p = parse(header.to_std_string() + item.to_std_string());
    EXPECT_EQ(p.title, u"\u00e9t\u0398");              // 437: 0x82 e-acute, 0xE9 theta
    EXPECT_EQ(p.list.at(0).caption, u"\u201at\u00e9"); // 1252: low quote, e-acute

    const std::string title(3000, 'T');
    const std::string face(400, 'F');
    const std::string with_font =
        rt::call_function("CDLG2CHR",
                          {Value(0), Value(0), Value(0), Value(10), Value(10), Value(title),
                           Value::integer(WS_POPUP), Value(8), Value(face)})
            .to_std_string();
    Reader r(with_font);
    const DWORD style = r.dword();
    EXPECT_EQ(style & DS_SETFONT, DWORD{DS_SETFONT});
    for (int i = 0; i < 9; ++i)
        r.word();
    EXPECT_EQ(r.text().size(), title.size());
    EXPECT_EQ(r.word(), 8);
    EXPECT_EQ(r.text().size(), face.size());
    r.align();
    EXPECT_EQ(r.at(), with_font.size());
}

// A dialog built in memory puts its controls on their pixel rectangles,
// whether the dialog itself was given in pixels or in cells, and moves
// itself to its own (nTop, nLeft).
TEST_F(DialogTest, ControlsLandOnTheirPixelRectangles) {
    struct Case {
        const char* what;
        bool pixel;
        int top, left, bottom, right;
        POINT at; // where the dialog lands
    };
    const Case cases[] = {
        {"pixels", true, 30, 40, 330, 440, {40, 30}},
        {"cells", false, 2, 5, 20, 50, {static_cast<int>(5 * 7.9), static_cast<int>(2 * 15.1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dlg = TDialog::make({Value(c.top), Value(c.left), Value(c.bottom), Value(c.right),
                                  Value("Placed"), Value(), Value(), Value(), Value(), Value(),
                                  Value(), Value(), Value(), Value(c.pixel)});
        const RECT wanted[] = {{6, 6, 206, 156}, {13, 170, 93, 194}, {101, 171, 181, 197}};
        std::vector<Value> controls;
        for (const RECT& r : wanted)
            controls.push_back(button(*dlg, r, "B", BS_PUSHBUTTON));
        std::vector<RECT> seen;
        POINT origin{-1, -1};
        dlg->member(TWindow::k_bInit) = rt::make_block([&](Args a) -> Value {
            const HWND h = hwnd_of(a[0]);
            RECT w{};
            GetWindowRect(h, &w);
            origin = {w.left, w.top};
            for (const Value& control : controls) {
                RECT r{};
                GetWindowRect(hwnd_of(control), &r);
                MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
                seen.push_back(r);
            }
            rt::send(a[0], "End", {Value(1)});
            return Value();
        });
        run(*dlg);
        EXPECT_EQ(dlg->member(TWindow::k_nResult).as_int(), 1);
        EXPECT_EQ(origin.x, c.at.x);
        EXPECT_EQ(origin.y, c.at.y);
        ASSERT_EQ(seen.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // A unit is 2 pixels across and 2 down with base units 8 x 16:
            // a control is placed within one unit of its rectangle.
            EXPECT_NEAR(seen[i].left, wanted[i].left, 1);
            EXPECT_NEAR(seen[i].top, wanted[i].top, 1);
            EXPECT_NEAR(seen[i].right, wanted[i].right, 2);
            EXPECT_NEAR(seen[i].bottom, wanted[i].bottom, 2);
        }
    }
}

// What a modal dialog answers: the very value End was given, Esc as 2, a
// refusing bWhen as 2 with no window, a refusing bValid keeping it open.
TEST_F(DialogTest, AModalDialogAnswersWhatEndWasGiven) {
    const Value results[] = {Value(70000), Value(-1), Value(65535), Value("done"), Value(0)};
    for (const Value& wanted : results) {
        SCOPED_TRACE(rt::str(wanted.is_string() ? Value(0) : wanted));
        auto dlg = pixel_dialog(0, 0, 100, 200);
        dlg->member(TWindow::k_bInit) = rt::make_block(
            [](Args a, Captures c) { return rt::send(a[0], "End", {c[0]}); }, wanted);
        int errors = 0;
        const Value previous =
            rt::set_error_block(rt::make_block([&errors](Args) { return Value(++errors); }));
        run(*dlg);
        rt::set_error_block(previous);
        EXPECT_EQ(errors, 0);
        EXPECT_TRUE(dlg->member(TWindow::k_nResult).same(wanted) ||
                    dlg->member(TWindow::k_nResult) == wanted);
    }
}

TEST_F(DialogTest, EscWhenAndValid) {
    // Esc in a dialog without owner: 2.
    {
        auto dlg = pixel_dialog(0, 0, 100, 200);
        button(*dlg, {10, 10, 90, 34}, "Check", BS_AUTOCHECKBOX);
        dlg->member(TWindow::k_bInit) = rt::make_block([](Args) {
            press(VK_ESCAPE);
            return Value();
        });
        run(*dlg);
        EXPECT_EQ(dlg->member(TWindow::k_nResult).as_int(), 2);
    }
    // WM_CLOSE: the dialog manager's IDCANCEL reaches Command, which ends
    // with 2.
    {
        auto dlg = pixel_dialog(0, 0, 100, 200);
        dlg->member(TWindow::k_bInit) = rt::make_block([](Args a) {
            PostMessageA(hwnd_of(a[0]), WM_CLOSE, 0, 0);
            return Value();
        });
        run(*dlg);
        EXPECT_EQ(dlg->member(TWindow::k_nResult).as_int(), 2);
    }
    // bWhen .F.: 2, and no window was ever made.
    {
        auto dlg = pixel_dialog(0, 0, 100, 200);
        bool initialised = false;
        dlg->member(TWindow::k_bInit) = rt::make_block([&initialised](Args) {
            initialised = true;
            return Value();
        });
        dlg->member(TWindow::k_bWhen) = rt::make_block([](Args) { return Value(false); });
        run(*dlg);
        EXPECT_FALSE(initialised);
        EXPECT_EQ(dlg->member(TWindow::k_nResult).as_int(), 2);
        EXPECT_FALSE(dlg->member(TWindow::k_lVisible).logical());
    }
    // bValid .F.: End answers .F. and the dialog stays; once valid it ends.
    {
        auto dlg = pixel_dialog(0, 0, 100, 200);
        bool valid = false;
        std::vector<Value> answers;
        dlg->member(TWindow::k_bInit) = rt::make_block([&](Args a) {
            answers.push_back(rt::send(a[0], "End", {Value(5)}));
            answers.push_back(Value(IsWindow(hwnd_of(a[0])) != FALSE));
            valid = true;
            answers.push_back(rt::send(a[0], "End", {Value(6)}));
            return Value();
        });
        dlg->member(TWindow::k_bValid) = rt::make_block([&valid](Args) { return Value(valid); });
        run(*dlg);
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_FALSE(answers[0].logical());
        EXPECT_TRUE(answers[1].logical());
        EXPECT_TRUE(answers[2].logical());
        EXPECT_EQ(dlg->member(TWindow::k_nResult).as_int(), 6);
    }
}

// The dialog manager's refusal is reported as error 3 naming the resource,
// apart from any result.
TEST_F(DialogTest, AFailedCallRaisesErrorThree) {
    auto dlg =
        TDialog::make({Value(0), Value(0), Value(10), Value(10), Value("T"), Value("NOSUCH")});
    std::vector<std::string> seen;
    const Value previous = rt::set_error_block(rt::make_block([&seen](Args a) {
        auto* e = rt::object_cast<rt::Error>(a[0]);
        seen.push_back(std::to_string(e->subcode()) + std::string(e->operation()));
        return Value();
    }));
    run(*dlg);
    rt::set_error_block(previous);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "3\r\n" + std::string(22, ' ') + "Resource: NOSUCH");
}

// Enter with no default push button moves the focus on (the dialog
// manager's IDOK from no control reaches Command); with another button as
// the default, Enter presses that button.
TEST_F(DialogTest, EnterMovesOnOrPressesTheDefaultButton) {
    for (const bool with_default : {false, true}) {
        SCOPED_TRACE(with_default ? "a default button" : "no default button");
        auto dlg = pixel_dialog(0, 0, 200, 300);
        const Value first = button(*dlg, {10, 10, 100, 30}, "First", BS_AUTOCHECKBOX);
        const Value second = button(*dlg, {10, 40, 100, 60}, "Second", BS_AUTOCHECKBOX);
        Value def;
        int pressed = 0;
        if (with_default) {
            def = button(*dlg, {150, 150, 230, 174}, "Go", BS_DEFPUSHBUTTON);
            rt::object_cast<TControl>(def)->member(TWindow::k_Cargo) =
                rt::make_block([&pressed](Args) {
                    ++pressed;
                    return Value();
                });
        }
        HWND focus_after = nullptr;
        rt::object_cast<TControl>(second)->member(TWindow::k_bGotFocus) =
            rt::make_block([&focus_after](Args a) {
                focus_after = hwnd_of(a[0]);
                press(VK_ESCAPE);
                return Value();
            });
        dlg->member(TWindow::k_bInit) = rt::make_block([&](Args) {
            press(VK_RETURN);
            if (with_default)
                press(VK_ESCAPE);
            return Value();
        });
        run(*dlg);
        EXPECT_EQ(dlg->member(TWindow::k_nResult).as_int(), 2);
        EXPECT_EQ(pressed, with_default ? 1 : 0);
        EXPECT_EQ(focus_after != nullptr, !with_default);
        (void)first;
    }
}

// A modal dialog opened from another's handler is bound to its own object;
// the same object activated twice builds its window again with its
// controls.
TEST_F(DialogTest, NestedDialogsAndADialogActivatedTwice) {
    auto outer = pixel_dialog(0, 0, 200, 300, "Outer");
    auto inner = pixel_dialog(20, 20, 120, 220, "Inner");
    const Value control = button(*outer, {10, 10, 90, 34}, "Check", BS_AUTOCHECKBOX);
    std::vector<std::string> order;
    inner->member(TWindow::k_bInit) = rt::make_block([&order](Args a) {
        order.push_back("inner " + rt::send(a[0], "cCaption").to_std_string());
        rt::send(a[0], "End", {Value(11)});
        return Value();
    });
    outer->member(TWindow::k_bInit) = rt::make_block(
        [&order](Args a, Captures c) {
            run(*rt::object_cast<TDialog>(c[0]));
            order.push_back("inner answered " + std::to_string(rt::send(c[0], "nResult").as_int()));
            const HWND item = hwnd_of(c[1]);
            order.push_back(IsWindow(item) && GetParent(item) == hwnd_of(a[0]) ? "control up"
                                                                               : "no control");
            rt::send(a[0], "End", {Value(12)});
            return Value();
        },
        inner, control);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        order.clear();
        run(*outer);
        EXPECT_EQ(outer->member(TWindow::k_nResult).as_int(), 12);
        EXPECT_EQ(inner->member(TWindow::k_nResult).as_int(), 11);
        ASSERT_EQ(order.size(), 3u);
        EXPECT_EQ(order[0], "inner Inner");
        EXPECT_EQ(order[1], "inner answered 11");
        EXPECT_EQ(order[2], "control up");
        EXPECT_EQ(outer->member(TWindow::k_aControls).array_ptr()->size(), 1u);
        EXPECT_TRUE(registry_state().modal.empty());
    }
}

// A modeless dialog with controls is entered in the table the loops feed
// to IsDialogMessage, so Tab moves between its controls; it leaves the
// table when its window goes.
TEST_F(DialogTest, AModelessDialogIsRegisteredForDialogMessages) {
    auto dlg = pixel_dialog(10, 10, 200, 300, "Modeless");
    const Value first = button(*dlg, {10, 10, 100, 30}, "First", BS_AUTOCHECKBOX);
    const Value second = button(*dlg, {10, 40, 100, 60}, "Second", BS_AUTOCHECKBOX);
    run(*dlg, Value(false));
    const HWND h = dlg->hwnd();
    ASSERT_TRUE(IsWindow(h));
    EXPECT_TRUE(IsWindowVisible(h));
    pump();
    SetFocus(hwnd_of(first));
    // The loops' filter takes the dialog's Tab.
    MSG tab{hwnd_of(first), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(dialog_message(tab));
    EXPECT_EQ(GetFocus(), hwnd_of(second));

    // End validates in Close, which destroys the window.
    EXPECT_TRUE(rt::send(dlg->self_value(), "End", {Value(4)}).logical());
    pump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(dlg->member(TWindow::k_nResult).as_int(), 4);
    EXPECT_FALSE(deregister_dialog(h)); // already out of the table
}

// Dialogs whose controls' blocks name the dialog, opened and closed over
// and over, leave no object alive once the caller lets go.
TEST_F(DialogTest, ModalDialogsInALoopLeaveNothingAlive) {
    const std::size_t dialogs = rt::live_instances(TDialog::klass());
    const std::size_t controls = rt::live_instances(test_button_class());
    for (int i = 0; i < 5; ++i) {
        auto dlg = pixel_dialog(0, 0, 150, 250);
        for (int n = 0; n < 3; ++n) {
            const Value b = button(*dlg, {10, 10 + 30 * n, 90, 34 + 30 * n}, "B", BS_PUSHBUTTON);
            rt::object_cast<TControl>(b)->member(TWindow::k_Cargo) =
                rt::make_block([](Args, Captures c) { return rt::send(c[0], "End", {Value(3)}); },
                               dlg->self_value());
        }
        dlg->member(TWindow::k_bInit) = rt::make_block([](Args a) {
            const Value list = rt::send(a[0], "aControls");
            click_on(hwnd_of(list.array_ptr()->at1(2)));
            return Value();
        });
        run(*dlg);
        EXPECT_EQ(dlg->member(TWindow::k_nResult).as_int(), 3);
    }
    rt::collect();
    EXPECT_EQ(rt::live_instances(TDialog::klass()), dialogs);
    EXPECT_EQ(rt::live_instances(test_button_class()), controls);
}

// The VBX library is not part of this system: asking for VBX support
// shows both alerts, and the dialog is described all the same.
TEST_F(DialogTest, VbxSupportIsNotAvailable) {
    test::BoxAnswerer user(
        {test::BoxAnswerer::press(VK_RETURN), test::BoxAnswerer::press(VK_RETURN)});
    auto dlg = TDialog::make(
        {Value(0), Value(0), Value(10), Value(10), Value("V"), Value(), Value(), Value(true)});
    ASSERT_EQ(user.seen().size(), 2u);
    EXPECT_EQ(user.seen()[0].caption, "Alert");
    EXPECT_EQ(user.seen()[0].text.find("Error code: "), 0u);
    EXPECT_NE(user.seen()[0].text.find(" loading BIVBX10.DLL"), std::string::npos);
    EXPECT_EQ(user.seen()[1].text, "VBX support not available");
    EXPECT_TRUE(dlg->member(TWindow::k_lVbx).logical());
}

// A font given to a dialog and shared by its buttons is held once by each
// window: it outlives the first window to go and is deleted only when its
// maker ends it after them all.
TEST_F(DialogTest, AFontSharedByADialogAndItsButtonsOutlivesThem) {
    auto font = TFont::make({Value("Arial"), Value(0), Value(-15)});
    const HGDIOBJ handle = value_handle<HGDIOBJ>(rt::send(Value(font), "hFont"));
    const auto count = [&font] { return rt::send(Value(font), "nCount").as_int(); };
    ASSERT_EQ(count(), 1);
    {
        auto dlg = TDialog::make({.oFont = font, .nWidth = 200, .nHeight = 120});
        EXPECT_EQ(count(), 2);
        auto given = TButton::make({.nRow = 10,
                                    .nCol = 10,
                                    .cCaption = "Given",
                                    .oWnd = dlg,
                                    .oFont = font,
                                    .lPixel = true});
        auto shared = TButton::make(
            {.nRow = 40, .nCol = 10, .cCaption = "Shared", .oWnd = dlg, .lPixel = true});
        EXPECT_EQ(count(), 4);
        dlg->member(TWindow::k_bInit) = rt::make_block([handle](Args a) {
            const Value list = rt::send(a[0], "aControls");
            for (std::size_t i = 1; i <= list.array_ptr()->size(); ++i)
                EXPECT_EQ(reinterpret_cast<HGDIOBJ>(
                              SendMessageA(hwnd_of(list.array_ptr()->at1(i)), WM_GETFONT, 0, 0)),
                          handle);
            return rt::send(a[0], "End", {Value(1)});
        });
        run(*dlg);
    }
    rt::collect();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_FONT));
    rt::send(Value(font), "End");
    EXPECT_EQ(GetObjectType(handle), 0u);
}

} // namespace
} // namespace kestrel::dialog_test
