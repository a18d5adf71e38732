// The text engine's tests: a document with a font map and "Helvetica" in
// it, text boxes laid out the way the module lays them out, and a look at
// the lines behind a layout handle.
#pragma once

#include <string>
#include <vector>

#include "pdf_test.h"
#include "text/text_layout.h"

namespace editor_test {

class TextTest : public PdfTest {
protected:
    void SetUp() override {
        PdfTest::SetUp();
        doc_ = Keep(editor::PdfDocument::CreateEmpty());
        map_ = HOST(PDDocGetFontMap)(doc_);
        ASSERT_NE(map_, nullptr);
        helvetica_ = HOST(FontMapAddFont)(map_, "Helvetica", 1, 0, 1, 0, 0);
        ASSERT_GE(helvetica_, 0);
    }
    void TearDown() override {
        for (TextLayout l : layouts_) HOST(TextLayoutDestroy)(l);
        layouts_.clear();
        PdfTest::TearDown();
    }

    struct Box {
        FloatRect plate{0, 0, 200, 0};
        float size = 10;
        int alignment = 0;
        bool rightToLeft = false;
        int font = -1;          // -1: Helvetica
        FontMap map = nullptr;  // null: the fixture's
    };

    // Set up as the module's text box does: font map and font, plate,
    // size, multi-line, wrapping, then initialise and set the text.
    TextLayout Lay(const std::u16string& text, const Box& box) {
        TextLayout l = HOST(TextLayoutNew)();
        layouts_.push_back(l);
        HOST(TextLayoutSetFontMap)(l, box.map != nullptr ? box.map : map_, box.font >= 0 ? box.font : helvetica_);
        HOST(TextLayoutSetPlateRect)(l, &box.plate, 0, 0);
        HOST(TextLayoutSetFontSize)(l, box.size, 1);
        HOST(TextLayoutSetMultiLine)(l, 1, 1);
        HOST(TextLayoutSetAutoWrap)(l, 1, 1);
        if (box.rightToLeft) HOST(TextLayoutSetRightToLeft)(l, 1, 1, 0);
        if (box.alignment != 0) HOST(TextLayoutSetAlignment)(l, box.alignment, 0);
        HOST(TextLayoutInitialize)(l);
        HOST(TextLayoutSetText)(l, text.c_str(), 1, 0);
        return l;
    }
    TextLayout Lay(const std::u16string& text, float width, float size = 10) {
        Box box;
        box.plate = {0, 0, width, 0};
        box.size = size;
        return Lay(text, box);
    }

    static editor::text::Layout& Inner(TextLayout l) { return *reinterpret_cast<editor::text::Layout*>(l); }
    static const std::vector<editor::text::LaidLine>& Lines(TextLayout l) { return Inner(l).Lines(); }

    FloatRect Rect(TextLayout l) {
        FloatRect r{-1, -1, -1, -1};
        HOST(TextLayoutGetContentRect)(&r, l);
        return r;
    }

    // What the module's FindTextSplit returns for the text from `start`.
    int Split(const std::u16string& text, int start, float width, float height, float size = 10) {
        TextLayout l = Lay(text.substr(static_cast<std::size_t>(start)), width, size);
        TextPlace place = HOST(TextPlaceNew)(-1, -1, -1);
        HOST(TextLayoutHitTest)(l, width, -height, &place);
        return start + HOST(TextLayoutPlaceToIndex)(l, place);
    }

    // Both passes of the module's text box.
    std::string Content(TextLayout l, std::vector<std::string>* names = nullptr,
                        std::vector<HostFont>* fonts = nullptr) {
        int32_t count = 0;
        EXPECT_NE(HOST(TextLayoutGenerateContent)(l, 0, 0, 0, 1, 0, nullptr, &count, nullptr), 0);
        std::vector<FontEntry> entries(static_cast<std::size_t>(count));
        for (FontEntry& e : entries) e.resourceName = HOST(BStrNew)();
        BStr content = HOST(BStrNew)();
        EXPECT_NE(HOST(TextLayoutGenerateContent)(l, 0, 0, 0, 1, 0, entries.data(), &count, &content), 0);
        EXPECT_EQ(static_cast<std::size_t>(count), entries.size());
        for (FontEntry& e : entries) {
            std::string name = TakeText(e.resourceName);
            if (names != nullptr) names->push_back(name);
            if (fonts != nullptr) fonts->push_back(e.font);
        }
        return TakeText(content);
    }

    static std::u16string Slice(const std::u16string& text, int from, int to) {
        return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    }

    PDDoc doc_ = nullptr;
    FontMap map_ = nullptr;
    int helvetica_ = -1;
    std::vector<TextLayout> layouts_;
};

}  // namespace editor_test
