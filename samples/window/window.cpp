// The first program on the framework: one top-level window with the beach
// picture as its background brush, a few lines of text painted from its
// paint hook, a mark wherever the left button goes down, a tooltip, and the
// names of the files dropped onto it.
//
// Run it from the samples folder: the picture is named relative to the
// current directory, as the framework's programs name their bitmaps.
#include "kestrel.h"

#include <string>
#include <vector>

namespace {

using kestrel::TBrush;
using kestrel::TWindow;
using kestrel::rt::Value;

constexpr const char* kBackground = "..\\bitmaps\\backgrnd\\beach.bmp";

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

int run() {
    Scene scene;
    kestrel::rt::Ref<TBrush> beach = TBrush::make({.cBmpFile = kBackground});
    kestrel::rt::Ref<TWindow> window = TWindow::make({.nTop = kTop,
                                                      .nLeft = kLeft,
                                                      .nBottom = kBottom,
                                                      .nRight = kRight,
                                                      .cTitle = "Kestrel - TWindow",
                                                      .oBrush = beach,
                                                      .lPixel = true});
    // The window holds the brush now.
    beach->End({});
    if (!window || !window->hwnd())
        return 1;
    scene.window = window.get();
    window->set("cToolTip", "Click to leave a mark; drop files to list them");

    const Value leave_mark = kestrel::block([&scene](int nRow, int nCol) {
        scene.marks.push_back(POINT{nCol, nRow});
        scene.window->Refresh({});
    });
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
                      .bPainted = paint_scene,
                      .bDropFiles = list_dropped});
    return 0;
}

} // namespace

int main() {
    return run();
}
