/*
 * Opens font files as faces that can be shaped and measured, and picks files for family names
 * through fontconfig. FindFace and FindFallback turn a name into a file and index; Load opens that
 * once, in HarfBuzz and FreeType over the same bytes, and keeps the outcome for the process,
 * failures included. For simple Latin text a face also builds tables of glyphs and pair advances,
 * checked against HarfBuzz, so that LatinRuns::Run can lay out a run without shaping and returns
 * false where the tables do not suffice. Caches and the shaping buffer are shared without locks,
 * so calls must not overlap.
 */
#include "text/font_face.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>

#include "text/operands.h"

namespace editor::text {
namespace {

// Process-wide and never released: faces are handed out as shared
// pointers that may outlive any static destructor order.
FT_Library FreeType() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        // A null library makes Load refuse every face it has not loaded yet.
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

std::map<FaceKey, std::shared_ptr<const FontFace>>& LoadedFaces() {
    static auto* faces = new std::map<FaceKey, std::shared_ptr<const FontFace>>;
    return *faces;
}

// HarfBuzz answers a missing table with an empty blob, so the length tells whether it exists. The
// reference has to be dropped in both cases.
bool HasTable(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* table = hb_face_reference_table(face, tag);
    const bool present = hb_blob_get_length(table) > 0;
    hb_blob_destroy(table);
    return present;
}

// A PDF name of the face: letters, digits and a few marks; nothing a name
// would have to escape.
std::string SafePostScriptName(const char* name) {
    // Characters outside the set are dropped, not replaced: "My Font/Bold" becomes "MyFontBold".
    // At most 100 are kept, and a name with none left becomes "Font".
    std::string out;
    if (name != nullptr)
        for (const char* p = name; *p != 0 && out.size() < 100; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '+') out += static_cast<char>(c);
        }
    return out.empty() ? std::string("Font") : out;
}

std::string Lower(std::string s) {
    // The cast matters: tolower on a negative char is undefined. This works byte by byte, so it is
    // meant for comparing names, not for showing them.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The FreeType face goes first, since it reads from the blob's memory without a copy of its own.
// The null test covers a face that Load gave up on before FreeType opened it.
FontFace::~FontFace() {
    if (ft_ != nullptr) FT_Done_Face(static_cast<FT_Face>(ft_));
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
}

std::shared_ptr<const FontFace> FontFace::Load(const FaceKey& key) {
    auto& faces = LoadedFaces();
    // A null entry is a remembered failure: an unusable file is tried once and afterwards refused
    // from the map.
    if (auto it = faces.find(key); it != faces.end()) return it->second;

    std::shared_ptr<FontFace> face(new FontFace);
    face->key_ = key;
    face->blob_ = hb_blob_create_from_file_or_fail(key.file.c_str());
    // The sign is tested before the cast, which would turn -1 into a huge index. The count check
    // then rejects an index past the last face of a collection.
    if (face->blob_ == nullptr || key.index < 0 || hb_face_count(face->blob_) <= static_cast<unsigned>(key.index))
        return faces[key] = nullptr;
    face->face_ = hb_face_create(face->blob_, static_cast<unsigned>(key.index));
    face->upem_ = hb_face_get_upem(face->face_);
    // The em size is a divisor in the width calculations, so zero must not get through; 16 to
    // 16384 is the range the head table allows.
    if (hb_face_get_glyph_count(face->face_) == 0 || face->upem_ < 16 || face->upem_ > 16384)
        return faces[key] = nullptr;
    // Only the outline format is decided here. A CFF face counts as name-keyed until FreeType is
    // asked further down.
    if (HasTable(face->face_, HB_TAG('g', 'l', 'y', 'f'))) face->kind_ = Outlines::TrueType;
    else if (HasTable(face->face_, HB_TAG('C', 'F', 'F', ' '))) face->kind_ = Outlines::NameKeyedCff;
    else return faces[key] = nullptr;  // bitmaps only, or variable CFF2
    face->font_ = hb_font_create(face->face_);
    // With the scale equal to the units per em, HarfBuzz reports positions in font units, the unit
    // in which Advance, the metrics and the run tables are kept.
    hb_font_set_scale(face->font_, static_cast<int>(face->upem_), static_cast<int>(face->upem_));

    unsigned length = 0;
    const char* data = hb_blob_get_data(face->blob_, &length);
    FT_Face ft = nullptr;
    // FT_New_Memory_Face does not copy the data, so the blob has to live as long as the FreeType
    // face.
    if (FreeType() == nullptr || FT_New_Memory_Face(FreeType(), reinterpret_cast<const FT_Byte*>(data),
                                                    static_cast<FT_Long>(length), key.index, &ft) != 0)
        return faces[key] = nullptr;
    face->ft_ = ft;

    FaceDescriptor& d = face->descriptor_;
    FT_Bool cidKeyed = 0;
    // FreeType returns 0 for success; `cidKeyed` carries the answer. If the registry and ordering
    // cannot be read, the descriptor keeps its initial values.
    if (face->kind_ == Outlines::NameKeyedCff && FT_Get_CID_Is_Internally_CID_Keyed(ft, &cidKeyed) == 0 && cidKeyed) {
        face->kind_ = Outlines::CidKeyedCff;
        const char* registry = nullptr;
        const char* ordering = nullptr;
        FT_Int supplement = 0;
        if (FT_Get_CID_Registry_Ordering_Supplement(ft, &registry, &ordering, &supplement) == 0 &&
            registry != nullptr && ordering != nullptr) {
            d.registry = registry;
            d.ordering = ordering;
            d.supplement = supplement;
        }
    }
    face->psName_ = SafePostScriptName(FT_Get_Postscript_Name(ft));
    d.bbox[0] = static_cast<int>(ft->bbox.xMin);
    d.bbox[1] = static_cast<int>(ft->bbox.yMin);
    d.bbox[2] = static_cast<int>(ft->bbox.xMax);
    d.bbox[3] = static_cast<int>(ft->bbox.yMax);
    d.fixedPitch = FT_IS_FIXED_WIDTH(ft);
    d.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // The post table stores the angle as 16.16 fixed point: -786432 / 65536 is -12 degrees.
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST)))
        d.italicAngle = static_cast<double>(post->italicAngle) / 65536.0;

    hb_position_t ascender = 0, descender = 0, gap = 0;
    hb_ot_metrics_get_position_with_fallback(face->font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
    hb_ot_metrics_get_position_with_fallback(face->font_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
    hb_ot_metrics_get_position_with_fallback(face->font_, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap);
    const int upem = static_cast<int>(face->upem_);
    // Metrics that give no line height, or more than four ems, are replaced by 4/5 and 1/5 of the
    // em: 800 and -200 for 1000 units.
    if (ascender - descender <= 0 || ascender - descender > 4 * upem) {
        ascender = upem * 4 / 5;
        descender = -upem / 5;
    }
    face->ascender_ = ascender;
    face->descender_ = descender;
    // A negative gap would pull lines together, so it becomes 0; a gap above two ems is cut to
    // that.
    face->lineGap_ = std::clamp(gap, 0, 2 * upem);
    // An estimate for faces that state no cap height: an ascender of 800 gives 560. The OS/2 table
    // has the field from version 2 on, and a positive value there wins.
    d.capHeight = ascender * 7 / 10;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0)
        d.capHeight = os2->sCapHeight;
    return faces[key] = face;
}

