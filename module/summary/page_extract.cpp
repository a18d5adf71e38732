/*
 * Brings pages of a source document into a summary document as form XObjects and shows them,
 * scaled to fit, centred and turned upright, on summary pages. PlaceSourcePage drives the work: on
 * the first use of a source page it copies the resources, appearances and contents into one form,
 * and on later uses it only refers to that form again. The copying runs through a recursive object
 * copier whose map from source to summary object numbers is shared by the constructor and the page
 * copies, so an object reached through several references is copied once. The target rectangle has
 * to be set before a page is placed, because the placement matrix is computed from it on each
 * call.
 */
#include "summary/page_extract.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "host/host_strings.h"
#include "summary/content_writer.h"

namespace annotix {
namespace {

using annotix_sdk::kObjArray;
using annotix_sdk::kObjDictionary;
using annotix_sdk::kObjNull;
using annotix_sdk::kObjReference;
using annotix_sdk::kObjStream;

// US Letter in points, 8.5 by 11 inches at 72 to the inch. SourceBox falls back to it when a page
// yields no box with a positive width and height.
constexpr FloatRect kLetter{0, 0, 612, 792};

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which a plain char can hold for bytes above 127.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must have ended, so a mere prefix does not match: "Parent" and "ParentTree"
    // differ.
    return i == a.size() && !b[i];
}

// Marks an object as on the current copy path for the lifetime of a scope.
class PathMark {
public:
    // The set is held by reference and must outlive the mark. CopyAt tests the set before it makes
    // a mark, so an object is never marked twice at once and the destructor cannot remove the mark
    // of an outer scope.
    PathMark(std::map<PDObj, bool>& inProgress, PDObj object) : set_(inProgress), object_(object) {
        set_[object_] = true;
    }
    ~PathMark() { set_.erase(object_); }
    PathMark(const PathMark&) = delete;
    PathMark& operator=(const PathMark&) = delete;

private:
    std::map<PDObj, bool>& set_;
    PDObj object_;
};

// An /XObject entry, resolved: a form is a stream, which stands for its
// dictionary in the dictionary operations.
PDObj FormEntry(PDObj xobjects, const char* key) {
    PDObj value = host::ObjGetDirect(host::DictGetElement(xobjects, key));
    const int32_t kind = host::ObjGetType(value);
    // Anything other than a stream or a dictionary becomes null, so callers need to test only the
    // pointer.
    return kind == kObjStream || kind == kObjDictionary ? value : nullptr;
}

}  // namespace

std::string ReadStreamText(PDObj stream) {
    std::string text;
    AppendStreamText(stream, text);
    return text;
}

// Appends the decoded stream to the text, and returns false only if it would take the text past
// the ceiling; the text is then unchanged. A stream that cannot be loaded adds nothing and still
// returns true, so a caller cannot tell it from an empty one.
bool AppendStreamText(PDObj stream, std::string& text, std::size_t ceiling) {
    StreamAcc reader = host::StreamAccNew();
    if (!reader) return true;
    // Decoded no further than one byte beyond the ceiling.
    const std::size_t left = ceiling > text.size() ? ceiling - text.size() : 0;
    // The extra byte is what reveals an overrun. With 3 bytes in the text and a ceiling of 10,
    // left is 7 and the limit 8: a decoded size of 8 proves the stream too long without decoding
    // the rest. If left + 1 would not fit an int32_t, the limit stays 0.
    const int32_t limit = left < static_cast<std::size_t>(INT32_MAX) ? static_cast<int32_t>(left + 1) : 0;
    bool fits = true;
    if (host::StreamAccLoad(reader, stream, 0, limit)) {
        const uint8_t* data = host::StreamAccGetData(reader);
        const int32_t size = host::StreamAccGetSize(reader);
        fits = size <= 0 || static_cast<std::size_t>(size) <= left;
        if (data && size > 0 && fits) {
            // Room for what a caller adds after it (the form's closing Q,
            // and as much as the room it reserved beyond the text): a page
            // content may be hundreds of megabytes, and growing the text by
            // doubling would hold twice that, or more than the ceiling.
            const std::size_t room = std::max<std::size_t>(text.capacity() - text.size(), 16);
            const std::size_t needed = text.size() + static_cast<std::size_t>(size) + room;
            // The comparison with SIZE_MAX - room keeps ceiling + room from wrapping around when
            // the ceiling is close to the largest size_t.
            const std::size_t most = ceiling < SIZE_MAX - room ? std::max(needed, ceiling + room) : SIZE_MAX;
            // Doubling keeps a page made of many small streams from reallocating at each one,
            // while the cap stops the doubling from reserving far beyond what the ceiling permits.
            if (needed > text.capacity()) text.reserve(std::min(std::max(needed, 2 * text.size()), most));
            text.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
        }
    }
    // Reached whether or not the load succeeded, since the reader is owned here. The data pointer
    // belongs to the reader, so the append has to come first.
    host::StreamAccDestroy(reader);
    return fits;
}

