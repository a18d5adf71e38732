#include "model/comment_type.h"

#include "host/module_strings.h"
#include <cstring>


namespace annotix {

const char* const kCommentSubtypeNames[kCommentTypeCount] = {
    "Text",      "FreeText",  "Line",      "Square",    "Circle", "Polygon",
    "PolyLine",  "Highlight", "Underline", "Squiggly",  "StrikeOut", "Stamp",
    "Caret",     "Ink",       "FileAttachment", "Projection",
};

const char16_t* const kCommentTypeNames[kCommentTypeCount] = {
    u"Text",      u"FreeText",  u"Line",      u"Square",   u"Circle",    u"Polygon",
    u"PolyLine",  u"Highlight", u"Underline", u"Squiggly", u"StrikeOut", u"Stamp",
    u"Caret",     u"Ink",       u"FileAttachment", u"Projection",
};

const int32_t kCommentDisplayNameIds[kCommentTypeCount] = {
    54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 0,
};

namespace {

bool InTable(CommentType type) { return type >= 0 && type < kCommentTypeCount; }

}  // namespace

CommentType CommentTypeFromSubtype(const char* name, int32_t length) {
    if (!name || length <= 0) return kCommentNone;
    for (int32_t i = 0; i < kCommentTypeCount; ++i) {
        const char* candidate = kCommentSubtypeNames[i];
        if (std::strlen(candidate) == static_cast<size_t>(length) &&
            std::memcmp(candidate, name, static_cast<size_t>(length)) == 0)
            return static_cast<CommentType>(i);
    }
    return kCommentNone;
}

const char16_t* CommentTypeName(CommentType type) {
    return InTable(type) ? kCommentTypeNames[type] : u"Unknown";
}

int32_t CommentTypeDisplayNameId(CommentType type) {
    return InTable(type) ? kCommentDisplayNameIds[type] : 0;
}

std::u16string CommentTypeDisplayName(CommentType type) {
    const int32_t id = CommentTypeDisplayNameId(type);
    return id ? LoadModuleString(id) : std::u16string();
}

}  // namespace annotix
