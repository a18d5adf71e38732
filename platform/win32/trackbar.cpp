// The track bar ("msctls_trackbar32"): a thumb on a channel, moved by keys
// and by clicks on the channel, reporting through WM_HSCROLL (WM_VSCROLL
// when vertical) and NM_RELEASEDCAPTURE.
#include <algorithm>
#include <utility>

#include "win32/window_impl.h"

namespace win32::internal {
namespace {

// An odd length gives the thumb a middle pixel to put on the position.
constexpr LONG kThumbLength = 11;  // along the channel
constexpr LONG kMargin = 8;        // from the ends of the control to the channel's ends

// Hung on the window as its control state. Whatever changes pos or the range clamps pos again, so
// it stays between min and the larger of min and max. The steps line and page serve the keys, and
// page also serves channel clicks; pressed and onThumb last from button down to button up.
struct TrackbarState : ControlState {
    LONG min = 0;
    LONG max = 100;
    LONG pos = 0;
    LONG line = 1;
    LONG page = 20;
    bool pressed = false;
    bool onThumb = false;
    bool focused = false;
};

bool Vertical(HWND bar) { return (Style(bar) & TBS_VERT) != 0; }

// A strip four pixels thick through the middle of the control. A horizontal bar of 200 by 30 gets
// {8, 13, 192, 17}.
RECT Channel(HWND bar) {
    const SIZE size = ClientSize(bar);
    if (Vertical(bar)) return {size.cx / 2 - 2, kMargin, size.cx / 2 + 2, size.cy - kMargin};
    return {kMargin, size.cy / 2 - 2, size.cx - kMargin, size.cy / 2 + 2};
}

// Where along the channel a position lies, in client coordinates.
LONG Along(HWND bar, const TrackbarState& s, LONG pos) {
    const RECT c = Channel(bar);
    const LONG first = Vertical(bar) ? c.top : c.left, last = Vertical(bar) ? c.bottom : c.right;
    // An empty or inverted range has no scale to divide by, so the thumb rests at the start.
    if (s.max <= s.min) return first;
    // MulDiv multiplies in 64 bits and rounds to nearest. With the range 0 to 100 and a channel
    // from 8 to 192, position 25 lies at 8 + 46 = 54.
    return first + MulDiv(pos - s.min, last - first, s.max - s.min);
}

RECT Thumb(HWND bar, const TrackbarState& s) {
    const SIZE size = ClientSize(bar);
    const LONG at = Along(bar, s, s.pos);
    // Taking off the half and adding the whole length keeps all 11 pixels despite integer
    // division: at 54 the thumb runs from 49 to 60.
    if (Vertical(bar)) return {2, at - kThumbLength / 2, size.cx - 2, at - kThumbLength / 2 + kThumbLength};
    return {at - kThumbLength / 2, 2, at - kThumbLength / 2 + kThumbLength, size.cy - 2};
}

// The position a point of the channel stands for.
LONG PositionAt(HWND bar, const TrackbarState& s, POINT p) {
    const RECT c = Channel(bar);
    const LONG first = Vertical(bar) ? c.top : c.left, last = Vertical(bar) ? c.bottom : c.right;
    // A click beyond an end of the channel counts as that end.
    const LONG at = std::clamp<LONG>(Vertical(bar) ? p.y : p.x, first, last);
    if (last <= first) return s.min;
    // The inverse of Along: on a channel from 8 to 192 with the range 0 to 100, a click at 100
    // gives 92 * 100 / 184 = 50.
    return s.min + MulDiv(at - first, s.max - s.min, last - first);
}

void Redraw(HWND bar) { InvalidateRect(bar, nullptr, TRUE); }

// The position shares wParam with the code and keeps only its low 16 bits. Callers pass it with
// TB_THUMBPOSITION alone; for other codes the parent has to ask with TBM_GETPOS.
void Notify(HWND bar, WORD code, LONG pos = 0) {
    HWND parent = winsys::GetParent(bar);
    if (!parent) return;
    SendMessageW(parent, Vertical(bar) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(bar));
}

void Move(HWND bar, TrackbarState& s, LONG to, WORD code) {
    // The upper bound is never below min, because std::clamp needs ordered bounds and the range
    // can be inverted for a while.
    const LONG clamped = std::clamp(to, s.min, std::max(s.min, s.max));
    if (clamped != s.pos) Redraw(bar);
    // Stored before the parent is told, so a handler that asks for the position gets the new one.
    // The parent hears of the key or click even when the position was already at its limit.
    s.pos = clamped;
    Notify(bar, code);
}

void Paint(HWND bar, const TrackbarState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    RECT channel = Channel(bar);
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    RECT thumb = Thumb(bar, s);
    const bool enabled = (winsys::GetStyle(bar) & WS_DISABLED) == 0;
    DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH | (enabled ? 0 : DFCS_INACTIVE));
    if (s.focused) {
        RECT all;
        GetClientRect(bar, &all);
        DrawFocusRect(dc, &all);
    }
    EndPaint(bar, &ps);
}

}  // namespace

