// What PDObj handles stand for, and the one table that keeps them unique:
// the same PDF object always gives the same handle while its document is
// open, because the module keys its maps by handle value. A handle is the
// address of a PdfObject; the table keeps its qpdf object alive. Records
// sit in blocks the table owns, so telling whether a handle is live reads
// no freed memory and hashes nothing.
//
// Objects the module makes (DictNew, ArrayNew, ObjClone of a record,
// StreamNew) are compact records (compact_objects.h): they start
// unattached and move to a document when they are stored into one of its
// objects or made indirect in it. In a document the editor made they stay
// records for good, numbered from compact::kFirstNumber when indirect; in
// a document qpdf holds (a source) they become qpdf objects of it first
// (ToQpdf), the handles unchanged. Unattached objects that are never
// attached are released at the editor's reset.
//
// One thread: the host's user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/compact_objects.h"
#include "pdf/pdf_io.h"

namespace editor {

class PdfDocument;

struct PdfObject {
    // A qpdf-held handle: qpdf does not tell a reference from the indirect
    // object it names, so for a reference this is that object, and
    // `reference` is set. Uninitialised for a compact record.
    QPDFObjectHandle object;
    PdfDocument* owner = nullptr;  // null while unattached

    // A live compact record has its body; a free record is on the free list.
    union {
        PdfObject* next = nullptr;
        compact::Body* body;
    };

    bool reference = false;
    // The qpdf object is a simple value other handles may have too (see
    // objects::SharedValue); it is not what the handle is known by.
    bool shares = false;
    // A dictionary walk is under way (objects::KeySnapshot).
    bool walked = false;

    // The table's bookkeeping: whether it knows the handle by its qpdf
    // object (and reference flag). A summary holds hundreds of thousands
    // of handles: each byte here counts.
    bool live = false;
    bool keyed = false;
    // A reference read with a record from a source's file, not keyed: the
    // handle it gives, and the object it names, is what Wrap gives for it
    // (the record of that object when the file holds one).
    bool unread = false;

