// Dialog creation from templates, the dialog procedure's answers,
// DefDlgProc's defaults and the modal loop.
#include "platform/user/dialog/dialog_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kestrel::user::test {
namespace {

// Leaves out WS_VISIBLE, so tests that need a shown modeless dialog add it, while the modal loop
// shows the dialog by itself. DS_MODALFRAME is what brings in WS_EX_DLGMODALFRAME, which the frame
// arithmetic below counts on.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

RECT in_client(HWND dlg, HWND item) {
    RECT r;
    GetWindowRect(item, &r);
    // A null source window means screen coordinates. Passing 2 points maps the rectangle's two
    // corners in one call, as a RECT is laid out like two POINTs.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The label has no WS_TABSTOP, so the edit is the first tab stop although it is the second item.
// Only the edit carries creation data, and the OK button is of the default kind.
Bytes three_controls(DWORD style, const std::u16string& face = {}, WORD points = 0) {
    return dialog_bytes(style, 10, 6, 160, 80, u"Three",
                        {{.style = WS_VISIBLE,
                          .x = 4,
                          .y = 4,
                          .cx = 60,
                          .cy = 8,
                          .id = 10,
                          .cls = kLabel,
                          .title = u"&Name"},
                         {.style = WS_VISIBLE | WS_TABSTOP,
                          .x = 4,
                          .y = 14,
                          .cx = 100,
                          .cy = 12,
                          .id = 11,
                          .cls = kEdit,
                          .data = {5, 6}},
                         {.style = WS_VISIBLE | WS_TABSTOP,
                          .x = 110,
                          .y = 60,
                          .cx = 45,
                          .cy = 14,
                          .id = IDOK,
                          .cls = kDefPush,
                          .title = u"OK"}},
                        face, points);
}

TEST_F(DialogTest, SystemUnitsPlaceTheWindowAndItsItems) {
    HWND dlg = create(three_controls(kPopup));
    ASSERT_TRUE(dlg);
    // 8 x 16 base units: x * 2, y * 2.
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 160);
    // The template's 160 x 80 units size the client area, so the expected window is 320 x 160
    // pixels grown by the frame. The position 10, 6 is that of the outer corner: 20, 12.
    RECT frame{0, 0, 320, 160};
    AdjustWindowRectEx(&frame, kPopup, FALSE, WS_EX_DLGMODALFRAME);
    RECT w;
    GetWindowRect(dlg, &w);
    EXPECT_EQ(w.left, 20);
    EXPECT_EQ(w.top, 12);
    EXPECT_EQ(w.right - w.left, frame.right - frame.left);

    HWND first = GetWindow(dlg, GW_CHILD);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetDlgCtrlID(first), 10); // items keep template order
    EXPECT_EQ(GetDlgCtrlID(GetWindow(first, GW_HWNDNEXT)), 11);
    RECT edit = in_client(dlg, GetDlgItem(dlg, 11));
    EXPECT_EQ(edit.left, 8);
    EXPECT_EQ(edit.top, 28);
    EXPECT_EQ(edit.right, 208);
    EXPECT_EQ(edit.bottom, 52);

    RECT map{4, 8, 40, 16};
    ASSERT_TRUE(MapDialogRect(dlg, &map));
    EXPECT_EQ(map.left, 8);
    EXPECT_EQ(map.top, 16);
    EXPECT_EQ(map.right, 80);
    EXPECT_EQ(map.bottom, 32);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    EXPECT_FALSE(IsWindowVisible(dlg)); // no WS_VISIBLE in the template
}

