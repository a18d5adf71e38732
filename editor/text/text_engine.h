// What the rest of the editor calls of the text engine.
#pragma once

namespace editor {

class PdfDocument;

namespace text {

// Before a document is written: every font of its font map gets its font
// dictionary completed as a Type0 font with Identity-H encoding, a
// descendant CID font with the widths of the glyphs generated content
// used, an embedded subset of the face and a ToUnicode CMap. Glyph codes
// already in content stay valid. Calling it again after more text was
// generated refills the same objects. Deterministic; never throws (a font
// that cannot be embedded keeps its dictionary as it was).
void EmbedFonts(PdfDocument& doc) noexcept;

// When a document closes: its font map, fonts and their handles go.
void ForgetDocument(PdfDocument* doc);

}  // namespace text
}  // namespace editor
