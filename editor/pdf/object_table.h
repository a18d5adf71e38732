// What PDObj handles stand for, and the one table that keeps them unique:
// the same PDF object always gives the same handle while its document is
// open, because the module keys its maps by handle value. A handle is the
// address of a PdfObject; the table keeps its qpdf object alive. Records
// sit in blocks the table owns, so telling whether a handle is live reads
// no freed memory and hashes nothing.
//
// Objects the module makes (DictNew, ArrayNew, ObjClone, StreamNew) start
// unattached and move to a document when they are stored into one of its
// objects or made indirect in it. qpdf streams must belong to a QPDF, so an
// unattached stream keeps its dictionary and data here until it is
// attached and only then becomes a qpdf stream of that document; its
// handle (and its dictionary's) stay the same. In a document the editor
// made, it keeps its dictionary and data here for good, and qpdf holds a
// placeholder under its number (DocumentState::keptStreams). Unattached
// objects that are never attached are released at the editor's reset.
//
// One thread: the host's user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace editor {

class PdfDocument;

struct PdfObject {
    // qpdf does not tell a reference from the indirect object it names:
    // for a reference this is that object, and `reference` is set.
    QPDFObjectHandle object;
    PdfDocument* owner = nullptr;  // null while unattached

    struct PendingStream {
        QPDFObjectHandle dict;  // direct
        std::string data;       // empty while spilled
        uint64_t spillAt = 0;   // where the data is in the owner's spill file
        uint32_t spillSize = 0;
        bool spilled = false;
        bool encoded = false;  // data is filtered as dict's /Filter says
    };
    std::unique_ptr<PendingStream> pending;  // an unattached or kept stream

    bool reference = false;
    // The qpdf object is a simple value other handles may have too (see
    // objects::SharedValue); it is not what the handle is known by.
    bool shares = false;
    // A dictionary walk is under way (objects::KeySnapshot).
    bool walked = false;

    // The table's bookkeeping: whether it knows the handle by its qpdf
    // object (and reference flag), and the free list. A summary holds
    // hundreds of thousands of handles: each byte here counts.
    bool live = false;
    bool keyed = false;
    PdfObject* next = nullptr;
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
PdfObject* NewPendingStream(QPDFObjectHandle dict, std::string data, bool encoded);

// Makes the object the document's: an unattached object moves to it, a
// pending stream becomes an indirect stream of it. An object that already
// belongs to a document stays there. False when it cannot be done.
bool Attach(PdfObject* object, PdfDocument* doc);

// The key snapshot DictGetStartPosition iterates until the walk ends;
// null when none is under way and `make` is false.
std::vector<std::string>* KeySnapshot(PdfObject* object, bool make);
void DropKeySnapshot(PdfObject* object);

// Releases every unattached object (the editor's reset).
void ReleaseUnattached();

// A kept stream's data moves to its document's spill file (spill_file.h);
// data too small, or a document without a spill file, stays in memory.
void Spill(PdfObject* stream);

// The data of a pending stream: in memory, or read back from its owner's
// spill file into `scratch`. False when it cannot be read back.
bool PendingData(const PdfObject& stream, std::string& scratch, std::string_view& data);

// Makes every stream the editor keeps for the document a qpdf stream under
// its number, handles unchanged, for code that reads the document through
// qpdf itself.
void HandKeptStreamsToQpdf(PdfDocument* doc);

// For tests and diagnostics: live handles in all pools.
std::size_t LiveCount();

}  // namespace objects
}  // namespace editor