// With a template font the base units come from that font instead of the system's 8 x 16, so the
// test measures the same font independently and derives the expected pixels from it.
TEST_F(DialogTest, TemplateFontSetsTheUnitsAndReachesEveryItem) {
    HWND dlg = create(three_controls(kPopup | DS_SETFONT, u"MS Sans Serif", 8));
    ASSERT_TRUE(dlg);
    auto font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font);

    // The documented measure of the font: the 52 letters and the height.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    SIZE ext{};
    GetTextMetricsW(dc, &tm);
    GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &ext);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Rounds the average letter width to the nearest pixel: an extent of 338 gives 13, then 14 / 2
    // = 7 for a true average of 6.5. A horizontal unit is a quarter of this, a vertical one an
    // eighth of the height.
    int bx = (ext.cx / 26 + 1) / 2;
    int by = tm.tmHeight;
    ASSERT_GT(bx, 0);

    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, MulDiv(160, bx, 4));
    EXPECT_EQ(client.bottom, MulDiv(80, by, 8));
    RECT ok = in_client(dlg, GetDlgItem(dlg, IDOK));
    EXPECT_EQ(ok.left, MulDiv(110, bx, 4));
    EXPECT_EQ(ok.top, MulDiv(60, by, 8));

    // Each item gets the font before the dialog procedure hears WM_INITDIALOG.
    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& l : log())
        if (l.msg == WM_SETFONT || l.msg == WM_INITDIALOG)
            order.emplace_back(l.hwnd, l.msg);
    // The exact count also rules out a font sent twice or a second WM_INITDIALOG.
    ASSERT_EQ(order.size(), 5u); // dialog, three items, WM_INITDIALOG
    EXPECT_EQ(order.back().second, static_cast<UINT>(WM_INITDIALOG));
    for (int id : {10, 11, IDOK})
        EXPECT_EQ(count(GetDlgItem(dlg, id), WM_SETFONT), 1) << id;
    for (const Logged& l : log()) {
        if (l.msg == WM_SETFONT) {
            EXPECT_EQ(l.wp, reinterpret_cast<WPARAM>(font));
        }
    }
    DestroyWindow(dlg);
}

// The hook declines everything, so dlg_proc's own TRUE answers WM_INITDIALOG and leaves the focus
// to the dialog manager. It goes to the control named in wParam, while lParam carries the caller's
// 1234.
TEST_F(DialogTest, InitDialogNamesTheFirstTabStopAndTrueFocusesIt) {
    std::vector<BYTE> seen_data;
    set_hook([&](HWND, UINT, WPARAM, LPARAM, INT_PTR&) { return false; });
    HWND dlg = create(three_controls(kPopup | WS_VISIBLE), nullptr, 1234);
    ASSERT_TRUE(dlg);
    HWND edit = GetDlgItem(dlg, 11);
    for (const Logged& l : log()) {
        if (l.msg == WM_INITDIALOG) {
            EXPECT_EQ(reinterpret_cast<HWND>(l.wp), edit);
            EXPECT_EQ(l.lp, 1234);
        }
    }
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_GE(count(edit, EM_SETSEL), 1); // edits get their text selected

    // The creation data reached the control: the size word, then its bytes.
    EXPECT_EQ(creation_data(edit), (std::vector<BYTE>{2, 0, 5, 6}));
    EXPECT_TRUE(creation_data(GetDlgItem(dlg, IDOK)).empty());
}

