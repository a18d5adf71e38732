// Installed font faces: found with fontconfig, read once per process with
// FreeType and HarfBuzz, shared by every font map. Faces are immutable
// after loading; one thread uses them (the host's user-interface thread).
#pragma once

#include <climits>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <hb.h>

namespace editor::text {

struct FaceKey {
    std::string file;
    int index = 0;  // the face within a collection
    auto operator<=>(const FaceKey&) const = default;
};

// How a face's glyphs are stored decides how it is embedded: TrueType
// outlines keep their glyph ids as codes; a CID-keyed CFF face is shown by
// CID, which its charset maps to whatever glyph ids a subset gives them.
enum class Outlines { TrueType, CidKeyedCff, NameKeyedCff };

struct FaceDescriptor {
    int bbox[4] = {0, 0, 0, 0};  // font units
    double italicAngle = 0;
    int capHeight = 0;  // font units
    bool fixedPitch = false;
    bool italic = false;
    std::string registry = "Adobe";  // CIDSystemInfo of a CID-keyed face
    std::string ordering = "Identity";
    int supplement = 0;
};

// What HarfBuzz gives a left-to-right Latin run of printable ASCII
// (U+0020 to U+007E) in one face and language, for faces where that is one
// glyph per character whose advance depends on the next character only
// (kerning pairs; no ligature, mark or contextual rule touches them).
struct AsciiRuns {
    static constexpr char32_t kFirst = 0x20;
    static constexpr int kCount = 95;
    static constexpr int kEnd = kCount;  // "next" index of a run's last character

    uint32_t glyph[kCount];
    // Font units, before the next character or at the run's end; kShaped
    // for pairs HarfBuzz does more with, whose runs it shapes itself.
    int32_t advance[kCount][kCount + 1];
    static constexpr int32_t kShaped = INT32_MIN;
};

// Left-to-right Latin runs with characters beyond ASCII, in one face and
// language, built on the face's ASCII runs: each such character is checked
// against HarfBuzz when first met (one glyph, its own, moved along the
// baseline only, and runs of it among ASCII text coming out as their pairs
// say), and each pair with one is shaped when first needed.
class LatinRuns {
public:
    LatinRuns(hb_font_t* font, hb_language_t language, const AsciiRuns& ascii)
        : font_(font), language_(language), ascii_(ascii) {}

    // The glyphs and advances (font units) HarfBuzz gives the run; false
    // when it must shape the run itself.
    bool Run(const char32_t* text, std::size_t count, uint32_t* glyphs, int32_t* advances);

private:
    struct Single {
        bool plain = false;
        uint32_t glyph = 0;
        int32_t end = 0;  // the advance at a run's end
    };
    const Single& Of(char32_t c);
    Single Measure(char32_t c) const;
    bool Agrees(char32_t c, const Single& single);
    // The first one's advance before the second; AsciiRuns::kShaped when
    // HarfBuzz does more with the pair.
    int32_t Pair(char32_t a, const Single& first, char32_t b, const Single& second);

    // What is checked and kept is bounded: runs beyond it are shaped by
    // HarfBuzz, as they would be without this.
    static constexpr int kMaxChecked = 512;
    static constexpr std::size_t kMaxPairs = 1 << 16;

    hb_font_t* font_;
    hb_language_t language_;
    const AsciiRuns& ascii_;
    int checked_ = 0;  // characters beyond ASCII checked so far
    std::unordered_map<char32_t, Single> singles_;
    std::unordered_map<uint64_t, int32_t> pairs_;
};

class FontFace {
public:
    // One object per file and face index for the whole process; null when
    // the file is no scalable font with TrueType or CFF outlines.
    static std::shared_ptr<const FontFace> Load(const FaceKey& key);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FaceKey& Key() const { return key_; }
    hb_face_t* Face() const { return face_; }
    hb_font_t* Shaper() const { return font_; }  // scaled to font units
    unsigned Upem() const { return upem_; }
    Outlines Kind() const { return kind_; }
    const std::string& PostScriptName() const { return psName_; }
    const FaceDescriptor& Descriptor() const { return descriptor_; }

