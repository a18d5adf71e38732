// Table 149: text layout and font maps; 99/15, the font dictionary; 20/130,
// the default font face.
#include <memory>

#include <qpdf/QPDF.hh>

#include "app/application.h"
#include "hft/handle_table.h"
#include "hft/host_ops.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "text/font_map.h"
#include "text/host_strings.h"
#include "text/text_handles.h"
#include "text/text_layout.h"

namespace editor::ops {
namespace {

using text::Layout;

// Layouts belong to the module that made them until TextLayoutDestroy.
Layout* LayoutOf(TextLayout handle) { return LiveHandles<Layout>().Find(handle); }

}  // namespace

TextPlace TextPlaceNew(int32_t index, int32_t line, int32_t flags) { return TextPlace{index, line, flags}; }

FontMap PDDocGetFontMap(PDDoc doc) { return ToHandle(text::MapOfDocument(LiveDocument(doc))); }

void PDDocReleaseFontMap(PDDoc) {
    // The map stays with its document until it closes: saving embeds what
    // its fonts were used for, also after the module let go of it.
}

// The result is what AddFont returns, or -1 when the map is not live or the name is null. Only the
// face name and the character set are used; the last four arguments are ignored.
int32_t FontMapAddFont(FontMap map, const char* faceName, int32_t charset, int32_t, int32_t, int32_t, int32_t) {
    text::FontMap* m = text::LiveMap(map);
    if (m == nullptr || faceName == nullptr) return -1;
    return m->AddFont(faceName, charset);
}

// The font keeps only the reference to its dictionary, so the object is looked up in the document
// at each call and wrapped for the host. Null for a font that is not live.
PDObj FontGetDict(HostFont font) {
    text::MapFont* f = text::LiveFont(font);
    if (f == nullptr) return nullptr;
    PdfDocument* doc = f->map->Document();
    return ToHandle(objects::Wrap(doc->Qpdf().getObject(f->dict), false, doc));
}

TextLayout TextLayoutNew() { return ToHandle(LiveHandles<Layout>().Add(std::make_unique<Layout>())); }

void TextLayoutDestroy(TextLayout layout) { LiveHandles<Layout>().Destroy(layout); }

// A layout that is not live ends the call, while the result for the map is passed on as it is,
// null included: a layout may be without a map.
void TextLayoutSetFontMap(TextLayout layout, FontMap map, int32_t fontIndex) {
    if (Layout* l = LayoutOf(layout)) l->SetFontMap(text::LiveMap(map), fontIndex);
}

void TextLayoutInitialize(TextLayout layout) {
    if (Layout* l = LayoutOf(layout)) l->Initialize();
}

// The rectangle is copied, so the caller's need not outlive the call; a null plate keeps the
// former one.
void TextLayoutSetPlateRect(TextLayout layout, const FloatRect* plate, int32_t, int32_t) {
    if (Layout* l = LayoutOf(layout); l != nullptr && plate != nullptr) l->SetPlate(*plate);
}

void TextLayoutSetAlignment(TextLayout layout, int32_t alignment, int32_t) {
    if (Layout* l = LayoutOf(layout)) l->SetAlignment(alignment);
}

void TextLayoutSetMultiLine(TextLayout layout, int32_t on, int32_t) {
    if (Layout* l = LayoutOf(layout)) l->SetMultiLine(on != 0);
}

void TextLayoutSetAutoWrap(TextLayout layout, int32_t on, int32_t) {
    if (Layout* l = LayoutOf(layout)) l->SetAutoWrap(on != 0);
}

void TextLayoutSetFontSize(TextLayout layout, float size, int32_t) {
    if (Layout* l = LayoutOf(layout)) l->SetFontSize(size);
}

void TextLayoutSetRightToLeft(TextLayout layout, int32_t on, int32_t, int32_t) {
    if (Layout* l = LayoutOf(layout)) l->SetRightToLeft(on != 0);
}

void TextLayoutSetText(TextLayout layout, const char16_t* text, int32_t, int32_t) {
    if (Layout* l = LayoutOf(layout)) l->SetText(text);
}

// The caller supplies the storage and gets the same pointer back. A layout that is not live gives
// an all-zero rectangle.
FloatRect* TextLayoutGetContentRect(FloatRect* out, TextLayout layout) {
    if (out == nullptr) return nullptr;
    Layout* l = LayoutOf(layout);
    *out = l != nullptr ? l->ContentRect() : FloatRect{0, 0, 0, 0};
    return out;
}

// When the layout is not live, place keeps what it held, so a caller that reads it regardless must
// set it first.
void TextLayoutHitTest(TextLayout layout, float x, float y, TextPlace* place) {
    Layout* l = LayoutOf(layout);
    if (l != nullptr && place != nullptr) *place = l->HitTest(x, y);
}

int32_t TextLayoutPlaceToIndex(TextLayout layout, TextPlace place) {
    Layout* l = LayoutOf(layout);
    return l != nullptr ? l->PlaceToIndex(place) : 0;
}

// Works in two calls: with fonts null it only counts the fonts, then with an array whose capacity
// is in *fontCount it stores the entries and the operators. The count returned is the number of
// fonts used, even beyond the capacity: 3 fonts with room for 2 store 2 entries and set *fontCount
// to 3.
int32_t TextLayoutGenerateContent(TextLayout layout, float x, float y, int32_t, int32_t, int32_t, FontEntry* fonts,
                                  int32_t* fontCount, BStr* content) {
    Layout* l = LayoutOf(layout);
    if (l == nullptr) return 0;
    std::vector<int> used;
    // The counting pass leaves the fonts' glyph records alone.
    const std::string operators = l->Content(x, y, used, fonts != nullptr);
    // Read before the count is overwritten below. Without fontCount the capacity is 0: no entry is
    // stored, though the operators still are.
    const int32_t capacity = fontCount != nullptr ? *fontCount : 0;
    if (fonts != nullptr) {
        text::FontMap* map = l->Map();
        // Entry i is the i-th font by first use. A negative capacity stores none.
        for (int32_t i = 0; i < capacity && static_cast<std::size_t>(i) < used.size() && map != nullptr; ++i) {
            text::MapFont* font = map->Font(used[static_cast<std::size_t>(i)]);
            fonts[i].font = ToHandle(font);
            StoreOut(&fonts[i].resourceName, font->resourceName);
        }
        StoreOut(content, operators);
    }
    if (fontCount != nullptr) *fontCount = static_cast<int32_t>(used.size());
    return 1;
}

void AppGetDefaultFontFace(WStr* out) {
    const std::string code = Application::Instance().Language().code;
    StoreOut(out, code == "ja" ? std::u16string(u"Noto Sans CJK JP") : std::u16string(u"Helvetica"));
}

}  // namespace editor::ops
