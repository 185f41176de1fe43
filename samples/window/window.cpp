// The first program on the framework: one top-level window with the beach
// picture as its background brush, a few lines of text painted from its
// paint hook, a mark wherever the left button goes down, a tooltip, and the
// names of the files dropped onto it; a menu bar (File with Open and Exit,
// Help with About) and a popup menu on the right button.
//
// Run it from the samples folder: the picture is named relative to the
// current directory, as the framework's programs name their bitmaps.
#include "kestrel.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

using kestrel::TBrush;
using kestrel::TMenu;
using kestrel::TWindow;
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

// A line of text in the text colour, over the picture.
void say(TWindow& wnd, int row, int col, const std::string& text) {
    wnd.Say({.nRow = row,
             .nCol = col,
             .xText = text,
             .xClrFore = kTextColour,
             .lPixel = true,
             .lTransparent = true});
}

// What the window's paint hook draws. It runs inside the window's double
// buffer, so the text and the marks reach the screen in one piece.
void paint(const Scene& scene, HDC dc) {
    TWindow& wnd = *scene.window;
    say(wnd, 12, 12, "Kestrel: a window with a bitmap brush");
    say(wnd, 12 + kLineHeight, 12, "Click the left button to leave a mark.");
    say(wnd, 12 + 2 * kLineHeight, 12, "Drop files here to list their names.");
    int row = 12 + 4 * kLineHeight;
    if (!scene.dropped.empty())
        say(wnd, row, 12, "Dropped:");
    size_t first = scene.dropped.size() > kShownDrops ? scene.dropped.size() - kShownDrops : 0;
    for (size_t i = first; i < scene.dropped.size(); ++i)
        say(wnd, row += kLineHeight, 24, scene.dropped[i]);
    for (POINT p : scene.marks)
        draw_mark(dc, p);
}

// Shows the next picture of kBackgrounds as the window's brush.
void next_picture(Scene& scene) {
    scene.picture = (scene.picture + 1) % std::size(kBackgrounds);
    kestrel::rt::Ref<TBrush> brush = TBrush::make({.cBmpFile = kBackgrounds[scene.picture]});
    scene.window->SetBrush({Value(brush)});
    // The window holds the brush now.
    brush->End({});
    scene.window->Refresh({});
}

// A small window that says what the program is; its close box ends it.
void about() {
    kestrel::rt::Ref<TWindow> box = TWindow::make({.nTop = kTop + 120,
                                                   .nLeft = kLeft + 150,
                                                   .nBottom = kTop + 220,
                                                   .nRight = kLeft + 450,
                                                   .cTitle = "About Kestrel",
                                                   .lPixel = true});
    if (!box || !box->hwnd())
        return;
    box->Activate(
        {.cShow = "NORMAL", .bPainted = kestrel::block([](HDC, const Value&, const Value& oWnd) {
                                TWindow& w = *kestrel::rt::object_cast<TWindow>(oWnd);
                                say(w, 16, 16, "Kestrel: a window with a bitmap brush,");
                                say(w, 16 + kLineHeight, 16, "a menu bar and a popup menu.");
                            })});
}

// The actions the menus share. The blocks keep nothing of the scene but a
// reference, which the program outlives.
Value open_action(Scene& scene) {
    return kestrel::block([&scene] { next_picture(scene); });
}
Value about_action() {
    return kestrel::block([] { about(); });
}

// A menu item; with neither prompt nor action, a separator.
void item(const char* prompt = nullptr, const char* message = nullptr, const Value& action = {}) {
    if (!prompt) {
        kestrel::menu_add_item(kestrel::rt::Args{});
        return;
    }
    kestrel::menu_add_item({.cPrompt = prompt, .cMsg = message, .bAction = action});
}

// The bar: File (Open, Exit) and Help (About).
kestrel::rt::Ref<TMenu> build_bar(Scene& scene) {
    const Value bar = kestrel::menu_begin(kestrel::rt::Args{});
    item("&File");
    kestrel::menu_begin(kestrel::rt::Args{});
    kestrel::menu_add_item({.cPrompt = "&Open\tCtrl+O",
                            .cMsg = "Shows the next background picture",
                            .bAction = open_action(scene),
                            .nVKState = kCtrl,
                            .nVirtKey = 'O'});
    item();
    item("E&xit", "Ends the program", kestrel::block([&scene] { scene.window->End({}); }));
    kestrel::menu_end();
    item("&Help");
    kestrel::menu_begin(kestrel::rt::Args{});
    item("&About...", "About this program", about_action());
    kestrel::menu_end();
    kestrel::menu_end();
    return kestrel::rt::Ref<TMenu>(kestrel::rt::object_cast<TMenu>(bar));
}

// The popup the right button opens where it went down. The chosen action
// runs once the popup has closed, and the popup ends with it.
void show_popup(Scene& scene, int row, int col) {
    const Value popup = kestrel::menu_begin({.lPopup = true});
    item("&Clear marks", "Takes the marks away", kestrel::block([&scene] {
             scene.marks.clear();
             scene.window->Refresh({});
         }));
    item("&Next picture", "Shows the next background picture", open_action(scene));
    item();
    item("&About...", "About this program", about_action());
    kestrel::menu_end();
    kestrel::rt::object_cast<TMenu>(popup)->Activate(
        {.nRow = row, .nCol = col, .oWnd = kestrel::rt::Ref<TWindow>(scene.window)});
}

int run() {
    Scene scene;
    kestrel::rt::Ref<TBrush> beach = TBrush::make({.cBmpFile = kBackgrounds[0]});
    // The menu is made before the window; its blocks find the window
    // through the scene once it exists.
    kestrel::rt::Ref<TMenu> bar = build_bar(scene);
    kestrel::rt::Ref<TWindow> window = TWindow::make({.nTop = kTop,
                                                      .nLeft = kLeft,
                                                      .nBottom = kBottom,
                                                      .nRight = kRight,
                                                      .cTitle = "Kestrel - TWindow",
                                                      .oMenu = bar,
                                                      .oBrush = beach,
                                                      .lPixel = true});
    // The window holds the brush now.
    beach->End({});
    if (!window || !window->hwnd())
        return 1;
    scene.window = window.get();
    window->set("cToolTip",
                "Click to leave a mark, right-click for a menu; drop files to list them");

    const Value leave_mark = kestrel::block([&scene](int nRow, int nCol) {
        scene.marks.push_back(POINT{nCol, nRow});
        scene.window->Refresh({});
    });
    const Value open_menu =
        kestrel::block([&scene](int nRow, int nCol) { show_popup(scene, nRow, nCol); });
    const Value paint_scene = kestrel::block([&scene](HDC hDC) { paint(scene, hDC); });
    const Value list_dropped = kestrel::block([&scene](int, int, const Value& aFiles) {
        if (const kestrel::rt::Array* files = aFiles.array_ptr())
            for (const Value& f : *files)
                scene.dropped.push_back(f.to_std_string());
        scene.window->Refresh({});
    });

    // Shows the window and runs the program's message loop until it is
    // closed.
    window->Activate({.cShow = "NORMAL",
                      .bLClicked = leave_mark,
                      .bRClicked = open_menu,
                      .bPainted = paint_scene,
                      .bDropFiles = list_dropped});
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
