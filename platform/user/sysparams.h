// System metrics, colours and parameters: one fixed classic scheme, so that
// every picture the system draws is the same on every machine.
//
// The colours are the classic standard scheme with a grey face of
// RGB(192,192,192); the metrics are those of that look at 96 dpi (borders of
// 1, dialog frames of 3, sizing frames of 4, captions 18 high plus the line
// below them, scroll bars 16). Only the screen size varies: it is the
// display driver's.
#pragma once

#include <win32/winuser_sys.h>

#include <optional>

namespace kestrel::user {

// The screen the metrics describe, and its work area (the whole screen
// unless given). USER sets them once it has a driver; until then the
// screen is the default 1024 x 768.
void set_screen_metrics(SIZE screen, std::optional<RECT> work = std::nullopt);
SIZE screen_metrics();

// GetSystemMetrics without the API's error handling: 0 for unknown indices.
int sys_metric(int index);
// GetSysColor: 0 for unknown indices.
COLORREF sys_color(int index);
// GetSysColorBrush: a stock brush that DeleteObject leaves alone; nullptr
// for unknown indices.
HBRUSH sys_color_brush(int index);

// How minimised windows are arranged (SM_ARRANGE, SPI_GETMINIMIZEDMETRICS):
// ARW_HIDE where the host shows them, else ARW_BOTTOMLEFT. USER sets it with
// its driver.
void set_minimized_arrangement(int arrange);
int minimized_arrangement();

// SwapMouseButton and SM_SWAPBUTTON: the left and right buttons trade
// meanings (messages and GetKeyState; GetAsyncKeyState stays physical).
void set_buttons_swapped(bool swapped);
bool buttons_swapped();

// The work area: the screen less the host's panels and task bars.
RECT work_area();

// Values USER reads that have a SystemParametersInfo or Get* counterpart.
inline constexpr UINT kDoubleClickTime = 500; // ms, GetDoubleClickTime
inline constexpr UINT kCaretBlinkTime = 530;  // ms, GetCaretBlinkTime
inline constexpr UINT kMouseHoverTime = 400;  // ms, TrackMouseEvent's HOVER_DEFAULT
inline constexpr int kMouseHoverSize = 4;     // pixels, width and height
inline constexpr UINT kWheelScrollLines = 3;
inline constexpr UINT kKeyboardDelay = 1;   // 0..3, 250 ms steps beyond 250 ms
inline constexpr UINT kKeyboardSpeed = 31;  // 0..31
inline constexpr UINT kMenuShowDelay = 400; // ms

// The fonts the non-client area uses, as LOGFONTW (also answered through
// SPI_GETNONCLIENTMETRICS and SPI_GETICONTITLELOGFONT).
LOGFONTW caption_logfont(); // bold
LOGFONTW small_caption_logfont();
LOGFONTW menu_logfont();
LOGFONTW status_logfont();
LOGFONTW message_logfont();
LOGFONTW icon_title_logfont();

// The caption and menu fonts as handles owned by the system (created on
// first use, never deleted).
HFONT caption_font();
HFONT small_caption_font();
HFONT menu_font();

} // namespace kestrel::user