TEST_F(DialogTest, MalformedTemplatesFailTheCalls) {
    Bytes good = three_controls(kPopup);
    // Seven bytes short, so the block ends before the third item does, while the header still
    // claims three.
    Bytes cut(good.begin(), good.end() - 7);
    Bytes lying = good;
    // Offset 8 is the low byte of the item count, which follows the two style DWORDs. The three
    // real items parse and the fourth runs into the end of the block.
    lying[8] = 9; // nine items claimed
    for (const Bytes* b : {&cut, &lying}) {
        EXPECT_FALSE(create(*b));
        EXPECT_EQ(run(*b), -1);
    }
    EXPECT_EQ(count(nullptr, WM_INITDIALOG), 0);
    EXPECT_EQ(DialogBoxParamW(nullptr, u"NOSUCH", nullptr, dlg_proc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_FALSE(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(5), nullptr, dlg_proc, 0));

    // An item of a class nobody registered fails the dialog as a whole.
    Bytes unknown = dialog_bytes(kPopup, 0, 0, 10, 10, u"", {{.id = 1, .cls = u"NoSuchClass"}});
    EXPECT_FALSE(create(unknown));
}

// A dialog procedure answers in one of two ways. For most messages TRUE means handled and the
// result is read from DWLP_MSGRESULT; for a few, WM_CTLCOLORDLG among them, the return value is
// itself the result.
TEST_F(DialogTest, AnswerProtocol) {
    HBRUSH mine = CreateSolidBrush(RGB(1, 2, 3));
    set_hook([&](HWND h, UINT msg, WPARAM, LPARAM, INT_PTR& r) {
        if (msg == WM_CTLCOLORDLG) {
            r = reinterpret_cast<INT_PTR>(mine);
            return true;
        }
        if (msg == WM_APP) {
            SetWindowLongPtrW(h, DWLP_MSGRESULT, 77);
            r = TRUE;
            return true;
        }
        if (msg == WM_APP + 1) {
            SetWindowLongPtrW(h, DWLP_MSGRESULT, 77);
            r = FALSE; // not handled: the stored value does not count
            return true;
        }
        return false;
    });
    HWND dlg = create(three_controls(kPopup));
    EXPECT_EQ(SendMessageW(dlg, WM_CTLCOLORDLG, 0, 0), reinterpret_cast<LRESULT>(mine));
    EXPECT_EQ(SendMessageW(dlg, WM_APP, 0, 0), 77);
    EXPECT_EQ(SendMessageW(dlg, WM_APP + 1, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&dlg_proc));
    SetWindowLongPtrW(dlg, DWLP_USER, 5);
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 5);
    DestroyWindow(dlg);
    DeleteObject(mine);
}