uint32_t FontFace::LookUpGlyph(char32_t c) const {
    // The alphabetic scripts' characters are remembered; the look-up is
    // asked once per character laid out.
    constexpr char32_t kCached = 0x800;
    if (c < kCached) {
        // The table is allocated at the first look-up, so faces that are loaded but never asked
        // cost nothing. kUnknownGlyph marks characters not asked yet, as 0 already means that the
        // face has no glyph.
        if (glyphs_.empty()) glyphs_.assign(kCached, kUnknownGlyph);
        uint32_t& cached = glyphs_[c];
        if (cached == kUnknownGlyph) {
            hb_codepoint_t glyph = 0;
            cached = hb_font_get_nominal_glyph(font_, c, &glyph) ? glyph : 0;
        }
        return cached;
    }
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(font_, c, &glyph) ? glyph : 0;
}

int32_t FontFace::Advance(uint32_t glyph) const { return hb_font_get_glyph_h_advance(font_, glyph); }

double FontFace::LookUpWidth1000(uint32_t glyph) const {
    constexpr uint32_t kCached = 1 << 16;  // glyph ids of TrueType and CFF faces
    // An advance of 1024 at 2048 units per em is a width of 500. Ids from 65536 up are computed
    // without being stored, which keeps one odd id from growing the table.
    if (glyph >= kCached) return Rounded(static_cast<double>(Advance(glyph)) * 1000.0 / upem_);
    // Grows just far enough for this glyph; the -1 filled in marks widths not computed yet.
    if (glyph >= widths_.size()) widths_.resize(glyph + 1, -1);
    double& width = widths_[glyph];
    if (width < 0) width = Rounded(static_cast<double>(Advance(glyph)) * 1000.0 / upem_);
    return width;
}

