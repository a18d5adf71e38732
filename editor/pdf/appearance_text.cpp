// Appearances that show text: free text and stamps, laid out and shaped by
// the editor's own text engine, so that every script it draws is drawn
// here too. Their fonts go into the document as embedded subsets.
#include <algorithm>
#include <cctype>
#include <cmath>

#include <qpdf/QPDF.hh>

#include "pdf/appearance_build.h"
#include "pdf/default_appearance.h"
#include "pdf/pdf_document.h"
#include "text/font_map.h"
#include "text/text_layout.h"
#include "text/unicode.h"

namespace editor::appearance {
namespace {

// The font and size of a default appearance string ("/Helv 12 Tf 0 g").
struct DaFont {
    std::string name;
    // Stays 0 when the string names no usable size; DrawFreeText then takes 12.
    double size = 0;
};

// Splits the string at white space and looks for each Tf with its two operands before it. "/Helv
// 12 Tf 0 g" gives the name "Helv", without its slash, and the size 12.
DaFont ReadDaFont(const std::string& da) {
    DaFont font;
    std::vector<std::string> tokens;
    std::string token;
    // The added blank ends the last token, which the loop would otherwise drop.
    for (char c : da + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!token.empty()) tokens.push_back(token), token.clear();
        } else {
            token += c;
        }
    }
    // Tf needs two tokens before it, so the search starts at the third. It doesn't stop at a
    // match: of several Tf operators the last one counts.
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        if (tokens[i] != "Tf" || tokens[i - 2].empty() || tokens[i - 2][0] != '/') continue;
        font.name = tokens[i - 2].substr(1);
        char* end = nullptr;
        const double size = std::strtod(tokens[i - 1].c_str(), &end);
        // The whole token must be a finite number: "12pt" gives 0, not 12.
        font.size = end && *end == '\0' && std::isfinite(size) ? size : 0;
    }
    return font;
}

// The family and weight a default appearance's font name stands for: the
// form's resource of that name (its /BaseFont without a subset tag or
// style), else one of the standard form fonts by its short name.
struct Family {
    std::string name = "Helvetica";
    bool bold = false;
};

// Looks the resource up in /AcroForm /DR /Font, testing each level before asking it for a key, as
// qpdf warns otherwise. Where a level is missing, the resource name itself is matched instead.
Family FamilyFor(QPDF& q, const std::string& resource) {
    Family family;
    std::string base = resource;
    QPDFObjectHandle fonts = q.getRoot().getKey("/AcroForm");
    if (fonts.isDictionary()) fonts = fonts.getKey("/DR");
    if (fonts.isDictionary()) fonts = fonts.getKey("/Font");
    if (fonts.isDictionary() && !resource.empty()) {
        QPDFObjectHandle font = fonts.getKey("/" + resource);
        if (font.isDictionary() && font.getKey("/BaseFont").isName())
            base = font.getKey("/BaseFont").getName().substr(1);
    }
    // A subset tag is six characters and a plus sign: "ABCDEF+Arial-Bold" becomes "Arial-Bold".
    if (base.size() > 7 && base[6] == '+') base = base.substr(7);
    std::string lower;
    for (char c : base) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    family.bold = lower.find("bold") != std::string::npos || lower == "hebo" || lower == "tibo" || lower == "cobo";
    if (lower == "tiro" || lower == "tibo" || lower.find("times") != std::string::npos) {
        family.name = "Times New Roman";
    } else if (lower == "cour" || lower == "cobo" || lower.find("courier") != std::string::npos) {
        family.name = "Courier New";
    } else if (lower != "helv" && lower != "hebo" && lower.find("helvetica") == std::string::npos &&
               lower.find("arial") == std::string::npos) {
        // Another family: its own name, when something installed answers
        // to it (FontOf falls back to Helvetica).
        const std::size_t style = base.find_first_of(",-");
        // Cut from the name as written, not the lower-case copy: "Verdana,Bold" gives "Verdana",
        // its weight being already in `bold`.
        family.name = base.substr(0, style);
    }
    return family;
}