    // Font units; the descender is negative.
    int Ascender() const { return ascender_; }
    int Descender() const { return descender_; }
    int LineGap() const { return lineGap_; }

    // 0 when the face has no glyph for the character.
    uint32_t Glyph(char32_t c) const {
        if (c < glyphs_.size() && glyphs_[c] != kUnknownGlyph) return glyphs_[c];
        return LookUpGlyph(c);
    }
    int32_t Advance(uint32_t glyph) const;
    // Whether every printable ASCII character (U+0020 to U+007E) has a glyph.
    bool HasPrintableAscii() const {
        if (printableAscii_ < 0) {
            printableAscii_ = 1;
            for (char32_t c = 0x20; c < 0x7F; ++c)
                if (Glyph(c) == 0) printableAscii_ = 0;
        }
        return printableAscii_ != 0;
    }
    // The glyph's width in thousandths of the font size, as /W states it.
    double Width1000(uint32_t glyph) const {
        if (glyph < widths_.size() && widths_[glyph] >= 0) return widths_[glyph];
        return LookUpWidth1000(glyph);
    }
    // The character code content selects the glyph with (Identity-H).
    uint32_t Code(uint32_t glyph) const { return kind_ != Outlines::CidKeyedCff ? glyph : Cid(glyph); }

    // The ASCII runs of the face in `language`, made and checked against
    // HarfBuzz on first use; null when the face does more with them than
    // AsciiRuns can say.
    const AsciiRuns* Ascii(hb_language_t language) const;
    // The same for Latin runs beyond ASCII; null where Ascii is.
    LatinRuns* Latin(hb_language_t language) const;

private:
    FontFace() = default;

    // Content asks these for every glyph it writes: the remembered answers
    // are read inline, and these fill them.
    static constexpr uint32_t kUnknownGlyph = 0xFFFFFFFF;
    uint32_t LookUpGlyph(char32_t c) const;
    double LookUpWidth1000(uint32_t glyph) const;
    uint32_t Cid(uint32_t glyph) const;

    FaceKey key_;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    void* ft_ = nullptr;  // FT_Face over blob_'s bytes, for the CFF charset
    unsigned upem_ = 1000;
    Outlines kind_ = Outlines::TrueType;
    std::string psName_;
    FaceDescriptor descriptor_;
    int ascender_ = 0;
    int descender_ = 0;
    int lineGap_ = 0;
    // Width1000 by glyph, filled as glyphs are asked for (negative: not
    // yet); content generation asks for every glyph it writes.
    mutable std::vector<double> widths_;
    mutable std::vector<uint32_t> glyphs_;  // Glyph below U+0800, filled as asked
    mutable int printableAscii_ = -1;       // HasPrintableAscii, -1 until asked
    mutable std::vector<std::pair<hb_language_t, std::unique_ptr<const AsciiRuns>>> ascii_;
    mutable std::vector<std::pair<hb_language_t, std::unique_ptr<LatinRuns>>> latin_;
};

// The installed face a family name stands for, through fontconfig's
// aliases ("Helvetica" gives a metric-compatible sans); nullopt when
// neither the name nor an alias of it is installed. The name alone
// decides: a language would make fontconfig prefer any face that covers
// it over the aliases of the name. `bold` asks for the family's bold face
// (the regular one where it has none).
std::optional<FaceKey> FindFace(const std::string& family, bool bold = false);

// Loads the font configuration and matches the summary's face now.
// Commands that will draw text call it before they read a document: the
// configuration's reader and matcher cannot survive memory running out
// half-way through them.
void PrepareFonts();

// The face closest to `family` that has a glyph for `c`, faces for `lang`
// (e.g. "ja") first; nullopt when no installed face has one.
std::optional<FaceKey> FindFallback(const std::string& family, const std::string& lang, char32_t c);

}  // namespace editor::text
