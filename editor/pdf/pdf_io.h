// How the editor reads a source document's objects and writes a document.
//
// qpdf reads and writes every document. Beside it the editor has two
// accelerators of its own: a reader that takes object streams and plain
// annotation dictionaries ahead of qpdf's parser, and a writer for the
// documents the editor makes. They are reached only through this boundary,
// which has two implementations: the accelerated one (the default) and
// qpdf alone, the reference. Both must give the same objects; the tests
// run documents both ways and compare them.
//
// ANNOTIX_PDF_IO=reference in the environment (read once, at first use)
// selects the reference, to tell whether a fault lies in an accelerator.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>

class Pipeline;
class QPDF;

namespace editor {

class PdfDocument;

// Streams of a source that lie plainly in its file, read without qpdf's
// parser: their dictionary (direct, as qpdf would parse it) and where the
// data is in the file's bytes.
class PlainStreams {
public:
    virtual ~PlainStreams() = default;
    // False for anything that is not such a stream, or that qpdf would
    // read any other way (or warn about).
    virtual bool Read(int number, QPDFObjectHandle& dict, std::size_t& offset, std::size_t& length) = 0;
};

// Annotation dictionaries read from a source's object streams, offered
// to the editor's records before qpdf would hold them.
class MemberRecords {
public:
    // What the reader parses, value by value, in the order of the text.
    // Names and keys with their slash, strings as their bytes, reals as
    // written, references as qpdf's handles; a container's contents come
    // between its Begin and End.
    class Builder {
    public:
        virtual void Boolean(bool value) = 0;
        virtual void Integer(long long value) = 0;
        virtual void Real(std::string_view text) = 0;
        virtual void Name(std::string_view name) = 0;
        virtual void String(std::string_view bytes) = 0;
        virtual void Reference(const QPDFObjectHandle& object) = 0;
        virtual void BeginArray() = 0;
        virtual void EndArray() = 0;
        virtual void BeginDictionary() = 0;
        // Before the key's value.
        virtual void Key(std::string_view key) = 0;
        virtual void EndDictionary() = 0;

    protected:
        ~Builder() = default;
    };

    virtual ~MemberRecords() = default;
    // True when the editor keeps object `number` as its own record, made
    // from what `give` gives a builder: the dictionary, whole and valid, as
    // qpdf would parse it. qpdf then holds a stand-in (0) in its place
    // until the record is handed to it. False (also when `give` throws):
    // qpdf is to hold it, and nothing of it is kept.
    virtual bool Keep(int number, const std::function<void(Builder&)>& give) = 0;
};

class PdfIo {
public:
    virtual ~PdfIo() = default;

    // "accelerated" or "reference".
    virtual std::string_view Name() const = 0;

    // Opening a source, once qpdf has read its cross-reference data and
    // before anything is resolved (qpdf reads an object stream whole as
    // soon as one of its objects is asked for). Only for a document that
    // opened without warnings and is not encrypted. Annotations may go to
    // `records` (null: none) instead of qpdf. Returns how many objects were
    // read ahead of qpdf, those kept included.
    virtual std::size_t ReadObjectStreams(QPDF& qpdf, MemberRecords* records) const = 0;

    // Opening a source, once its page tree is read: the annotations of
    // every page. Only for a document that opened without warnings and is
    // not encrypted; `bytes` is the whole file qpdf was opened on. Returns
    // how many annotations were read ahead of qpdf.
    virtual std::size_t ReadAnnotations(QPDF& qpdf, std::string_view bytes) const = 0;

    // Opening a source under the same conditions: the reader of its plain
    // streams, for objects handed out as the editor's own records; null
    // when every stream is qpdf's.
    virtual std::unique_ptr<PlainStreams> StreamReader(QPDF& qpdf, std::string_view bytes) const = 0;

    // Writes the document to `out` and finishes it; the same document gives
    // the same bytes. Streams without a filter are compressed. qpdf's
    // warnings on the way are collected into the document. Throws when an
    // object cannot be written, and whatever `out` throws.
    virtual void Write(PdfDocument& doc, Pipeline& out) const = 0;
};

const PdfIo& AcceleratedPdfIo();
const PdfIo& ReferencePdfIo();

// The implementation the editor uses.
const PdfIo& CurrentPdfIo();
// For tests: the implementation used from now on.
void UsePdfIo(const PdfIo& io);

}  // namespace editor