// The string's raw bytes, or nothing for a value that is no string. Text meant for reading still
// has to go through DecodeTextBytes, as CommentText does.
std::string TextOf(QPDFObjectHandle value) {
    if (!value.isString()) return {};
    return value.getStringValue();
}

// The annotation's text: /Contents, else the plain text of /RC.
std::u16string CommentText(QPDFObjectHandle annot) {
    std::u16string text = DecodeTextBytes(TextOf(annot.getKey("/Contents")));
    if (!text.empty()) return text;
    const std::u16string rich = DecodeTextBytes(TextOf(annot.getKey("/RC")));
    bool inTag = false;
    for (char16_t c : rich) {
        if (c == u'<') inTag = true;
        else if (c == u'>') inTag = false;
        else if (!inTag) text += c;
    }
    return text;
}

// Three operands without an operator, so that callers can add "rg" or "RG": 0xFF0000 gives "1 0
// 0".
std::string FillOf(const DefaultAppearance& da) {
    const uint32_t rgb = da.Rgb();
    return Num(((rgb >> 16) & 0xFF) / 255.0) + " " + Num(((rgb >> 8) & 0xFF) / 255.0) + " " + Num((rgb & 0xFF) / 255.0);
}

// Shows the text laid out in the plate; its fonts go into the drawing's
// resources.
bool ShowText(PdfDocument& doc, Drawing& d, text::Layout& layout, const std::string& colour) {
    text::FontMap* map = layout.Map();
    if (map == nullptr) return false;
    std::vector<int> fonts;
    const std::string operators = layout.Content(0, 0, fonts, true);
    // Returns before the drawing is touched, so a failed call leaves neither an empty text object
    // nor a font entry behind.
    if (operators.empty()) return false;
    QPDFObjectHandle fontDict = QPDFObjectHandle::newDictionary();
    for (int index : fonts)
        if (text::MapFont* font = map->Font(index))
            fontDict.replaceKey("/" + font->resourceName, doc.Qpdf().getObject(font->dict));
    // Replaces the whole /Font dictionary, so a drawing can take one call only: a second would
    // drop the fonts the first one's operators name.
    d.resources.replaceKey("/Font", fontDict);
    d.Add("BT\n" + colour + " rg\n" + operators + "\nET\n");
    return true;
}

// An index into the document's font map, or -1. A bold request tries a real bold face first, then
// the family's regular font, then Helvetica.
int FontOf(PdfDocument& doc, const std::string& family, bool bold) {
    text::FontMap* map = text::MapOfDocument(&doc);
    if (map == nullptr) return -1;
    if (bold)
        if (std::optional<text::FaceKey> key = text::FindFace(family, true))
            if (int index = map->AddFace(*key, family, text::LanguageForCharset(1)); index >= 0) return index;
    const int index = map->AddFont(family, 1);
    // The recursion goes one level deep at most, as a call for Helvetica returns its index even
    // when negative.
    return index >= 0 || family == "Helvetica" ? index : FontOf(doc, "Helvetica", bold);
}

}  // namespace

