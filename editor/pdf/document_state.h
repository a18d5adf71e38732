// What the editor keeps for one open document beside qpdf's objects: the
// handles given out for it and the indexes built over it. Destroyed with
// the document, which invalidates every handle of it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/annotations.h"
#include "pdf/object_table.h"
#include "pdf/spill_file.h"

class QPDF;

namespace editor {

class PdfDocument;

struct DocumentState {
    explicit DocumentState(PdfDocument* doc) : document(doc), objects(doc) {}
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;

    PdfDocument* document;
    // Declared first, released last: annotations point into it.
    ObjectPool objects;
    AnnotationIndex annotations;

    // The indirect object with that number (whatever its generation); an
    // uninitialised handle for 0 and numbers qpdf cannot take.
    QPDFObjectHandle ObjectByNumber(uint32_t objNum);

    // In a document the editor made, streams keep their dictionary and
    // data with their handles (qpdf's stream objects cost several times
    // their data, and a summary holds hundreds of thousands of small
    // ones); qpdf holds a placeholder under each one's number. By object
    // number; null where the number is no such stream.
    std::vector<const PdfObject*> keptStreams;
    // Where kept streams' data goes once complete.
    SpillFile spill;

private:
    // Generations other than 0, read once from the cross-reference table:
    // objects the editor adds later always have generation 0.
    std::unordered_map<int, int> generations_;
    bool generationsRead_ = false;
};

}  // namespace editor