uint32_t FontFace::Cid(uint32_t glyph) const {
    FT_UInt cid = 0;
    // FreeType reports an error for a face that is not CID-keyed; the glyph id itself then serves
    // as the CID.
    if (FT_Get_CID_From_Glyph_Index(static_cast<FT_Face>(ft_), glyph, &cid) != 0) return glyph;
    return cid;
}

// ---- ASCII runs

namespace {

// Copies of HarfBuzz's output, because the arrays inside the shared buffer are overwritten by the
// next run. After shaping, `codepoint` holds a glyph id and no longer a character.
struct Shaped {
    std::vector<hb_glyph_info_t> infos;
    std::vector<hb_glyph_position_t> positions;
};

// As the layout shapes a run: left to right, Latin, clusters at the
// characters' indexes.
void ShapeLatin(hb_font_t* font, hb_language_t language, const char32_t* text, int length, Shaped& out) {
    // One buffer for the thousands of runs a face's tables are checked
    // with; never released (shaping may run from static destructors).
    static hb_buffer_t* const buffer = hb_buffer_create();
    // A reset also clears direction, script, language and content type, so all of them are set
    // again for each run. hb_buffer_add leaves the content type to the caller.
    hb_buffer_reset(buffer);
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
    for (int k = 0; k < length; ++k) hb_buffer_add(buffer, text[k], static_cast<unsigned>(k));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    hb_buffer_set_language(buffer, language);
    // Fills in only properties still unset, such as the language when none was given.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    out.infos.assign(infos, infos + count);
    out.positions.assign(positions, positions + count);
}

// Whether the shaped run is one glyph per character, in order, moved along
// the baseline only.
bool OneGlyphEach(const Shaped& s, int length) {
    // A ligature shows here: "fi" drawn as one glyph gives one entry for two characters. The
    // cluster test below catches reordered or merged characters where the count happens to match.
    if (s.infos.size() != static_cast<std::size_t>(length)) return false;
    for (int k = 0; k < length; ++k) {
        const hb_glyph_position_t& p = s.positions[static_cast<std::size_t>(k)];
        if (s.infos[static_cast<std::size_t>(k)].cluster != static_cast<unsigned>(k) || p.x_offset != 0 ||
            p.y_offset != 0 || p.y_advance != 0)
            return false;
    }
    return true;
}

// Tabulates each ASCII character alone and each pair, then tests longer texts against the tables.
// Null means the face's rules reach further than pairs can express, or that a character has no
// simple glyph of its own; runs of the face then go through HarfBuzz.
std::unique_ptr<AsciiRuns> MakeAsciiRuns(hb_font_t* font, hb_language_t language) {
    auto runs = std::make_unique<AsciiRuns>();
    Shaped s;
    for (int a = 0; a < AsciiRuns::kCount; ++a) {
        const char32_t c = AsciiRuns::kFirst + static_cast<char32_t>(a);
        ShapeLatin(font, language, &c, 1, s);
        if (!OneGlyphEach(s, 1) || s.infos[0].codepoint == 0) return nullptr;
        runs->glyph[a] = s.infos[0].codepoint;
        // The kEnd column holds the advance of a character with nothing after it. The pair loop
        // compares with it, so this loop has to finish first.
        runs->advance[a][AsciiRuns::kEnd] = s.positions[0].x_advance;
    }
    for (int a = 0; a < AsciiRuns::kCount; ++a)
        for (int b = 0; b < AsciiRuns::kCount; ++b) {
            const char32_t pair[2] = {AsciiRuns::kFirst + static_cast<char32_t>(a),
                                      AsciiRuns::kFirst + static_cast<char32_t>(b)};
            ShapeLatin(font, language, pair, 2, s);
            // A pair may change only the first glyph's advance. If A alone advances 667 and 593
            // before V, advance[A][V] is 593. A changed glyph, or a changed advance of the second,
            // cannot be stored that way and marks the pair kShaped.
            const bool plain = OneGlyphEach(s, 2) && s.infos[0].codepoint == runs->glyph[a] &&
                               s.infos[1].codepoint == runs->glyph[b] &&
                               s.positions[1].x_advance == runs->advance[b][AsciiRuns::kEnd];
            runs->advance[a][b] = plain ? s.positions[0].x_advance : AsciiRuns::kShaped;
        }
    // Pairs cannot show rules that look further: longer runs must come out
    // as the pairs say, or HarfBuzz shapes every run of the face.
    uint32_t seed = 20261222;
    // The low bits of such a generator repeat after short periods, so they are shifted out. The
    // fixed seed gives the same test texts on each run, and so the same verdict for the same face.
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    static constexpr char kCommon[] = "etaoinshrdlucmfwypvbgkjqxz ETAOINSHRDLUCMFWYPVBGKJQXZ0123456789 .,;:-'\"()!?/&";
    std::vector<char32_t> text;
    std::vector<hb_position_t> expected;
    // Whether HarfBuzz gives `text` what the pairs say (true when a pair
    // already leaves the run to HarfBuzz).
    const auto agrees = [&]() {
        const int length = static_cast<int>(text.size());
        expected.clear();
        for (int k = 0; k < length; ++k) {
            const int a = static_cast<int>(text[static_cast<std::size_t>(k)] - AsciiRuns::kFirst);
            const int b = k + 1 < length ? static_cast<int>(text[static_cast<std::size_t>(k + 1)] - AsciiRuns::kFirst)
                                         : AsciiRuns::kEnd;
            // Run gives up at such a pair as well, so the tables cannot produce a wrong result for
            // this text.
            if (runs->advance[a][b] == AsciiRuns::kShaped) return true;
            expected.push_back(runs->advance[a][b]);
        }
        ShapeLatin(font, language, text.data(), length, s);
        if (!OneGlyphEach(s, length)) return false;
        for (int k = 0; k < length; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (s.infos[i].codepoint != runs->glyph[text[i] - AsciiRuns::kFirst] ||
                s.positions[i].x_advance != expected[i])
                return false;
        }
        return true;
    };
    // Lengths run from 3 to 32. Every third text draws evenly from the whole table; the others
    // draw from common characters, where contextual rules are likelier to apply. The "- 1" leaves
    // out the literal's closing zero.
    for (int trial = 0; trial < 600; ++trial) {
        const int length = 3 + static_cast<int>(next() % 30);
        text.clear();
        for (int k = 0; k < length; ++k)
            text.push_back(trial % 3 == 0 ? AsciiRuns::kFirst + next() % AsciiRuns::kCount
                                          : static_cast<char32_t>(kCommon[next() % (sizeof kCommon - 1)]));
        if (!agrees()) return nullptr;
    }
    // Ligatures of three letters need not show in their pairs ("ffi"
    // without "ff"): every "f" followed by two letters.
    for (char32_t second = 'a'; second <= 'z'; ++second)
        for (char32_t third = 'a'; third <= 'z'; ++third) {
            text = {U'f', second, third};
            if (!agrees()) return nullptr;
        }
    return runs;
}

}  // namespace