// Draws from back to front: box, callout line, then text clipped to the box. The default
// appearance's colour serves the text, the border and the callout, while /C fills the box.
bool DrawFreeText(PdfDocument& doc, QPDFObjectHandle annot, Drawing& d) {
    const std::string da = TextOf(annot.getKey("/DA"));
    const DefaultAppearance colour(da);
    const DaFont daFont = ReadDaFont(da);
    const std::string textColour = colour.HasColor() ? FillOf(colour) : "0 0 0";
    Border border = BorderOf(annot);
    // Set before anything is painted, so that it covers the box, the callout and the text alike.
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));

    // The text box: the rectangle inside /RD (which leaves room for a
    // callout line).
    const FloatRect box = InsideDifferences(annot, d.box);

    const std::string fill = ColourOperator(annot.getKey("/C"), false);
    // The border is stroked along the middle of its width, so the path moves in by half of it. The
    // limit keeps the path from turning inside out: a box 20 high with a border of 50 gives 10,
    // not 25.
    const double half = std::min<double>(border.width / 2, std::min(box.right - box.left, box.top - box.bottom) / 2);
    if (!fill.empty() || border.width > 0) {
        d.Add(fill + textColour + " RG\n");
        d.Stroke(border);
        d.Rect(box.left + half, box.bottom + half, box.right - box.left - 2 * half, box.top - box.bottom - 2 * half);
        d.Add(fill.empty() ? "S\n" : (border.width > 0 ? "B\n" : "f\n"));
        // Ends the border's dash, so that the callout line is solid.
        d.Add("[] 0 d\n");
    }

    // The callout line, from the point it shows to the box.
    {
        std::vector<double> cl = Numbers(annot.getKey("/CL"));
        // Four numbers make sure of p[0] and p[1] below. A border wider than 0 means the box was
        // stroked above, and its line width still holds here.
        if (cl.size() >= 4 && border.width > 0) {
            std::vector<Point> p;
            for (std::size_t i = 0; i + 1 < cl.size() && p.size() < 3; i += 2) p.push_back({cl[i], cl[i + 1]});
            d.Add(textColour + " RG\n");
            d.Move(p[0]);
            for (std::size_t i = 1; i < p.size(); ++i) d.Line(p[i]);
            d.Add("S\n");
            QPDFObjectHandle le = annot.getKey("/LE");
            std::string ending = le.isName() ? le.getName().substr(1) : "None";
            if (le.isArray() && le.getArrayNItems() > 0 && le.getArrayItem(0).isName())
                ending = le.getArrayItem(0).getName().substr(1);
            DrawLineEnding(d, ending, p[0], p[1], border.width, "");
        }
    }

    const std::u16string text = CommentText(annot);
    // Without text, whatever was added so far decides whether there is an appearance.
    if (text.empty()) return !d.content.empty();
    const Family family = FamilyFor(doc.Qpdf(), daFont.name);
    const int font = FontOf(doc, family.name, family.bold);
    if (font < 0) return !d.content.empty();
    // With a border of 4 and box.left at 10, half is 2 and the plate starts at 13. The clip below
    // reaches 1 past the plate, to 12, where the border's path runs.
    const double inset = half + 1;
    FloatRect plate{static_cast<float>(box.left + inset), static_cast<float>(box.bottom + inset),
                    static_cast<float>(box.right - inset), static_cast<float>(box.top - inset)};
    if (!(plate.left < plate.right && plate.bottom < plate.top)) return !d.content.empty();
    text::Layout layout;
    // The index from FontOf means something only in this same map.
    layout.SetFontMap(text::MapOfDocument(&doc), font);
    layout.SetPlate(plate);
    layout.SetFontSize(static_cast<float>(daFont.size > 0 ? std::min(daFont.size, 1000.0) : 12));
    layout.SetMultiLine(true);
    layout.SetAutoWrap(true);
    const long long q = annot.getKey("/Q").isInteger() ? annot.getKey("/Q").getIntValue() : 0;
    layout.SetAlignment(q == 1 || q == 2 ? static_cast<int>(q) : 0);
    layout.SetText(text.c_str());
    // Saves the state, so that the clip ends at the Q below; that pair must stay balanced even
    // when ShowText adds nothing.
    d.Add("q\n");
    d.Rect(plate.left - 1, plate.bottom - 1, plate.right - plate.left + 2, plate.top - plate.bottom + 2);
    d.Add("W n\n");
    ShowText(doc, d, layout, textColour);
    d.Add("Q\n");
    return true;
}

namespace {

// The words a standard stamp name shows ("NotForPublicRelease" gives
// "NOT FOR PUBLIC RELEASE"); the prefixes of the signing stamps go.
std::string StampLabel(std::string name) {
    for (const char* prefix : {"SB", "SH"})
        if (name.size() > 2 && name.rfind(prefix, 0) == 0 && std::isupper(static_cast<unsigned char>(name[2])))
            name = name.substr(2);
    if (name == "AsIs") return "AS IS";
    std::string label;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Only a capital after a small letter starts a word, so runs of capitals stay together:
        // "TopSecretUSA" gives "TOP SECRET USA".
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]))) label += ' ';
        label += static_cast<char>(c == '_' ? ' ' : std::toupper(c));
    }
    return label;
}

}  // namespace

