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
using kestrel::rt::Args;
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

int run() {
    Scene scene;
    // TBrush():New( cStyle, nRGBColor, cBmpFile )
    Value brush = Value(TBrush::make({Value(), Value(), kBackground}));
    // TWindow():New( nTop, nLeft, nBottom, nRight, cTitle, nStyle, oMenu,
    //                oBrush, ..., lPixel )
    std::vector<Value> args(21);
    args[0] = kTop;
    args[1] = kLeft;
    args[2] = kBottom;
    args[3] = kRight;
    args[4] = "Kestrel - TWindow";
    args[7] = brush;
    args[20] = true;
    kestrel::rt::Ref<TWindow> window = TWindow::make(args);
    if (!window || !window->hwnd())
        return 1;
    scene.window = window.get();
    Value wnd = Value(window);
    kestrel::rt::send(brush, "End");
    kestrel::rt::send(wnd, "_cToolTip", {"Click to leave a mark; drop files to list them"});

    // bLClicked: (nRow, nCol, nKeyFlags, oWnd)
    Value clicked = kestrel::rt::make_block([&scene](Args a) {
        scene.marks.push_back(POINT{LONG(a[1].as_int()), LONG(a[0].as_int())});
        kestrel::rt::send(a[3], "Refresh");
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
    show[5] = painted;
    show[17] = dropped;
    kestrel::rt::send(wnd, "Activate", show);
    return 0;
}

} // namespace

int main() {
    return run();
}