// One dialog is erased twice, with own switched in between through the hook's reference, so the
// brush has to be asked for on each erase and not remembered from the first.
TEST_F(DialogTest, EraseUsesTheDialogBrushOrButtonFace) {
    HBRUSH mine = CreateSolidBrush(RGB(10, 20, 30));
    bool own = false;
    set_hook([&](HWND, UINT msg, WPARAM, LPARAM, INT_PTR& r) {
        if (msg != WM_CTLCOLORDLG || !own)
            return false;
        r = reinterpret_cast<INT_PTR>(mine);
        return true;
    });
    HWND dlg = create(three_controls(kPopup));
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory DC holds a single monochrome pixel, so a bitmap of the client size, 320 x 160,
    // goes in to make pixel 100, 100 readable in colour.
    HBITMAP bm = CreateBitmap(320, 160, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    for (bool with_brush : {false, true}) {
        own = with_brush;
        EXPECT_TRUE(SendMessageW(dlg, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
        EXPECT_EQ(GetPixel(dc, 100, 100),
                  with_brush ? RGB(10, 20, 30) : GetSysColor(COLOR_BTNFACE));
    }
    // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    DestroyWindow(dlg);
    DeleteObject(mine);
}

TEST_F(DialogTest, CloseBecomesCancelAndDefaultIdsAreKept) {
    HWND dlg = create(three_controls(kPopup));
    // The template's default button answers DLGC_DEFPUSHBUTTON.
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    EXPECT_TRUE(SendMessageW(dlg, DM_SETDEFID, 11, 0));
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELONG(11, DC_HASDEFID));

    log().clear();
    SendMessageW(dlg, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(dlg)); // a dialog is not destroyed by WM_CLOSE
    // Delivers posted messages, without which a queued WM_COMMAND would not be in the log yet.
    testing::pump();
    bool seen = false;
    for (const Logged& l : log())
        if (l.hwnd == dlg && l.msg == WM_COMMAND) {
            EXPECT_EQ(l.wp, MAKEWPARAM(IDCANCEL, BN_CLICKED));
            EXPECT_EQ(l.lp, 0); // there is no IDCANCEL item
            seen = true;
        }
    EXPECT_TRUE(seen);
}

TEST_F(DialogTest, AnsiDialogsTakeAndGiveAnsiText) {
    // 1252: 0x80 is the euro sign, 0xE9 e acute.
    const std::string ansi = "caf\xe9 \x80";
    const std::u16string wide = u"caf\u00e9 \u20ac";
    std::string proc_text;
    std::vector<WPARAM> proc_chars;
    // Reading lParam as char text holds only because the dialog was created through the A call,
    // which makes its procedure an ANSI one.
    set_hook([&](HWND, UINT msg, WPARAM wp, LPARAM lp, INT_PTR&) {
        if (msg == WM_SETTEXT && lp)
            proc_text = reinterpret_cast<const char*>(lp);
        if (msg == WM_CHAR)
            proc_chars.push_back(wp);
        return false;
    });
    HGLOBAL g = global(three_controls(kPopup));
    HWND dlg = CreateDialogIndirectParamA(nullptr, static_cast<LPCDLGTEMPLATEA>(GlobalLock(g)),
                                          nullptr, dlg_proc, 0);
    GlobalUnlock(g);
    GlobalFree(g);
    ASSERT_TRUE(dlg);

    char a[32];
    WCHAR w[32];
    EXPECT_TRUE(SetDlgItemTextA(dlg, 11, ansi.c_str()));
    EXPECT_EQ(GetDlgItemTextA(dlg, 11, a, 32), ansi.size());
    EXPECT_EQ(std::string(a), ansi);
    EXPECT_EQ(GetDlgItemTextW(dlg, 11, w, 32), wide.size());
    EXPECT_EQ(std::u16string(w), wide);
    EXPECT_EQ(GetDlgItemTextA(dlg, 11, a, 4), 3u); // cut to the buffer
    EXPECT_EQ(std::string(a), "caf");

    // The procedure reads its own text in ANSI, whoever set it.
    SetWindowTextW(dlg, wide.c_str());
    EXPECT_EQ(proc_text, ansi);
    EXPECT_EQ(SendMessageA(dlg, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(a)),
              static_cast<LRESULT>(ansi.size()));
    EXPECT_EQ(std::string(a), ansi);
    // The character is converted on its way to the ANSI procedure: U+20AC arrives as 0x80.
    SendMessageW(dlg, WM_CHAR, u'\u20ac', 1);
    EXPECT_EQ(proc_chars, std::vector<WPARAM>{0x80});

    // A "W" dialog's procedure keeps UTF-16.
    DestroyWindow(dlg);
    proc_chars.clear();
    dlg = create(three_controls(kPopup));
    SendMessageW(dlg, WM_CHAR, u'\u20ac', 1);
    EXPECT_EQ(proc_chars, std::vector<WPARAM>{u'\u20ac'});
    DestroyWindow(dlg);
}

TEST_F(DialogTest, AnAnsiDialogClassOnDefDlgProcAKeepsItsTextAnsi) {
    // A class of its own whose procedure hands everything to DefDlgProcA:
    // the messages arrive with ANSI text and structures.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefDlgProcA;
    // DefDlgProc keeps its per-dialog values in the window's extra bytes, so a class built on it
    // must reserve at least DLGWINDOWEXTRA.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "AnsiDlg";
    ASSERT_TRUE(RegisterClassA(&wc));
    // The title in a block of exactly its size, so a read of it as UTF-16
    // goes past the end.
    const char title[] = "Caf\xe9";
    auto exact = std::make_unique<char[]>(sizeof title);
    std::memcpy(exact.get(), title, sizeof title);
    HWND dlg = CreateWindowExA(0, "AnsiDlg", exact.get(), WS_POPUP | WS_CAPTION, 0, 0, 100, 50,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dlg);
    WCHAR w[16];
    EXPECT_EQ(GetWindowTextW(dlg, w, 16), 4);
    EXPECT_EQ(std::u16string(w), u"Caf\u00e9");
    char a[5];
    EXPECT_EQ(GetWindowTextA(dlg, a, sizeof a), 4);
    EXPECT_STREQ(a, "Caf\xe9");
    auto text = std::make_unique<char[]>(3);
    std::memcpy(text.get(), "Hi", 3);
    EXPECT_TRUE(SetWindowTextA(dlg, text.get()));
    EXPECT_EQ(GetWindowTextW(dlg, w, 16), 2);
    EXPECT_EQ(std::u16string(w), u"Hi");
    DestroyWindow(dlg);
}

// A dialog gains WS_EX_CONTROLPARENT, which lets tab navigation go into its items, unless it has
// WS_CHILD without DS_CONTROL. DS_3DLOOK is added in every case, though no template here asks for
// it.
TEST_F(DialogTest, EveryDialogLooks3DAndHoldsControlsUnlessAPlainChild) {
    HWND parent = owner_window();
    struct Case {
        const char* what;
        DWORD style;
        bool control_parent;
    } cases[] = {
        {"popup", WS_POPUP | WS_CAPTION, true},
        {"overlapped", WS_OVERLAPPED | WS_CAPTION, true},
        {"child", WS_CHILD, false},
        {"child control", WS_CHILD | DS_CONTROL, true},
        {"popup control", WS_POPUP | DS_CONTROL, true},
    };
    for (const auto& c : cases) {
        HWND dlg = create(dialog_bytes(c.style, 0, 0, 60, 30, u"", {}), parent);
        ASSERT_TRUE(dlg) << c.what;
        EXPECT_TRUE(GetWindowLongW(dlg, GWL_STYLE) & DS_3DLOOK) << c.what;
        EXPECT_EQ((GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0, c.control_parent)
            << c.what;
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, TheDialogClassIsThereToSuperclassBeforeAnyDialog) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"#32770", &wc));
    EXPECT_GE(wc.cbWndExtra, DLGWINDOWEXTRA);
    // Static because a lambda that becomes a WNDPROC cannot capture. Statics outlive the test, so
    // both are set afresh for a repeated run.
    static WNDPROC base;
    static int seen;
    base = wc.lpfnWndProc;
    seen = 0;
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        ++seen;
        return CallWindowProcW(base, h, msg, wp, lp);
    };
    // Everything else comes from the queried class, above all cbWndExtra, where the dialog data
    // lives.
    wc.lpszClassName = u"MyDialog";
    wc.hInstance = nullptr;
    ASSERT_TRUE(RegisterClassExW(&wc));
    Bytes b = dialog_bytes(kPopup, 0, 0, 100, 50, u"Mine", {}, {}, 0, std::u16string(u"MyDialog"));
    HWND dlg = create(b);
    ASSERT_TRUE(dlg);
    EXPECT_GT(seen, 0);
    EXPECT_EQ(count(dlg, WM_INITDIALOG), 1); // the dialog procedure still runs
    DestroyWindow(dlg);
}