// A null result is stored too, so a face that failed the checks is not put through them again for
// the same language.
const AsciiRuns* FontFace::Ascii(hb_language_t language) const {
    for (const auto& [lang, runs] : ascii_)
        if (lang == language) return runs.get();
    ascii_.emplace_back(language, MakeAsciiRuns(font_, language));
    return ascii_.back().second.get();
}

// Builds on the ASCII table: where that is null, a null is kept here too and the caller has to
// shape.
LatinRuns* FontFace::Latin(hb_language_t language) const {
    for (const auto& [lang, runs] : latin_)
        if (lang == language) return runs.get();
    const AsciiRuns* ascii = Ascii(language);
    latin_.emplace_back(language, ascii != nullptr ? std::make_unique<LatinRuns>(font_, language, *ascii) : nullptr);
    return latin_.back().second.get();
}

namespace {

int AsciiIndex(char32_t c) {
    return c >= AsciiRuns::kFirst && c < AsciiRuns::kFirst + AsciiRuns::kCount ? static_cast<int>(c - AsciiRuns::kFirst)
                                                                               : -1;
}

}  // namespace

// Lays out a run from the tables; false means that the whole run must be shaped. The output arrays
// may by then be partly filled, so the caller must not use them. Both need room for `count`
// entries.
bool LatinRuns::Run(const char32_t* text, std::size_t count, uint32_t* glyphs, int32_t* advances) {
    const auto single = [this](char32_t c, int i) {
        return i >= 0 ? Single{true, ascii_.glyph[i], ascii_.advance[i][AsciiRuns::kEnd]} : Of(c);
    };
    if (count == 0) return true;
    char32_t a = text[0];
    int i = AsciiIndex(a);
    Single first = single(a, i);
    for (std::size_t k = 0; k < count; ++k) {
        if (!first.plain) return false;
        glyphs[k] = first.glyph;
        // The last character has no neighbour and takes its advance on its own.
        if (k + 1 == count) {
            advances[k] = first.end;
            break;
        }
        const char32_t b = text[k + 1];
        const int j = AsciiIndex(b);
        const Single second = single(b, j);
        if (!second.plain) return false;
        // Two ASCII characters read the prepared table; a pair with a character outside it is
        // measured on first use and then remembered.
        const int32_t advance = i >= 0 && j >= 0 ? ascii_.advance[i][j] : Pair(a, first, b, second);
        if (advance == AsciiRuns::kShaped) return false;
        advances[k] = advance;
        a = b;
        i = j;
        // The second character becomes the first of the next pair, so each character is looked up
        // once.
        first = second;
    }
    return true;
}

