// One collected comment with its replies and review states, and the lists
// that hold them. Lists own their top-level records; a record owns the
// records in its `replies` and `reviewStates`.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"
#include "mfc/afxcoll.h"
#include "model/comment_type.h"

// The records hold the platform's arrays, which are hidden in every binary;
// so are the records, whoever includes them.
WIN32_HIDDEN_BEGIN

namespace annotix {

struct CommentRecord;

// Elements are CommentRecord*.
using CommentList = CPtrArray;

struct CommentRecord {
    CommentRecord* parent = nullptr;
    CommentList replies;
    CommentList reviewStates;   // replies whose StateModel is "Review"
    PDObj annotDict = nullptr;  // valid while the source document is open
    CommentType type = kCommentText;
    int32_t annotIndex = 0;
    std::u16string author;
    std::u16string subject;
    std::u16string modDate;  // display text
    std::u16string contents;
    float rect[4] = {};       // left, right, top, bottom; top-level comments only
    float storedRectTop = 0;  // top of /Rect as stored; rotated annotations only
    int32_t rotation = 0;
    int32_t textColor = 0;  // COLORREF, red in the low byte

    // From pageLabel to hasPosition: filled only for the CSV export.
    std::u16string pageLabel;
    std::u16string creationDate;  // display text
    std::u16string layerName;
    std::u16string label;
    std::u16string attachments;  // "Yes" / "No"
    std::u16string checkState;   // "Checked" / "Unchecked"
    std::u16string lockState;    // "Locked" / "Unlocked"
    int32_t pageIndex = 0;
    int32_t numCounts = 0;
    std::u16string riseDropText;
    float riseDrop = 0;
    std::u16string slopeText;
    float positionBox[4] = {};  // x1, y1, x2, y2 in centimetres from the displayed page's top left
    bool hasPosition = true;

    std::u16string subtypeName;  // /Subtype as written

    // Read from its annotation after the page walk: the comment a reply of
    // this page answers, whose own annotation is on another page (or on
    // none). Listed here, it stands for that comment's thread on this page.
    bool fromOtherPage = false;
    // For such a comment at the top of its list: the reply of this page
    // (one of its own records) whose place on the page `rect` and the
    // connector show, since the comment's own place is on another page.
    const CommentRecord* placedBy = nullptr;
};

struct PageCommentList {
    int32_t pageIndex = 0;
    CommentList* comments = nullptr;
};

// Null out of range and for null entries.
inline CommentRecord* RecordAt(const CommentList& list, INT_PTR index) {
    if (index < 0 || index >= list.GetSize()) return nullptr;
    return static_cast<CommentRecord*>(list.GetAt(index));
}

CommentRecord* NewCommentRecord();

// Frees the record with all its replies and review states, each exactly
// once; null entries are skipped. Works without recursion, so reply trees
// of any depth are safe.
void FreeCommentRecord(CommentRecord* record);

// Frees every record of the list and empties it; the list itself stays.
void FreeCommentList(CommentList* list);

}  // namespace annotix

WIN32_HIDDEN_END
