#include "text/font_map.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include <qpdf/QPDF.hh>

#include "app/application.h"
#include "pdf/pdf_document.h"

namespace editor::text {
namespace {

// A document has few faces; a text that asks for thousands of distinct
// fallbacks is hostile, and the rest of it shows in the faces it has.
constexpr std::size_t kMaxFonts = 64;
constexpr std::size_t kMaxFallbackEntries = 1 << 16;

struct Maps {
    std::unordered_map<const PdfDocument*, std::unique_ptr<FontMap>> byDocument;
    std::unordered_set<const void*> liveMaps;
    std::unordered_set<const void*> liveFonts;
};

// Never destroyed: documents may be closed from other statics at exit.
Maps& M() {
    static auto* maps = new Maps;
    return *maps;
}

void Drop(const PdfDocument* doc) {
    Maps& m = M();
    auto it = m.byDocument.find(doc);
    if (it == m.byDocument.end()) return;
    for (const auto& font : it->second->Fonts()) m.liveFonts.erase(font.get());
    m.liveMaps.erase(it->second.get());
    m.byDocument.erase(it);
}

// The address of a closed document may come back for a new one: a map is
// its document's only while qpdf's object is the one it was made for.
bool StillValid(const FontMap& map) {
    return PdfDocument::IsLive(map.Document()) && map.Document()->Qpdf().getUniqueId() == map.QpdfId();
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

FontMap::FontMap(PdfDocument* doc, unsigned long long qpdfId) : doc_(doc), qpdfId_(qpdfId) {
    static uint64_t next = 0;
    serial_ = ++next;
}

void MapFont::Use(uint32_t glyph, std::u32string_view text) {
    const uint32_t code = face->Code(glyph);
    constexpr uint32_t kMarked = 1 << 16;
    if (code < named_.size() && named_[code]) return;
    auto it = used.find(code);
    if (it == used.end()) {
        it = used.emplace(code, UsedGlyph{glyph, std::u32string(text)}).first;
    } else if (it->second.text.empty() && !text.empty()) {
        // The first text a glyph was made from names it; a later cluster
        // that gave no text of its own does not erase it.
        it->second.text = text;
    }
    if (code < kMarked && !it->second.text.empty()) {
        if (named_.size() <= code) named_.resize(std::max<std::size_t>(code + 1, 256));
        named_[code] = 1;
    }
}

std::string LanguageForCharset(int32_t charset) {
    switch (charset) {
        case 128: return "ja";
        case 129: return "ko";
        case 134: return "zh-cn";
        case 136: return "zh-tw";
        case 161: return "el";
        case 177: return "he";
        case 178: return "ar";
        case 204: return "ru";
        default: break;
    }
    std::string code;
    try {
        code = Lower(Application::Instance().Language().code);
    } catch (...) {
        code.clear();
    }
    for (char& c : code)
        if (c == '_') c = '-';
    return code.empty() ? std::string("en") : code;
}

int FontMap::AddFont(const std::string& faceName, int32_t charset) {
    // The module asks for its face before every text it lays out: the last
    // answer serves again for the same name and character set while the
    // interface language (which the language of most character sets
    // follows) is the one it was found in. Answers never change.
    const char* interfaceLanguage = Application::Instance().Language().code;
    if (last_.index >= 0 && last_.interfaceLanguage == interfaceLanguage && last_.charset == charset &&
        last_.face == faceName)
        return last_.index;
    const std::string lang = LanguageForCharset(charset);
    const std::string key = lang + ":" + Lower(faceName);
    int index = -1;
    if (auto it = byName_.find(key); it != byName_.end()) {
        index = it->second;
    } else {
        if (std::optional<FaceKey> face = FindFace(faceName)) index = AddFace(*face, faceName, lang);
        // Only answers are kept: a failure may be the map being full.
        if (index >= 0) byName_.emplace(key, index);
    }
    if (index >= 0) last_ = LastFont{faceName, charset, interfaceLanguage, index};
    return index;
}

int FontMap::AddFace(const FaceKey& key, const std::string& family, const std::string& lang) {
    if (auto it = byFace_.find(key); it != byFace_.end()) return it->second;
    if (fonts_.size() >= kMaxFonts || !StillValid(*this)) return -1;
    std::shared_ptr<const FontFace> face = FontFace::Load(key);
    if (!face) return -1;

    auto font = std::make_unique<MapFont>();
    font->map = this;
    font->index = static_cast<int>(fonts_.size());
    font->face = face;
    font->lang = lang;
    font->family = family;
    font->resourceName = "AXF" + std::to_string(font->index + 1);
    // A font dictionary from the start, so that content can name it; the
    // descendant font and the subset come at saving.
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
    dict.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + face->PostScriptName()));
    dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    font->dict = doc_->Qpdf().makeIndirectObject(dict).getObjGen();

