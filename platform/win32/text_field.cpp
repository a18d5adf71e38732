/*
 * Keeps a selection as two offsets, a fixed anchor and a moving caret, and edits a string that the
 * caller owns and passes in on each call. Since that string may have changed in between, Insert
 * and PaintSelection clamp the offsets to its present length. Key tells the caller whether
 * nothing, only the selection or the text itself changed.
 */
#include "win32/text_field.h"

#include <algorithm>

#include "win32/window_impl.h"
#include "win32/winuser.h"

namespace win32::internal {

void TextField::Select(WPARAM start, LPARAM end, size_t length) {
    // The selection collapses at the caret, not at its start.
    if (static_cast<LONG_PTR>(start) == -1) {
        anchor_ = caret_ = std::min(caret_, length);
        return;
    }
    anchor_ = std::min<size_t>(start, length);
    // The end may lie before the start: 5 and 2 put the anchor at 5 and the caret at 2, and
    // Start() still gives 2.
    caret_ = end < 0 ? length : std::min<size_t>(static_cast<size_t>(end), length);
}

TextField::Result TextField::Key(std::u16string& text, WPARAM key, bool control, bool shift, bool readOnly) {
    const size_t length = text.size();
    auto move = [&](size_t to) {
        caret_ = to;
        if (!shift) anchor_ = to;
        return Result::kMoved;
    };
    // An edit that removes nothing reports kNothing, so the caller sees no change.
    auto erase = [&](size_t from, size_t to) {
        if (readOnly || from == to) return Result::kNothing;
        text.erase(from, to - from);
        Place(from);
        return Result::kChanged;
    };
    switch (key) {
        case 'A':
            if (!control) return Result::kNothing;
            SelectAll(length);
            return Result::kMoved;
        // Without Shift an arrow first leaves the selection: with 2 to 5 selected, Left goes to 2
        // and Right to 5.
        case VK_LEFT: return move(!shift && Start() != End() ? Start() : caret_ > 0 ? caret_ - 1 : 0);
        case VK_RIGHT: return move(!shift && Start() != End() ? End() : std::min(caret_ + 1, length));
        case VK_HOME: return move(0);
        case VK_END: return move(length);
        case VK_BACK:
            if (Start() != End()) return erase(Start(), End());
            return caret_ > 0 ? erase(caret_ - 1, caret_) : Result::kNothing;
        case VK_DELETE:
            if (Start() != End()) return erase(Start(), End());
            return caret_ < length ? erase(caret_, caret_ + 1) : Result::kNothing;
        default: return Result::kNothing;
    }
}

bool TextField::Insert(std::u16string& text, std::u16string_view what, size_t limit) {
    const size_t start = std::min(Start(), text.size()), end = std::min(End(), text.size());
    // The selected part is taken off first, so a full field of 10 with 4 selected still accepts 4.
    // A refusal leaves text and selection untouched.
    if (text.size() - (end - start) + what.size() > limit) return false;
    text.replace(start, end - start, what);
    Place(start + what.size());
    return true;
}

void TextField::PaintSelection(HDC dc, HWND window, const RECT& box, LONG left, const std::u16string& text) const {
    const LONG height = WindowFontUnits(window).cy;
    const LONG top = box.top + (box.bottom - box.top - height) / 2;
    const size_t start = std::min(Start(), text.size()), end = std::min(End(), text.size());
    auto xAt = [&](size_t i) { return left + TextWidthIn(window, std::u16string_view(text).substr(0, i)); };
    if (start < end) {
        const RECT band{xAt(start), top, xAt(end), top + height};
        FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        // The selected part is drawn a second time, over the band that has just covered it.
        ExtTextOutW(dc, band.left, top, 0, nullptr, text.c_str() + start, static_cast<UINT>(end - start), nullptr);
    } else {
        const LONG x = xAt(std::min(caret_, text.size()));
        const RECT mark{x, top, x + 1, top + height};
        FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

}  // namespace win32::internal
