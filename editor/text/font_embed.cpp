// Font embedding at save: each font of the document's map becomes a Type0
// font over a subset of its face.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <hb-subset.h>
#include <qpdf/QPDF.hh>
#include <zlib.h>

#include "pdf/pdf_document.h"
#include "text/font_map.h"
#include "text/operands.h"
#include "text/text_engine.h"

namespace editor::text {
namespace {

// A ToUnicode entry holds at most 512 bytes; ligatures need far fewer.
constexpr std::size_t kMaxUnitsPerGlyph = 32;
// A CMap allows at most 100 entries between beginbfchar and endbfchar.
constexpr std::size_t kEntriesPerBlock = 100;

// Takes over the one reference that HarfBuzz's reference functions return and drops it at scope
// end. Copying is off because two owners would drop the same reference twice.
struct Blob {
    explicit Blob(hb_blob_t* b) : blob(b) {}
    ~Blob() { hb_blob_destroy(blob); }
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;
    // Copies the bytes, so the result may outlive both the blob and the face it came from.
    std::string Bytes() const {
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        return data != nullptr ? std::string(data, length) : std::string();
    }
    hb_blob_t* blob;
};

// Produces a zlib stream, the format /FlateDecode reads. compressBound gives the worst-case size
// for the buffer; compress2 then writes the real length back into `size`, and the resize cuts the
// unused tail.
std::string Deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(size);
    return out;
}

// The face cut down to the glyphs content used (and .notdef). TrueType
// and name-keyed CFF keep their glyph ids; a CID-keyed CFF is renumbered
// and its charset keeps the CIDs that content shows.
std::string Subset(const MapFont& font) {
    const FontFace& face = *font.face;
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) throw std::runtime_error("no subset input");
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    for (const auto& [code, used] : font.used) hb_set_add(glyphs, used.glyph);
    // Shaping was done before; a PDF reader needs outlines and metrics only.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "mort", "kerx", "vhea",
                            "vmtx", "VORG", "DSIG"})
        hb_set_add(drop, hb_tag_from_string(tag, 4));
    // TrueType and name-keyed faces are shown with the CID taken as the glyph id, so ids must not
    // move: if only glyphs 0, 36 and 900 stay, the last is still 900. A CID-keyed face finds its
    // glyphs through the charset and can be packed.
    if (face.Kind() != Outlines::CidKeyedCff) hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = hb_subset_or_fail(face.Face(), input);
    // Released before the result is tested, so the failure path does not leak it.
    hb_subset_input_destroy(input);
    if (subset == nullptr) throw std::runtime_error("subsetting failed");
    std::string bytes;
    // The container must match the /Subtype EmbedFont writes: a bare CFF table for CIDFontType0C,
    // the whole sfnt file for OpenType and TrueType.
    if (face.Kind() == Outlines::CidKeyedCff)
        bytes = Blob(hb_face_reference_table(subset, HB_TAG('C', 'F', 'F', ' '))).Bytes();
    else bytes = Blob(hb_face_reference_blob(subset)).Bytes();
    hb_face_destroy(subset);
    if (bytes.empty()) throw std::runtime_error("empty subset");
    return bytes;
}

// Six capitals from the glyphs used: a subset of other glyphs of the same
// face gets another name, the same glyphs the same one.
std::string SubsetTag(const MapFont& font) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint64_t v) {
        hash ^= v;
        hash *= 1099511628211ull;
    };
    for (char c : font.face->PostScriptName()) mix(static_cast<unsigned char>(c));
    for (const auto& [code, used] : font.used) mix(code);
    std::string tag;
    // Reads the hash as base-26 digits, lowest first: a hash of 27 would give B, B and then four
    // A's.
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// Writes UTF-16 as four hex digits a unit. Characters from U+10000 become a surrogate pair:
// U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits 0x200
// give DE00.
void AppendUtf16Hex(std::string& out, const std::u32string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto unit = [&out](uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(u >> shift) & 0xF];
    };
    std::size_t units = 0;
    for (char32_t c : text) {
        const std::size_t need = c >= 0x10000 ? 2 : 1;
        // Tested before anything of the character is written, so the cut falls between characters
        // and never splits a surrogate pair.
        if (units + need > kMaxUnitsPerGlyph) break;
        units += need;
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
}

// Always four digits, to match the two-byte codespace range of the CMap: code 0x2A becomes <002A>.
// Bits above the sixteenth are not written.
std::string CodeHex(uint32_t code) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(code >> shift) & 0xF];
    return out + ">";
}