TEST_F(DialogTest, FocusIsSavedAndRestoredAcrossActivation) {
    HWND dlg = create(three_controls(kPopup | WS_VISIBLE));
    HWND ok = GetDlgItem(dlg, IDOK);
    // Moves away from the edit, which has the focus after creation; otherwise a dialog that just
    // focuses its first tab stop again would pass.
    SetFocus(ok);
    HWND other = owner_window(); // takes activation away
    EXPECT_NE(GetFocus(), ok);
    SetActiveWindow(dlg);
    EXPECT_EQ(GetFocus(), ok);
    DestroyWindow(other);
}

// --- The modal loop ---------------------------------------------------------------

TEST_F(DialogTest, EndDialogInsideInitDialogNeverShowsTheDialog) {
    // The hook returns false even after EndDialog, so WM_INITDIALOG is still answered TRUE. The
    // dialog must stay hidden although the loop normally shows it, and 42 must come back as the
    // result.
    bool shown = false;
    set_hook([&](HWND h, UINT msg, WPARAM, LPARAM, INT_PTR&) {
        if (msg == WM_INITDIALOG)
            EndDialog(h, 42);
        if (msg == WM_SHOWWINDOW)
            shown = true;
        return false;
    });
    EXPECT_EQ(run(three_controls(kPopup)), 42);
    EXPECT_FALSE(shown);
}