    M().liveFonts.insert(font.get());
    fonts_.push_back(std::move(font));
    byFace_.emplace(key, fonts_.back()->index);
    ++generation_;
    return fonts_.back()->index;
}

MapFont* FontMap::Font(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fonts_.size()) return nullptr;
    return fonts_[static_cast<std::size_t>(index)].get();
}

int FontMap::FallbackFor(int primary, char32_t c) {
    MapFont* base = Font(primary);
    if (base == nullptr) return -1;
    auto [it, fresh] = fallbacks_.try_emplace({primary, c}, -1);
    if (!fresh) return it->second;
    // Fonts already in the map come first: a text mixing scripts then
    // needs as few fonts as it can.
    for (const auto& font : fonts_)
        if (font.get() != base && font->face->Glyph(c) != 0) return it->second = font->index;
    int index = -1;
    if (std::optional<FaceKey> key = FindFallback(base->family, base->lang, c))
        index = AddFace(*key, base->family, base->lang);
    if (fallbacks_.size() > kMaxFallbackEntries) {
        fallbacks_.clear();
        ++generation_;
        return index;
    }
    return fallbacks_[{primary, c}] = index;
}

FontMap* MapOfDocument(PdfDocument* doc) {
    if (FontMap* existing = ExistingMap(doc)) return existing;
    if (!PdfDocument::IsLive(doc)) return nullptr;
    // Documents closed without ForgetDocument (a window's, at the editor's
    // reset) leave their maps behind; a new map is the time to drop them.
    std::vector<const PdfDocument*> stale;
    for (const auto& [owner, map] : M().byDocument)
        if (!StillValid(*map)) stale.push_back(owner);
    for (const PdfDocument* owner : stale) Drop(owner);
    auto map = std::make_unique<FontMap>(doc, doc->Qpdf().getUniqueId());
    FontMap* raw = map.get();
    M().liveMaps.insert(raw);
    M().byDocument.emplace(doc, std::move(map));
    return raw;
}

FontMap* ExistingMap(PdfDocument* doc) {
    Maps& m = M();
    auto it = m.byDocument.find(doc);
    if (it == m.byDocument.end()) return nullptr;
    if (StillValid(*it->second)) return it->second.get();
    Drop(doc);
    return nullptr;
}

FontMap* LiveMap(const void* handle) {
    if (handle == nullptr || M().liveMaps.count(handle) == 0) return nullptr;
    auto* map = static_cast<FontMap*>(const_cast<void*>(handle));
    if (StillValid(*map)) return map;
    Drop(map->Document());
    return nullptr;
}

MapFont* LiveFont(const void* handle) {
    if (handle == nullptr || M().liveFonts.count(handle) == 0) return nullptr;
    auto* font = static_cast<MapFont*>(const_cast<void*>(handle));
    return LiveMap(font->map) != nullptr ? font : nullptr;
}

void ForgetDocument(PdfDocument* doc) { Drop(doc); }

}  // namespace editor::text
