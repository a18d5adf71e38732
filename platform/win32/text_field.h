// Editing of a one-line text, shared by edit controls and editable combo boxes.
#pragma once

#include <string>
#include <string_view>

#include "win32/wintypes.h"

WIN32_HIDDEN_BEGIN

namespace win32::internal {

class TextField {
public:
    enum class Result { kNothing, kMoved, kChanged };

    size_t Start() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t End() const { return anchor_ < caret_ ? caret_ : anchor_; }
    size_t Caret() const { return caret_; }
    void Place(size_t caret) { anchor_ = caret_ = caret; }
    void SelectAll(size_t length) {
        anchor_ = 0;
        caret_ = length;
    }
    // EM_SETSEL: a start of -1 takes the selection away, an end of -1 is the end.
    void Select(WPARAM start, LPARAM end, size_t length);
    // Ctrl+A, the caret keys (Shift extends the selection), Backspace and Delete.
    Result Key(std::u16string& text, WPARAM key, bool control, bool shift, bool readOnly);
    // Replaces the selection; false when the text would grow beyond limit.
    bool Insert(std::u16string& text, std::u16string_view what, size_t limit);
    // Draws the selection highlighted, or else the caret, over text drawn from
    // left in the window's font, vertically centred in box.
    void PaintSelection(HDC dc, HWND window, const RECT& box, LONG left, const std::u16string& text) const;

private:
    size_t anchor_ = 0;
    size_t caret_ = 0;
};

}  // namespace win32::internal

WIN32_HIDDEN_END
