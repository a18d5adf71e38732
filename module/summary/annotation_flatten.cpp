// Drawing the annotations' normal appearances into the page form, and the
// Caret recolouring on the way.
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/host_strings.h"
#include "model/comment_collect.h"
#include "summary/content_writer.h"
#include "summary/page_extract.h"

namespace annotix {
namespace {

using annotix_sdk::kObjDictionary;
using annotix_sdk::kObjReference;
using annotix_sdk::kObjStream;

// The length test comes first so that b is not read past its end. The casts keep bytes above 127
// from reaching tolower as negative values, which is undefined.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The six characters PDF syntax counts as white space, including the zero byte.
bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool EndsToken(char c) { return IsWhite(c) || std::strchr("()<>[]{}/%", c) != nullptr; }

// The dictionary (or stream) a resources entry lives in, created when absent.
PDObj ChildDict(PDObj parent, const char* key, PDDoc doc) {
    // The entry is read again after it is stored, so the caller gets the dictionary the parent
    // really holds, or null if storing failed.
    if (PDObj existing = host::DictGetDict(parent, key)) return existing;
    host::DictSetAt(parent, key, host::DictNew(), doc);
    return host::DictGetDict(parent, key);
}

// The form's own /XObject dictionary. The copy of a page's resources may
// refer to an /XObject dictionary that the copies of other pages share; the
// appearance names go into a direct copy of it, or every placed form would
// list the appearances of all pages.
PDObj OwnXObjects(PDObj formDict, PDDoc doc) {
    PDObj resources = ChildDict(formDict, "Resources", doc);
    PDObj stored = host::DictGetElement(resources, "XObject");
    if (host::ObjGetType(stored) == kObjReference) {
        PDObj shared = host::ObjGetDirect(stored);
        if (host::ObjGetType(shared) == kObjDictionary) {
            PDObj own = host::DictNew();
            host::ScopedBStr key;
            DictPos position = host::DictGetStartPosition(shared);
            while (position) {
                PDObj value = host::DictGetNextElement(shared, &position, key.out());
                if (PDObj copy = value ? host::ObjClone(value, 1) : nullptr)
                    host::DictSetAt(own, key.Text().c_str(), copy, doc);
            }
            host::DictSetAt(resources, "XObject", own, doc);
        }
    }
    return ChildDict(resources, "XObject", doc);
}

// The normal appearance to draw, or null.
PDObj NormalAppearance(PDObj annot) {
    // /N is either the stream itself or a dictionary with one stream per state, as for check
    // boxes. ObjGetDirect resolves a reference before the type is tested.
    PDObj normal = host::ObjGetDirect(host::DictGetElement(host::DictGetDict(annot, "AP"), "N"));
    const int32_t kind = host::ObjGetType(normal);
    if (kind == kObjStream) return normal;
    if (kind != kObjDictionary) return nullptr;
    const std::string state = CAX_PageExtract::GetNameOr(annot, "AS", "");
    // A named state is final: if it has no stream, no other state is drawn in its place.
    if (!state.empty()) return host::DictGetStream(normal, state.c_str());
    host::ScopedBStr key;
    DictPos position = host::DictGetStartPosition(normal);
    while (position) {
        PDObj value = host::ObjGetDirect(host::DictGetNextElement(normal, &position, key.out()));
        // Without /AS the first stream met in the dictionary's own order is taken, and entries of
        // other types are passed over.
        if (host::ObjGetType(value) == kObjStream) return value;
    }
    return nullptr;
}

// The object number of a value, references resolved; 0 for direct ones.
uint32_t NumberOf(PDObj value) { return host::ObjGetObjNum(host::ObjGetDirect(value)); }

// Whether an optional content group is on in the document's default
// configuration; groups that cannot be told are on.
bool GroupOn(const OptionalContentGroups& groups, PDObj group) {
    const uint32_t number = NumberOf(group);
    if (number == 0) return true;
    if (groups.baseOff) return groups.on.count(number) != 0;
    return groups.off.count(number) == 0;
}

// What a viewer does not show is not drawn either: Hidden (2) and NoView
// (32) annotations, and those on optional content that is off.
// `configuration` gives the document's, read when first asked for.
template <typename Configuration>
bool HiddenInViewers(PDObj annot, Configuration configuration) {
    if (GetAnnotFlags(annot) & (2 | 32)) return true;
    PDObj oc = host::DictGetDict(annot, "OC");
    if (!oc) return false;
    const OptionalContentGroups& config = configuration();
    if (!config.present) return false;
    if (CAX_PageExtract::GetNameOr(oc, "Type", "") != "OCMD") return !GroupOn(config, oc);
    // A membership dictionary: its groups under its policy (AnyOn when unnamed).
    PDObj element = host::ObjGetDirect(host::DictGetElement(oc, "OCGs"));
    std::vector<PDObj> groups;
    if (host::ObjGetType(element) == kObjDictionary) groups.push_back(element);
    const int32_t n = host::ArrayGetCount(host::DictGetArray(oc, "OCGs"));
    for (int32_t i = 0; i < n; ++i) groups.push_back(host::ArrayGetElement(host::DictGetArray(oc, "OCGs"), i));
    if (groups.empty()) return false;
    std::size_t on = 0;
    for (PDObj group : groups) on += GroupOn(config, group) ? 1 : 0;
    const std::string policy = CAX_PageExtract::GetNameOr(oc, "P", "AnyOn");
    if (policy == "AllOn") return on != groups.size();
    if (policy == "AnyOff") return on == groups.size();
    if (policy == "AllOff") return on != 0;
    return on == 0;
}

}  // namespace

const OptionalContentGroups& CAX_PageExtract::ContentGroups() {
    if (contentGroups) return *contentGroups;
    contentGroups.emplace();
    PDObj config = host::DictGetDict(host::DictGetDict(host::PDDocGetRoot(sourceDoc), "OCProperties"), "D");
    if (!config) return *contentGroups;
    contentGroups->present = true;
    contentGroups->baseOff = GetNameOr(config, "BaseState", "ON") == "OFF";
    for (auto [key, into] : {std::pair{"ON", &contentGroups->on}, std::pair{"OFF", &contentGroups->off}}) {
        PDObj array = host::DictGetArray(config, key);
        const int32_t n = host::ArrayGetCount(array);
        for (int32_t i = 0; i < n; ++i)
            if (const uint32_t number = NumberOf(host::ArrayGetElement(array, i))) into->insert(number);
    }
    return *contentGroups;
}

void CAX_PageExtract::FlattenAnnotations(PDObj sourcePage, std::string& formText, PDObj formDict) {
    PDObj annots = host::DictGetArray(sourcePage, "Annots");
    const int32_t count = host::ArrayGetCount(annots);
    flatteningForm = formDict;
    flatteningXObjects = nullptr;
    struct Done {
        CAX_PageExtract& extract;
        ~Done() { extract.flatteningForm = extract.flatteningXObjects = nullptr; }
    } done{*this};
    for (int32_t i = 0; i < count; ++i) {
        PDObj annot = host::ObjGetDirect(host::ArrayGetElement(annots, i));
        if (host::ObjGetType(annot) != kObjDictionary) continue;
        const std::string subtype = GetNameOr(annot, "Subtype", "");
        if (EqualsIgnoringCase(subtype, "Popup")) continue;
        if (host::DictGetDict(annot, "IRT") && GetNameOr(annot, "RT", "R") == "R") continue;
        if (HiddenInViewers(annot, [this]() -> const OptionalContentGroups& { return ContentGroups(); })) continue;

        PDObj appearance = NormalAppearance(annot);
        if (!appearance) continue;
        PDObj appearanceDict = host::StreamGetDict(appearance);
        // A box, like /Rect, may name any two opposite corners; viewers
        // draw an appearance whose box is given the other way round.
        FloatRect bbox{};
        host::DictGetRect(&bbox, appearanceDict, "BBox");
        host::RectNormalize(&bbox);
        if (!(bbox.left < bbox.right && bbox.bottom < bbox.top)) continue;
        Matrix matrix{};
        host::DictGetMatrix(&matrix, appearanceDict, "Matrix");
        // /Rect may name any two opposite corners.
        FloatRect rect{};
        host::DictGetRect(&rect, annot, "Rect");
        host::RectNormalize(&rect);
        PDObj colour = EqualsIgnoringCase(subtype, "Caret") ? host::DictGetArray(annot, "C") : nullptr;
        DrawAppearance(appearance, rect, bbox, matrix, formText, formDict, colour);
    }
}

void CAX_PageExtract::DrawAppearance(PDObj appearance, const FloatRect& rect, const FloatRect& bbox,
                                     const Matrix& matrix, std::string& formText, PDObj formDict, PDObj colour) {
    std::vector<float> numbers;
    std::string operands;
    for (int32_t i = 0, n = colour ? host::ArrayGetCount(colour) : 0; i < n; ++i) {
        numbers.push_back(host::ArrayGetNumber(colour, i));
        operands += FormatNumber(numbers.back()) + " ";
    }
    // Streams are indirect objects; one the host made up has no number and
    // is copied each time. A Caret's copy is decoded and recoloured: Carets
    // share it when their colours are written alike, or when the colour
    // rewrites nothing (kept under no operands, as for an empty /C).
    const uint32_t source = host::ObjGetObjNum(appearance);
    auto key = std::make_tuple(source, colour != nullptr, operands);
    uint32_t number = 0;
    if (source) {
        auto drawn = drawnAppearances.find(key);
        if (drawn == drawnAppearances.end() && colour && !operands.empty()) {
            drawn = drawnAppearances.find(std::make_tuple(source, true, std::string()));
            if (drawn != drawnAppearances.end()) {
                std::string text = ReadStreamText(appearance);
                if (RecolorCaretAppearance(text, numbers)) drawn = drawnAppearances.end();
            }
        }
        if (drawn != drawnAppearances.end()) number = drawn->second;
    }
    PDObj copy = nullptr;
    if (!number) {
        std::map<PDObj, bool> inProgress;
        copy = DeepCopyObject(appearance, inProgress);
        if (host::ObjGetType(copy) != kObjStream) return;
        if (colour) {
            std::string text = ReadStreamText(copy);
            if (!RecolorCaretAppearance(text, numbers)) std::get<2>(key).clear();
            SetStreamText(copy, std::move(text));
        }
        PDObj copyDict = host::StreamGetDict(copy);
        if (!copyDict) return;
        host::DictSetName(copyDict, "Type", "XObject");
        host::DictSetName(copyDict, "Subtype", "Form");
    }

    const bool flattening = formDict != nullptr && formDict == flatteningForm;
    PDObj xobjects = flattening && flatteningXObjects ? flatteningXObjects : OwnXObjects(formDict, summaryDoc);
    if (!xobjects) return;
    if (flattening) flatteningXObjects = xobjects;
    int32_t& next = nextAppearanceName[xobjects];
    std::string name;
    for (;; ++next) {
        name = "KZXO" + std::to_string(next);
        if (!host::DictKeyExists(xobjects, name.c_str())) break;
    }
    if (!number) {
        number = host::PDDocAddIndirectObject(summaryDoc, copy);
        if (!number) return;
        if (source) drawnAppearances.emplace(key, number);
    }
    ++next;
    host::DictSetReference(xobjects, name.c_str(), summaryDoc, number);

    FloatRect transformed{};
    host::MatrixTransformRect(&transformed, &matrix, &bbox);
    Matrix m{1, 0, 0, 1, 0, 0};
    host::MatrixRectToRect(&m, &rect, &transformed);
    formText += "q " + FormatNumber(m.a) + " 0 0 " + FormatNumber(m.d) + " " + FormatNumber(m.e) + " " +
                FormatNumber(m.f) + " cm /" + name + " Do Q\n";
}

// Only whole operator tokens are rewritten: a plain substring search would
// also hit the "g" of "rg" or letters inside names and corrupt the content.
bool CAX_PageExtract::RecolorCaretAppearance(std::string& content, const std::vector<float>& colour) {
    if (content.empty()) return false;
    const char* stroke = nullptr;
    const char* fill = nullptr;
    switch (colour.size()) {
        case 1: stroke = "G", fill = "g"; break;
        case 3: stroke = "RG", fill = "rg"; break;
        case 4: stroke = "K", fill = "k"; break;
        default: return false;
    }
    std::string operands = FormatNumber(colour[0]);
    for (std::size_t i = 1; i < colour.size(); ++i) operands += " " + FormatNumber(colour[i]);

    // Each operator's pass writes a new text in one go: replacing in place
    // moved the rest of the text at every hit, which made an appearance of
    // many colour changes cost its size times their number.
    bool changed = false;
    for (const char* op : {stroke, fill}) {
        const std::size_t length = std::strlen(op);
        const std::string replacement = operands + " " + op;
        std::string out;
        std::size_t copied = 0;  // content before this is in `out`
        for (std::size_t hit = content.find(op); hit != std::string::npos; hit = content.find(op, hit + 1)) {
            const bool starts = hit == 0 || IsWhite(content[hit - 1]);
            const bool ends = hit + length == content.size() || EndsToken(content[hit + length]);
            if (!starts || !ends) continue;
            // The operands end at the previous operator, which ends in a letter.
            std::size_t start = hit;
            while (start > copied) {
                const char c = content[start - 1];
                if (c != ' ' && c != '.' && !std::isdigit(static_cast<unsigned char>(c))) break;
                --start;
            }
            while (start < hit && content[start] == ' ') ++start;
            changed = changed || content.compare(start, hit + length - start, replacement) != 0;
            if (out.empty()) out.reserve(content.size());
            out.append(content, copied, start - copied);
            out += replacement;
            copied = hit + length;
        }
        if (copied == 0) continue;
        out.append(content, copied, std::string::npos);
        content = std::move(out);
    }
    return changed;
}

}  // namespace annotix