// The modal loop sends WM_ENTERIDLE to the owner once its queue is empty, and owner_proc passes
// that to the hook. This is where the test gets to act while run blocks: it queues Enter, the loop
// turns it into WM_COMMAND with IDOK, and EndDialog makes run return 7.
TEST_F(DialogTest, ModalLoopDisablesTheOwnerAndRunsInputThroughTheDialog) {
    HWND owner = owner_window();
    HWND dlg = nullptr;
    bool owner_was_disabled = false;
    int idles = 0;
    set_hook([&](HWND h, UINT msg, WPARAM wp, LPARAM lp, INT_PTR&) {
        if (h == owner && msg == WM_ENTERIDLE) {
            ++idles;
            EXPECT_EQ(wp, static_cast<WPARAM>(MSGF_DIALOGBOX));
            dlg = reinterpret_cast<HWND>(lp);
            // Noted inside the loop, because the owner is enabled again by the time run returns.
            owner_was_disabled = !IsWindowEnabled(owner);
            // Shown although the template has no WS_VISIBLE, and painted
            // in the button face colour.
            EXPECT_TRUE(IsWindowVisible(dlg));
            RECT rc;
            GetClientRect(dlg, &rc);
            // In the 320 x 160 client area this is 160, 156: below the OK button, which ends at
            // 148, so bare background is sampled.
            POINT mid{rc.right / 2, rc.bottom - 4};
            ClientToScreen(dlg, &mid);
            EXPECT_EQ(testing::screen_pixel(mid.x, mid.y), GetSysColor(COLOR_BTNFACE));
            // The user presses Enter: the default button ends the dialog.
            testing::key(VK_RETURN, true);
            testing::key(VK_RETURN, false);
            return true;
        }
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
            EndDialog(h, 7);
            return true;
        }
        return false;
    });
    EXPECT_EQ(run(three_controls(kPopup), owner), 7);
    EXPECT_GE(idles, 1);
    EXPECT_TRUE(owner_was_disabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(DialogTest, TheModalLoopHandsEachMessageToTheFilterHooksFirst) {
    HWND owner = owner_window();
    // The filter procedure must be a plain function and cannot capture, so what it records is
    // static and has to be reset by hand.
    static std::vector<int> codes;
    static bool took_escape;
    codes.clear();
    took_escape = false;
    HHOOK filter = SetWindowsHookExW(
        WH_MSGFILTER,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            codes.push_back(code);
            auto* m = reinterpret_cast<MSG*>(lp);
            if (m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) {
                took_escape = true;
                return TRUE; // the dialog never sees it
            }
            return CallNextHookEx(nullptr, code, wp, lp);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(filter);
    int idles = 0;
    bool cancelled = false;
    set_hook([&](HWND h, UINT msg, WPARAM wp, LPARAM, INT_PTR&) {
        if (h == owner && msg == WM_ENTERIDLE) {
            // Escape on the first idle, Enter on the next. Since Escape is swallowed, the dialog
            // stays open and the queue runs dry a second time.
            UINT vk = ++idles == 1 ? VK_ESCAPE : VK_RETURN;
            testing::key(vk, true);
            testing::key(vk, false);
            return true;
        }
        // Recorded but not answered with EndDialog, so an Escape that slipped through shows up
        // here and does not change the result.
        if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL)
            cancelled = true;
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
            EndDialog(h, 7);
            return true;
        }
        return false;
    });
    EXPECT_EQ(run(three_controls(kPopup), owner), 7);
    EXPECT_TRUE(took_escape);
    EXPECT_FALSE(cancelled);
    // all_of is true for an empty range, so there must be codes first.
    ASSERT_FALSE(codes.empty());
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](int c) { return c == MSGF_DIALOGBOX; }));
    EXPECT_TRUE(UnhookWindowsHookEx(filter));
}

