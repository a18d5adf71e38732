#include "marked/object_stream_objects.h"

#include <Dict.h>
#include <Parser.h>
#include <Stream.h>
#include <XRef.h>

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace editor {
namespace {

// Object streams are read whole; larger ones, and reading beyond the
// budget (many large streams asked for in turns), are left to poppler.
constexpr std::size_t kMaxStreamBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxDecodedBytes = std::size_t{1} << 30;
constexpr std::size_t kRecentStreams = 8;
// What one page's resources may hand over, and the text of all objects
// handed over, which stay held while the document is open; beyond that
// poppler reads them itself, a few object streams at a time.
constexpr std::size_t kMaxResourceObjects = 100000;
constexpr std::size_t kMaxGivenBytes = std::size_t{64} << 20;

// The data of a plain Flate stream of a file that is not encrypted, as
// zlib inflates it: the bytes poppler's own decoder gives, faster. False
// for any other stream and for data zlib does not take whole (a damaged
// stream, a checksum that does not match): poppler decodes those itself.
bool Inflated(const Object& stream, const XRef& xref, std::string& out) {
    if (xref.isEncrypted()) return false;
    Dict* dict = stream.streamGetDict();
    Object filter = dict->lookup("Filter");
    if (filter.isArray() && filter.arrayGetLength() == 1) filter = filter.arrayGet(0);
    if (!filter.isName("FlateDecode") || !dict->lookup("DecodeParms").isNull()) return false;
    Stream* raw = stream.getStream()->getUndecodedStream();
    if (raw == nullptr) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    raw->reset();
    unsigned char in[1 << 16];
    unsigned char chunk[1 << 16];
    int status = Z_OK;
    bool allRead = false;
    while (status == Z_OK) {
        if (z.avail_in == 0 && !allRead) {
            const int read = raw->doGetChars(sizeof in, in);
            allRead = read <= 0;
            z.next_in = in;
            z.avail_in = read > 0 ? static_cast<uInt>(read) : 0;
        }
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        // Without input or room left to go on, zlib says so (Z_BUF_ERROR).
        status = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - z.avail_out);
        if (out.size() > kMaxStreamBytes) status = Z_MEM_ERROR;
    }
    inflateEnd(&z);
    if (status == Z_STREAM_END) return true;
    out.clear();
    return false;
}

}  // namespace

const ObjectStreamObjects::Decoded* ObjectStreamObjects::Decode(int number) {
    for (const Decoded& known : recent_)
        if (known.number == number) return known.ok ? &known : nullptr;
    if (recent_.size() == kRecentStreams) recent_.pop_front();
    Decoded& d = recent_.emplace_back();
    d.number = number;
    if (decodedBytes_ > kMaxDecodedBytes) return nullptr;
    Object stream = xref_->fetch(number, 0);
    if (!stream.isStream()) return nullptr;
    // The header as poppler reads it: /N objects, the first at /First.
    const Object count = stream.streamGetDict()->lookup("N");
    if (!count.isInt() || count.getInt() <= 0 || count.getInt() > 1000000) return nullptr;
    const Object first = stream.streamGetDict()->lookup("First");
    if (first.isInt()) d.first = first.getInt();
    else if (first.isInt64()) d.first = first.getInt64();
    else return nullptr;
    if (d.first < 0) return nullptr;
    if (!Inflated(stream, *xref_, d.bytes)) {
        Stream* data = stream.getStream();
        data->reset();
        unsigned char buffer[1 << 16];
        for (int read; (read = data->doGetChars(sizeof buffer, buffer)) > 0;) {
            if (d.bytes.size() + static_cast<std::size_t>(read) > kMaxStreamBytes) {
                d.bytes.clear();
                return nullptr;
            }
            d.bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(read));
        }
    }
    decodedBytes_ += d.bytes.size();
    const Goffset size = static_cast<Goffset>(d.bytes.size());
    Parser header(xref_, new MemStream(d.bytes.data(), 0, std::min(d.first, size), Object(objNull)), false);
    for (int i = 0; i < count.getInt(); ++i) {
        const Object objectNumber = header.getObj();
        const Object offset = header.getObj();
        if (!objectNumber.isInt() || !(offset.isInt() || offset.isInt64())) return nullptr;
        const Goffset at = offset.isInt() ? offset.getInt() : offset.getInt64();
        if (objectNumber.getInt() < 0 || at < 0 || (i > 0 && at < d.offsets.back())) return nullptr;
        d.numbers.push_back(objectNumber.getInt());
        d.offsets.push_back(at);
    }
    // Poppler reads the objects one after the other from the first; only
    // where the first starts at /First are the offsets where it reads them.
    if (d.offsets.front() != 0) return nullptr;
    d.ok = true;
    return &d;
}

