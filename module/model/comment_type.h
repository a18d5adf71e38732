// Kinds of comments. Their names (the /Subtype name read from the file,
// which is also the type name the module reports) and display names (in the
// module's string table) are listed in annotix_ui/comment_kinds.h.
#pragma once

#include <cstdint>
#include <string>

namespace annotix {

enum CommentType : int32_t {
    kCommentNone = -1,  // a subtype that is no comment; "all kinds" in a filter
    kCommentText = 0,
    kCommentFreeText = 1,
    kCommentLine = 2,
    kCommentSquare = 3,
    kCommentCircle = 4,
    kCommentPolygon = 5,
    kCommentPolyLine = 6,
    kCommentHighlight = 7,
    kCommentUnderline = 8,
    kCommentSquiggly = 9,
    kCommentStrikeOut = 10,
    kCommentStamp = 11,
    kCommentCaret = 12,
    kCommentInk = 13,
    kCommentFileAttachment = 14,
    kCommentProjection = 15,
};

inline constexpr CommentType kCommentAll = kCommentNone;
inline constexpr int32_t kCommentTypeCount = 16;

// Exact, case-sensitive match of the first `length` bytes; kCommentNone
// for every other name.
CommentType CommentTypeFromSubtype(const char* name, int32_t length);

// "Unknown" outside the table.
const char16_t* CommentTypeName(CommentType type);

// 0 when the kind has no display name (Projection, or outside the table).
int32_t CommentTypeDisplayNameId(CommentType type);

// The display name in the host's language; empty when there is none.
std::u16string CommentTypeDisplayName(CommentType type);

}  // namespace annotix
