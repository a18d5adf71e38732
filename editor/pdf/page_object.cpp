/*
 * Works out how a PDF page is shown: its visible box, its rotation and the matrix from page space
 * to the display. Load reads these once, taking entries the page lacks from its ancestors through
 * Inheritable, and the size and matrix methods then answer from the stored box and rotation.
 * Inheritable keeps ancestors' results in the document's state, shared by its pages. A page whose
 * document is no longer live reports zero size and the identity matrix.
 */
#include "pdf/page_object.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include <qpdf/QPDF.hh>

#include "pdf/document_state.h"
#include "pdf/geometry.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_values.h"

namespace editor {
namespace {

constexpr FloatRect kLetter{0, 0, 612, 792};

// Multiples of 90 only; anything else is shown unrotated.
int NormalizedRotation(QPDFObjectHandle value) {
    double d = 0;
    if (!NumberOf(value, d) || !std::isfinite(d)) return 0;
    // The remainder keeps the sign, so -90 becomes 270 below; 450 gives 90, and 45 gives 0.
    const long long r = static_cast<long long>(std::fmod(std::trunc(d), 360.0));
    const long long positive = r < 0 ? r + 360 : r;
    return positive % 90 == 0 ? static_cast<int>(positive) : 0;
}

}  // namespace

bool PageObject::Load(PdfDocument* doc, QPDFObjectHandle page) {
    // Cleared before the checks, so a failed load leaves no trace of an earlier page.
    doc_ = nullptr;
    page_ = QPDFObjectHandle();
    box_ = {};
    rotation_ = 0;
    if (!PdfDocument::IsLive(doc) || !IsDictionary(page)) return false;
    // The cache in Inheritable is keyed by object number, which means nothing across documents.
    if (page.isIndirect() && page.getOwningQPDF() != &doc->Qpdf()) return false;
    // Both are set before the first Inheritable call, which starts from them.
    doc_ = doc;
    page_ = page;

    FloatRect media = kLetter;
    if (!ReadBox(Inheritable("/MediaBox"), media) || geometry::IsEmpty(media)) media = kLetter;
    box_ = media;
    FloatRect crop{};
    if (ReadBox(Inheritable("/CropBox"), crop)) {
        // A crop box reaching past the media box is cut to it; one wholly outside is ignored.
        const FloatRect visible = geometry::Intersect(crop, media);
        if (!geometry::IsEmpty(visible)) box_ = visible;
    }
    rotation_ = NormalizedRotation(Inheritable("/Rotate"));
    return true;
}

PdfDocument* PageObject::Document() const { return PdfDocument::IsLive(doc_) ? doc_ : nullptr; }

QPDFObjectHandle PageObject::Inheritable(const std::string& key) const {
    PdfDocument* doc = Document();
    if (doc == nullptr || key.empty()) return {};
    std::map<QPDFObjGen, QPDFObjectHandle>& known = doc->State().inherited[key];
    std::vector<QPDFObjGen> walked;
    std::set<QPDFObjGen> seen;
    QPDFObjectHandle found;
    QPDFObjectHandle node = page_;
    // A chain of direct nodes is as deep as the file nests them; indirect
    // ones are walked once for all pages below them.
    for (int direct = 0; direct < kMaxDirectDepth && IsDictionary(node);) {
        if (node.isIndirect()) {
            const QPDFObjGen id = node.getObjGen();
            if (auto cached = known.find(id); cached != known.end()) {
                found = cached->second;
                break;
            }
            if (!seen.insert(id).second) break;  // a /Parent loop
            // The page's own id is left out, so only results for its ancestors are stored.
            if (node.getObjectPtr() != page_.getObjectPtr()) walked.push_back(id);
        } else {
            ++direct;
        }
        QPDFObjectHandle value = ValueOf(node, key);
        if (value.isInitialized()) {
            found = value;
            break;
        }
        node = ValueOf(node, "/Parent");
    }
    // An uninitialised result is stored too, so a missing key is not searched for again above
    // these nodes.
    for (const QPDFObjGen& id : walked) known.emplace(id, found);
    return found;
}

float PageObject::Width() const {
    if (Document() == nullptr) return 0;
    return rotation_ == 90 || rotation_ == 270 ? box_.top - box_.bottom : box_.right - box_.left;
}

float PageObject::Height() const {
    if (Document() == nullptr) return 0;
    return rotation_ == 90 || rotation_ == 270 ? box_.right - box_.left : box_.top - box_.bottom;
}

Matrix PageObject::DisplayMatrix() const {
    if (Document() == nullptr) return geometry::kIdentity;
    const float w = box_.right - box_.left;
    const float h = box_.top - box_.bottom;
    // Turning the page clockwise by the rotation, then moving it back to
    // the first quadrant.
    Matrix turn = geometry::kIdentity;
    switch (rotation_) {
        case 90: turn = {0, -1, 1, 0, 0, w}; break;
        case 180: turn = {-1, 0, 0, -1, w, h}; break;
        case 270: turn = {0, 1, -1, 0, h, 0}; break;
        default: break;
    }
    // The box's corner goes to the origin first, as the offsets in turn assume. At 90 with a 612
    // by 792 box, (0, 0) lands on (0, 612) and (612, 0) on (0, 0).
    return geometry::Concat(geometry::Translation(-box_.left, -box_.bottom), turn);
}

}  // namespace editor