// Maps each shown code back to its text, so that readers can search and copy. Code 0x24 shown for
// "A" gives the entry <0024> <0041>. Glyph 0 and glyphs without text get no entry, since there is
// nothing to map them to.
std::string ToUnicodeCMap(const MapFont& font) {
    std::vector<std::string> entries;
    for (const auto& [code, used] : font.used) {
        if (used.glyph == 0 || used.text.empty()) continue;
        std::string entry = CodeHex(code) + " <";
        AppendUtf16Hex(entry, used.text);
        entries.push_back(entry + ">\n");
    }
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n"
        "<0000> <FFFF>\n"
        "endcodespacerange\n";
    // The entries are collected first because each block opens with its own count: 250 entries
    // make blocks of 100, 100 and 50.
    for (std::size_t i = 0; i < entries.size(); i += kEntriesPerBlock) {
        const std::size_t n = std::min(kEntriesPerBlock, entries.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) cmap += entries[k];
        cmap += "endbfchar\n";
    }
    cmap +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return cmap;
}

QPDFObjectHandle Real(double value) { return QPDFObjectHandle::newReal(Operand(value)); }

// Builds the /W array, where a first code is followed by the widths of consecutive codes. Codes 3,
// 4 and 7 give 3 [w3 w4] 7 [w7]. Groups only form while `used` is walked in ascending code order.
QPDFObjectHandle Widths(const MapFont& font) {
    QPDFObjectHandle w = QPDFObjectHandle::newArray();
    QPDFObjectHandle group;
    uint32_t next = 0;
    for (const auto& [code, used] : font.used) {
        if (!group.isInitialized() || code != next) {
            if (group.isInitialized()) w.appendItem(group);
            w.appendItem(QPDFObjectHandle::newInteger(code));
            group = QPDFObjectHandle::newArray();
        }
        group.appendItem(Real(font.face->Width1000(used.glyph)));
        next = code + 1;
    }
    // The loop appends a group only when the next one starts, so the last is still pending here. A
    // font with no codes used gets an empty array.
    if (group.isInitialized()) w.appendItem(group);
    return w;
}

// Object number 0 means nothing was made yet. An object of the wrong type also counts as missing,
// so callers never write keys into something unrelated.
QPDFObjectHandle Existing(QPDF& q, const QPDFObjGen& og, bool stream) {
    if (og.getObj() == 0) return {};
    QPDFObjectHandle h = q.getObject(og);
    return (stream ? h.isStream() : h.isDictionary()) ? h : QPDFObjectHandle();
}

// Writes the new object's id back through `og`, so a later embedding of the same font replaces
// this stream instead of adding another.
QPDFObjectHandle StreamAt(QPDF& q, QPDFObjGen& og) {
    QPDFObjectHandle h = Existing(q, og, true);
    if (!h.isInitialized()) {
        h = QPDFObjectHandle::newStream(&q);
        og = h.getObjGen();
    }
    return h;
}

// Works as StreamAt does for streams. A reused dictionary keeps its old keys, which is why
// EmbedFont removes those that do not fit the present kind of outlines.
QPDFObjectHandle DictAt(QPDF& q, QPDFObjGen& og) {
    QPDFObjectHandle h = Existing(q, og, false);
    if (!h.isInitialized()) {
        h = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
        og = h.getObjGen();
    }
    return h;
}

QPDFObjectHandle Name(const std::string& name) { return QPDFObjectHandle::newName("/" + name); }

