// Small records shared by the summary's drawing code.
#pragma once

#include "annotix/host_types.h"

namespace annotix {

// Where a comment's header begins: the summary page and the top-left corner
// of its first line (top-right when the column is mirrored), in points.
struct CommentAnchor {
    PDObj page = nullptr;
    float x = 0;
    float y = 0;
};

// The box argument of DrawTextBox, in this order.
struct TextBoxFrame {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

}  // namespace annotix
