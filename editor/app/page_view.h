// What a document window shows: a range of pages. Shown pages are objects
// of their own (the module holds their addresses as ViewPage handles), made
// once per page index and kept while the window lives, so that a handle
// taken before the range changed still answers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace editor {

class ShownPage {
public:
    explicit ShownPage(int32_t index) : index_(index) {}
    int32_t Index() const { return index_; }

private:
    int32_t index_;
};

class ShownPages {
public:
    // Zero-based and inclusive, in either order; false (nothing changed)
    // for a negative index.
    bool SetVisible(int32_t first, int32_t last);
    int32_t First() const { return first_; }
    int32_t Last() const { return last_; }

    // The range cut to the document's pages now: pages may have been added
    // or removed since it was set.
    int32_t CountVisible(int32_t pageCount) const;
    // Null out of range.
    ShownPage* Visible(int32_t index, int32_t pageCount);
    bool Owns(const ShownPage* page) const;

private:
    int32_t first_ = 0;
    int32_t last_ = 0;
    std::map<int32_t, std::unique_ptr<ShownPage>> pages_;
};

}  // namespace editor