void SetStreamText(PDObj stream, std::string text) {
    // Both flags are 0 here and 1 in CopyAt. These bytes are plain content held by a local string
    // that ends with this call; those in CopyAt are still encoded and sit in a buffer from
    // MemAlloc.
    host::StreamSetDataEx(stream, reinterpret_cast<uint8_t*>(text.data()), static_cast<int32_t>(text.size()), 0, 0);
}

// Fits the box into the target without distortion and centres it. Example: a 600 by 400 box at the
// origin, turned by 90 into a 300 by 300 target, gives s = min(300/400, 300/600) = 0.5, a drawn
// size of 200 by 300, and ox = 50, oy = 0. The matrix is {0, -0.5, 0.5, 0, 50, 300}, which sends
// (0, 0) to (50, 300) and (600, 0) to (50, 0). A rotation other than 90, 180 or 270 is drawn
// unturned.
Matrix ComputePlacementMatrix(const FloatRect& target, const FloatRect& box, int32_t rotation) {
    const bool quarter = rotation == 90 || rotation == 270;
    const float bw = box.right - box.left, bh = box.top - box.bottom;
    const float tw = target.right - target.left, th = target.top - target.bottom;
    // The lower limit of 1 keeps the divisions below finite for a degenerate box. The drawn size
    // still uses the true width and height, so centring stays exact.
    float w = std::max(bw, 1.0f), h = std::max(bh, 1.0f);
    if (quarter) std::swap(w, h);
    const float s = std::min(tw / w, th / h);
    const float sw = s * bw, sh = s * bh;
    const float drawnW = quarter ? sh : sw, drawnH = quarter ? sw : sh;
    const float ox = target.left + (tw - drawnW) * 0.5f;
    const float oy = target.bottom + (th - drawnH) * 0.5f;
    Matrix r{s, 0, 0, s, ox, oy};
    // Turning about the origin moves the box to negative coordinates, so each case adds the drawn
    // width, the drawn height or both to bring it back into the target.
    if (rotation == 90) r = {0, -s, s, 0, ox, sw + oy};
    else if (rotation == 180) r = {-s, 0, 0, -s, sw + ox, sh + oy};
    else if (rotation == 270) r = {0, s, -s, 0, sh + ox, oy};
    // The translation to the box's origin, then r.
    const float tx = -box.left, ty = -box.bottom;
    // A box need not start at 0, 0. Its lower left corner is moved to the origin first, and that
    // shift has to pass through the scale and rotation of r before r's own translation is added.
    return {r.a, r.b, r.c, r.d, tx * r.a + ty * r.c + r.e, tx * r.b + ty * r.d + r.f};
}