const LatinRuns::Single& LatinRuns::Of(char32_t c) {
    // The ASCII table's answers, kept here too so that a run needs one
    // look-up per character.
    if (auto it = singles_.find(c); it != singles_.end()) return it->second;
    Single single;
    if (const int i = AsciiIndex(c); i >= 0) {
        single = Single{true, ascii_.glyph[i], ascii_.advance[i][AsciiRuns::kEnd]};
    } else if (checked_ >= kMaxChecked) {
        // Each check shapes dozens of runs: a text of thousands of distinct
        // characters leaves the ones past these to HarfBuzz instead.
        static const Single kShapedByHarfBuzz;
        return kShapedByHarfBuzz;
    } else {
        // Counted before measuring, so characters that Measure refuses use up the limit as well.
        ++checked_;
        single = Measure(c);
        // Agrees looks up ASCII characters through Of, which answers them from the table, so the
        // recursion ends there. The result is stored only once the verdict is known.
        if (single.plain) single.plain = Agrees(c, single);
    }
    return singles_.emplace(c, single).first->second;
}

LatinRuns::Single LatinRuns::Measure(char32_t c) const {
    Single single;
    // Returning `single` unchanged means not plain. ASCII was answered by the caller, so what is
    // refused here is control codes and characters beyond the basic plane.
    if (c < 0xA0 || c >= 0x10000) return single;
    // Marks, format characters and separators of lines and paragraphs are
    // what shaping treats apart.
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
        case HB_UNICODE_GENERAL_CATEGORY_UNASSIGNED:
        case HB_UNICODE_GENERAL_CATEGORY_PRIVATE_USE:
        case HB_UNICODE_GENERAL_CATEGORY_SURROGATE:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
        case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR: return single;
        default: break;
    }
    hb_codepoint_t nominal = 0;
    if (!hb_font_get_nominal_glyph(font_, c, &nominal) || nominal == 0) return single;
    Shaped s;
    ShapeLatin(font_, language_, &c, 1, s);
    // The shaped glyph has to be the one the character map gives. A face that substitutes even a
    // lone character is left to HarfBuzz.
    if (!OneGlyphEach(s, 1) || s.infos[0].codepoint != nominal) return single;
    return Single{true, nominal, s.positions[0].x_advance};
}

int32_t LatinRuns::Pair(char32_t a, const Single& first, char32_t b, const Single& second) {
    // The first character fills the upper 32 bits, which keeps the order: (A, é) is 0x41000000E9
    // and differs from (é, A).
    const uint64_t key = static_cast<uint64_t>(a) << 32 | b;
    if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
    // A full cache still answers the pairs it holds; a new pair sends its run to HarfBuzz.
    if (pairs_.size() >= kMaxPairs) return AsciiRuns::kShaped;
    const char32_t pair[2] = {a, b};
    Shaped s;
    ShapeLatin(font_, language_, pair, 2, s);
    // The same rule as for the ASCII pairs: only the first glyph's advance may differ from the
    // characters taken alone.
    const bool plain = OneGlyphEach(s, 2) && s.infos[0].codepoint == first.glyph &&
                       s.infos[1].codepoint == second.glyph && s.positions[1].x_advance == second.end;
    return pairs_[key] = plain ? s.positions[0].x_advance : AsciiRuns::kShaped;
}