// Fills the Type0 dictionary that already exists and hangs the descendant font, descriptor, font
// program and ToUnicode map below it. Without that dictionary there is nothing for content to
// refer to, so nothing is made.
void EmbedFont(QPDF& q, MapFont& font) {
    QPDFObjectHandle type0 = Existing(q, font.dict, false);
    if (!type0.isInitialized()) return;
    const FontFace& face = *font.face;
    const bool trueType = face.Kind() == Outlines::TrueType;
    // Subsetting can throw, so it runs before any PDF object is created or changed.
    const std::string program = Subset(font);
    // PDF font metrics count 1000 units to the em: with 2048 units per em, an ascender of 1900
    // becomes 928.
    const double toThousandths = 1000.0 / face.Upem();
    // The same tagged name must appear in the descriptor and in both font dictionaries, so it is
    // built once.
    const std::string baseName = SubsetTag(font) + "+" + face.PostScriptName();

    QPDFObjectHandle file = StreamAt(q, font.fontFile);
    file.replaceStreamData(Deflate(program), Name("FlateDecode"), QPDFObjectHandle::newNull());
    QPDFObjectHandle fileDict = file.getDict();
    if (trueType) {
        // /Length1 is the size of the font program before compression, hence program.size() and
        // not the deflated length.
        fileDict.replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(program.size())));
        fileDict.removeKey("/Subtype");
    } else {
        fileDict.replaceKey("/Subtype", Name(face.Kind() == Outlines::CidKeyedCff ? "CIDFontType0C" : "OpenType"));
        fileDict.removeKey("/Length1");
    }

    const FaceDescriptor& d = face.Descriptor();
    QPDFObjectHandle descriptor = DictAt(q, font.descriptor);
    descriptor.replaceKey("/Type", Name("FontDescriptor"));
    descriptor.replaceKey("/FontName", Name(baseName));
    // Symbolic: the glyphs are named by the font's own codes, not a
    // standard encoding.
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(4 | (d.fixedPitch ? 1 : 0) | (d.italic ? 64 : 0)));
    QPDFObjectHandle bbox = QPDFObjectHandle::newArray();
    for (int v : d.bbox) bbox.appendItem(QPDFObjectHandle::newInteger(std::lround(v * toThousandths)));
    descriptor.replaceKey("/FontBBox", bbox);
    descriptor.replaceKey("/ItalicAngle", Real(d.italicAngle));
    descriptor.replaceKey("/Ascent", QPDFObjectHandle::newInteger(std::lround(face.Ascender() * toThousandths)));
    descriptor.replaceKey("/Descent", QPDFObjectHandle::newInteger(std::lround(face.Descender() * toThousandths)));
    descriptor.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(std::lround(d.capHeight * toThousandths)));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    // The program sits under one key or the other, depending on its outlines; the other is cleared
    // in case the descriptor is a reused one.
    descriptor.removeKey(trueType ? "/FontFile3" : "/FontFile2");
    descriptor.replaceKey(trueType ? "/FontFile2" : "/FontFile3", file);

    QPDFObjectHandle cidFont = DictAt(q, font.descendant);
    cidFont.replaceKey("/Type", Name("Font"));
    cidFont.replaceKey("/Subtype", Name(trueType ? "CIDFontType2" : "CIDFontType0"));
    cidFont.replaceKey("/BaseFont", Name(baseName));
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Registry", QPDFObjectHandle::newString(d.registry));
    info.replaceKey("/Ordering", QPDFObjectHandle::newString(d.ordering));
    info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(d.supplement));
    cidFont.replaceKey("/CIDSystemInfo", info);
    cidFont.replaceKey("/FontDescriptor", descriptor);
    cidFont.replaceKey("/W", Widths(font));
    // Identity makes the CID the glyph id, which holds because Subset retained the ids. The key
    // belongs to CIDFontType2 only.
    if (trueType) cidFont.replaceKey("/CIDToGIDMap", Name("Identity"));
    else cidFont.removeKey("/CIDToGIDMap");

    QPDFObjectHandle toUnicode = StreamAt(q, font.toUnicode);
    toUnicode.replaceStreamData(Deflate(ToUnicodeCMap(font)), Name("FlateDecode"), QPDFObjectHandle::newNull());

    QPDFObjectHandle descendants = QPDFObjectHandle::newArray();
    descendants.appendItem(cidFont);
    type0.replaceKey("/Type", Name("Font"));
    type0.replaceKey("/Subtype", Name("Type0"));
    // Over a CIDFontType0 descendant, the Type0 name is by convention the descendant's name, a
    // hyphen and the CMap's name.
    type0.replaceKey("/BaseFont", Name(trueType ? baseName : baseName + "-Identity-H"));
    type0.replaceKey("/Encoding", Name("Identity-H"));
    type0.replaceKey("/DescendantFonts", descendants);
    type0.replaceKey("/ToUnicode", toUnicode);
}

}  // namespace

// Nothing thrown here reaches the save. The inner handler limits a failure to one font; the outer
// one covers fetching the map and walking it.
void EmbedFonts(PdfDocument& doc) noexcept {
    try {
        FontMap* map = ExistingMap(&doc);
        if (map == nullptr) return;
        for (const auto& font : map->Fonts()) {
            try {
                EmbedFont(doc.Qpdf(), *font);
            } catch (...) {
                // This font stays as it was; the others still embed.
            }
        }
    } catch (...) {}
}

}  // namespace editor::text
