// Reading the annotations of a page into comment records: which ones are
// comments, how replies and review states find the comment they answer,
// and every field of the record.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"
#include "model/comment_record.h"

namespace annotix {

struct SummaryOptions;

// Appends the page's top-level comments to `out` in annotation order, then
// removes (and frees) every record of `out` whose kind the options' filter
// does not keep. True when `out` holds a record afterwards; false, adding
// nothing, when the page does not exist. `forCsv` also fills the fields
// that only the CSV export and the extension table read.
bool CollectPageComments(PDDoc doc, int32_t pageIndex, CommentList* out, const SummaryOptions* options, bool forCsv);

// A list of several pages holds a comment whose replies are on other pages
// once as itself and once per such page as a copy (`fromOtherPage`): each
// copy whose comment is in the list hands its replies and review states to
// that comment and goes, so every annotation is listed once.
void MergeCommentCopies(CommentList* list);

// True when a reply of the annotation, directly or through other replies,
// is a check mark (StateModel and State both "Marked").
bool HasMarkedReply(Annot annot);

// The annotation's flag word /F; 0 when absent. A value beyond 32 bits sets
// no flag, so the comment is drawn and unlocked: viewers read such a word
// as no flags or keep its low bits, and of the two this rule hides nothing
// that either shows.
int32_t GetAnnotFlags(PDObj dict);

// COLORREF of the text colour of /DA; 0 without one.
int32_t GetTextColor(PDObj dict);

// /Name of the optional-content dictionary /OC; empty without one.
std::u16string GetLayerName(PDObj dict);

// A length, perimeter, area or radius measurement with its value in the
// second line of /Contents.
bool IsDimensionMeasure(Annot annot);

// /Rotate when present and not 0, else /Rotation, else 0.
int32_t GetAnnotRotation(PDObj dict);

// Bounding box (left, bottom, right, top) of the annotation's box turned by
// its rotation; /Rect when it is not rotated.
FloatRect GetRotatedAnnotBox(PDObj dict);

// The text of the key; empty when absent or empty. Dates become display text.
std::u16string ReadTextField(PDObj dict, const char* key, bool isDate);

}  // namespace annotix