// As the ASCII table is checked: runs of the character among common ASCII
// text must come out as their pairs say, or HarfBuzz shapes every run the
// character is in.
bool LatinRuns::Agrees(char32_t c, const Single& single) {
    static constexpr char kCommon[] = "etaoinshrdlucmfwypvbgkjqxz ETAOINSHRDLUCMFWYPVBGKJQXZ0123456789 .,;:-'\"()!?/&";
    // Mixing in the character gives each one its own texts, yet the same ones each time, so a
    // character's verdict does not depend on when it is asked.
    uint32_t seed = 20270102u ^ static_cast<uint32_t>(c);
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    std::vector<char32_t> text;
    Shaped s;
    for (int trial = 0; trial < 40; ++trial) {
        const int length = 2 + static_cast<int>(next() % 24);
        text.clear();
        for (int k = 0; k < length; ++k) text.push_back(static_cast<char32_t>(kCommon[next() % (sizeof kCommon - 1)]));
        // The character once or twice, at either end or inside; in the
        // last trials next to itself.
        const int times = trial >= 36 ? 3 : 1 + static_cast<int>(next() % 2);
        const std::size_t at = next() % (text.size() + 1);
        for (int k = 0; k < times; ++k)
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(trial >= 36 ? at : next() % (text.size() + 1)), c);
        // What the pairs say, unless a pair leaves the run to HarfBuzz.
        std::vector<int32_t> expected(text.size());
        bool decided = true;
        for (std::size_t k = 0; k < text.size() && decided; ++k) {
            // The character under test is not in the map yet, so its measurement comes from
            // `single`; asking Of for it would start this check again.
            const Single mine = text[k] == c ? single : Of(text[k]);
            if (k + 1 == text.size()) {
                expected[k] = mine.end;
                break;
            }
            const Single other = text[k + 1] == c ? single : Of(text[k + 1]);
            const int i = AsciiIndex(text[k]), j = AsciiIndex(text[k + 1]);
            expected[k] = i >= 0 && j >= 0 ? ascii_.advance[i][j] : Pair(text[k], mine, text[k + 1], other);
            decided = expected[k] != AsciiRuns::kShaped;
        }
        // Run would refuse this text too, so the trial says nothing about the character.
        if (!decided) continue;
        ShapeLatin(font_, language_, text.data(), static_cast<int>(text.size()), s);
        if (!OneGlyphEach(s, static_cast<int>(text.size()))) return false;
        for (std::size_t k = 0; k < text.size(); ++k) {
            const uint32_t glyph = text[k] == c ? single.glyph : Of(text[k]).glyph;
            // One wrong glyph or advance is enough to reject the character. Advances are compared
            // one by one, since differences could cancel out in a total.
            if (s.infos[k].codepoint != glyph || s.positions[k].x_advance != expected[k]) return false;
        }
    }
    return true;
}

// ---- fontconfig

namespace {

constexpr const char* kNoSuchFamily = "annotix-no-such-face";

// FcInit has to come before the current configuration is fetched; the static makes both happen
// once.
FcConfig* Fontconfig() {
    static FcConfig* config = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return config;
}

}  // namespace

void PrepareFonts() {
    // The summary's own face is matched too: matching builds the rest of
    // the configuration's state.
    FindFace("Helvetica");
}

