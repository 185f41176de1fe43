// The non-client area of a window in the classic 3-D look: where the frame,
// caption, caption buttons, menu bar and scroll bars go (the layout), which
// part a point is over (the hit test), and how it is drawn (the painter).
//
// The metrics are fixed (see sysparams.h). A frame is, from the outside in:
//  - a sizing frame (WS_THICKFRAME): a raised edge of 2 and 2 of border
//    colour, 4 in all;
//  - or a dialog frame (WS_DLGFRAME, WS_CAPTION, WS_EX_DLGMODALFRAME): a
//    raised edge of 2 and 1 of face colour, 3 in all;
//  - or a thin border (WS_BORDER alone): 1 of COLOR_WINDOWFRAME;
//  - then WS_EX_CLIENTEDGE (a sunken edge of 2) or WS_EX_STATICEDGE (a
//    sunken line of 1).
// Inside the frame come the caption (18 high, 15 for tool windows, with a
// line of face colour below it), the menu bar when the window has a menu,
// and the scroll bars (16 wide) at the right and the bottom.
#pragma once

#include <win32/winuser.h>

#include <functional>
#include <string_view>

namespace kestrel::user::look {

// The classic metrics, in pixels.
inline constexpr int kBorder = 1;        // SM_CXBORDER
inline constexpr int kEdge = 2;          // SM_CXEDGE
inline constexpr int kDialogFrame = 3;   // SM_CXDLGFRAME
inline constexpr int kSizingFrame = 4;   // SM_CXFRAME
inline constexpr int kCaption = 18;      // caption bar, without the line below it
inline constexpr int kSmallCaption = 15; // tool windows
inline constexpr int kCaptionButtonW = 16;
inline constexpr int kCaptionButtonH = 14;
inline constexpr int kSmallButtonW = 12;
inline constexpr int kSmallButtonH = 12;
inline constexpr int kMenuBar = 19;    // SM_CYMENU: the bar and the line below it
inline constexpr int kScrollBar = 16;  // SM_CXVSCROLL, SM_CYHSCROLL
inline constexpr int kSmallIcon = 16;  // SM_CXSMICON
inline constexpr int kMinTrackW = 112; // SM_CXMINTRACK
inline constexpr int kMinTrackH = 27;  // SM_CYMINTRACK

// Where each part of the non-client area lies. Every rectangle is relative
// to the window's top-left corner, as a window DC sees it; parts the window
// does not have are all zero, parts without room have no width or height.
struct NcLayout {
    RECT window{}; // the window rectangle given, in its own coordinates (screen)
    DWORD style = 0;
    DWORD exstyle = 0;

    int frame = 0; // width of the outer frame (sizing, dialog or border)
    bool sizable = false;
    RECT inner{};    // inside the outer frame: caption, menu, edges, client
    RECT caption{};  // the caption bar (without the line below it)
    RECT sys_icon{}; // the system-menu icon
    RECT close_button{};
    RECT max_button{};
    RECT min_button{};
    RECT help_button{};
    RECT menu{};        // the menu bar (without the line below it)
    RECT client_edge{}; // outside of the client edge (WS_EX_CLIENTEDGE/STATICEDGE)
    RECT vscroll{};
    RECT hscroll{};
    RECT size_box{}; // the corner between both scroll bars
    RECT client{};

    // The client rectangle in the coordinates `window` was given in.
    RECT client_in_window_coords() const;
};

NcLayout nc_layout(const RECT& window_rect, DWORD style, DWORD exstyle, bool has_menu,
                   int menu_height = kMenuBar);

// How much the non-client area takes on each side (AdjustWindowRectEx:
// scroll bars are left out, as documented, unless asked for).
RECT nc_insets(DWORD style, DWORD exstyle, bool has_menu, int menu_height = kMenuBar,
               bool with_scrollbars = false);

// The HT* code for a point in screen coordinates (WM_NCHITTEST).
int nc_hit_test(const NcLayout& layout, POINT screen_point);

// A scroll bar as the painter needs to know it (SCROLLINFO in short).
struct NcScrollBar {
    int min = 0;
    int max = 100;
    int page = 0;
    int pos = 0;
    bool enabled = true;
    UINT disabled = 0; // ESB_DISABLE_LTUP / ESB_DISABLE_RTDN arrows
    // HT code of the part held down: 0 none, or one of kScroll* below.
    int pressed = 0;
    // What the page areas are filled with; none: the classic dither.
    HBRUSH track = nullptr;
};
inline constexpr int kScrollPressedLineUp = 1;
inline constexpr int kScrollPressedLineDown = 2;
inline constexpr int kScrollPressedPageUp = 3;
inline constexpr int kScrollPressedPageDown = 4;
inline constexpr int kScrollPressedThumb = 5;

struct NcState {
    bool active = false;
    std::u16string_view text; // the caption
    // The caption button held down (HTCLOSE, HTMAXBUTTON, HTMINBUTTON,
    // HTHELP) or 0.
    int pressed = 0;
    bool close_disabled = false; // SC_CLOSE greyed in the system menu
    // Draws the window's small icon into the rectangle; when empty a plain
    // application glyph is drawn.
    std::function<void(HDC, const RECT&)> paint_icon;
    NcScrollBar vscroll;
    NcScrollBar hscroll;
};

// Paints the whole non-client area (not the menu bar's items: the menu code
// draws those into layout.menu) on a window DC whose origin is the window's
// top-left corner.
void paint_nonclient(HDC window_dc, const NcLayout& layout, const NcState& state);

// The parts, for callers that redraw only one (a caption button press).
void paint_frame(HDC dc, const NcLayout& layout, bool active);
void paint_caption(HDC dc, const NcLayout& layout, const NcState& state);
void paint_scrollbar(HDC dc, const RECT& bar, bool vertical, const NcScrollBar& state);

// The thumb of a scroll bar (for hit testing and dragging): answers false
// when the bar has no thumb (disabled, or too small).
bool scrollbar_thumb(const RECT& bar, bool vertical, const NcScrollBar& state, RECT& thumb);

} // namespace kestrel::user::look
