// The module's own function table, published as "extension HFT" version 1,
// and the plain records its entries hand out. Layouts are fixed to the byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "annotix/host_types.h"

extern "C" {

struct ExportedComment {
    ExportedComment* parent;  // 0: the record this one replies to; null at the top
    int32_t replyCount;       // 8
    int32_t pad0;
    ExportedComment** replies;  // 16
    int32_t reviewStateCount;   // 24
    int32_t pad1;
    ExportedComment** reviewStates;  // 32
    PDObj annotDict;                 // 40: valid while the source document is open
    int32_t type;                    // 48
    int32_t annotIndex;              // 52
    WStr author;                     // 56: every text is a host wide string, never null
    WStr subject;                    // 64
    WStr modDate;                    // 72
    WStr contents;                   // 80
    float rect[4];                   // 88: left, right, top, bottom
    float storedRectTop;             // 104
    int32_t rotation;                // 108
    int32_t textColor;               // 112
    int32_t pad2;
    WStr pageLabel;     // 120
    WStr creationDate;  // 128
    WStr layerName;     // 136
    WStr label;         // 144
    WStr attachments;   // 152
    WStr checkState;    // 160
    WStr lockState;     // 168
    int32_t pageIndex;  // 176
    int32_t numCounts;  // 180
    WStr riseDropText;  // 184
    float riseDrop;     // 192
    int32_t pad3;
    WStr slopeText;        // 200
    float positionBox[4];  // 208
    int32_t hasPosition;   // 224
    int32_t pad4;
    WStr subtypeName;  // 232
};

struct ExportedCommentArray {
    int32_t count;  // 0: top-level comments of the page
    int32_t pad;
    ExportedComment** items;  // 8: null when count is 0
};

struct PageComments {
    int32_t pageIndex;  // 0
    int32_t pad;
    ExportedCommentArray* comments;  // 8
};

struct DocumentComments {
    int32_t pageCount;  // 0
    int32_t pad;
    PageComments* pages;  // 8: null when pageCount is 0
};

// Entry 0: builds a comment summary of the document into the temporary
// folder. 1: written, path in pathBuffer (no terminating zero, length in
// *pathLength); 0: the document has no comment; 2: building failed.
typedef uint32_t (*PrintCommentSummaryProc)(PDDoc doc, char16_t* pathBuffer, uint32_t* pathLength);
// Entry 1: all comments of the document, owned by the caller until entry 2.
typedef DocumentComments* (*GetDocumentCommentsProc)(PDDoc doc);
// Entry 2: frees what entry 1 made; null is ignored.
typedef void (*FreeDocumentCommentsProc)(DocumentComments* comments);

}  // extern "C"

static_assert(sizeof(ExportedComment) == 240, "exported comment is 240 bytes");
static_assert(offsetof(ExportedComment, replyCount) == 8);
static_assert(offsetof(ExportedComment, replies) == 16);
static_assert(offsetof(ExportedComment, reviewStateCount) == 24);
static_assert(offsetof(ExportedComment, reviewStates) == 32);
static_assert(offsetof(ExportedComment, annotDict) == 40);
static_assert(offsetof(ExportedComment, type) == 48);
static_assert(offsetof(ExportedComment, annotIndex) == 52);
static_assert(offsetof(ExportedComment, author) == 56);
static_assert(offsetof(ExportedComment, contents) == 80);
static_assert(offsetof(ExportedComment, rect) == 88);
static_assert(offsetof(ExportedComment, storedRectTop) == 104);
static_assert(offsetof(ExportedComment, rotation) == 108);
static_assert(offsetof(ExportedComment, textColor) == 112);
static_assert(offsetof(ExportedComment, pageLabel) == 120);
static_assert(offsetof(ExportedComment, lockState) == 168);
static_assert(offsetof(ExportedComment, pageIndex) == 176);
static_assert(offsetof(ExportedComment, numCounts) == 180);
static_assert(offsetof(ExportedComment, riseDropText) == 184);
static_assert(offsetof(ExportedComment, riseDrop) == 192);
static_assert(offsetof(ExportedComment, slopeText) == 200);
static_assert(offsetof(ExportedComment, positionBox) == 208);
static_assert(offsetof(ExportedComment, hasPosition) == 224);
static_assert(offsetof(ExportedComment, subtypeName) == 232);
static_assert(sizeof(ExportedCommentArray) == 16 && offsetof(ExportedCommentArray, items) == 8);
static_assert(sizeof(PageComments) == 16 && offsetof(PageComments, comments) == 8);
static_assert(sizeof(DocumentComments) == 16 && offsetof(DocumentComments, pages) == 8);

namespace annotix_sdk {

inline constexpr const char* kExtensionHftName = "extension HFT";
inline constexpr int32_t kExtensionHftVersion = 1;
inline constexpr int32_t kExtensionHftEntryCount = 3;

enum ExtensionEntry : int32_t {
    kEntryPrintCommentSummary = 0,
    kEntryGetDocumentComments = 1,
    kEntryFreeDocumentComments = 2,
};

}  // namespace annotix_sdk
