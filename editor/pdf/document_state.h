// What the editor keeps for one open document beside qpdf's objects: the
// handles given out for it and the indexes built over it. Destroyed with
// the document, which invalidates every handle of it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/annotations.h"
#include "pdf/object_table.h"
#include "pdf/pdf_io.h"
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

    // A document the editor made keeps its objects as compact records
    // (compact_objects.h) until something asks for qpdf's (HandToQpdf):
    // its catalog, page tree and pages included. qpdf holds only the
    // trailer, the document information and what the fonts write.
    bool compact = false;
    // Compact indirect objects by number, from compact::kFirstNumber.
    std::vector<PdfObject*> numbered;
    PdfObject* catalog = nullptr;
    PdfObject* pageTree = nullptr;
    std::vector<PdfObject*> pages;
    // Page indexes by object number, rebuilt when a page is put before
    // others.
    std::unordered_map<uint32_t, int> pageIndexes;
    bool pageIndexesStale = false;
    // The page tree's inheritable values went down to its pages: done
    // once, when the first page is put in or looked up (as qpdf does).
    bool pagesIndexed = false;
    // Where compact streams' data goes once complete.
    SpillFile spill;

    // A source read plainly: the reader of the streams its file holds
    // plainly (null when every object is qpdf's), and the records read
    // with it by object number (null: the object is qpdf's).
    std::unique_ptr<PlainStreams> plainStreams;
    std::unordered_map<uint32_t, PdfObject*> fromFile;
    // The one handle of each name, boolean and small integer read out of
    // such records (objects::HandleOf).
    std::unordered_map<uint64_t, PdfObject*> sharedScalars;

    // What each indirect page tree node above a page gives for an
    // inheritable key (its own value or its nearest ancestor's; none is
    // uninitialised), by key: every page under a deep tree would walk it
    // again otherwise. Tree nodes are not changed once read; a page put in
    // clears it.
    std::unordered_map<std::string, std::map<QPDFObjGen, QPDFObjectHandle>> inherited;

private:
    // Generations other than 0, read once from the cross-reference table:
    // objects the editor adds later always have generation 0.
    std::unordered_map<int, int> generations_;
    bool generationsRead_ = false;
};

}  // namespace editor
