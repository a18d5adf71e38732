// The summary command: collect, sort, compose the summary document in one of
// the five layouts, and save it.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"
#include "model/comment_record.h"
#include "summary/page_comments.h"
#include "model/summary_options.h"

namespace annotix {

// The new summary document, saved at options->outputPath; null with
// *failed 0 when the range held no comment, null with *failed 1 when the
// run was cancelled or failed.
PDDoc BuildCommentSummary(PDDoc sourceDoc, SummaryOptions* options, int32_t* failed);

// pageLists: one entry per page of firstPage..lastPage (entries may be null).
bool ComposeSummaryDocument(PDDoc sourceDoc, PDDoc summaryDoc, PageCommentList** pageLists, SummaryOptions* options,
                            Progress progress);

PDObj AddPagesForSourcePage(CAX_PageExtract* placer, int32_t pageIndex, int32_t layout, CAX_PageComments* writer,
                            PDDoc summaryDoc, const FloatRect& pageBox, const FloatRect& cropBox, bool sourceOnly);
PDObj AddSummaryPage(PDDoc summaryDoc, const FloatRect& pageBox, const FloatRect& cropBox);
std::u16string CommentGroupHeading(const CommentRecord* comment, int32_t sortBy);

}  // namespace annotix
