// Objects of the PDF layer that the caller owns and frees (page objects,
// annotation lists, appearance parsers, stream readers, documents made by
// PDDocNew). Each kind is kept in a registry, so a handle that was freed or
// never made is refused, and what a module leaves behind is released at
// the editor's reset.
#pragma once

#include <memory>
#include <unordered_map>

namespace editor {

class PdfDocument;
class PageObject;
struct AnnotListObject;
class DefaultAppearance;
struct StreamReader;

template <typename T>
class OwnedObjects {
public:
    T* Add(std::unique_ptr<T> item) {
        T* raw = item.get();
        if (raw != nullptr) items_.emplace(raw, std::move(item));
        return raw;
    }
    // Null for null and for handles that are not live.
    T* Find(const void* handle) const {
        auto it = items_.find(handle);
        return it != items_.end() ? it->second.get() : nullptr;
    }
    bool Destroy(const void* handle) { return Take(handle) != nullptr; }
    std::unique_ptr<T> Take(const void* handle) {
        auto it = items_.find(handle);
        if (it == items_.end()) return nullptr;
        std::unique_ptr<T> item = std::move(it->second);
        items_.erase(it);
        return item;
    }
    void Clear() {
        auto doomed = std::move(items_);
        items_.clear();
    }
    std::size_t Size() const { return items_.size(); }

private:
    std::unordered_map<const void*, std::unique_ptr<T>> items_;
};

OwnedObjects<PdfDocument>& CreatedDocuments();
OwnedObjects<PageObject>& PageObjects();
OwnedObjects<AnnotListObject>& AnnotLists();
OwnedObjects<DefaultAppearance>& Appearances();
OwnedObjects<StreamReader>& StreamReaders();

// A document made by PDDocNew handed on (to a view document, which then
// owns it); null when the document is no such document.
std::unique_ptr<PdfDocument> TakeCreatedDocument(const PdfDocument* doc);

// The editor's reset: releases everything above, the unattached objects
// and host memory that was never handed over.
void ReleaseHostPdfObjects();

}  // namespace editor
