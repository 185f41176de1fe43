// Display drivers: what USER needs from the machine it shows the desktop on.
//
// A driver presents the screen frame the compositor builds, or, when it
// gives every top-level window a host window of its own, each window's
// surface; it hands over raw input (keys, mouse, focus, dropped files, a
// request to quit, and what the host did to its windows), beeps, bridges
// the clipboard and shows a cursor shape. USER turns the raw input into
// messages; the driver knows windows only as the layers it is handed.
//
// Drivers are called from the GUI thread only, and never call back into
// USER: input is collected by poll() and nothing else.
#pragma once

#include "platform/gdi/surface.h"
#include "platform/user/display/layer.h"

#include <win32/windef.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::user {

enum class RawInputKind : std::uint8_t {
    KeyDown,    // vk, scan, extended, repeat
    KeyUp,      // vk, scan, extended
    Char,       // ch: text the host composed (not needed by USER's own keyboard path)
    MouseMove,  // pt
    MouseDown,  // pt, button
    MouseUp,    // pt, button
    MouseWheel, // pt, wheel_delta, horizontal
    FocusIn,    // the host window got the keyboard (window: which one, 0 for the screen)
    FocusOut,   // ... and the program lost it
    DropFiles,  // pt, paths
    Quit,       // the user closed the host window, or the session ends
    // What the host did to one window of a per-window driver (window):
    WindowMoved,     // pt: the window's new top-left corner
    WindowResized,   // size: the window's new width and height
    WindowClosed,    // the user asked the window to close
    WindowMinimized, // the host iconified it
    WindowMaximized, // the host maximised it
    WindowRestored,  // ... and brought it back from either
};

enum class MouseButton : std::uint8_t { None, Left, Right, Middle, X1, X2 };

struct RawInput {
    RawInputKind kind = RawInputKind::MouseMove;
    // Milliseconds from the driver's clock (see DisplayDriver::set_clock).
    DWORD time = 0;

    // Keyboard. `vk` is a Win32 virtual-key code, `scan` the set-1 scan code
    // of the key, `extended` the E0-prefix bit of lParam, `repeat` true for
    // the auto-repeated downs of a held key.
    UINT vk = 0;
    UINT scan = 0;
    bool extended = false;
    bool repeat = false;
    char32_t ch = 0;

    // Mouse and drops: screen coordinates.
    POINT pt{};
    MouseButton button = MouseButton::None;
    // Multiples of WHEEL_DELTA (120) per notch; positive is away from the
    // user (vertical) or to the right (horizontal).
    int wheel_delta = 0;
    bool horizontal = false;

    // Dropped files, UTF-8 paths as the host gives them.
    std::vector<std::string> paths;

    // The layer whose host window the event concerns (per-window drivers),
    // and its new size for WindowResized.
    LayerKey window = 0;
    SIZE size{};
};

// The cursor shapes a driver can show; USER maps its cursors onto these.
enum class CursorShape : std::uint8_t {
    Arrow,
    IBeam,
    Wait,
    Cross,
    UpArrow,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Hand,
    AppStarting,
    Help,
    Hidden,
};

// A cursor picture of the program's own (CreateCursor, CreateIconIndirect,
// a cursor file). Pixels the AND/XOR planes invert come as opaque black,
// which is the nearest a host cursor can show.
using CursorImage = HostPicture;

class DisplayDriver {
public:
    using Clock = std::function<DWORD()>;

    virtual ~DisplayDriver() = default;

    // "headless", "host" or "sdl".
    virtual std::string_view name() const = 0;
    virtual SIZE screen_size() const = 0;
    // The part of the screen windows are maximised into (no panels or task
    // bars of the host); the whole screen unless the host says otherwise.
    virtual RECT work_area() const {
        SIZE s = screen_size();
        return RECT{0, 0, s.cx, s.cy};
    }

    // Shows the parts of `frame` listed in `dirty` (screen coordinates). The
    // frame is the compositor's, of screen size, 32 bpp.
    virtual void present(const gdi::Surface& frame, std::span<const RECT> dirty) = 0;

