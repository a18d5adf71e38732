// Page labels from the editor's sibling module, found the way the CSV
// export finds it: loaded by name, its table looked up by name.
#include "annotix/docprocess_hft.h"
#include "pdf_test.h"

namespace editor_test {
namespace {

namespace sdk = annotix_sdk;

// Checks page labels by calling a sibling module's function table directly. Set-up loads the
// module, finds its table by name and version and keeps two typed entries, so these steps must
// succeed in that order before any test body runs. Each test then builds a small PDF whose catalog
// holds a label tree and compares the label of each page with the expected text.
class PageLabelTest : public PdfTest {
protected:
    void SetUp() override {
        PdfTest::SetUp();
        ASSERT_NE(HOST(PluginLoad)(u"VeltoInnerPluginDocProcess"), 0);
        table_ = HOST(HftFindByName)(sdk::kDocProcessHftName, sdk::kDocProcessHftVersion);
        ASSERT_NE(table_, nullptr);
        label_ =
            reinterpret_cast<DocProcessGetPageLabelProc>(HOST(HftGetEntry)(table_, sdk::kDocProcessEntryPageLabel));
        none_ = reinterpret_cast<DocProcessHasNoPageLabelsProc>(
            HOST(HftGetEntry)(table_, sdk::kDocProcessEntryHasNoPageLabels));
        ASSERT_NE(label_, nullptr);
        ASSERT_NE(none_, nullptr);
    }

    // The builder is taken by value, so objects added beforehand keep their numbers and come
    // along, while the caller's copy stays as it was. An empty `catalog` leaves the entry out
    // altogether.
    PDDoc Document(int pages, const std::string& catalog, fixtures::PdfBuilder builder = {}) {
        for (int i = 0; i < pages; ++i) builder.AddPage();
        if (!catalog.empty()) builder.SetCatalogEntries(catalog);
        return Open(builder);
    }

    // Keeps a string that was never made apart from an empty label: the first reads "<null>", the
    // second "".
    std::u16string Label(PDDoc doc, int32_t page) const {
        WStr out = nullptr;  // the module makes the string
        label_(doc, page, &out);
        return out != nullptr ? TakeText(out) : u"<null>";
    }

    HFT table_ = nullptr;
    DocProcessGetPageLabelProc label_ = nullptr;
    DocProcessHasNoPageLabelsProc none_ = nullptr;
};

TEST_F(PageLabelTest, RangesNumberPagesAsPdfDefines) {
    // Keys in the tree are page indices from 0, and each range runs until the next key. Page 3
    // starts decimal numbering at 5, so page 4 is "6". Letters repeat after 26: page 6 is number
    // 26, "z", and page 7 is "aa". Number 53 is one past two full rounds, hence "AAA" on page 12.
    // The hexadecimal prefix is UTF-16 text with a byte order mark.
    const PDDoc doc = Document(14,
                               "/PageLabels << /Nums [0 << /S /r >> 3 << /S /D /St 5 >> 5 << /P (A-) /S /A >> "
                               "6 << /S /a /St 26 >> 8 << /P (Appendix) >> 9 << /S /R /St 4 >> "
                               "12 << /S /A /St 53 /P <FEFF03A3002D> >>] >>");
    const std::u16string expected[] = {u"i",  u"ii",       u"iii", u"5", u"6",  u"A-A",        u"z",
                                       u"aa", u"Appendix", u"IV",  u"V", u"VI", u"\u03a3-AAA", u"\u03a3-BBB"};
    for (int32_t page = 0; page < 14; ++page) EXPECT_EQ(Label(doc, page), expected[page]) << "page " << page;
    EXPECT_FALSE(none_(doc));

    // Past the last page, or before it all: no label.
    EXPECT_EQ(Label(doc, 14), u"");
    EXPECT_EQ(Label(doc, -1), u"");

    // A string the caller made is filled in place.
    WStr mine = HOST(WStrNew)();
    label_(doc, 9, &mine);
    EXPECT_EQ(TakeText(mine), u"IV");
}

TEST_F(PageLabelTest, NumberTreesWithKidsAndGaps) {
    fixtures::PdfBuilder builder;
    const int low = builder.Add("<< /Limits [2 4] /Nums [2 << /S /D >> 4 << /S /r /St 10 >>] >>");
    const int high = builder.Add("<< /Limits [6 6] /Nums [6 << /P (x) /S /D /St 0 >>] >>");
    // The number is reserved before the content exists, because the object has to name itself
    // among its kids.
    const int middle = builder.Reserve();
    // A kid listing its parent again must not send the walk round for ever.
    builder.Set(middle,
                "<< /Kids [" + fixtures::PdfBuilder::Ref(high) + " " + fixtures::PdfBuilder::Ref(middle) + "] >>");
    const PDDoc doc = Document(
        8, "/PageLabels << /Kids [" + fixtures::PdfBuilder::Ref(low) + " " + fixtures::PdfBuilder::Ref(middle) + "] >>",
        builder);
    // Pages 0 and 1 come before the first range and have no label. Page 5 lies outside both
    // `/Limits` but continues the roman range from page 4, so it is "xi". A start of 0 is not
    // accepted, so page 6 counts from 1.
    const std::u16string expected[] = {u"", u"", u"1", u"2", u"x", u"xi", u"x1", u"x2"};
    for (int32_t page = 0; page < 8; ++page) EXPECT_EQ(Label(doc, page), expected[page]) << "page " << page;
    EXPECT_FALSE(none_(doc));
}

TEST_F(PageLabelTest, DocumentsWithoutLabels) {
    struct Case {
        const char* catalog;
        bool none;
    };
    // What counts is a usable range, not the presence of the entry. The last case has one
    // beginning at page 1, so the document does have labels although page 0 gets none.
    const Case cases[] = {
        {"", true},
        {"/PageLabels << /Nums [] >>", true},
        {"/PageLabels << /Nums [0 /NotADict] >>", true},
        {"/PageLabels 7", true},
        {"/PageLabels << /Nums [1 << /S /D >>] >>", false},
    };
    for (const Case& c : cases) {
        const PDDoc doc = Document(2, c.catalog);
        EXPECT_EQ(none_(doc), c.none) << c.catalog;
        EXPECT_EQ(Label(doc, 0), u"") << c.catalog;
    }
    EXPECT_TRUE(none_(nullptr));
    EXPECT_EQ(Label(nullptr, 0), u"");
}

}  // namespace
}  // namespace editor_test
