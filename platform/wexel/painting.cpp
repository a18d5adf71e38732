// How the elements look when a back end shows them: each draws its state on
// the painter the back end lends it, with the desktop's parts for frames and
// boxes. Texts use the interface font at the library's scale.
#include <algorithm>
#include <cmath>

#include "wexel/utils.h"
#include "wexel/widgets.h"

namespace Wexel {
namespace {

using Part = winsys::Painter::Part;

constexpr uint32_t kText = 0x000000;
constexpr uint32_t kGreyText = 0x6D6D6D;
constexpr int32_t kDropButtonWidth = 20;

winsys::Font InterfaceFont() {
    winsys::Font font;
    font.face = u"Segoe UI";
    // Twelve pixels times the scale, rounded: a factor of 1.5 gives 18. The minimum of 1 keeps the
    // height positive at tiny factors.
    font.height = std::max(1, static_cast<int32_t>(std::lround(12 * WexelUtils::GetScaleFactor())));
    return font;
}

// The window's size moved to the origin, which is where the elements draw.
winsys::Rect ClientOf(winsys::Window* window) {
    const winsys::Rect r = winsys::GetRect(window);
    return {0, 0, r.Width(), r.Height()};
}

uint32_t StateOf(const BaseGUIObject& element) {
    uint32_t state = element.IsEnabled() ? 0u : winsys::Painter::kDisabled;
    if (winsys::GetFocus() == element.GetHandle()) state |= winsys::Painter::kFocused;
    return state;
}

constexpr uint32_t kOneLine = winsys::text::kSingleLine | winsys::text::kVCentre | winsys::text::kNoPrefix;

}  // namespace

// An element without its own drawing leaves the painter untouched, though HandleMessage still
// reports the paint message as handled.
void BaseGUIObject::Paint(winsys::Painter&, uintptr_t) const {}

void Label::Paint(winsys::Painter& painter, uintptr_t part) const {
    // Part 0 is the element itself. Only ComboBox draws another part, its open list.
    if (part != 0) return;
    const winsys::Rect client = ClientOf(GetHandle());
    const winsys::Font font = InterfaceFont();
    const uint32_t colour = IsEnabled() ? kText : kGreyText;
    // Labels and groups share this class and are told apart by the window's class name.
    if (winsys::GetClassName(GetHandle()) == u"Wexel.Group") {
        // The caption sits in the frame's top edge.
        const int32_t captionHeight = font.height + font.height / 3;
        // The frame starts halfway down the caption: a font height of 12 gives a caption height of
        // 16 and a frame top of 8.
        painter.Control(Part::kGroupFrame, {0, captionHeight / 2, client.right, client.bottom}, StateOf(*this));
        const std::u16string text = GetText();
        if (text.empty()) return;
        // If the text can't be measured, each character counts as half the font height: 10
        // characters at height 12 give 60.
        const int32_t width =
            winsys::MeasureText(text, font).value_or(static_cast<int32_t>(text.size()) * font.height / 2);
        const winsys::Rect caption{8, 0, std::min(client.right, 8 + width + 8), captionHeight};
        // Filled after the frame and before the text, so the frame's line is interrupted behind
        // the caption. A measured width of 40 fills from 8 to 56, with the text starting at 12.
        painter.Fill(caption, GetDialog() ? GetDialog()->GetBackgroundColor() : 0xF0F0F0);
        painter.Text({caption.left + 4, 0, caption.right, captionHeight}, text, font, colour, kOneLine);
        return;
    }
    painter.Text(client, GetText(), font, colour, winsys::text::kWordBreak | winsys::text::kNoPrefix);
}

void Button::Paint(winsys::Painter& painter, uintptr_t part) const {
    if (part != 0) return;
    const winsys::Rect client = ClientOf(GetHandle());
    uint32_t state =
        StateOf(*this) | (pressed_ ? winsys::Painter::kPressed : 0u) | (default_ ? winsys::Painter::kDefault : 0u);
    painter.Control(Part::kPushButton, client, state);
    painter.Text(client, GetText(), InterfaceFont(), IsEnabled() ? kText : kGreyText, kOneLine | winsys::text::kCentre);
    // Drawn last, so the focus mark lies on top of the button face and its text.
    if (state & winsys::Painter::kFocused)
        painter.Control(Part::kFocus, {client.left + 3, client.top + 3, client.right - 3, client.bottom - 3}, 0);
}

void CheckBox::Paint(winsys::Painter& painter, uintptr_t part) const {
    if (part != 0) return;
    const winsys::Rect client = ClientOf(GetHandle());
    // Follows the font with a minimum of 13, but is never taller than the element. With a font
    // height of 12 and a client height of 20 the box is 14, placed from 3 to 17.
    const int32_t box = std::min<int32_t>(client.Height(), std::max(13, InterfaceFont().height + 2));
    const winsys::Rect mark{0, (client.bottom - box) / 2, box, (client.bottom - box) / 2 + box};
    const uint32_t state =
        StateOf(*this) | (checked_ ? winsys::Painter::kChecked : 0u) | (IsPressed() ? winsys::Painter::kPressed : 0u);
    // RadioButton uses this method too, and the cast decides which mark is drawn.
    const bool radio = dynamic_cast<const RadioButton*>(this) != nullptr;
    painter.Control(radio ? Part::kRadio : Part::kCheckBox, mark, state);
    painter.Text({box + 6, 0, client.right, client.bottom}, GetText(), InterfaceFont(), IsEnabled() ? kText : kGreyText,
                 kOneLine);
}

void TreeView::Paint(winsys::Painter& painter, uintptr_t part) const {
    if (part != 0) return;
    const winsys::Rect client = ClientOf(GetHandle());
    painter.Fill(client, background_);
    const winsys::Font font = InterfaceFont();
    const bool focused = winsys::GetFocus() == GetHandle();
    for (int32_t i = firstShown_; i < GetItemCount(); ++i) {
        const winsys::Rect row = ItemRect(i);
        // Rows that are partly visible are still drawn; the loop ends at the first one starting at
        // or below the bottom edge.
        if (row.top >= client.bottom) break;
        const Item& item = items_[static_cast<size_t>(i)];
        uint32_t colour = IsEnabled() ? kText : kGreyText;
        // The selection's text colour replaces the normal or grey one, and the focus mark appears
        // only on this row.
        if (i == selected_) {
            painter.Fill(row, selectionBackground_);
            colour = selectionText_;
            if (focused) painter.Control(Part::kFocus, row, 0);
        }
        if (item.hasCheckBox)
            painter.Control(
                Part::kCheckBox, CheckRect(i),
                (item.checked ? winsys::Painter::kChecked : 0u) | (IsEnabled() ? 0u : winsys::Painter::kDisabled));
        painter.Text({row.left + 2, row.top, row.right, row.bottom}, item.text, font, colour, kOneLine);
    }
    // Comes after the rows, so a row reaching the edge does not cover the border.
    painter.Frame(client, 0xA0A0A0, 1);
}

void ComboBox::Paint(winsys::Painter& painter, uintptr_t part) const {
    const winsys::Font font = InterfaceFont();
    // Part 1 is the dropped-down list, drawn in the coordinates of ListRect and ListItemRect.
    // Nothing is drawn while it is closed or empty.
    if (part == 1) {
        if (!open_ || items_.empty()) return;
        painter.Control(Part::kList, ListRect(), 0);
        for (int32_t i = 0; i < GetItemCount(); ++i) {
            winsys::Rect row = ListItemRect(i);
            // One pixel less on each side keeps a highlighted row off the list's left and right
            // borders.
            row.left += 1;
            row.right -= 1;
            const bool lit = i == selected_;
            if (lit) painter.Control(Part::kListRow, row, 0);
            painter.Text({row.left + 6, row.top, row.right - 2, row.bottom}, items_[static_cast<size_t>(i)].text, font,
                         lit ? painter.SelectedTextColour() : kText, kOneLine);
        }
        return;
    }
    if (part != 0) return;
    const winsys::Rect client = ClientOf(GetHandle());
    const uint32_t state = StateOf(*this) | (open_ ? winsys::Painter::kOpen : 0u);
    painter.Fill(client, IsEnabled() ? background_ : 0xF0F0F0);
    painter.Control(Part::kField, client, state);
    // The maximum keeps the button inside a client area narrower than 20. At a width of 100 the
    // button spans 80 to 100 and the text field 6 to 78.
    const winsys::Rect arrow{std::max(0, client.right - kDropButtonWidth), 0, client.right, client.bottom};
    painter.Control(Part::kDropButton, arrow, state);
    const winsys::Rect field{6, 0, arrow.left - 2, client.bottom};
    const uint32_t colour = IsEnabled() ? kText : kGreyText;
    // Without the focus, or with the list open, the field shows plain text with neither highlight
    // nor caret.
    if (!(state & winsys::Painter::kFocused) || open_) {
        painter.Text(field, text_, font, colour, kOneLine);
        return;
    }
    const int32_t width =
        winsys::MeasureText(text_, font).value_or(static_cast<int32_t>(text_.size()) * font.height / 2);
    // Centres a band one and a third font heights tall, used by the highlight and the caret: a
    // client height of 24 and a font height of 12 give 4 to 20.
    const int32_t top = (client.bottom - font.height - font.height / 3) / 2;
    const int32_t bottom = client.bottom - top;
    if (!editable_ || allSelected_) {
        // Selected as a whole: a drop-down list's shown item, or all an editable box's text.
        if (!text_.empty()) {
            painter.Control(Part::kListRow,
                            {field.left - 2, top, std::min(field.right, field.left + width + 2), bottom}, 0);
            painter.Text(field, text_, font, painter.SelectedTextColour(), kOneLine);
        } else if (!editable_) {
            // With no text to highlight, a focus frame shows where the focus is. An empty editable
            // box in this branch gets no mark.
            painter.Control(Part::kFocus, {3, 3, arrow.left - 1, client.bottom - 3}, 0);
        }
        return;
    }
    painter.Text(field, text_, font, colour, kOneLine);
    // The caret stays at the end of what is typed.
    const int32_t x = std::min(field.right, field.left + width);
    // One pixel wide; the limit on x keeps it in the field when the text is longer than the field.
    painter.Fill({x, top, x + 1, bottom}, kText);
}

}  // namespace Wexel
