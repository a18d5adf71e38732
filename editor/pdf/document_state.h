// What the editor keeps for one open document beside qpdf's objects: the
// handles given out for it and the indexes built over it. Destroyed with
// the document, which invalidates every handle of it.
#pragma once

#include <cstdint>
#include <unordered_map>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/annotations.h"
#include "pdf/object_table.h"

class QPDF;

namespace editor {

class PdfDocument;

struct DocumentState {
    explicit DocumentState(PdfDocument* doc) : document(doc) {}
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;

    PdfDocument* document;
    // Declared first, released last: annotations point into it.
    ObjectPool objects;
    AnnotationIndex annotations;

    // The indirect object with that number (whatever its generation); an
    // uninitialised handle for 0 and numbers qpdf cannot take.
    QPDFObjectHandle ObjectByNumber(uint32_t objNum);

private:
    // Generations other than 0, read once from the cross-reference table:
    // objects the editor adds later always have generation 0.
    std::unordered_map<int, int> generations_;
    bool generationsRead_ = false;
};

}  // namespace editor