LRESULT CALLBACK TrackbarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // State handed over at creation is kept; otherwise it is made here, before WM_CREATE and
        // other messages need it.
        if (WindowData* data = Find(bar); data && !data->control) data->control = std::make_unique<TrackbarState>();
        return DefWindowProcW(bar, message, wParam, lParam);
    }
    TrackbarState* s = State<TrackbarState>(bar);
    if (!s) return DefWindowProcW(bar, message, wParam, lParam);
    auto redrawIf = [&](WPARAM redraw) {
        if (redraw) Redraw(bar);
    };
    switch (message) {
        case TBM_GETPOS: return s->pos;
        case TBM_SETPOS:
        case TBM_SETPOSNOTIFY:
            s->pos = std::clamp(static_cast<LONG>(lParam), s->min, std::max(s->min, s->max));
            // The parent hears of the new position only through TBM_SETPOSNOTIFY; TBM_SETPOS is
            // silent.
            if (message == TBM_SETPOSNOTIFY) Notify(bar, TB_THUMBPOSITION, s->pos);
            redrawIf(message == TBM_SETPOSNOTIFY || wParam);
            return 0;
        case TBM_SETRANGE:
            // Each half is a signed 16-bit number: a low word of 0xFF9C sets min to -100.
            s->min = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            s->max = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
            redrawIf(wParam);
            return 0;
        case TBM_SETRANGEMIN:
        case TBM_SETRANGEMAX:
            (message == TBM_SETRANGEMIN ? s->min : s->max) = static_cast<LONG>(lParam);
            // The ends are set one at a time and may cross. Raising min to 150 while max is still
            // 100 puts pos at 150.
            s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
            redrawIf(wParam);
            return 0;
        case TBM_GETRANGEMIN: return s->min;
        case TBM_GETRANGEMAX: return s->max;
        // The answer is the page size that was in force before.
        case TBM_SETPAGESIZE: return std::exchange(s->page, static_cast<LONG>(lParam));
        case TBM_GETPAGESIZE: return s->page;
        case TBM_SETLINESIZE: return std::exchange(s->line, static_cast<LONG>(lParam));
        case TBM_GETLINESIZE: return s->line;
        case TBM_GETTHUMBRECT:
        case TBM_GETCHANNELRECT:
            if (auto* rect = reinterpret_cast<LPRECT>(lParam))
                *rect = message == TBM_GETTHUMBRECT ? Thumb(bar, *s) : Channel(bar);
            return 0;
        // Asks the dialog to leave the arrow keys to the bar instead of moving the focus with
        // them.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_LEFT:
                case VK_UP: Move(bar, *s, s->pos - s->line, TB_LINEUP); return 0;
                case VK_RIGHT:
                case VK_DOWN: Move(bar, *s, s->pos + s->line, TB_LINEDOWN); return 0;
                case VK_PRIOR: Move(bar, *s, s->pos - s->page, TB_PAGEUP); return 0;
                case VK_NEXT: Move(bar, *s, s->pos + s->page, TB_PAGEDOWN); return 0;
                case VK_HOME: Move(bar, *s, s->min, TB_TOP); return 0;
                case VK_END: Move(bar, *s, s->max, TB_BOTTOM); return 0;
                default: return 0;
            }
        // Releasing a key that moves the thumb closes the series of scroll messages its presses
        // began.
        case WM_KEYUP:
            switch (wParam) {
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                case VK_PRIOR:
                case VK_NEXT:
                case VK_HOME:
                case VK_END: Notify(bar, TB_ENDTRACK); return 0;
                default: return 0;
            }
        case WM_LBUTTONDOWN: {
            winsys::SetFocus(bar);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT thumb = Thumb(bar, *s);
            s->pressed = true;
            // A press on the thumb moves nothing; it is remembered so that the release can report
            // the position.
            s->onThumb = PtInRect(&thumb, p) != FALSE;
            if (!s->onThumb) {
                // A click on the channel pages towards it, and no further than it.
                const LONG target = PositionAt(bar, *s, p);
                // From 50 with a page of 20, a click at 10 moves to 30 and a click at 40 stops at
                // 40. A click that maps to pos itself sends nothing.
                if (target < s->pos) Move(bar, *s, std::max(s->pos - s->page, target), TB_PAGEUP);
                else if (target > s->pos) Move(bar, *s, std::min(s->pos + s->page, target), TB_PAGEDOWN);
            }
            return 0;
        }
        case WM_LBUTTONUP:
            // A release with no press on record, as after losing the focus, tells the parent
            // nothing.
            if (!s->pressed) return 0;
            s->pressed = false;
            // The parent gets the final position first, then the end of tracking, then the
            // notification that the mouse was let go.
            if (s->onThumb) Notify(bar, TB_THUMBPOSITION, s->pos);
            s->onThumb = false;
            Notify(bar, TB_ENDTRACK);
            NotifyParentHeader(bar, NM_RELEASEDCAPTURE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            s->focused = message == WM_SETFOCUS;
            // Losing the focus drops a press in progress, so the later button up is ignored.
            if (!s->focused) s->pressed = false;
            Redraw(bar);
            return 0;
        case WM_ENABLE: Redraw(bar); return 0;
        case WM_PAINT: Paint(bar, *s); return 0;
        default: return DefWindowProcW(bar, message, wParam, lParam);
    }
}

}  // namespace win32::internal
