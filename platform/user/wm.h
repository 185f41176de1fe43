// The window manager's state: classes, windows, the tree, the message queue,
// timers, input state, focus and the painting machinery. One instance per
// process, touched only from the GUI thread.
#pragma once

#include "platform/gdi/geom/region.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"
#include "platform/user/display/driver.h"
#include "platform/user/look/scrollbar.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/winuser.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::user {

class Compositor;

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    LONG_PTR proc = 0;
    bool unicode = false;
    int cls_extra = 0;
    int wnd_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON icon_small = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::u16string menu_name;
    LONG_PTR menu_id = 0; // an integer resource name
    std::vector<BYTE> extra;
    bool global = false;
    int windows = 0; // live windows of the class; it cannot go while any exist
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    LONG_PTR proc = 0;
    bool unicode = false;
    DWORD style = 0;
    DWORD exstyle = 0;
    HWND parent = nullptr; // the desktop for top-level windows
    HWND owner = nullptr;
    LONG_PTR id = 0; // the child id, or the menu of a top-level window
    HINSTANCE instance = nullptr;
    LONG_PTR userdata = 0;
    std::vector<BYTE> extra;

    // Both in the parent's client coordinates (screen for top-level windows).
    RECT window{};
    RECT client{};
    RECT normal{}; // the restored position of a minimised or maximised window

    std::u16string text;
    std::vector<std::pair<std::u16string, HANDLE>> props;
    std::vector<HWND> children; // top of the Z order first

    // Painting. The update region is in this window's client coordinates.
    gdi::Region update;
    bool erase_pending = false;
    bool nc_pending = false;
    bool internal_paint = false;
    bool redraw_off = false;               // WM_SETREDRAW FALSE
    std::optional<gdi::Region> shape;      // SetWindowRgn, window coordinates
    std::shared_ptr<gdi::Surface> surface; // top-level windows only

    HICON icon_big = nullptr;
    HICON icon_small = nullptr;

    bool nccreated = false;
    bool destroying = false;
    bool active_frame = false; // last WM_NCACTIVATE said active
    HWND last_active_popup = nullptr;
    HWND saved_focus = nullptr; // the focus to give back on reactivation

    // The window's own scroll bars, SB_HORZ and SB_VERT. A bar exists once
    // the window has had its style or a scroll-bar call gave it one.
    struct OwnScrollBar {
        look::NcScrollBar bar;
        bool exists = false;
        bool auto_disabled = false; // by SIF_DISABLENOSCROLL, not EnableScrollBar
    };
    std::array<OwnScrollBar, 2> scroll{};
};

// A posted or input message waiting in the queue.
struct QueuedMessage {
    MSG msg{};
    bool input = false;
    std::uint64_t serial = 0; // when it came, for what is new to a waiter
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    DWORD due = 0;
    bool system = false;
};

// One step of a mouse-driven move or size, kept while the button is down.
struct TrackState {
    HWND hwnd = nullptr;
    int hit = 0; // HTCAPTION for moving, HT* edges for sizing
    POINT start{};
    RECT start_rect{};
    int pressed_button = 0; // HTCLOSE, HTMINBUTTON, HTMAXBUTTON while held
    bool over_button = false;
    // Started from the keyboard (the menu's Move or Size): arrow keys move
    // the tracking point, and the mouse does without a button held. A size
    // track from the keyboard has no edge (hit 0) until an arrow picks one.
    bool keyboard = false;
    POINT at{};    // the tracking point
    RECT before{}; // where the window was when the track began (Esc)
};

// A press on one of a window's own scroll bars, from button down to up.
struct OwnScrollTrack {
    HWND hwnd = nullptr;
    bool vertical = false;
    UINT_PTR timer = 0; // the repeat timer, a thread timer
    look::ScrollTrack track;
};

struct MouseTrack {
    HWND hwnd = nullptr;
    DWORD flags = 0; // TME_LEAVE, TME_HOVER, TME_NONCLIENT
    UINT hover_time = 0;
    DWORD hover_since = 0; // when the mouse came to rest in the hover box
    POINT hover_at{};
};