// Copies the resources of the source page tree's root and hangs them on the summary's own page
// tree root. The object number is kept as well, since CopyPageResources takes fonts from it. If
// the source root has no resources, nothing is set up.
CAX_PageExtract::CAX_PageExtract(PDDoc sourceDoc, PDDoc summaryDoc) : sourceDoc(sourceDoc), summaryDoc(summaryDoc) {
    PDObj sourcePages = host::DictGetDict(host::PDDocGetRoot(sourceDoc), "Pages");
    PDObj resources = host::DictGetDict(sourcePages, "Resources");
    if (!resources) return;
    std::map<PDObj, bool> inProgress;
    PDObj copy = DeepCopyObject(resources, inProgress);
    if (host::ObjGetType(copy) != kObjDictionary) return;
    inheritedResources = host::PDDocAddIndirectObject(summaryDoc, copy);
    PDObj summaryPages = host::DictGetDict(host::PDDocGetRoot(summaryDoc), "Pages");
    if (inheritedResources && summaryPages)
        host::DictSetReference(summaryPages, "Resources", summaryDoc, inheritedResources);
}

CAX_PageExtract::~CAX_PageExtract() = default;

// Read anew by each PlaceSourcePage call, so one stored form can be placed at different sizes.
void CAX_PageExtract::SetTargetRect(const FloatRect& rect) { targetRect = rect; }

FloatRect CAX_PageExtract::SourceBox(PDObj sourcePage) {
    FloatRect box{};
    host::DictGetRect(&box, sourcePage, "MediaBox");
    // A page may inherit its MediaBox from the page tree, and then its own dictionary gives an
    // empty rectangle. The page object is loaded only in that case, to look the value up along the
    // tree.
    if (host::RectIsEmpty(&box)) {
        if (PageObj page = host::PageObjNew()) {
            if (host::PageObjLoad(page, sourceDoc, sourcePage, 0)) {
                // The order matters: CopyBox and MediaBox write to the same rectangle, so the
                // CropBox, coming second, wins if both are found.
                for (const char* key : {"MediaBox", "CropBox"}) {
                    PDObj value = host::ObjGetDirect(host::PageObjGetInheritable(page, key));
                    if (host::ObjGetType(value) == kObjArray) host::ArrayGetRect(&box, value);
                }
            }
            host::PageObjDestroy(page);
        }
    } else if (host::DictKeyExists(sourcePage, "CropBox")) {
        host::DictGetRect(&box, sourcePage, "CropBox");
    }
    // Catches a box that is still empty, and also one whose corners are reversed, which would give
    // negative sizes in the matrix.
    if (box.right <= box.left || box.top <= box.bottom) box = kLetter;
    return box;
}

// /Rotate of the page, or else of the nearest page tree node above it that
// has one, however deep: viewers turn a page by an inherited /Rotate as
// well. A loop in a damaged tree ends the walk.
int32_t CAX_PageExtract::PageRotation(PDObj sourcePage) {
    if (host::DictKeyExists(sourcePage, "Rotate")) return host::DictGetInteger(sourcePage, "Rotate");
    std::vector<PDObj> walked;
    std::set<PDObj> seen{sourcePage};
    int32_t rotation = 0;
    for (PDObj node = host::DictGetDict(sourcePage, "Parent"); node && seen.insert(node).second;
         node = host::DictGetDict(node, "Parent")) {
        // A node that an earlier page already passed has its answer stored, so pages sharing a
        // parent do not climb the whole tree again.
        if (auto known = inheritedRotation.find(node); known != inheritedRotation.end()) {
            rotation = known->second;
            break;
        }
        walked.push_back(node);
        if (host::DictKeyExists(node, "Rotate")) {
            rotation = host::DictGetInteger(node, "Rotate");
            break;
        }
    }
    // The nodes walked all lie at or below the one that decided, so they share its result. For a
    // page under A under B, with /Rotate 90 on B only, both A and B are stored with 90. If no node
    // has the key, 0 is stored.
    for (PDObj node : walked) inheritedRotation.emplace(node, rotation);
    return rotation;
}

