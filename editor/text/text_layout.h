// The text layout behind the TextLayout handle: a text laid out in a plate
// (FloatRect left, bottom, right, top) with the fonts of one font map.
//
// Lines: the first line's top is the plate's top edge; lines stack
// downward by the line height of the layout's font, (ascender - descender
// + line gap) x size / units per em, whatever fallback fonts a line uses.
// The plate's bottom does not clip. With automatic wrapping and a plate
// wider than 0, lines break at the plate's width at break opportunities
// (after blanks, after a hyphen inside a word, around CJK ideographs
// except before closing and after opening marks) and, for a word wider
// than the line, at a character boundary inside it. Line feeds, CR LF,
// lone CR and U+2028/U+2029 always break (multi-line on). Blanks where a
// line wraps hang past its end: neither drawn nor measured. A plate no
// wider than 0 does not wrap. Multi-line off: one line, line breaks shown
// as blanks. Alignment 0 left, 1 centred, 2 right (within the plate's
// left and right edges). Paragraph direction: right-to-left when set,
// otherwise that of the first strong character (left-to-right if none).
//
// Indexes are UTF-16 offsets into the text as set. Each line has an end
// index, where text after it resumes: the last blank of the blanks it
// wrapped at, the line feed that ended it (the LF of CR LF), the first
// character of the next line when it broke without a blank, and the text's
// length for the last line.
//
// Hit test at (x, y): the line is the last one whose bottom edge is at or
// above y; none (y inside or above the first line): index 0. Within the
// line, x at or beyond the line's right end, or beyond the plate's right
// edge, gives the line's end index; x left of the line its first index;
// otherwise the left edge of the character under x (its first index in
// left-to-right text, the index after it in right-to-left text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotix/host_types.h"

namespace editor::text {

class FontMap;

struct PlacedGlyph {
    int font = 0;  // index in the font map
    uint32_t glyph = 0;
    double x = 0, y = 0;  // origin in page coordinates, offsets applied
    double advance = 0;   // pen advance in points
    int cluster = -1;     // the cluster it belongs to within its line
};

struct PlacedCluster {
    int start = 0, end = 0;  // UTF-16 range in the text
    double left = 0, right = 0;
    bool rightToLeft = false;
    std::u32string_view text;  // the characters shaped for it (kept by the layout)
};

struct LaidLine {
    int start = 0;               // first index
    int end = 0;                 // where text after this line resumes
    double left = 0, right = 0;  // extent of what is drawn, page coordinates
    double baseline = 0;
    std::vector<PlacedCluster> clusters;  // visual order, left to right
    std::vector<PlacedGlyph> glyphs;      // visual order
    bool rightToLeft = false;             // some cluster is
    // Its glyphs cannot give its text (content marks the line with it).
    bool marked = false;
    bool missing = false;  // some glyph is a font's missing glyph
};

class Layout {
public:
    static constexpr std::size_t kMaxTextLength = 1 << 20;  // UTF-16 units laid out

    void SetFontMap(FontMap* map, int fontIndex);
    void SetPlate(const FloatRect& plate) {
        plate_ = plate;
        dirty_ = true;
    }
    void SetAlignment(int alignment) {
        alignment_ = alignment;
        dirty_ = true;
    }
    void SetMultiLine(bool on) {
        multiLine_ = on;
        dirty_ = reshape_ = true;
    }
    void SetAutoWrap(bool on) {
        autoWrap_ = on;
        dirty_ = true;
    }
    void SetFontSize(float size);
    void SetRightToLeft(bool on) {
        rightToLeft_ = on;
        dirty_ = reshape_ = true;
    }
    // Copies at most kMaxTextLength units; null is the empty text.
    void SetText(const char16_t* text);
    void Initialize() { dirty_ = true; }

    const std::u16string& Text() const { return text_; }
    const std::vector<LaidLine>& Lines();
    double LineHeight();
    FloatRect ContentRect();
    TextPlace HitTest(double x, double y);
    int PlaceToIndex(const TextPlace& place) const;

    // The text-showing operators of the lines (no BT/ET, no colour),
    // moved by (dx, dy); with `record`, the glyphs are recorded as used by
    // their fonts for embedding. The fonts used, in order of first use,
    // into `fonts`.
    std::string Content(double dx, double dy, std::vector<int>& fonts, bool record = true);

    FontMap* Map();  // null when unset or gone

private:
    void Relayout();
    // The lines at the origin (see placed_).
    const std::vector<LaidLine>& Placed();
    void Record(FontMap& map);

    const void* map_ = nullptr;  // checked through the registry at each use
    int fontIndex_ = -1;
    FloatRect plate_{0, 0, 0, 0};
    int alignment_ = 0;
    bool multiLine_ = false;
    bool autoWrap_ = false;
    bool rightToLeft_ = false;
    double size_ = 12;
    std::u16string text_;

    bool dirty_ = true;
    // Something shaping depends on changed since shaped_ was made: moving
    // or widening the plate needs new lines, not a new shaping.
    bool reshape_ = true;
    uint64_t shapedMap_ = 0, shapedGeneration_ = 0;  // the map's, when shaped_ was looked up
    double lineHeight_ = 0;
    // The lines as laid out with the plate's left edge and top at 0, and
    // where the plate is: layouts of one shaped text in plates of one
    // width share them, wherever the plates lie (the summary measures a
    // text and then draws it elsewhere).
    std::shared_ptr<const std::vector<LaidLine>> placed_;
    double originX_ = 0, originY_ = 0;
    // placed_ moved to the plate, made when Lines() is asked for.
    bool linesMade_ = false;
    std::vector<LaidLine> lines_;
    std::shared_ptr<const void> shaped_;  // what the cluster texts point into

    // The last content made from lines_, valid until they change.
    struct Generated {
        bool valid = false;
        uint64_t map = 0;  // FontMap::Serial
        double dx = 0, dy = 0;
        std::string text;
        std::vector<int> fonts;
        // The glyphs (line, index) not yet named by their fonts when it
        // was made: fonts only gain names, so no other glyph needs
        // recording again.
        std::vector<std::pair<uint32_t, uint32_t>> unnamed;
    };
    Generated generated_;
};

// Shaped texts are remembered across layouts; this forgets them, so that
// what follows is shaped afresh.
void ForgetShapedTexts();

}  // namespace editor::text