struct UserState {
    UserState();
    ~UserState();

    kernel::HandleTable<Window> windows{kernel::HandleKind::Window};
    std::vector<std::shared_ptr<WindowClass>> classes;
    HWND desktop = nullptr;

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND foreground = nullptr;
    HWND lock_update = nullptr;
    bool app_active = false;
    // The window that was active when the host took the focus away, to
    // activate again when it comes back.
    HWND host_last_active = nullptr;

    std::deque<QueuedMessage> queue;
    // Messages after `seen_serial` came since the queue was last looked at
    // (GetMessage, PeekMessage, GetQueueStatus, WaitMessage).
    std::uint64_t next_serial = 1;
    std::uint64_t seen_serial = 0;
    bool quit_pending = false;
    int quit_code = 0;
    std::vector<Timer> timers;
    int send_depth = 0;
    // Windows destroyed while a message was being sent, kept until the
    // outermost send is over so that no procedure's window goes under it.
    std::vector<std::shared_ptr<Window>> graveyard;
    std::map<std::u16string, UINT> registered_messages;
    UINT next_registered = 0xC000;

    // Input.
    std::vector<RawInput> raw;
    std::array<BYTE, 256> key_state{};   // as the queue reader sees it
    std::array<BYTE, 256> async_state{}; // as the hardware is now
    POINT cursor{};
    HCURSOR cursor_handle = nullptr;
    int cursor_count = 0;
    std::optional<RECT> cursor_clip; // ClipCursor, screen coordinates
    DWORD msg_time = 0;
    POINT msg_pos{};
    HWND mouse_window = nullptr; // window under the mouse, for WM_MOUSELEAVE
    MouseTrack track_leave;
    struct {
        UINT message = 0;
        HWND hwnd = nullptr;
        DWORD time = 0;
        POINT pt{};
    } last_click;
    UINT dblclk_time = 500;
    std::optional<TrackState> tracking;
    std::optional<OwnScrollTrack> scroll_track;

    // Display.
    std::unique_ptr<DisplayDriver> driver;
    std::unique_ptr<Compositor> compositor;
    bool snapshot_done = false;
};

// The process's window manager, made on first use.
extern UserState* g_user_state;
UserState& make_user_state();
inline UserState& user_state() {
    return g_user_state ? *g_user_state : make_user_state();
}
// Drops every window, class, message and timer, and the display (tests).
void reset_user_state();

// --- Entry checks -------------------------------------------------------------
// Every entry point starts with kernel::gui_thread_check (platform/kernel/thread.h).

// The window behind a handle, or nullptr after ERROR_INVALID_WINDOW_HANDLE.
Window* checked_window(HWND h);
// The same without touching the last error.
inline Window* lookup_window(HWND h) {
    return user_state().windows.get(kernel::to_value(h));
}
std::shared_ptr<Window> share_window(HWND h);

// The shape of the Get/Set{Window,Class}Word entry points: the thread and
// the window checked, an index the call does not take refused with
// ERROR_INVALID_INDEX, else `access(window)` cut to a word.
template <class Access>
WORD word_entry(const char* api, HWND h, bool index_taken, Access access) {
    if (!kernel::gui_thread_check(api))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    if (!index_taken) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<WORD>(access(*w));
}