bool ObjectStreamObjects::Give(int number) {
    if (held_.count(number) != 0) return true;
    if (number < 0 || number >= xref_->getNumObjects() || !tried_.insert(number).second) return false;
    XRefEntry* entry = xref_->getEntry(number);
    if (entry == nullptr || entry->type != xrefEntryCompressed || !entry->obj.isNull()) return false;
    const Goffset streamNumber = entry->offset;
    const int index = entry->gen;
    if (streamNumber < 0 || streamNumber >= xref_->getNumObjects()) return false;
    const XRefEntry* streamEntry = xref_->getEntry(static_cast<int>(streamNumber));
    if (streamEntry == nullptr || streamEntry->type != xrefEntryUncompressed) return false;
    const Decoded* d = Decode(static_cast<int>(streamNumber));
    if (d == nullptr || index < 0 || static_cast<std::size_t>(index) >= d->numbers.size() ||
        d->numbers[static_cast<std::size_t>(index)] != number)
        return false;
    const Goffset size = static_cast<Goffset>(d->bytes.size());
    const Goffset start = std::min(size, d->first + d->offsets[static_cast<std::size_t>(index)]);
    // Each object but the last within its slot, the last to the end.
    Goffset length = size - start;
    if (static_cast<std::size_t>(index) + 1 < d->offsets.size())
        length = std::min(
            length, d->offsets[static_cast<std::size_t>(index) + 1] - d->offsets[static_cast<std::size_t>(index)]);
    if (givenBytes_ + static_cast<std::size_t>(length) > kMaxGivenBytes) return false;
    givenBytes_ += static_cast<std::size_t>(length);
    Parser parser(xref_, new MemStream(d->bytes.data(), start, length, Object(objNull)), false);
    const Object object = parser.getObj();
    xref_->setModifiedObject(&object, Ref{number, 0});
    held_.insert(number);
    ++given_;
    return true;
}

void ObjectStreamObjects::GivePageTree() {
    Give(xref_->getRootNum());
    const Object catalog = xref_->fetch(xref_->getRootNum(), xref_->getRootGen());
    if (!catalog.isDict()) return;
    std::vector<Ref> pending;
    if (const Object& pages = catalog.dictLookupNF("Pages"); pages.isRef()) pending.push_back(pages.getRef());
    while (!pending.empty()) {
        const Ref ref = pending.back();
        pending.pop_back();
        if (!walked_.insert(ref.num).second) continue;
        Give(ref.num);
        const Object node = xref_->fetch(ref);
        if (!node.isDict()) continue;
        if (const Object& resources = node.dictLookupNF("Resources"); resources.isRef()) Give(resources.getRefNum());
        Object kids = node.dictLookupNF("Kids").copy();
        if (kids.isRef()) {
            Give(kids.getRefNum());
            kids = kids.fetch(xref_);
        }
        if (!kids.isArray()) continue;
        // In reverse, so that the kids are read in their order.
        for (int i = kids.arrayGetLength() - 1; i >= 0; --i)
            if (const Object& kid = kids.arrayGetNF(i); kid.isRef()) pending.push_back(kid.getRef());
    }
}

