/*
 * Turns annotation subtype names into CommentType values and those into names, using the enum
 * value as index into the shared kCommentKinds table, so both must keep the same order.
 */
#include "model/comment_type.h"

#include <cstring>

#include "annotix_ui/comment_kinds.h"
#include "host/module_strings.h"

namespace annotix {

// Compares only the counts; entries in a different order would still compile.
static_assert(annotix_ui::kCommentKindCount == kCommentTypeCount);

namespace {

bool InTable(CommentType type) { return type >= 0 && type < kCommentTypeCount; }

}  // namespace

CommentType CommentTypeFromSubtype(const char* name, int32_t length) {
    if (!name || length <= 0) return kCommentNone;
    for (int32_t i = 0; i < kCommentTypeCount; ++i) {
        const char* candidate = annotix_ui::kCommentKinds[i].name;
        // Equal lengths are required first, so a mere prefix never matches and `name` needs no
        // terminating zero.
        if (std::strlen(candidate) == static_cast<size_t>(length) &&
            std::memcmp(candidate, name, static_cast<size_t>(length)) == 0)
            return static_cast<CommentType>(i);
    }
    return kCommentNone;
}

const char16_t* CommentTypeName(CommentType type) {
    return InTable(type) ? annotix_ui::kCommentKinds[type].wideName : u"Unknown";
}

int32_t CommentTypeDisplayNameId(CommentType type) {
    return InTable(type) ? annotix_ui::kCommentKinds[type].stringId : 0;
}

std::u16string CommentTypeDisplayName(CommentType type) {
    const int32_t id = CommentTypeDisplayNameId(type);
    // Id 0 means a type outside the table and yields empty text.
    return id ? LoadModuleString(id) : std::u16string();
}

}  // namespace annotix