// Returns false, before the summary page is touched, for an index out of range, a page that cannot
// be fetched, a form that cannot be added or content that is too large. The matrix is written to
// placement only if the caller passes one.
bool CAX_PageExtract::PlaceSourcePage(PDObj summaryPage, int32_t sourcePageIndex, Matrix* placement) {
    if (!summaryPage || sourcePageIndex < 0 || sourcePageIndex >= host::PDDocGetPageCount(sourceDoc)) return false;
    PDObj source = host::PDDocGetPage(sourceDoc, sourcePageIndex);
    if (!source) return false;

    PDObj formDict = nullptr;
    PlacedForm placed;
    auto earlier = placedForms.find(sourcePageIndex);
    if (earlier != placedForms.end()) {
        placed = earlier->second;
    } else {
        PDObj form = nullptr;
        placed.number = NewFormStream(&form, &formDict, nullptr);
        if (!placed.number) return false;
        // Fetched again from the stream, so that the entries set below go into the dictionary the
        // stream actually holds.
        formDict = host::StreamGetDict(form);

        placed.box = SourceBox(source);
        PDObj bbox = host::ArrayNew();
        for (float v : {placed.box.left, placed.box.bottom, placed.box.right, placed.box.top})
            host::ArrayAddNumber(bbox, v);
        host::DictSetAt(formDict, "BBox", bbox, summaryDoc);
        host::DictSetName(formDict, "Type", "XObject");
        host::DictSetName(formDict, "Subtype", "Form");
        host::DictSetInteger(formDict, "FormType", 1);
        host::DictSetName(formDict, "Name", "P1");

        if (PDObj colourSpaces = host::DictGetDict(source, "ColorSpace")) {
            std::map<PDObj, bool> inProgress;
            if (PDObj copy = DeepCopyObject(colourSpaces, inProgress))
                if (uint32_t number = host::PDDocAddIndirectObject(summaryDoc, copy))
                    host::DictSetReference(formDict, "ColorSpace", summaryDoc, number);
        }

        // The form's content is made here and stored once: a page content
        // may be hundreds of megabytes.
        // The appearances are drawn after the page content, into room kept
        // for them behind it.
        CopyPageResources(source, formDict);
        std::string drawn;
        FlattenAnnotations(source, drawn, formDict);
        std::string formText;
        formText.reserve(drawn.size() + 16);
        const bool hasContents = CopyPageContents(source, formText);
        // CopyPageContents returns false both for a page without contents and for one that is too
        // large; this flag tells them apart. The form is not entered in placedForms, so a failed
        // page is never reused.
        if (contentTooLarge) return false;
        formText += drawn;
        if (hasContents || !formText.empty()) SetStreamText(form, std::move(formText));
        placedForms.emplace(sourcePageIndex, placed);
    }
    const uint32_t formNumber = placed.number;
    const FloatRect box = placed.box;

    // Each summary page gets its own small resource dictionary, in which P1 names the shared form.
    PDObj xobjects = host::DictNew();
    host::DictSetReference(xobjects, "P1", summaryDoc, formNumber);
    host::PDDocAddIndirectObject(summaryDoc, xobjects);
    PDObj resources = host::DictNew();
    host::DictSetAt(resources, "XObject", xobjects, summaryDoc);
    host::DictSetAt(summaryPage, "Resources", resources, summaryDoc);

    // The remainder keeps the sign of the stored value, hence the correction: -90 becomes 270, and
    // 450 becomes 90.
    int32_t rotation = PageRotation(source) % 360;
    if (rotation < 0) rotation += 360;
    const Matrix m = ComputePlacementMatrix(targetRect, box, rotation);
    if (placement) *placement = m;

    // The outline is drawn within the same q and Q as the form, so its rectangle is given in
    // source page units and is scaled and turned along with the page.
    std::string content = "q\n" + FormatNumber(m.a);
    for (float v : {m.b, m.c, m.d, m.e, m.f}) content += " " + FormatNumber(v);
    content += " cm /P1 Do 1 g " + FormatNumber(box.left) + " " + FormatNumber(box.bottom) + " " +
               FormatNumber(box.right - box.left) + " " + FormatNumber(box.top - box.bottom) + " re S Q\n";
    PDObj contents = nullptr, contentsDict = nullptr;
    if (uint32_t number = NewFormStream(&contents, &contentsDict, content.c_str()))
        host::DictSetReference(summaryPage, "Contents", summaryDoc, number);

    // formDict is set only if the form was made in this call, so a reused form is not processed
    // again. The step relies on the resources having been copied already.
    if (formDict) FixPieceInfoForms(formDict, source);
    return true;
}

