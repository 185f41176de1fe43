// The first program on the framework: one top-level window with the beach
// picture as its background brush, a few lines of text painted from its
// paint hook, a mark wherever the left button goes down, a tooltip, and the
// names of the files dropped onto it; a menu bar (File with Open and Exit,
// Help with About) and a popup on the right button.
//
// Run it from the samples folder: the picture is named relative to the
// current directory, as the framework's programs name their bitmaps.
#include "kestrel.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

using kestrel::TBrush;
using kestrel::TWindow;
using kestrel::rt::Args;
using kestrel::rt::Value;

// The pictures File/Open goes through, the first one shown at start.
constexpr const char* kBackgrounds[] = {
    "..\\bitmaps\\backgrnd\\beach.bmp", "..\\bitmaps\\backgrnd\\dusk.bmp",
    "..\\bitmaps\\backgrnd\\rings.bmp", "..\\bitmaps\\backgrnd\\stripes.bmp"};
constexpr int kCtrl = 8; // an accelerator's modifier flags

// The window's rectangle in pixels: 600 x 400, clear of the screen's corner.
constexpr int kTop = 10, kLeft = 10, kBottom = 409, kRight = 609;

constexpr COLORREF kTextColour = RGB(0, 0, 128);
constexpr COLORREF kMarkColour = RGB(255, 0, 0);
constexpr int kMarkRadius = 6;
constexpr int kLineHeight = 20;
constexpr size_t kShownDrops = 8; // the latest names; older ones scroll away

struct Scene {
    std::vector<POINT> marks; // client coordinates
    std::vector<std::string> dropped;
    std::size_t picture = 0; // into kBackgrounds
    // Not held: the window object holds the blocks that hold the scene.
    TWindow* window = nullptr;
};

// A filled disc with a dark rim, centred on the click.
void draw_mark(HDC dc, POINT at) {
    HBRUSH fill = CreateSolidBrush(kMarkColour);
    HPEN rim = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, fill);
    HGDIOBJ old_pen = SelectObject(dc, rim);
    Ellipse(dc, at.x - kMarkRadius, at.y - kMarkRadius, at.x + kMarkRadius + 1,
            at.y + kMarkRadius + 1);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(rim);
    DeleteObject(fill);
}

void say(const Value& wnd, int row, int col, const std::string& text) {
    // Say( nRow, nCol, cText, nClrFore, nClrBack, oFont, lPixel, lTransparent )
    kestrel::rt::send(wnd, "Say",
                      {row, col, text, Value(int(kTextColour)), Value(), Value(), true, true});
}

// bPainted: (hDC, cPS, oWnd). Runs inside the window's double buffer, so
// the text and the marks reach the screen in one piece.
Value paint(const Scene& scene, Args a) {
    const Value& wnd = a[2];
    say(wnd, 12, 12, "Kestrel: a window with a bitmap brush");
    say(wnd, 12 + kLineHeight, 12, "Click the left button to leave a mark.");
    say(wnd, 12 + 2 * kLineHeight, 12, "Drop files here to list their names.");
    int row = 12 + 4 * kLineHeight;
    if (!scene.dropped.empty())
        say(wnd, row, 12, "Dropped:");
    size_t first = scene.dropped.size() > kShownDrops ? scene.dropped.size() - kShownDrops : 0;
    for (size_t i = first; i < scene.dropped.size(); ++i)
        say(wnd, row += kLineHeight, 24, scene.dropped[i]);
    HDC dc = kestrel::value_handle<HDC>(a[0]);
    for (POINT p : scene.marks)
        draw_mark(dc, p);
    return Value();
}

// MenuAddItem( cPrompt, cMsg, lChecked, lActive, bAction, ..., nVKState,
// nVirtKey ); no arguments make a separator.
Value add_item(const char* prompt = nullptr, const char* msg = nullptr, Value action = {},
               int vk_state = 0, int vk = 0) {
    if (!prompt)
        return kestrel::menu_add_item({});
    return kestrel::menu_add_item({prompt, msg, Value(), Value(), action, Value(), Value(), Value(),
                                   Value(), vk ? Value(vk_state) : Value(),
                                   vk ? Value(vk) : Value()});
}

// Shows the next picture of kBackgrounds as the window's brush.
void next_picture(Scene& scene) {
    scene.picture = (scene.picture + 1) % std::size(kBackgrounds);
    Value brush = Value(TBrush::make({Value(), Value(), kBackgrounds[scene.picture]}));
    scene.window->SetBrush({brush});
    kestrel::rt::send(brush, "End");
    scene.window->Refresh({});
}