// Draws the frame first and then fits the label into it; with no font to be had, the frame alone
// is the appearance.
bool DrawStamp(PdfDocument& doc, QPDFObjectHandle annot, Drawing& d) {
    QPDFObjectHandle nameObject = annot.getKey("/Name");
    std::string label = StampLabel(nameObject.isName() ? nameObject.getName().substr(1) : "Draft");
    if (label.empty()) label = "DRAFT";
    std::string colour = ColourOperator(annot.getKey("/C"), false);
    if (colour.empty()) colour = "0 0 0 rg\n";
    const std::string operands = colour.substr(0, colour.rfind(' '));

    // A frame of four by one, as large as the rectangle holds, centred.
    const FloatRect& r = d.box;
    const double rw = r.right - r.left, rh = r.top - r.bottom;
    // A rectangle of 300 by 50 gives min(1.5, 1) = 1: a frame of 200 by 50, with 50 left free on
    // either side.
    const double scale = std::min(rw / 200, rh / 50);
    const double w = 200 * scale, h = 50 * scale;
    const double left = r.left + (rw - w) / 2, bottom = r.bottom + (rh - h) / 2;
    d.Opacity(NumberOr(annot.getKey("/CA"), 1));
    d.Add(colour + operands + " RG\n" + Num(2 * scale) + " w\n");
    d.Rect(left + 2 * scale, bottom + 2 * scale, w - 4 * scale, h - 4 * scale);
    d.Add("S\n");

    // Long names take two lines, broken at the last blank before the middle.
    if (label.size() > 14) {
        // "NOT FOR PUBLIC RELEASE" has 22 characters; searching back from 11 finds the blank at 7,
        // giving "NOT FOR" over "PUBLIC RELEASE". A label with no blank there stays on one line.
        const std::size_t blank = label.rfind(' ', label.size() / 2);
        if (blank != std::string::npos && blank > 0) label[blank] = '\n';
    }
    const int lines = label.find('\n') == std::string::npos ? 1 : 2;
    const int font = FontOf(doc, "Times New Roman", true);
    if (font < 0) return true;
    const std::u16string text = Utf8ToUtf16(label);

    text::Layout layout;
    layout.SetFontMap(text::MapOfDocument(&doc), font);
    layout.SetMultiLine(true);
    layout.SetAlignment(1);
    // Measured at size 1, the text's width is also its width per unit of size, which the division
    // below relies on.
    layout.SetFontSize(1);
    layout.SetPlate({0, 0, 0, 0});
    layout.SetText(text.c_str());
    const FloatRect unit = layout.ContentRect();
    // The lower limit keeps a label that measures nothing from dividing by zero.
    const double widest = std::max(0.01, static_cast<double>(unit.right - unit.left));
    // The smaller of what height and width allow. In a frame of 200 by 50, one line may be 33
    // high; at a unit width of 8 the width allows only 176 / 8 = 22, so 22 it is.
    const double size = std::min((lines == 1 ? 0.66 : 0.37) * h, 0.88 * w / widest);
    layout.SetFontSize(static_cast<float>(size));
    // Asked only after the final size is set, as the height must be that of the text as drawn.
    const double lineHeight = layout.LineHeight();
    // Half the height of all lines above the frame's middle, plus a small lift. With bottom 0, h
    // 50, one line of height 38 and size 33, that is 25 + 19 + 0.66 = 44.66.
    const double top = bottom + h / 2 + lines * lineHeight / 2 + 0.02 * size;
    layout.SetPlate(
        {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(left + w), static_cast<float>(top)});
    ShowText(doc, d, layout, operands);
    return true;
}

}  // namespace editor::appearance