void CAX_PageExtract::CopyPageResources(PDObj sourcePage, PDObj formDict) {
    PDObj resources = nullptr;
    if (PDObj own = host::DictGetDict(sourcePage, "Resources")) {
        std::map<PDObj, bool> inProgress;
        resources = DeepCopyObject(own, inProgress);
    }
    // Covers a page without resources of its own as well as a copy that failed: the form still
    // gets a dictionary, into which the inherited fonts can go.
    if (host::ObjGetType(resources) != kObjDictionary) resources = host::DictNew();
    PDObj inherited = inheritedResources ? host::ObjGetDirect(host::RefNew(summaryDoc, inheritedResources)) : nullptr;
    PDObj inheritedFonts = host::DictGetDict(inherited, "Font");
    // Inherited fonts fill in only if the page has no /Font entry at all; the two font
    // dictionaries are not merged.
    if (inheritedFonts && !host::DictKeyExists(resources, "Font"))
        if (uint32_t number = host::PDDocAddIndirectObject(summaryDoc, inheritedFonts))
            host::DictSetReference(resources, "Font", summaryDoc, number);
    host::DictSetAt(formDict, "Resources", resources, summaryDoc);
}

// Joins the page's content streams into one text, wrapped in q and Q so that graphics state left
// by the page does not carry over to the appearances the caller adds behind it.
bool CAX_PageExtract::CopyPageContents(PDObj sourcePage, std::string& text) {
    PDObj contents = host::ObjGetDirect(host::DictGetElement(sourcePage, "Contents"));
    if (!contents) return false;
    const int32_t kind = host::ObjGetType(contents);
    if (kind != kObjArray && kind != kObjStream) return false;
    text = " q\n";
    // The opening q is not counted against the limit for the page content.
    const std::size_t ceiling = text.size() + kMaxContentSize;
    // A stream that decodes to more than any stream may is undecodable, and
    // left out as such; one that takes the page beyond that is not.
    const auto append = [&](PDObj stream) {
        // True means carry on, not that something was added. After an overrun the stream is loaded
        // once more without the page's limit: if that works, the page really is too large; if it
        // fails, the stream is skipped.
        if (AppendStreamText(stream, text, ceiling)) return true;
        StreamAcc reader = host::StreamAccNew();
        const bool decodes = reader && host::StreamAccLoad(reader, stream, 0, 0);
        if (reader) host::StreamAccDestroy(reader);
        return !decodes;
    };
    bool fits = true;
    if (kind == kObjArray) {
        const int32_t count = host::ArrayGetCount(contents);
        for (int32_t i = 0; i < count && fits; ++i) {
            PDObj element = host::ArrayGetElement(contents, i);
            if (host::ObjGetType(element) != kObjReference) continue;
            PDObj target = host::ObjGetDirect(element);
            if (host::ObjGetType(target) == kObjStream) fits = append(target);
        }
    } else {
        fits = append(contents);
    }
    if (!fits) {
        // Recorded in a member because the return value alone is ambiguous. The text gathered so
        // far is released at once, as it may be very large.
        contentTooLarge = true;
        text.clear();
        text.shrink_to_fit();
        return false;
    }
    text += " Q\n";
    return true;
}