void ObjectStreamObjects::GiveFontProgram(const Object& reference) {
    if (!reference.isRef() || !programsTried_.insert(reference.getRefNum()).second) return;
    const XRefEntry* entry = xref_->getEntry(reference.getRefNum());
    if (entry == nullptr || entry->type != xrefEntryUncompressed || !entry->obj.isNull()) return;
    const Object stream = reference.fetch(xref_);
    if (!stream.isStream()) return;
    std::string bytes;
    if (!Inflated(stream, *xref_, bytes) || givenBytes_ + bytes.size() > kMaxGivenBytes) return;
    givenBytes_ += bytes.size();
    // The dictionary as it was, but for what the data no longer needs.
    Object dict(stream.streamGetDict()->copy(xref_));
    dict.dictRemove("Filter");
    dict.dictRemove("DecodeParms");
    dict.dictSet("Length", Object(static_cast<int>(bytes.size())));
    const std::string& kept = programs_.emplace_back(std::move(bytes));
    Stream* data = new MemStream(kept.data(), 0, static_cast<Goffset>(kept.size()), std::move(dict));
    const Object plain(data);
    xref_->setModifiedObject(&plain, reference.getRef());
}

void ObjectStreamObjects::GiveFontPrograms(const Object& resources) { GiveFontPrograms(resources, 0); }

void ObjectStreamObjects::GiveFontPrograms(const Object& resources, int depth) {
    const Object dict = resources.fetch(xref_);
    if (!dict.isDict()) return;
    const Object fonts = dict.dictLookup("Font");
    for (int i = 0; fonts.isDict() && i < fonts.dictGetLength(); ++i) {
        const Object font = fonts.dictGetVal(i);
        if (!font.isDict()) continue;
        // A composite font's program is its descendant's.
        std::vector<Object> faces;
        faces.push_back(font.copy());
        if (const Object descendants = font.dictLookup("DescendantFonts");
            descendants.isArray() && descendants.arrayGetLength() > 0)
            faces.push_back(descendants.arrayGet(0));
        for (const Object& face : faces) {
            if (!face.isDict()) continue;
            const Object descriptor = face.dictLookup("FontDescriptor");
            if (!descriptor.isDict()) continue;
            for (const char* key : {"FontFile", "FontFile2", "FontFile3"})
                GiveFontProgram(descriptor.dictLookupNF(key));
        }
    }
    // Forms drawn by the page show text in fonts of their own.
    if (depth > 0) return;
    const Object forms = dict.dictLookup("XObject");
    for (int i = 0; forms.isDict() && i < forms.dictGetLength(); ++i) {
        const Object& form = forms.dictGetValNF(i);
        if (!form.isRef() || !formsSeen_.insert(form.getRefNum()).second) continue;
        const Object stream = form.fetch(xref_);
        if (stream.isStream() && stream.streamGetDict()->lookup("Subtype").isName("Form"))
            GiveFontPrograms(stream.streamGetDict()->lookupNF("Resources").copy(), depth + 1);
    }
}

void ObjectStreamObjects::GiveResources(const Object& resources) {
    std::vector<Object> pending;
    pending.push_back(resources.copy());
    for (std::size_t given = 0; !pending.empty() && given < kMaxResourceObjects;) {
        Object value = std::move(pending.back());
        pending.pop_back();
        if (value.isRef()) {
            const Ref ref = value.getRef();
            // Streams are poppler's to read, and so is what lies behind them.
            if (!walked_.insert(ref.num).second || !Give(ref.num)) continue;
            ++given;
            value = xref_->fetch(ref);
        }
        if (value.isDict()) {
            for (int i = value.dictGetLength() - 1; i >= 0; --i) pending.push_back(value.dictGetValNF(i).copy());
        } else if (value.isArray()) {
            for (int i = value.arrayGetLength() - 1; i >= 0; --i) pending.push_back(value.arrayGetNF(i).copy());
        }
    }
}

}  // namespace editor