// A small window that says what the program is; its close box ends it.
void about() {
    std::vector<Value> args(21);
    args[0] = kTop + 120;
    args[1] = kLeft + 150;
    args[2] = kTop + 220;
    args[3] = kLeft + 450;
    args[4] = "About Kestrel";
    args[20] = true;
    kestrel::rt::Ref<TWindow> box = TWindow::make(args);
    if (!box || !box->hwnd())
        return;
    std::vector<Value> show(19);
    show[0] = "NORMAL";
    show[5] = kestrel::rt::make_block([](Args a) {
        say(a[2], 16, 16, "Kestrel: a window with a bitmap brush,");
        say(a[2], 16 + kLineHeight, 16, "a menu bar and a popup menu.");
        return Value();
    });
    kestrel::rt::send(Value(box), "Activate", show);
}

// The actions the menus share. Each block is made once per menu: blocks
// keep nothing of the scene but a reference the program outlives.
Value open_action(Scene& scene) {
    return kestrel::rt::make_block([&scene] { next_picture(scene); });
}
Value about_action() {
    return kestrel::rt::make_block([] { about(); });
}

// The bar: File (Open, Exit) and Help (About).
Value build_bar(Scene& scene) {
    const Value bar = kestrel::menu_begin({});
    add_item("&File");
    kestrel::menu_begin({});
    add_item("&Open\tCtrl+O", "Shows the next background picture", open_action(scene), kCtrl, 'O');
    add_item();
    add_item("E&xit", "Ends the program",
             kestrel::rt::make_block([&scene] { scene.window->End({}); }));
    kestrel::menu_end();
    add_item("&Help");
    kestrel::menu_begin({});
    add_item("&About...", "About this program", about_action());
    kestrel::menu_end();
    kestrel::menu_end();
    return bar;
}

// The popup the right button opens where it was pressed.
void show_popup(Scene& scene, int row, int col) {
    const Value popup = kestrel::menu_begin({true});
    add_item("&Clear marks", "Takes the marks away", kestrel::rt::make_block([&scene] {
                 scene.marks.clear();
                 scene.window->Refresh({});
             }));
    add_item("&Next picture", "Shows the next background picture", open_action(scene));
    add_item();
    add_item("&About...", "About this program", about_action());
    kestrel::menu_end();
    // Activate( nRow, nCol, oWnd ): the chosen action runs once the popup
    // has closed, and the popup ends with it.
    kestrel::rt::send(popup, "Activate", {row, col, scene.window->self_value()});
}

int run() {
    Scene scene;
    // TBrush():New( cStyle, nRGBColor, cBmpFile )
    Value brush = Value(TBrush::make({Value(), Value(), kBackgrounds[0]}));
    // TWindow():New( nTop, nLeft, nBottom, nRight, cTitle, nStyle, oMenu,
    //                oBrush, ..., lPixel )
    std::vector<Value> args(21);
    // The menu is made before the window: its blocks find the window
    // through the scene once it exists.
    args[0] = kTop;
    args[1] = kLeft;
    args[2] = kBottom;
    args[3] = kRight;
    args[4] = "Kestrel - TWindow";
    args[6] = build_bar(scene);
    args[7] = brush;
    args[20] = true;
    kestrel::rt::Ref<TWindow> window = TWindow::make(args);
    if (!window || !window->hwnd())
        return 1;
    scene.window = window.get();
    Value wnd = Value(window);
    kestrel::rt::send(brush, "End");
    kestrel::rt::send(wnd, "_cToolTip",
                      {"Click to leave a mark, right-click for a menu; drop files to list them"});

    // bLClicked: (nRow, nCol, nKeyFlags, oWnd)
    Value clicked = kestrel::rt::make_block([&scene](Args a) {
        scene.marks.push_back(POINT{LONG(a[1].as_int()), LONG(a[0].as_int())});
        kestrel::rt::send(a[3], "Refresh");
        return Value();
    });
    // bRClicked: (nRow, nCol, nKeyFlags, oWnd)
    Value right_clicked = kestrel::rt::make_block([&scene](Args a) {
        show_popup(scene, static_cast<int>(a[0].as_int()), static_cast<int>(a[1].as_int()));
        return Value();
    });
    Value painted = kestrel::rt::make_block([&scene](Args a) { return paint(scene, a); });
    // bDropFiles: (nRow, nCol, aFiles)
    Value dropped = kestrel::rt::make_block([&scene](Args a) {
        if (const kestrel::rt::Array* files = a[2].array_ptr())
            for (const Value& f : *files)
                scene.dropped.push_back(f.to_std_string());
        scene.window->Refresh({});
        return Value();
    });

    // Activate( cShow, bLClicked, bRClicked, , , bPainted, ..., bValid,
    //           bDropFiles ): runs the program's message loop until the
    // window is closed.
    std::vector<Value> show(19);
    show[0] = "NORMAL";
    show[1] = clicked;
    show[2] = right_clicked;
    show[5] = painted;
    show[17] = dropped;
    kestrel::rt::send(wnd, "Activate", show);
    return 0;
}

} // namespace

int main() {
    const int status = run();
    // The menus and the window they name hold each other: the collector
    // reclaims them once the window is gone.
    kestrel::rt::collect();
    return status;
}