// Gives two specially named forms the resources they lack, and only if they carry /PieceInfo and
// have no /Resources of their own. The first receives a copy of the page's fonts, the second a
// reference to the copied KZX1.
void CAX_PageExtract::FixPieceInfoForms(PDObj formDict, PDObj sourcePage) {
    PDObj sourceResources = host::DictGetDict(sourcePage, "Resources");
    if (!sourceResources) return;
    PDObj formResources = host::DictGetDict(formDict, "Resources");
    PDObj formXObjects = host::DictGetDict(formResources, "XObject");

    PDObj sourceFonts = host::DictGetDict(sourceResources, "Font");
    if (sourceFonts && host::DictGetDict(formResources, "Font") && formXObjects) {
        PDObj first = FormEntry(formXObjects, "KZX1");
        if (first && host::DictKeyExists(first, "PieceInfo") && !host::DictKeyExists(first, "Resources")) {
            std::map<PDObj, bool> inProgress;
            if (PDObj fonts = DeepCopyObject(sourceFonts, inProgress)) {
                PDObj resources = host::DictNew();
                host::DictSetAt(resources, "Font", fonts, summaryDoc);
                host::DictSetAt(first, "Resources", resources, summaryDoc);
            }
        }
    }

    PDObj sourceXObjects = host::DictGetDict(sourceResources, "XObject");
    PDObj second = FormEntry(formXObjects, "KZX2");
    if (sourceXObjects && second && host::DictKeyExists(second, "PieceInfo")) {
        const uint32_t sourceNumber = host::ObjGetObjNum(host::DictGetElement(sourceXObjects, "KZX1"));
        // The map holds this number only if the object was copied earlier, so the existing copy is
        // referred to and no second one is made. Number 0 means the entry is no numbered object.
        auto copied = objectMap.find(sourceNumber);
        if (sourceNumber != 0 && copied != objectMap.end() && !host::DictKeyExists(second, "Resources")) {
            PDObj xobjects = host::DictNew();
            host::DictSetReference(xobjects, "KZX1", summaryDoc, copied->second);
            PDObj resources = host::DictNew();
            host::DictSetAt(resources, "XObject", xobjects, summaryDoc);
            host::DictSetAt(second, "Resources", resources, summaryDoc);
        }
    }
}

PDObj CAX_PageExtract::DeepCopyObject(PDObj object, std::map<PDObj, bool>& inProgress) {
    return CopyAt(object, inProgress, 0);
}