namespace {

// Without a language of its own a pattern gets the process locale's, and
// the same name would give another face in another locale.
FcPattern* RequestPattern(const std::string& family, const std::string& lang, bool bold = false) {
    // The caller owns the pattern and destroys it. The configuration's substitutions run before
    // the defaults, which fill in only what is still missing.
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (bold) FcPatternAddInteger(p, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang.empty() ? "en" : lang.c_str()));
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(Fontconfig(), p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

// Only sfnt faces at their default instance can be shaped and embedded.
std::optional<FaceKey> UsableKey(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return std::nullopt;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The upper 16 bits of the index name an instance of a variable font; a value there means it
    // is not a plain face of the file.
    if (index < 0 || (index >> 16) != 0) return std::nullopt;
    FcBool variable = FcFalse;
    if (FcPatternGetBool(font, FC_VARIABLE, 0, &variable) == FcResultMatch && variable) return std::nullopt;
    FcChar8* format = nullptr;
    // A pattern that states no format passes here; Load still checks the tables themselves.
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch && format != nullptr) {
        const std::string f = reinterpret_cast<const char*>(format);
        if (f != "TrueType" && f != "CFF") return std::nullopt;
    }
    // The file name belongs to the pattern, so it is copied into the key before the pattern goes
    // away.
    return FaceKey{reinterpret_cast<const char*>(file), index};
}

struct Match {
    std::optional<FaceKey> key;
    std::vector<std::string> families;  // lower case
};

// Returns the file together with the names the matched font goes by, as the match may be a
// substitute. FindFace compares those names with the one asked for.
Match MatchFamily(const std::string& family, const std::string& lang, bool bold = false) {
    Match m;
    FcPattern* p = RequestPattern(family, lang, bold);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(Fontconfig(), p, &result);
    FcPatternDestroy(p);
    if (font == nullptr) return m;
    m.key = UsableKey(font);
    FcChar8* name = nullptr;
    // A font can list several family names, for example one per language, so all are collected.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        m.families.push_back(Lower(reinterpret_cast<const char*>(name)));
    FcPatternDestroy(font);
    return m;
}

bool IsGeneric(const std::string& lower) {
    return lower == "sans-serif" || lower == "sans" || lower == "serif" || lower == "monospace" || lower == "mono";
}

}  // namespace

std::optional<FaceKey> FindFace(const std::string& family, bool bold) {
    static auto* cache = new std::map<std::string, std::optional<FaceKey>>;
    const std::string lower = Lower(family);
    // The entry starts out empty, so each early return below leaves "not found" remembered for
    // this name. Bold has its own entry: "arial" and "arial:bold".
    auto [it, fresh] = cache->try_emplace(bold ? lower + ":bold" : lower);
    if (!fresh) return it->second;
    if (lower.empty()) return std::nullopt;

    Match match = MatchFamily(family, {}, bold);
    // The match must also open; a file that fontconfig lists but Load refuses counts as not found.
    if (!match.key || !FontFace::Load(*match.key)) return std::nullopt;
    const bool named = std::find(match.families.begin(), match.families.end(), lower) != match.families.end();
    // fontconfig always answers with something; when the answer is what a
    // name nobody installed gets too, the name was not found.
    // Asked once: a file may name thousands of fonts nobody installed.
    static const std::optional<FaceKey> nobodys = MatchFamily(kNoSuchFamily, {}).key;
    // Generic names are exempt: they are requests, not names a font carries, and "sans-serif" may
    // rightly get the same face as an unknown name. A substitute that differs from the unknown
    // name's face is accepted as a configured alias.
    if (!named && !IsGeneric(lower) && nobodys == match.key) return std::nullopt;
    return it->second = match.key;
}

std::optional<FaceKey> FindFallback(const std::string& family, const std::string& lang, char32_t c) {
    static auto* sorted = new std::map<std::pair<std::string, std::string>, FcFontSet*>;
    // The sorted list is costly to build and does not depend on the character, so it is kept for
    // each family and language. A null result is kept as well.
    auto [it, fresh] = sorted->try_emplace({Lower(family), lang}, nullptr);
    if (fresh) {
        FcPattern* p = RequestPattern(family, lang);
        FcResult result = FcResultNoMatch;
        // Trimming leaves out fonts that add no characters to those before them, which shortens
        // the walk below.
        it->second = FcFontSort(Fontconfig(), p, FcTrue, nullptr, &result);
        FcPatternDestroy(p);
    }
    FcFontSet* set = it->second;
    if (set == nullptr) return std::nullopt;
    for (int i = 0; i < set->nfont; ++i) {
        FcCharSet* chars = nullptr;
        // The character set comes from the pattern without opening the file, so it rules out most
        // candidates cheaply.
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
            !FcCharSetHasChar(chars, static_cast<FcChar32>(c)))
            continue;
        std::optional<FaceKey> key = UsableKey(set->fonts[i]);
        if (!key) continue;
        auto face = FontFace::Load(*key);
        // The face itself has the last word: glyph 0 means it cannot draw the character whatever
        // the pattern claims, and the search goes on to the next font.
        if (face && face->Glyph(c) != 0) return key;
    }
    return std::nullopt;
}

}  // namespace editor::text
