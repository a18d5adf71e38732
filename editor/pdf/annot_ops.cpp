// Tables 52 to 54: annotations, annotation lists and default appearances.
#include "hft/host_ops.h"
#include "hft/trampoline.h"
#include "pdf/annotations.h"
#include "pdf/default_appearance.h"
#include "pdf/document_state.h"
#include "pdf/host_objects.h"
#include "pdf/object_table.h"
#include "pdf/page_object.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_values.h"
#include "text/host_strings.h"

namespace editor::ops {
namespace {

// Goes through the annotation's own document, so callers pass only what LiveAnnot returned. The
// page's entry may be rebuilt during this call, and a later rebuild clears the lists, so use the
// reference at once and don't keep it.
const std::vector<AnnotObject*>& Replies(AnnotObject* a) { return a->doc->State().annotations.Replies(a); }

}  // namespace

// Two checks: the annotation itself must be live, and so must the handle of its dictionary.
// Failing either gives null.
PDObj AnnotGetDict(Annot annot) {
    AnnotObject* a = LiveAnnot(annot);
    return a != nullptr && objects::Live(a->dict) != nullptr ? ToHandle(a->dict) : nullptr;
}

void AnnotGetSubtype(Annot annot, BStr* out) {
    std::string subtype;
    try {
        if (AnnotObject* a = LiveAnnot(annot)) {
            uint32_t atom = 0;
            // A compact dictionary is keyed by atoms, so the key's name has to be resolved first.
            // If Find has no atom for it, the subtype stays empty and the dictionary is not asked.
            if (compact::DictBody* d = objects::CompactDict(a->dict))
                subtype = compact::Find("/Subtype", atom) ? compact::NameBytes(d->Get(atom)) : std::string();
            else subtype = NameBytes(ValueOf(DictOf(a->dict), "/Subtype"));
        }
    } catch (...) {
        // An unreadable value reads as absent, not as the string's old text.
        RecordCurrentFault("AnnotGetSubtype");
        subtype.clear();
    }
    // Reached on every path, so a dead annotation or a failed read also overwrites the caller's
    // string, with an empty one.
    StoreOut(out, std::move(subtype));
}

int32_t AnnotCountReplies(Annot annot) {
    AnnotObject* a = LiveAnnot(annot);
    return a != nullptr ? static_cast<int32_t>(Replies(a).size()) : 0;
}

Annot AnnotGetReply(Annot annot, int32_t index) {
    AnnotObject* a = LiveAnnot(annot);
    if (a == nullptr || index < 0) return nullptr;
    // Fetched anew for each call, so the index is checked against the current replies and not
    // against an earlier count. With two replies, 0 and 1 give handles and 2 gives null.
    const auto& replies = Replies(a);
    return static_cast<std::size_t>(index) < replies.size() ? ToHandle(replies[static_cast<std::size_t>(index)])
                                                            : nullptr;
}

AnnotList AnnotListNew(PageObj page) {
    PageObject* p = PageObjects().Find(page);
    if (p == nullptr) return nullptr;
    auto list = std::make_unique<AnnotListObject>();
    // A page object that is not bound lists nothing.
    if (PdfDocument* doc = p->Document()) {
        list->doc = doc;
        // Null places of broken entries come along, which keeps list indexes equal to indexes in
        // /Annots.
        list->items = doc->State().annotations.Annotations(doc, p->Page());
    }
    return ToHandle(AnnotLists().Add(std::move(list)));
}

void AnnotListDestroy(AnnotList list) { AnnotLists().Destroy(list); }

Annot AnnotListGet(AnnotList list, int32_t index) {
    AnnotListObject* l = AnnotLists().Find(list);
    if (l == nullptr || index < 0 || static_cast<std::size_t>(index) >= l->items.size()) return nullptr;
    AnnotObject* a = l->items[static_cast<std::size_t>(index)];
    // The list does not own its annotations; they belong to the document's index. LiveAnnot turns
    // down both a null place and an annotation destroyed since the list was filled.
    return LiveAnnot(a) != nullptr ? ToHandle(a) : nullptr;
}

int32_t AnnotListCount(AnnotList list) {
    AnnotListObject* l = AnnotLists().Find(list);
    // Counts places, not usable annotations: of three entries with a broken second one, this gives
    // 3 and AnnotListGet gives null for index 1.
    return l != nullptr ? static_cast<int32_t>(l->items.size()) : 0;
}

DAParser DefaultAppearanceNew(const char* da) {
    return ToHandle(Appearances().Add(std::make_unique<DefaultAppearance>(da != nullptr ? da : "")));
}

void DefaultAppearanceDestroy(DAParser parser) { Appearances().Destroy(parser); }

// `which` selects nothing here: a /DA string carries one colour, the fill.
int32_t DefaultAppearanceHasColor(DAParser parser, int32_t /*which*/) {
    DefaultAppearance* p = Appearances().Find(parser);
    return p != nullptr && p->HasColor() ? 1 : 0;
}

void DefaultAppearanceGetColor(DAParser parser, int32_t* colour, int32_t* other, int32_t /*which*/) {
    DefaultAppearance* p = Appearances().Find(parser);
    // Either output may be null. For an unknown parser both are set to 0, so the caller never
    // reads a leftover value.
    if (colour != nullptr) *colour = p != nullptr ? static_cast<int32_t>(p->Rgb()) : 0;
    if (other != nullptr) *other = p != nullptr ? p->ColorSpace() : 0;
}

}  // namespace editor::ops