    // True for a driver that shows each top-level window as a host window
    // of its own. It is handed the layers (topmost first) instead of the
    // frame, with the changed parts of each one's surface (window
    // coordinates, `dirty[i]` for `layers[i]`); a layer no longer listed
    // has gone. Its input then carries screen coordinates of the host.
    virtual bool per_window() const { return false; }
    virtual void present_windows(std::span<const Layer> layers,
                                 std::span<const std::vector<RECT>> dirty) {
        (void)layers;
        (void)dirty;
    }

    // Whether USER holds the mouse capture (SetCapture), told before each
    // poll. A driver whose host windows leave the rest of the screen to
    // other programs then takes the host's pointer while no button is
    // held, so that a click anywhere reaches the program: a menu closes
    // on a click outside all of its windows.
    virtual void set_capture(bool held) { (void)held; }

    // Appends the input that arrived since the last call; never blocks.
    virtual void poll(std::vector<RawInput>& out) = 0;
    // Blocks until input may be there or `timeout_ms` passed (negative:
    // no limit). Headless answers at once: it has no outside input.
    virtual void wait(int timeout_ms) = 0;

    // MessageBeep's sound type (MB_OK, MB_ICONHAND, ... or 0xFFFFFFFF).
    virtual void beep(UINT type) = 0;

    // The host's clipboard text, UTF-16. Headless keeps it in memory.
    virtual void set_clipboard_text(std::u16string_view text) = 0;
    virtual std::optional<std::u16string> clipboard_text() = 0;

    virtual void set_cursor(CursorShape shape) = 0;
    // A driver that cannot show pictures shows the arrow instead.
    virtual void set_cursor_image(const CursorImage& image) {
        (void)image;
        set_cursor(CursorShape::Arrow);
    }

    // The clock that stamps RawInput::time. USER sets its own (the
    // injectable tick source) so that tests never see the wall clock.
    void set_clock(Clock clock) { clock_ = std::move(clock); }

protected:
    DWORD now() const;

private:
    Clock clock_;
};

// The driver picked by the environment:
//   KESTREL_DISPLAY = headless | host | sdl | auto (default auto: host when
//                     $DISPLAY or $WAYLAND_DISPLAY is set and the plug-in
//                     loads)
//   KESTREL_SCREEN  = WxH (default 1024x768; host uses the host's screen)
// A driver that cannot start falls back to headless with a warning on
// stderr; an unknown KESTREL_DISPLAY value is taken as auto, with a warning.
// Headless without KESTREL_SNAPSHOT says on stderr that nothing will show
// and how to get a picture or a window.
std::unique_ptr<DisplayDriver> create_display_driver();

// The same with the choices given rather than read: kind is "headless",
// "host", "sdl" or "auto".
std::unique_ptr<DisplayDriver> create_display_driver(std::string_view kind, SIZE screen);

// Parses "WxH" (e.g. "1024x768", "X" in either case, no blanks, each side
// from kMinScreenSide to kMaxScreenSide). nullopt for anything else.
constexpr int kMinScreenSide = 16;
constexpr int kMaxScreenSide = 16384;
constexpr SIZE kDefaultScreen{1024, 768};
std::optional<SIZE> parse_screen_size(std::string_view text);

// The screen size KESTREL_SCREEN asks for, or the default (with a warning
// on stderr when the value is malformed or a side is out of range).
SIZE screen_size_from_env();

// The sdl plug-in library exports these factories, one per driver it holds;
// create_display_driver finds them with dlsym. They answer false (and leave
// `out` empty) when SDL cannot reach the host's display. The host driver
// takes its screen from the host and ignores the size.
using SdlDriverFactory = bool (*)(int width, int height, std::unique_ptr<DisplayDriver>* out);
inline constexpr const char* kSdlDriverLibrary = "libkestrel_display_sdl.so";
inline constexpr const char* kSdlDriverFactory = "kestrel_display_sdl_create";
inline constexpr const char* kHostDriverFactory = "kestrel_display_host_create";

} // namespace kestrel::user