// Recursion is bounded by kMaxCopyDepth, so hostile nesting cannot exhaust
// the stack; cycles end at the in-progress set.
PDObj CAX_PageExtract::CopyAt(PDObj object, std::map<PDObj, bool>& inProgress, int depth, int32_t* kind) {
    if (!object || depth > kMaxCopyDepth || inProgress.count(object)) return nullptr;
    const int32_t type = host::ObjGetType(object);
    if (kind) *kind = type;
    switch (type) {
        case kObjArray: {
            PathMark mark(inProgress, object);
            PDObj copy = host::ArrayNew();
            const int32_t count = host::ArrayGetCount(object);
            for (int32_t i = 0; i < count; ++i) {
                PDObj element = host::ArrayGetElement(object, i);
                int32_t elementKind = kObjNull;
                PDObj value = CopyAt(element, inProgress, depth + 1, &elementKind);
                if (!value) continue;
                // What a stream copies to is a stream, and only that.
                if (elementKind == kObjStream) {
                    // PDF requires streams to be indirect objects, so a stream cannot sit in the
                    // array itself: it is added to the summary and referred to by number.
                    const uint32_t number = host::PDDocAddIndirectObject(summaryDoc, value);
                    if (!number) continue;
                    if (uint32_t sourceNumber = host::ObjGetObjNum(element)) objectMap[sourceNumber] = number;
                    host::ArrayAddReference(copy, summaryDoc, number);
                } else {
                    host::ArrayAdd(copy, value);
                }
            }
            return copy;
        }
        case kObjDictionary: {
            PathMark mark(inProgress, object);
            PDObj copy = host::DictNew();
            host::ScopedBStr key;
            DictPos position = host::DictGetStartPosition(object);
            while (position) {
                PDObj value = host::DictGetNextElement(object, &position, key.out());
                const std::string name = key.Text();
                // /Parent leads back up the tree, and following it from a page or field would pull
                // its ancestors and their other children into the copy.
                if (!value || EqualsIgnoringCase(name, "Parent")) continue;
                if (PDObj valueCopy = CopyAt(value, inProgress, depth + 1))
                    host::DictSetAt(copy, name.c_str(), valueCopy, summaryDoc);
            }
            return copy;
        }
        case kObjStream: {
            PathMark mark(inProgress, object);
            PDObj sourceDict = host::StreamGetDict(object);
            PDObj dict = CopyAt(sourceDict, inProgress, depth + 1);
            if (!dict) return nullptr;
            PDObj copy = host::StreamNew();
            host::StreamSetData(copy, nullptr, 0, dict);
            // Setting the dictionary with decoded (empty) data drops the
            // filters, which the encoded bytes below still need.
            PDObj copyDict = nullptr;
            for (const char* key : {"Filter", "DecodeParms"})
                if (PDObj value = CopyAt(host::DictGetElement(sourceDict, key), inProgress, depth + 1)) {
                    if (!copyDict) copyDict = host::StreamGetDict(copy);
                    host::DictSetAt(copyDict, key, value, summaryDoc);
                }
            const int32_t size = std::max(host::StreamGetRawSize(object), 0);
            if (size > 0) {
                auto* data = static_cast<uint8_t*>(host::MemAlloc(static_cast<uint64_t>(size), 0));
                if (data) {
                    const int32_t read = host::StreamGetRawData(object, 0, data, size);
                    // The bytes are stored still encoded, as read. A negative count becomes 0, and
                    // the clamp also keeps the length within the buffer.
                    host::StreamSetDataEx(copy, data, std::clamp(read, 0, size), 1, 1);
                }
            }
            // Set last and taken from the copy, so that /Length matches the bytes actually stored
            // even if fewer were read than the source announced.
            host::DictSetInteger(host::StreamGetDict(copy), "Length", host::StreamGetRawSize(copy));
            return copy;
        }
        case kObjReference: {
            PathMark mark(inProgress, object);
            const uint32_t sourceNumber = host::RefGetObjNum(object);
            auto found = objectMap.find(sourceNumber);
            // Source object 12 copied as 40 is entered as 12 to 40, and the next reference to 12
            // gets a reference to 40 without another copy. The entry is made only after the target
            // is complete, so a loop back to it is stopped by the in-progress set and not by this
            // map.
            if (found == objectMap.end()) {
                PDObj target = CopyAt(host::ObjGetDirect(object), inProgress, depth + 1);
                if (!target) return nullptr;
                const uint32_t number = host::PDDocAddIndirectObject(summaryDoc, target);
                if (!number) return nullptr;
                found = objectMap.emplace(sourceNumber, number).first;
            }
            return host::RefNew(summaryDoc, found->second);
        }
        // A simple value is a leaf: it is copied without joining the path.
        default: return host::ObjClone(object, 1);
    }
}

// Returns the first free name, counting from 0: with Fm0 and Fm1 taken, the prefix Fm gives Fm2.
// The name is not reserved, so the caller must add its entry before asking again with the same
// prefix.
std::string CAX_PageExtract::UniqueResourceName(const std::string& prefix, PDObj dictionary) {
    for (int32_t i = 0;; ++i) {
        std::string name = prefix + std::to_string(i);
        if (!host::DictKeyExists(dictionary, name.c_str())) return name;
    }
}

// Null text makes an empty stream to be filled later. Both output pointers are optional and are
// set even if adding the object fails; callers treat a returned number of 0 as that failure.
uint32_t CAX_PageExtract::NewFormStream(PDObj* stream, PDObj* dictionary, const char* text) {
    PDObj s = host::StreamNew();
    PDObj d = host::DictNew();
    const std::string data = text ? text : "";
    host::StreamSetData(s, reinterpret_cast<const uint8_t*>(data.data()), static_cast<int32_t>(data.size()), d);
    if (stream) *stream = s;
    if (dictionary) *dictionary = d;
    return host::PDDocAddIndirectObject(summaryDoc, s);
}

// The fallback covers only a null dictionary or a missing key. If the key exists, whatever name is
// read from it is returned, even an empty one.
std::string CAX_PageExtract::GetNameOr(PDObj dictionary, const char* key, const std::string& fallback) {
    if (!dictionary || !host::DictKeyExists(dictionary, key)) return fallback;
    host::ScopedBStr name;
    host::DictGetName(dictionary, key, name.out());
    return name.Text();
}

}  // namespace annotix
