// Places a page of the source document onto a page of the summary document
// as one form XObject ("P1") with the appearances of its annotations drawn
// in, fitted into a target rectangle, centred, turned by its /Rotate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "annotix/host_types.h"

namespace annotix {

// The source document's default optional content configuration: its base
// state and the groups it turns on and off, by object number.
struct OptionalContentGroups {
    bool present = false;
    bool baseOff = false;
    std::set<uint32_t> on, off;
};

class CAX_PageExtract {
public:
    // Also copies the inherited resources of the source page tree's root.
    CAX_PageExtract(PDDoc sourceDoc, PDDoc summaryDoc);
    virtual ~CAX_PageExtract();
    CAX_PageExtract(const CAX_PageExtract&) = delete;
    CAX_PageExtract& operator=(const CAX_PageExtract&) = delete;

    void SetTargetRect(const FloatRect& rect);
    // Draws source page sourcePageIndex onto summaryPage and writes the
    // matrix used; false (nothing drawn) for an index out of range.
    bool PlaceSourcePage(PDObj summaryPage, int32_t sourcePageIndex, Matrix* placement);
    // The most a page's content may come to, its streams joined: as much as
    // one stream may decode to. A page beyond it cannot be placed without
    // losing its content, and the summary fails instead (nothing is
    // written); its pieces are read no further than that.
    static constexpr std::size_t kMaxContentSize = std::size_t{256} << 20;
    // A page placed so far had more content than that.
    bool ContentTooLarge() const { return contentTooLarge; }

    // Deep copy into the summary document, each indirect object once per run.
    // Null at the point where a cycle closes or nesting gets too deep.
    PDObj DeepCopyObject(PDObj object, std::map<PDObj, bool>& inProgress);
    static std::string UniqueResourceName(const std::string& prefix, PDObj dictionary);
    uint32_t NewFormStream(PDObj* stream, PDObj* dictionary, const char* text);
    static std::string GetNameOr(PDObj dictionary, const char* key, const std::string& fallback);

    // Draws the normal appearances of the page's annotations into the form:
    // formText is the form's content, stored by the caller.
    void FlattenAnnotations(PDObj sourcePage, std::string& formText, PDObj formDict);
    // Appends the drawing of one appearance to formText, the form's content;
    // an appearance drawn before (for another comment) draws its first copy.
    void DrawAppearance(PDObj appearance, const FloatRect& rect, const FloatRect& bbox, const Matrix& matrix,
                        std::string& formText, PDObj formDict, PDObj colour);
    // Rewrites the operands of the colour operators matching the colour's
    // component count (G/g, RG/rg, K/k); nothing for other counts. True
    // when the text changed.
    static bool RecolorCaretAppearance(std::string& content, const std::vector<float>& colour);

    // Objects nested deeper than this are not copied; readers give up not
    // far beyond twice this depth.
    static constexpr int kMaxCopyDepth = 128;

    const std::map<uint32_t, uint32_t>& ObjectMap() const { return objectMap; }

private:
    // `kind`, when given, receives the type of the object copied.
    PDObj CopyAt(PDObj object, std::map<PDObj, bool>& inProgress, int depth, int32_t* kind = nullptr);
    void CopyPageResources(PDObj sourcePage, PDObj formDict);
    // The page's content for the form, wrapped in q and Q; false (text left
    // as it is) for a page without /Contents.
    bool CopyPageContents(PDObj sourcePage, std::string& text);
    void FixPieceInfoForms(PDObj formDict, PDObj sourcePage);
    FloatRect SourceBox(PDObj sourcePage);
    int32_t PageRotation(PDObj sourcePage);
    const OptionalContentGroups& ContentGroups();

    PDDoc sourceDoc;
    PDDoc summaryDoc;
    FloatRect targetRect{};
    std::map<uint32_t, uint32_t> objectMap;
    // Per XObject dictionary of a placed page: the index after the last
    // appearance name given out. Names are only ever added there, so the
    // first free name is never below it, and the search need not start at
    // 0 for every annotation of a page.
    std::map<PDObj, int32_t> nextAppearanceName;
    // While a page's annotations are flattened: its form and the form's own
    // XObject dictionary once the first appearance has found it, so that
    // every further appearance of the page does not look it up again.
    PDObj flatteningForm = nullptr;
    PDObj flatteningXObjects = nullptr;
    // The page form each source page got at its first placement: its
    // continuation pages draw the same form rather than a new copy of the
    // page and of every appearance on it.
    struct PlacedForm {
        uint32_t number = 0;
        FloatRect box{};
    };
    std::map<int32_t, PlacedForm> placedForms;
    bool contentTooLarge = false;
    // The /Rotate each page tree node above a placed page gives (its own or
    // its nearest ancestor's): pages under a deep tree walk it once.
    std::map<PDObj, int32_t> inheritedRotation;
    // The form each source appearance became, by its object number and, for
    // a recoloured Caret, the colour's operands: comments that share an
    // appearance draw one copy of it.
    std::map<std::tuple<uint32_t, bool, std::string>, uint32_t> drawnAppearances;
    // The copy of the source page tree's /Resources: the host may move it
    // from the summary's /Pages to the pages created later.
    uint32_t inheritedResources = 0;
    // Read at the first annotation that names optional content: looking
    // each group up in the configuration's arrays again would cost their
    // length for every annotation.
    std::optional<OptionalContentGroups> contentGroups;
};

// The placement matrix fitting box (rotated by `rotation`) into target.
Matrix ComputePlacementMatrix(const FloatRect& target, const FloatRect& box, int32_t rotation);

// The decoded data of a stream; empty when it has none or cannot be decoded.
std::string ReadStreamText(PDObj stream);
// Appends the decoded data; false, appending nothing, when the text would
// come to more than `ceiling` bytes with it.
bool AppendStreamText(PDObj stream, std::string& text, std::size_t ceiling = SIZE_MAX);
void SetStreamText(PDObj stream, std::string text);

}  // namespace annotix
