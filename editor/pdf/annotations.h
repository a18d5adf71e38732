// Annotation handles: an annotation is its dictionary as found on one page,
// so the same dictionary reached through the page's /Annots or a reply's
// /IRT gives the same handle. Replies are indexed once per page.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace editor {

class PdfDocument;
struct PdfObject;

struct AnnotObject {
    PdfDocument* doc = nullptr;
    QPDFObjectHandle page;
    PdfObject* dict = nullptr;  // owned by the document's object pool
};

// AnnotList: the page's annotations when the list was made.
struct AnnotListObject {
    PdfDocument* doc = nullptr;
    std::vector<AnnotObject*> items;
};

// The annotation behind a handle; null for null and handles not live.
AnnotObject* LiveAnnot(const void* handle);

class AnnotationIndex {
public:
    AnnotationIndex() = default;
    AnnotationIndex(const AnnotationIndex&) = delete;
    AnnotationIndex& operator=(const AnnotationIndex&) = delete;
    ~AnnotationIndex();

    // The page's annotations in /Annots order; null for an entry that is
    // no dictionary. Built on first use and again when /Annots changes.
    const std::vector<AnnotObject*>& Annotations(PdfDocument* doc, const QPDFObjectHandle& page);
    // The annotations of the same page whose /IRT is this one, in /Annots
    // order. An annotation is never its own reply.
    const std::vector<AnnotObject*>& Replies(AnnotObject* annot);

private:
    struct Page {
        QPDFObjectHandle annotsArray;  // what the index was built from
        int count = -1;
        std::vector<AnnotObject*> annots;
        std::unordered_map<const AnnotObject*, std::vector<AnnotObject*>> replies;
    };

    Page& Current(PdfDocument* doc, const QPDFObjectHandle& page);
    AnnotObject* Annot(PdfDocument* doc, const QPDFObjectHandle& page, const QPDFObjectHandle& dict);

    std::unordered_map<const void*, Page> pages_;
    std::map<std::pair<const void*, const void*>, std::unique_ptr<AnnotObject>> annots_;
};

}  // namespace editor
