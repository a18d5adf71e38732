// The kinds of comments as the module's user interface names them, in the
// order of the module's kind numbers: the one list the module, the command
// line and the tests take kind names from.
#pragma once

#include "annotix_ui/resource.h"

namespace annotix_ui {

struct CommentKind {
    const char* name;             // the /Subtype name: how the module reports the kind and flags name it
    const char16_t* wideName;     // the same name in UTF-16
    int stringId;                 // its row in the summary dialog's type list; 0 when it has none
    const char16_t* textKey;      // its row's text key in the CSV dialog; empty when it has none
    const char16_t* englishName;  // as an English reader reads it (the English string table's text)
};

#define ANNOTIX_UI_KIND(name, stringId, key, english) \
    { #name, u"" #name, stringId, u"" key, u"" english }
inline constexpr CommentKind kCommentKinds[] = {
    ANNOTIX_UI_KIND(Text, IDS_KIND_TEXT, "IDS_STR_TEXT", "Text"),
    ANNOTIX_UI_KIND(FreeText, IDS_KIND_FREE_TEXT, "IDS_STR_FREE_TEXT", "Free Text"),
    ANNOTIX_UI_KIND(Line, IDS_KIND_LINE, "IDS_STR_LINE", "Line"),
    ANNOTIX_UI_KIND(Square, IDS_KIND_SQUARE, "IDS_STR_SQUARE", "Square"),
    ANNOTIX_UI_KIND(Circle, IDS_KIND_CIRCLE, "IDS_STR_CIRCLE", "Circle"),
    ANNOTIX_UI_KIND(Polygon, IDS_KIND_POLYGON, "IDS_STR_POLYGON", "Polygon"),
    ANNOTIX_UI_KIND(PolyLine, IDS_KIND_POLYLINE, "IDS_STR_POLYLINE", "Polyline"),
    ANNOTIX_UI_KIND(Highlight, IDS_KIND_HIGHLIGHT, "IDS_STR_HIGHLIGHT", "Highlight"),
    ANNOTIX_UI_KIND(Underline, IDS_KIND_UNDERLINE, "IDS_STR_UNDERLINE", "Underline"),
    ANNOTIX_UI_KIND(Squiggly, IDS_KIND_SQUIGGLY, "IDS_STR_SQUIGGLY", "Squiggly"),
    ANNOTIX_UI_KIND(StrikeOut, IDS_KIND_STRIKEOUT, "IDS_STR_STRIKEOUT", "Strikeout"),
    ANNOTIX_UI_KIND(Stamp, IDS_KIND_STAMP, "IDS_STR_STAMP", "Stamp"),
    ANNOTIX_UI_KIND(Caret, IDS_KIND_CARET, "IDS_STR_CARET", "Caret"),
    ANNOTIX_UI_KIND(Ink, IDS_KIND_INK, "IDS_STR_INK", "Ink"),
    ANNOTIX_UI_KIND(FileAttachment, IDS_KIND_FILE_ATTACHMENT, "IDS_STR_FILE_ATTACHMENT", "File Attachment"),
    // Measurements; neither dialog offers them as a type of their own.
    ANNOTIX_UI_KIND(Projection, 0, "", "Projection"),
};
#undef ANNOTIX_UI_KIND
inline constexpr int kCommentKindCount = static_cast<int>(sizeof kCommentKinds / sizeof kCommentKinds[0]);

// The first row of both dialogs' type lists, before the kinds: every kind.
inline constexpr const char* kAllKindsName = "all";
inline constexpr const char16_t* kAllKindsKey = u"IDS_STR_ALL";

}  // namespace annotix_ui
