/*
 * Turns a page's /Annots array into AnnotObjects whose addresses serve as handles, and groups them
 * by the annotation their /IRT names. Annotations and Replies both go through Current, which
 * rebuilds a page's entry only when the array or its length has changed. Annot keeps one object
 * for each pair of page and dictionary, so handles outlast such rebuilds and end with the index. A
 * set shared by all indexes holds the live addresses, and LiveAnnot tests a handle against it
 * before anything is read through it.
 */
#include "pdf/annotations.h"

#include <unordered_set>

#include "pdf/object_table.h"

namespace editor {
namespace {

// Allocated once and never deleted, so an index destroyed late in the program's exit can still
// take its annotations out.
std::unordered_set<const void*>& LiveAnnots() {
    static auto* live = new std::unordered_set<const void*>;
    return *live;
}

// Lets Replies return a reference when there is nothing to list.
const std::vector<AnnotObject*> kNone;

// The handle of the dictionary the annotation's /IRT names; null when
// there is none.
const PdfObject* ReplyTarget(const PdfObject* annot, PdfDocument* doc) {
    if (compact::DictBody* d = objects::CompactDict(annot)) {
        uint32_t atom = 0;
        if (!compact::Find("/IRT", atom)) return nullptr;
        const compact::Value* v = d->Get(atom);
        if (v == nullptr || v->tag() != compact::Value::Tag::Object) return nullptr;
        PdfObject* target = objects::Named(*v);
        if (target == nullptr) return nullptr;
        if (target->Compact()) return target->body->kind == compact::Kind::Dictionary ? target : nullptr;
        return target->object.isDictionary() ? objects::Wrap(target->object, false, doc) : nullptr;
    }
    QPDFObjectHandle dict = annot->object;
    if (!dict.hasKey("/IRT")) return nullptr;
    QPDFObjectHandle parent = dict.getKey("/IRT");
    // An indirect parent is looked up as a record first. A record that is not a dictionary ends
    // the search with null instead of going on to Wrap.
    if (parent.isIndirect())
        if (PdfObject* record = objects::FromFile(doc, parent))
            return record->body->kind == compact::Kind::Dictionary ? record : nullptr;
    return parent.isDictionary() ? objects::Wrap(parent, false, doc) : nullptr;
}

}  // namespace

AnnotObject* LiveAnnot(const void* handle) {
    // Only the address is compared; the handle is not dereferenced until it is found in the set.
    if (handle == nullptr || LiveAnnots().count(handle) == 0) return nullptr;
    return static_cast<AnnotObject*>(const_cast<void*>(handle));
}

AnnotationIndex::~AnnotationIndex() {
    // Runs before the members are destroyed, while the addresses are still valid. A slot left null
    // by a failed Wrap erases nothing.
    for (const auto& [key, annot] : annots_) LiveAnnots().erase(annot.get());
}

AnnotObject* AnnotationIndex::Annot(PdfDocument* doc, const QPDFObjectHandle& page, const QPDFObjectHandle& dict) {
    // The page is part of the key, so a dictionary listed on two pages gets two AnnotObjects, each
    // with its own page for finding replies.
    auto& slot = annots_[{page.getObjectPtr(), dict.getObjectPtr()}];
    if (!slot) {
        PdfObject* handle = objects::Wrap(dict, false, doc);
        // The slot stays null in the map, so the next request tries again.
        if (handle == nullptr) return nullptr;
        slot = std::make_unique<AnnotObject>();
        slot->doc = doc;
        slot->page = page;
        slot->dict = handle;
        LiveAnnots().insert(slot.get());
    }
    return slot.get();
}

AnnotationIndex::Page& AnnotationIndex::Current(PdfDocument* doc, const QPDFObjectHandle& pageRef) {
    QPDFObjectHandle page = pageRef;
    Page& entry = pages_[page.getObjectPtr()];
    QPDFObjectHandle annots;
    int count = 0;
    try {
        if (page.isDictionary() && page.hasKey("/Annots")) {
            annots = page.getKey("/Annots");
            // An /Annots that is not an array counts as absent.
            if (annots.isArray()) count = annots.getArrayNItems();
            else annots = QPDFObjectHandle();
        }
    } catch (...) {
        // The read may fail after annots was set, so both values go back to the state of a page
        // without annotations.
        annots = QPDFObjectHandle();
        count = 0;
    }
    // Compares the array object and its length, not its items. Growing the same array from 3 to 4
    // items rebuilds the entry, and so does another array of 3.
    const bool same = entry.count == count && entry.annotsArray.isInitialized() == annots.isInitialized() &&
                      (!annots.isInitialized() || entry.annotsArray.getObjectPtr() == annots.getObjectPtr());
    if (same) return entry;

    entry.annotsArray = annots;
    entry.count = count;
    // Every place starts null, so an item skipped below keeps its index and those after it do not
    // shift.
    entry.annots.assign(static_cast<std::size_t>(count), nullptr);
    entry.replies.clear();
    std::unordered_map<const PdfObject*, AnnotObject*> byDict;
    for (int i = 0; i < count; ++i) {
        try {
            QPDFObjectHandle item = annots.getArrayItem(i);
            // An annotation the editor read itself is its record (qpdf
            // holds a stand-in for it).
            PdfObject* record = item.isIndirect() ? objects::FromFile(doc, item) : nullptr;
            if (record != nullptr ? record->body->kind != compact::Kind::Dictionary : !item.isDictionary()) continue;
            AnnotObject* a = Annot(doc, page, item);
            entry.annots[static_cast<std::size_t>(i)] = a;
            // Keyed by the dictionary's handle, because ReplyTarget returns a parent in that form.
            if (a != nullptr) byDict.emplace(a->dict, a);
        } catch (...) {
            // A broken entry stays null but keeps its place.
        }
    }
    // An annotation may stand in the array twice but must be listed as a reply once. For A, B, C,
    // B with B and C naming A, the replies of A are B and C.
    std::unordered_set<const AnnotObject*> seen;
    for (AnnotObject* a : entry.annots) {
        if (a == nullptr || !seen.insert(a).second) continue;
        try {
            const PdfObject* parent = ReplyTarget(a->dict, doc);
            if (parent == nullptr) continue;
            // Only parents on this page are found. An annotation naming itself is dropped, and a
            // reply to a reply goes under its direct parent.
            auto it = byDict.find(parent);
            if (it != byDict.end() && it->second != a) entry.replies[it->second].push_back(a);
        } catch (...) {}
    }
    return entry;
}

const std::vector<AnnotObject*>& AnnotationIndex::Annotations(PdfDocument* doc, const QPDFObjectHandle& page) {
    return Current(doc, page).annots;
}

const std::vector<AnnotObject*>& AnnotationIndex::Replies(AnnotObject* annot) {
    if (annot == nullptr) return kNone;
    // Asking Current first means a changed /Annots is seen here too, before the replies are looked
    // up.
    Page& page = Current(annot->doc, annot->page);
    auto it = page.replies.find(annot);
    return it != page.replies.end() ? it->second : kNone;
}

}  // namespace editor
