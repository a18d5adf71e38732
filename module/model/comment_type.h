// Kinds of comments and their three name tables: the /Subtype name read
// from the file, the type name the module reports, and the display name in
// the module's string table.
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

// Indexed by CommentType.
extern const char* const kCommentSubtypeNames[kCommentTypeCount];
extern const char16_t* const kCommentTypeNames[kCommentTypeCount];
// String table ids; 0 where a kind has no display name.
extern const int32_t kCommentDisplayNameIds[kCommentTypeCount];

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