TEST_F(DialogTest, AModalDialogMovedIntoAnotherWindowStillEnds) {
    HWND owner = owner_window();
    // The host is a child of the owner that the modal loop disables, so the dialog ends up inside
    // a disabled window and Enter must still reach it.
    HWND host = CreateWindowExW(0, kPanel, u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, owner,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(host);
    int idles = 0;
    set_hook([&](HWND h, UINT msg, WPARAM wp, LPARAM, INT_PTR& r) {
        if (msg == WM_INITDIALOG) {
            // Made a child of a window inside the owner it disables.
            SetWindowLongW(h, GWL_STYLE, (GetWindowLongW(h, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
            // The style is changed before the parent, as SetParent leaves WS_POPUP and WS_CHILD
            // alone.
            SetParent(h, host);
            r = TRUE;
            return true;
        }
        if (h == owner && msg == WM_ENTERIDLE) {
            // Stops a dialog that ignores Enter from hanging the whole run: after 50 idles the
            // failure is noted and WM_QUIT breaks the loop.
            if (++idles > 50) {
                ADD_FAILURE() << "the dialog never ends";
                PostQuitMessage(0);
                return true;
            }
            testing::key(VK_RETURN, true);
            testing::key(VK_RETURN, false);
            return true;
        }
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
            EndDialog(h, 9);
            return true;
        }
        return false;
    });
    EXPECT_EQ(run(three_controls(kPopup), owner), 9);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(host);
}

TEST_F(DialogTest, NestedModalDialogsEndInnermostFirst) {
    HWND owner = owner_window();
    std::vector<INT_PTR> results;
    HWND outer = nullptr;
    // One hook serves both dialogs and tells them apart by the init parameter, which is posted on
    // as WM_APP's lParam. Posting delays the work until each dialog's own modal loop runs.
    set_hook([&](HWND h, UINT msg, WPARAM wp, LPARAM lp, INT_PTR&) {
        if (msg == WM_INITDIALOG) {
            PostMessageW(h, WM_APP, 0, lp);
            return false;
        }
        if (msg != WM_APP)
            return false;
        if (lp == 1) {
            // The outer dialog opens the inner one and ends with its answer.
            outer = h;
            // Calls back into this same hook while it is still running. The inner dialog is owned
            // by the outer one and ends with 10, so the outer ends with 11.
            INT_PTR inner = run(three_controls(kPopup), h, 2);
            results.push_back(inner);
            EXPECT_TRUE(IsWindowEnabled(h)); // enabled again by the inner loop
            EndDialog(h, inner + 1);
        } else {
            EXPECT_FALSE(IsWindowEnabled(outer));
            EXPECT_FALSE(IsWindowEnabled(owner));
            EndDialog(h, 10);
        }
        (void)wp;
        return true;
    });
    EXPECT_EQ(run(three_controls(kPopup), owner, 1), 11);
    EXPECT_EQ(results, std::vector<INT_PTR>{10});
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// WM_APP is posted from WM_INITDIALOG so that PostQuitMessage happens once the loop is running.
// The loop takes WM_QUIT to end itself and posts it again, code 3 included, for the message loop
// around it to see.
TEST_F(DialogTest, QuitInsideTheModalLoopEndsItAndIsPostedAgain) {
    HWND owner = owner_window();
    set_hook([&](HWND h, UINT msg, WPARAM, LPARAM, INT_PTR&) {
        if (msg == WM_INITDIALOG)
            PostMessageW(h, WM_APP, 0, 0);
        if (msg == WM_APP)
            PostQuitMessage(3);
        return false;
    });
    run(three_controls(kPopup), owner);
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

} // namespace
} // namespace kestrel::user::test