    bool Compact() const { return body != nullptr; }
};

// The handles one owner holds: a document, or the unattached pool.
class ObjectPool {
public:
    explicit ObjectPool(PdfDocument* owner = nullptr) : owner_(owner) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() { Clear(); }
    // Every handle of the pool becomes invalid.
    void Clear();
    std::size_t Size() const { return size_; }

private:
    friend struct ObjectTableAccess;
    PdfDocument* owner_;
    std::size_t size_ = 0;
};

namespace objects {

// The object behind a handle; null for null and for handles not live.
PdfObject* Live(const void* handle);

// The handle of a qpdf object reached through `context` (null: through no
// document). `reference`: the value as stored names an indirect object.
// Null for an uninitialised handle.
PdfObject* Wrap(const QPDFObjectHandle& object, bool reference, PdfDocument* context);

// New unattached objects.
PdfObject* NewUnattached(QPDFObjectHandle object);

// Names, small integers and booleans that clones take: one qpdf object of
// each value, of no document, shared by every handle of it (no operation
// changes a simple value; a container given another value replaces its
// handle). Uninitialised for any other value.
QPDFObjectHandle SharedValue(QPDFObjectHandle value);
// A new unattached handle of a shared value. Every handle of a shared
// value is a handle of its own: Wrap gives a new one each time.
PdfObject* NewShared(QPDFObjectHandle value);
// Gives a handle of a shared value an object of its own (a copy), before
// something would change the object itself.
void Unshare(PdfObject* object);

// A new unattached compact record; it owns `body`.
PdfObject* NewCompact(compact::Body* body);
PdfObject* NewCompactDict();
PdfObject* NewCompactArray();
PdfObject* NewCompactScalar(compact::Value value);
// A stream with the dictionary record, or an empty compact one of its own.
PdfObject* NewCompactStream(std::string data, bool encoded, PdfObject* dict = nullptr);

// A copy of a compact scalar, array or dictionary: the top level only, or
// the whole direct structure (indirect objects stay shared).
PdfObject* CloneCompact(PdfObject* object, bool deep, int depth = 0);

// What a compact record stands for, through a reference and from a stream
// to its dictionary; null when it is no such compact record.
compact::DictBody* CompactDict(const PdfObject* object);
compact::ArrayBody* CompactArray(const PdfObject* object);
compact::StreamBody* CompactStream(const PdfObject* object);
// The dictionary record of a stream or dictionary (through a reference):
// compact or not (a stream's empty one is made when first asked for). Null
// otherwise.
PdfObject* DictRecord(PdfObject* object);
// The object a compact reference names; the object itself otherwise.
PdfObject* Target(PdfObject* object);

// The handle a value inside a container of `context`'s document gives:
// the record it names (a reference handle for an indirect one); a value
// stored in place becomes a record of its own first, so that asking again
// gives the same handle.
PdfObject* HandleOf(compact::Value& value, PdfDocument* context);
// The record a value names, through references; null for values stored in
// place and dead records.
PdfObject* Named(const compact::Value& value);
// The reference handle of an indirect compact record (one per record).
PdfObject* ReferenceTo(PdfObject* indirect);

// The value to store for `value` in the compact container `container` of
// `doc` (null while unattached), as a qpdf container would: indirect
// objects as references (of the same document), a stream attached to
// `doc` first, a direct value moved to `doc`. False when it cannot be
// stored: an indirect object of another document, a stream without a
// document, a value that contains the container.
bool StorableIn(PdfObject* value, PdfDocument* doc, const PdfObject* container, compact::Value& out);

// The compact indirect object under the number in a document the editor
// made; null when there is none.
PdfObject* CompactByNumber(PdfDocument* doc, uint32_t number);
// Makes a compact record indirect in the document the editor made (a
// stream's data then waits in the spill file); its number (the one it has
// if it already is). 0 when it cannot be.
uint32_t MakeIndirect(PdfObject* object, PdfDocument* doc);

// Turns a compact record (and what it holds directly) into qpdf objects
// of `doc`, in place: the handle now holds the qpdf object. Uninitialised
// when it cannot be (data that cannot be read back). For a qpdf-held
// handle, its object.
QPDFObjectHandle ToQpdf(PdfObject* object, PdfDocument* doc);

// A document the editor made starts with a compact catalog and page tree.
void SetUpMadeDocument(PdfDocument* doc);
// The page tree's inheritable values (/Resources, boxes, /Rotate) move
// down to the pages that have none, once, before the first page goes in or
// is looked up by number: the summary's bytes depend on it.
void FlattenPageTree(PdfDocument* doc);
// A new page of such a document at the index (0 to the page count),
// indirect, in its page tree; null when it cannot be.
PdfObject* NewCompactPage(PdfDocument* doc, int index);

// The qpdf object under the number, for a qpdf container: a compact one
// makes the whole document qpdf's first (HandToQpdf).
QPDFObjectHandle ToQpdfByNumber(PdfDocument* doc, uint32_t number);

// Makes the document's objects qpdf's own, catalog, pages and streams,
// handles unchanged and numbers kept, for code that reads it through qpdf
// itself (qpdf's writer, tests). From then on the document is held by
// qpdf like any other.
void HandToQpdf(PdfDocument* doc);

// Makes the document the editor made able to be read through qpdf's page
// tree and objects when something that knows only qpdf asks for them.
void NeedQpdf(PdfDocument* doc);

// A compact stream's data moves to its document's spill file
// (spill_file.h); data too small, or a document without a spill file,
// stays in memory.
void Spill(PdfObject* stream);

// The data of a compact stream: in memory, or read back from its owner's
// spill file into `scratch`. False when it cannot be read back.
bool CompactData(const PdfObject& stream, std::string& scratch, std::string_view& data);

// Makes the object the document's: an unattached object moves to it (a
// compact stream becomes indirect in it; a compact record becomes qpdf's
// in a document qpdf holds). An object that already belongs to a document
// stays there. False when it cannot be done.
bool Attach(PdfObject* object, PdfDocument* doc);

// Releases every unattached object (the editor's reset).
void ReleaseUnattached();

// The key snapshot DictGetStartPosition iterates until the walk ends;
// null when none is under way and `make` is false.
std::vector<std::string>* KeySnapshot(PdfObject* object, bool make);
void DropKeySnapshot(PdfObject* object);

// For the PDF layer's object files: a new record of the owner's pool
// (null: unattached), moving a record to another owner, and keying a
// qpdf-held record by its qpdf object.
PdfObject* NewRecord(PdfDocument* owner);
void MoveTo(PdfObject* object, PdfDocument* owner);
void Register(PdfObject* object);
// Attach for an unattached compact record.
bool AttachCompact(PdfObject* object, PdfDocument* doc);

// The record of an indirect object of a source that its file holds as a
// plain stream (PlainStreams), made the first time it is asked for, with
// its dictionary; read-only, its data left in the file's bytes. Null when
// the object is qpdf's, as it stays once it is.
PdfObject* FromFile(PdfDocument* doc, const QPDFObjectHandle& object);
// An annotation dictionary of a source's object stream (as `give` gives it,
// from the plain reader's parse) becomes a read-only record of the document
// under its number, what it names left unread; qpdf holds a stand-in (0) in
// its place until the record is materialised. False when it is not kept.
bool KeepMember(PdfDocument* doc, int number, const std::function<void(MemberRecords::Builder&)>& give) noexcept;
// Makes the records of object stream members qpdf's (Materialise) when
// the page tree names one, or when any annotation of a page is qpdf's
// (another may name a record through qpdf): qpdf reads those itself.
// `pageTree`: only the catalog and the page tree, before qpdf reads it.
void SettleMembers(PdfDocument* doc, bool pageTree);
// A record read from a source's file (the stream, its dictionary, or what
// that holds) becomes qpdf's object with all read with it, the handles
// unchanged: for anything that changes it or needs qpdf's object.
void Materialise(PdfObject* object);
// A detached qpdf copy of a record read from a source's file (its direct
// part; what it names stays a reference), for code that reads through
// qpdf; uninitialised for anything else.
QPDFObjectHandle DetachedQpdf(const PdfObject* object);
// Before the object changes: a record read from a source's file becomes
// qpdf's first.
void BeforeChange(PdfObject* object);
// Every object of the source is qpdf's from now on, those read before too:
// qpdf's objects are about to change.
void StopReadingFile(PdfDocument* doc);

// For tests and diagnostics: live handles in all pools.
std::size_t LiveCount();

}  // namespace objects
}  // namespace editor
