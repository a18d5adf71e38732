// The icon of a comment's kind, as an image XObject with a soft mask made
// once per summary document, drawn at the comment's anchor.
#pragma once

#include <cstdint>

#include "annotix/host_types.h"
#include "model/comment_record.h"
#include "summary/summary_geometry.h"
#include "model/summary_options.h"

namespace annotix {

class CAX_PageComments;

// Moves the anchor to the icon's lower corner; nothing (anchor unchanged)
// for a kind without a loaded bitmap.
void DrawCommentIcon(const CommentRecord* comment, PDDoc summaryDoc, CommentAnchor& anchor, SummaryOptions* options,
                     const CAX_PageComments& writer);
// 0 none, 1 AD3, 2 RD3, 3 PD3, 4 LD3.
int32_t GetMarkupKind(const CommentRecord* comment);
// A copy of the bitmap's size in format 24 (colour) or 264 (alpha).
Bitmap ConvertIconBitmap(Bitmap source, int32_t format);

// The bitmap of PNG resource `id` of the module, decoded by the host; null
// when the resource is missing or undecodable.
Bitmap LoadPngBitmap(int32_t id);

}  // namespace annotix
