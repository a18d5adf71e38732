// Font maps: the fonts of one document, each with its font dictionary in
// that document and the glyphs generated content has used, so that saving
// can embed a subset of each. A document has one map from its first
// PDDocGetFontMap until it is closed (ForgetDocument); the FontMap and
// HostFont handles are the addresses of the objects below and are checked
// before use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjGen.hh>

#include "text/font_face.h"

namespace editor {
class PdfDocument;
}

namespace editor::text {

class FontMap;

struct UsedGlyph {
    uint32_t glyph = 0;
    std::u32string text;  // what it was generated from; empty when unknown
};

struct MapFont {
    FontMap* map = nullptr;
    int index = 0;
    std::shared_ptr<const FontFace> face;
    std::string lang;          // fontconfig language that chose it and its fallbacks
    std::string family;        // the name it was asked for, for fallback searches
    std::string resourceName;  // "AXF1", unique within the map
    QPDFObjGen dict;           // the Type0 font dictionary, indirect in the document
    // Made by the first embedding and refilled by later ones.
    QPDFObjGen descendant, descriptor, fontFile, toUnicode;
    std::map<uint32_t, UsedGlyph> used;  // by code

    // Records a glyph content shows, with the text it stands for.
    void Use(uint32_t glyph, std::u32string_view text);
    // Whether Use would change nothing for the glyph, whatever its text:
    // callers can then leave finding that text.
    bool Named(uint32_t glyph) const { return NamedCode(face->Code(glyph)); }
    // The same by the glyph's code.
    bool NamedCode(uint32_t code) const { return code < named_.size() && named_[code] != 0; }

private:
    // Codes below 2^16 whose glyph is recorded with its text: nothing
    // more can change for them (content records every glyph it writes).
    // A byte each: content asks for every glyph it writes.
    std::vector<uint8_t> named_;
};

class FontMap {
public:
    FontMap(PdfDocument* doc, unsigned long long qpdfId);
    FontMap(const FontMap&) = delete;
    FontMap& operator=(const FontMap&) = delete;

    PdfDocument* Document() const { return doc_; }
    unsigned long long QpdfId() const { return qpdfId_; }
    // Unique in the process, never reused by a later map at the same
    // address; with the generation, what layouts may be remembered by.
    uint64_t Serial() const { return serial_; }
    // Changes whenever a face is added or fallback answers are forgotten,
    // the only ways the same text could lay out differently.
    uint64_t Generation() const { return generation_; }

    // The index of the face the name stands for, added when new; a repeat
    // is a look-up. -1 when no installed face answers to the name.
    int AddFont(const std::string& faceName, int32_t charset);
    int AddFace(const FaceKey& key, const std::string& family, const std::string& lang);
    MapFont* Font(int index) const;
    const std::vector<std::unique_ptr<MapFont>>& Fonts() const { return fonts_; }

    // A font of this map that has `c`, for text in font `primary`; found
    // through fontconfig and added once. -1 when no installed face has it.
    int FallbackFor(int primary, char32_t c);

private:
    PdfDocument* doc_;
    unsigned long long qpdfId_;
    uint64_t serial_;
    uint64_t generation_ = 0;
    std::vector<std::unique_ptr<MapFont>> fonts_;
    std::map<FaceKey, int> byFace_;
    std::unordered_map<std::string, int> byName_;  // "charset:lower-case name"
    struct LastFont {
        std::string face;
        int32_t charset = 0;
        const char* interfaceLanguage = nullptr;  // HostLanguage::code, one per language
        int index = -1;
    };
    LastFont last_;
    std::map<std::pair<int, char32_t>, int> fallbacks_;
};

// The document's map, made on first use; null when the document is not
// open. A map whose document has gone is dropped here.
FontMap* MapOfDocument(PdfDocument* doc);
// The map if one exists, without making one.
FontMap* ExistingMap(PdfDocument* doc);
// Null for null and for handles that are no live map or font.
FontMap* LiveMap(const void* handle);
MapFont* LiveFont(const void* handle);

// For the editor's document close: the document's map and fonts go.
void ForgetDocument(PdfDocument* doc);

// The fontconfig language of a GDI character set (128 Shift-JIS gives
// "ja"); for the others, the host's interface language.
std::string LanguageForCharset(int32_t charset);

}  // namespace editor::text