inline HWND to_hwnd(kernel::HandleValue v) {
    return kernel::to_handle<HWND>(v);
}
inline bool is_desktop(const Window& w) {
    return w.handle == user_state().desktop;
}
inline bool is_child(const Window& w) {
    return (w.style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
}
// A window whose parent is the desktop.
bool is_top_level(const Window& w);
// The top-level window a window lives in (itself when top-level).
Window* top_level_of(Window& w);
// The deepest visible window under a screen point among the windows below
// `above` in the Z order: its siblings below it (the top-level windows, all
// of them when `above` is null). None there: the parent of a child, the
// desktop for a top-level window.
HWND window_at_below(POINT pt, HWND above);

// --- Text ------------------------------------------------------------------------
std::u16string ansi_to_wide(std::string_view s);
std::string wide_to_ansi(std::u16string_view s);
std::u16string wide_from(LPCWSTR s);
// A class or resource name: an integer atom or a string.
std::u16string name_from(LPCSTR s);
std::u16string name_from(LPCWSTR s);
bool equal_nocase(std::u16string_view a, std::u16string_view b);

// --- Classes -----------------------------------------------------------------------
std::shared_ptr<WindowClass> find_class(std::u16string_view name, HINSTANCE instance);
void register_system_classes();
void create_desktop();

// --- Messages ------------------------------------------------------------------------
// Calls a window procedure, translating text between the caller's and the
// window's character set for the messages that carry strings.
LRESULT call_proc(LONG_PTR proc, bool proc_unicode, HWND h, UINT msg, WPARAM wp, LPARAM lp,
                  bool caller_unicode);
// The same for the item texts of list and combo boxes (list_text.cpp).
LRESULT call_list_text(LONG_PTR proc, bool proc_unicode, HWND h, UINT msg, WPARAM wp, LPARAM lp);
// The character set a window procedure was installed with, so that
// CallWindowProc can hand it text it understands.
void remember_proc(LONG_PTR proc, bool unicode);
bool proc_is_unicode(WNDPROC proc, bool fallback);
// A procedure read by a caller of the other character set is answered as a
// procedure handle, which CallWindowProc calls with the text translated and
// SetWindowLongPtr, SetClassLongPtr and RegisterClass take back as the
// procedure it stands for. Same-set callers get the procedure itself.
struct ProcRef {
    LONG_PTR proc = 0;
    bool unicode = false;
};
LONG_PTR proc_for_caller(LONG_PTR proc, bool proc_unicode, bool caller_unicode);
std::optional<ProcRef> proc_handle_target(LONG_PTR value);
// What a procedure value set by a caller means: a handle's procedure and
// set, or the value itself in the caller's set.
ProcRef proc_from_caller(LONG_PTR value, bool caller_unicode);
LRESULT send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0, bool unicode = true);
bool post(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool input = false);
// Puts a message in the queue (at its front for a message to be read next).
void enqueue(QueuedMessage q, bool at_front = false);
// The kernel's tick clock, which tests can drive.
DWORD now();
// Forgets what other threads posted that the GUI thread has not taken yet.
void drop_posts_from_other_threads();
// Removes messages and timers that belong to a window going away.
void purge_window_messages(HWND h);

// --- Geometry ------------------------------------------------------------------------
// The window and client rectangles in screen coordinates.
RECT window_rect_screen(const Window& w);
RECT client_rect_screen(const Window& w);
// Offset from this window's client coordinates to screen coordinates.
POINT client_origin(const Window& w);
// Whether the window and all its ancestors are visible.
bool really_visible(const Window& w);
void offset_rect(RECT& r, int dx, int dy);
bool rect_empty(const RECT& r);
RECT intersect(const RECT& a, const RECT& b);
// The rectangle of a window placed at (x, y) with size cx x cy: a negative
// size is 0, and positions and sizes are held within +-kCoordLimit so that
// the edges, and the offsets of windows nested in each other, stay far from
// the ends of int.
inline constexpr int kCoordLimit = 1 << 28;
RECT placed_rect(int x, int y, int cx, int cy);
bool set_window_pos(Window& w, HWND after, int x, int y, int cx, int cy, UINT flags);
// Sends WM_NCCALCSIZE and stores the client rectangle it answers.
void calc_client(Window& w, const RECT& window_rect, WINDOWPOS* pos);
// WM_GETMINMAXINFO, pre-filled as DefWindowProc leaves it.
MINMAXINFO minmax_info(Window& w);
// The height of a window's menu bar, for its window rectangle now or the
// one given (in the parent's coordinates), where the bar may wrap.
int ncl_menu_height(const Window& w, const RECT* window_rect = nullptr);
// Whether the window cannot be closed from its frame: CS_NOCLOSE, or Close
// grayed in its system menu.
bool close_disabled(const Window& w);
// Unlinks from the parent's child list and links again at `after`.
void link_window(Window& w, HWND after);
void unlink_window(Window& w);

