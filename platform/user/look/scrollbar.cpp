/*
 * Turns mouse input on a scroll bar into scroll codes, repeat-timer changes and redraw requests,
 * without sending or drawing anything itself. A press finds the part under the mouse and starts a
 * ScrollTrack; moves and timer ticks update that track until the release clears it, and each step
 * answers a ScrollStep for the host to carry out. The thumb's place comes from scrollbar_thumb
 * throughout, so hit test, drag and reported info agree. The steps only read the bar's state; a
 * caller's NcScrollBar changes through apply_scroll_info alone.
 */
#include "platform/user/look/scrollbar.h"

#include "platform/user/look/painters.h"

#include <algorithm>

namespace kestrel::user::look {

namespace {

int along(POINT p, bool vertical) {
    return vertical ? p.y : p.x;
}

int length(const RECT& bar, bool vertical) {
    return vertical ? bar.bottom - bar.top : bar.right - bar.left;
}

int thickness(const RECT& bar, bool vertical) {
    return vertical ? bar.right - bar.left : bar.bottom - bar.top;
}

bool inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The thumb follows the mouse while it stays within this far of the bar
// (across it, in bar widths; along it, past the ends); further away it goes
// back to where the drag began, until the mouse comes back.
constexpr int kSnapAcross = 8;
constexpr int kSnapAlong = 2;

// The zone scales with the bar's thickness: a vertical bar 16 wide lets the mouse stray 128 pixels
// to either side and 32 past each end.
bool near_bar(const RECT& bar, bool vertical, POINT p) {
    const int thick = thickness(bar, vertical);
    const int across = kSnapAcross * thick, ends = kSnapAlong * thick;
    RECT zone =
        vertical ? RECT{bar.left - across, bar.top - ends, bar.right + across, bar.bottom + ends}
                 : RECT{bar.left - ends, bar.top - across, bar.right + ends, bar.bottom + across};
    return inside(zone, p);
}

// The position a thumb starting `start` pixels into the bar stands for.
int position_at(const RECT& bar, bool vertical, const NcScrollBar& s, int start) {
    RECT thumb{};
    if (!scrollbar_thumb(bar, vertical, s, thumb))
        return s.pos;
    const int arrow = scrollbar_arrow(bar, vertical);
    const int size = length(thumb, vertical);
    // The pixels the thumb's start can travel: the bar without its two arrows and the thumb
    // itself.
    const int room = length(bar, vertical) - 2 * arrow - size;
    const long long span = static_cast<long long>(last_position(s)) - s.min;
    if (room <= 0 || span <= 0)
        return s.min;
    const long long off = std::clamp(start - arrow, 0, room);
    // Adding half of room rounds to the nearest position: with min 0, span 50 and room 100, an
    // offset of 31 gives (1550 + 50) / 100 = 16. The 64-bit product keeps large ranges from
    // overflowing.
    return static_cast<int>(s.min + (off * span + room / 2) / room);
}

bool arrow_disabled(const NcScrollBar& s, int part) {
    if (part == kScrollPressedLineUp)
        return s.disabled & ESB_DISABLE_LTUP;
    if (part == kScrollPressedLineDown)
        return s.disabled & ESB_DISABLE_RTDN;
    return false;
}

// The default stands for the page-down area only, because both callers deal with the thumb before
// they ask. Horizontal bars share these codes, as SB_LINELEFT and its kin have the same values.
int code_of(int part) {
    switch (part) {
    case kScrollPressedLineUp:
        return SB_LINEUP;
    case kScrollPressedLineDown:
        return SB_LINEDOWN;
    case kScrollPressedPageUp:
        return SB_PAGEUP;
    default:
        return SB_PAGEDOWN;
    }
}

} // namespace

int scrollbar_arrow(const RECT& bar, bool vertical) {
    // A bar too short for two square arrows splits its length between them: 16 thick and 20 long
    // gives arrows of 10.
    return std::min(thickness(bar, vertical), length(bar, vertical) / 2);
}

// The arrows are tested before the thumb, so they are found even on a bar that has none; the space
// between them then answers 0. Whether a single arrow is disabled is left to the caller.
int scrollbar_part(const RECT& bar, bool vertical, const NcScrollBar& s, POINT p) {
    if (!inside(bar, p))
        return 0;
    const int arrow = scrollbar_arrow(bar, vertical);
    const int off = along(p, vertical) - (vertical ? bar.top : bar.left);
    const int len = length(bar, vertical);
    if (off < arrow)
        return kScrollPressedLineUp;
    if (off >= len - arrow)
        return kScrollPressedLineDown;
    RECT thumb{};
    if (!scrollbar_thumb(bar, vertical, s, thumb))
        return 0;
    if (inside(thumb, p))
        return kScrollPressedThumb;
    return along(p, vertical) < (vertical ? thumb.top : thumb.left) ? kScrollPressedPageUp
                                                                    : kScrollPressedPageDown;
}

int last_position(const NcScrollBar& s) {
    // The range includes max, so 0 to 100 with a page of 10 ends at 91, where the page shows 91 to
    // 100. Pages of 0 and 1 both leave max reachable.
    return std::max(s.min, s.max - std::max(s.page - 1, 0));
}

bool scrollable(const NcScrollBar& s) {
    return s.max > s.min && static_cast<long long>(s.page) <= static_cast<long long>(s.max) - s.min;
}

// The range goes first, then the page, then the position, since each is limited by the one before.
// The page and position are limited again even when their mask bits are absent, because a new
// range can leave the old values outside it.
int apply_scroll_info(NcScrollBar& s, const SCROLLINFO& si) {
    if (si.fMask & SIF_RANGE) {
        s.min = si.nMin;
        s.max = std::max(si.nMin, si.nMax);
    }
    if (si.fMask & SIF_PAGE)
        s.page = static_cast<int>(std::min<UINT>(si.nPage, 0x7fffffff));
    // Counted in 64 bits because a range over all of int holds more values than an int can.
    const long long range = static_cast<long long>(s.max) - s.min + 1;
    s.page = static_cast<int>(std::min<long long>(s.page, range));
    if (si.fMask & SIF_POS)
        s.pos = si.nPos;
    s.pos = std::clamp(s.pos, s.min, last_position(s));
    return s.pos;
}

ScrollStep scroll_press(ScrollTrack& t, const RECT& bar, bool vertical, const NcScrollBar& s,
                        POINT p) {
    ScrollStep step;
    // Any earlier track is dropped first, so a press on a disabled part leaves part at 0 and later
    // moves, ticks and the release do nothing.
    t = ScrollTrack{};
    const int part = s.enabled ? scrollbar_part(bar, vertical, s, p) : 0;
    if (!part || arrow_disabled(s, part))
        return step;
    t.part = part;
    t.over = true;
    t.at = p;
    step.redraw = true;
    if (part == kScrollPressedThumb) {
        RECT thumb{};
        scrollbar_thumb(bar, vertical, s, thumb);
        // Keeping the offset within the thumb stops it from jumping to the mouse on the first
        // move.
        t.grab = along(p, vertical) - (vertical ? thumb.top : thumb.left);
        t.origin = t.track = s.pos;
        return step;
    }
    step.add(code_of(part));
    step.timer = static_cast<int>(kScrollDelay);
    return step;
}

ScrollStep scroll_move(ScrollTrack& t, const RECT& bar, bool vertical, const NcScrollBar& s,
                       POINT p) {
    ScrollStep step;
    if (!t.part)
        return step;
    t.at = p;
    if (t.part == kScrollPressedThumb) {
        // Starting from origin is what sends the thumb back when the mouse strays; the change is
        // reported as one more SB_THUMBTRACK.
        int pos = t.origin;
        if (near_bar(bar, vertical, p)) {
            const int start = along(p, vertical) - t.grab - (vertical ? bar.top : bar.left);
            pos = position_at(bar, vertical, s, start);
        }
        if (pos != t.track) {
            t.track = pos;
            step.add(SB_THUMBTRACK, pos);
            step.redraw = true;
        }
        return step;
    }
    // Arrows and page areas send no code on a move; only the pressed look changes here, and the
    // timer does the scrolling.
    const bool over = scrollbar_part(bar, vertical, s, p) == t.part;
    if (over != t.over) {
        t.over = over;
        step.redraw = true;
    }
    return step;
}

ScrollStep scroll_timer(ScrollTrack& t, const RECT& bar, bool vertical, const NcScrollBar& s) {
    ScrollStep step;
    if (!t.part || t.part == kScrollPressedThumb) {
        step.timer = 0;
        return step;
    }
    // Set on each tick, which also replaces the longer first delay. The timer keeps running while
    // the mouse is off the part, so scrolling resumes when it comes back.
    step.timer = static_cast<int>(kScrollRepeat);
    // A page area stops once the thumb has come under the mouse.
    const bool over = scrollbar_part(bar, vertical, s, t.at) == t.part;
    if (over != t.over) {
        t.over = over;
        step.redraw = true;
    }
    if (over && !arrow_disabled(s, t.part))
        step.add(code_of(t.part));
    return step;
}

ScrollStep scroll_release(ScrollTrack& t) {
    ScrollStep step;
    if (!t.part)
        return step;
    // The final position goes out before SB_ENDSCROLL, and must be read before the track is
    // cleared below. These two codes fill a ScrollStep.
    if (t.part == kScrollPressedThumb)
        step.add(SB_THUMBPOSITION, t.track);
    step.add(SB_ENDSCROLL);
    step.timer = 0;
    step.redraw = true;
    t = ScrollTrack{};
    return step;
}

void scrollbar_info(SCROLLBARINFO& out, const RECT& bar, bool vertical, const NcScrollBar& s) {
    out.rcScrollBar = bar;
    out.dxyLineButton = scrollbar_arrow(bar, vertical);
    out.xyThumbTop = out.xyThumbBottom = 0;
    const bool usable = s.enabled && s.max > s.min;
    RECT thumb{};
    const bool has_thumb = scrollbar_thumb(bar, vertical, s, thumb);
    if (has_thumb) {
        const int origin = vertical ? bar.top : bar.left;
        out.xyThumbTop = (vertical ? thumb.top : thumb.left) - origin;
        out.xyThumbBottom = (vertical ? thumb.bottom : thumb.right) - origin;
    }
    const DWORD off = STATE_SYSTEM_UNAVAILABLE;
    out.rgstate[0] = usable ? 0 : off;
    out.rgstate[1] = (!usable || (s.disabled & ESB_DISABLE_LTUP)) ? off : 0;
    out.rgstate[2] = has_thumb ? 0 : off;
    out.rgstate[3] = has_thumb ? 0 : off;
    out.rgstate[4] = has_thumb ? 0 : off;
    out.rgstate[5] = (!usable || (s.disabled & ESB_DISABLE_RTDN)) ? off : 0;
    // The part held down, in the order of rgstate: arrow, page, thumb, page, arrow.
    static constexpr int kIndex[] = {0, 1, 5, 2, 4, 3};
    // Maps the part numbers to rgstate slots: kScrollPressedLineDown is 2 but the far arrow is
    // slot 5.
    if (s.pressed > 0 && s.pressed <= kScrollPressedThumb)
        out.rgstate[kIndex[s.pressed]] |= STATE_SYSTEM_PRESSED;
}

NcScrollBar scroll_shown(const ScrollTrack& t, NcScrollBar s) {
    if (s.disabled == ESB_DISABLE_BOTH)
        s.enabled = false;
    // During a thumb drag over stays true, so the thumb looks held even while the mouse is away
    // from the bar.
    s.pressed = t.over ? t.part : 0;
    if (t.part == kScrollPressedThumb)
        s.pos = t.track;
    return s;
}

} // namespace kestrel::user::look
