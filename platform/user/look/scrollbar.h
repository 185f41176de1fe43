// What a scroll bar does with the mouse, shared by the windows' own scroll
// bars and the SCROLLBAR control: which part a point is over, SCROLLINFO
// applied to a bar's state, and a press tracked from button down to up (the
// arrows and page areas repeat on a timer, the thumb is dragged).
#pragma once

#include "platform/user/look/nonclient.h"

#include <win32/winuser.h>

namespace kestrel::user::look {

// The first repeat of a held arrow or page area comes after kScrollDelay,
// the next ones every kScrollRepeat milliseconds.
inline constexpr UINT kScrollDelay = 400;
inline constexpr UINT kScrollRepeat = 50;

// The part of the bar under `p` (kScrollPressed* of nonclient.h), or 0.
int scrollbar_part(const RECT& bar, bool vertical, const NcScrollBar& s, POINT p);

// The arrows' size along the bar.
int scrollbar_arrow(const RECT& bar, bool vertical);

// Applies a SCROLLINFO's masked fields to `s`, keeping the page within the
// range and the position within what the page leaves; answers the position.
int apply_scroll_info(NcScrollBar& s, const SCROLLINFO& si);
// The range scrolls: something lies outside the page.
bool scrollable(const NcScrollBar& s);
// The last position the page allows.
int last_position(const NcScrollBar& s);

// One press of the left button on a bar, from down to up.
struct ScrollTrack {
    int part = 0;      // what was pressed; 0 when nothing is tracked
    bool over = false; // the mouse is over it still (it shows pressed)
    POINT at{};        // where the mouse is
    int grab = 0;      // thumb: the mouse's offset from the thumb's start
    int origin = 0;    // thumb: the position when the drag began
    int track = 0;     // thumb: the position it is dragged to
};

// What the host does after a step: send each scroll code (WM_HSCROLL or
// WM_VSCROLL with the position in the high word), set or stop its repeat
// timer, and draw the bar again.
struct ScrollStep {
    struct Code {
        int code;
        int pos;
    };
    Code codes[2]{};
    int count = 0;
    int timer = -1; // -1 unchanged, 0 stop, otherwise the delay in ms
    bool redraw = false;

    void add(int code, int pos = 0) { codes[count++] = Code{code, pos}; }
};

ScrollStep scroll_press(ScrollTrack& t, const RECT& bar, bool vertical, const NcScrollBar& s,
                        POINT p);
ScrollStep scroll_move(ScrollTrack& t, const RECT& bar, bool vertical, const NcScrollBar& s,
                       POINT p);
ScrollStep scroll_timer(ScrollTrack& t, const RECT& bar, bool vertical, const NcScrollBar& s);
ScrollStep scroll_release(ScrollTrack& t);

// GetScrollBarInfo's answer for a bar at `bar` (screen coordinates) as it
// is shown; the caller marks a hidden bar STATE_SYSTEM_INVISIBLE.
void scrollbar_info(SCROLLBARINFO& out, const RECT& bar, bool vertical, const NcScrollBar& shown);

// The bar as it shows while tracked: the pressed part, the thumb where it
// is dragged.
NcScrollBar scroll_shown(const ScrollTrack& t, NcScrollBar s);

} // namespace kestrel::user::look