// --- Focus and activation ----------------------------------------------------------
void activate_window(HWND h, int how);
void set_focus_internal(HWND h);
// Hands focus, activation and capture on when a window goes away or hides.
void window_gone(Window& w);

// --- Painting ------------------------------------------------------------------------
// Invalidates (or validates) part of a window, in its client coordinates or,
// with `frame`, its window coordinates; flags as RedrawWindow's.
void redraw(Window& w, const gdi::Region* client_area, UINT flags);
// Makes a top-level window's backing store match its size.
void ensure_surface(Window& w);
// Frees the DC a CS_OWNDC window (or the last window of a CS_CLASSDC class)
// kept, as the window goes.
void window_dcs_gone(Window& w);
// Points the window DCs still drawing into a top-level's old backing store
// at the one that replaced it, so a DC held across a resize keeps showing
// what it draws.
void rebind_window_dcs(const std::shared_ptr<gdi::Surface>& old,
                       const std::shared_ptr<gdi::Surface>& fresh);
// The window's visible region in its top-level's surface coordinates.
gdi::Region visible_region(Window& w, bool client_only, bool clip_children, bool clip_siblings);
// Paints everything due (WM_NCPAINT, WM_ERASEBKGND, WM_PAINT) in the tree.
bool paint_pending();
HWND next_paint_window(HWND filter);
// Hands the top-level windows to the compositor in Z order.
void sync_layers();
void damage_screen(const RECT& screen_rect);
void present_screen();
void window_surface_changed(Window& w, const RECT* window_area);
void nc_paint(Window& w, HRGN clip);
// A GetDCEx flag of our own: the region handed in is in client coordinates
// (BeginPaint's update region) rather than screen coordinates.
inline constexpr DWORD kDcxClientRegion = 0x40000000;
DisplayDriver& driver();
void install_driver(std::unique_ptr<DisplayDriver> d);
const gdi::Surface& screen_frame();
std::shared_ptr<const gdi::Surface> screen_surface();
bool write_screen_png(const std::string& path);

// --- Input -----------------------------------------------------------------------------
// What the host did to one of a per-window driver's windows (focus, a move,
// a close, iconified or back), as the window manager's own moves and
// system commands.
void host_window_input(const RawInput& in);
// Turns waiting raw input into queued messages.
void process_raw_input();
bool input_waiting();
// Queues WM_MOUSEHOVER when the mouse has rested long enough; answers the
// milliseconds until it will be due (-1: no hover is tracked).
int check_hover();
void update_key_state(const MSG& m);
// The screen in screen coordinates, and a point kept inside ClipCursor's
// rectangle (the screen when the cursor is free).
RECT screen_bounds();
POINT clip_cursor_point(POINT pt);

// --- Tracking with the mouse and the keyboard -----------------------------------------
// DefWindowProc's caption-button and move/size handling. A move or size that
// starts with the left button up (from the system menu or a program) is
// tracked from the keyboard.
void begin_nc_track(Window& w, int hit, POINT screen_pt);
// Feeds mouse input to a move, size or caption-button press in progress;
// answers true when it took the input.
bool track_input(const RawInput& in);
// The same for keys: arrows move the tracking point, Enter ends the track,
// Esc puts the window back where it was. Answers true when it took the key.
bool track_key(const RawInput& in);

// --- The window's own scroll bars ------------------------------------------------------
// The non-client layout of a window as it stands.
look::NcLayout window_layout(const Window& w);
// A scroll bar as it is to be drawn, tracking included.
look::NcScrollBar own_scroll_shown(const Window& w, bool vertical);
// A press on a scroll bar (SC_VSCROLL / SC_HSCROLL with the button down).
void begin_scroll_track(Window& w, bool vertical, POINT screen_pt);
// Ends a press on one of the window's bars without another scroll code.
void cancel_scroll_track(HWND h);
// Feeds mouse input to a scroll-bar press in progress; true when it took it.
bool scroll_track_input(const RawInput& in);

} // namespace kestrel::user
