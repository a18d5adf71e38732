// A page dictionary bound to its page tree: inherited attributes and the
// page as a viewer displays it.
#pragma once

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "annotix/host_types.h"

namespace editor {

class PdfDocument;

class PageObject {
public:
    // Page tree nodes written in place above a page, at most.
    static constexpr int kMaxDirectDepth = 256;

    // False for a document that is not open or a page that is no
    // dictionary of it.
    bool Load(PdfDocument* doc, QPDFObjectHandle page);
    // The document while it is open; null otherwise (also before Load).
    PdfDocument* Document() const;
    const QPDFObjectHandle& Page() const { return page_; }

    // The value on the page or the nearest ancestor that has it (resolved);
    // uninitialised when none.
    QPDFObjectHandle Inheritable(const std::string& key) const;

    // The crop box within the media box, normalised, in page space.
    const FloatRect& Box() const { return box_; }
    // /Rotate as 0, 90, 180 or 270 (clockwise).
    int Rotation() const { return rotation_; }
    float Width() const;
    float Height() const;
    // Page space to the displayed page, origin at its bottom left.
    Matrix DisplayMatrix() const;

private:
    PdfDocument* doc_ = nullptr;
    QPDFObjectHandle page_;
    FloatRect box_{};
    int rotation_ = 0;
};

}  // namespace editor
