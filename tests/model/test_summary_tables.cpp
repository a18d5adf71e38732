// The options record and the paper and font size tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/hft_access.h"
#include "host/host_ops.h"
#include "model_test.h"
#include "summary/page_tables.h"
#include "model/summary_options.h"

namespace model_test {
namespace {

using namespace annotix;

// The box of 612 by 792 is the Letter row of the paper table. Bitmap slots must start out null
// because the destructor tells by that which ones to free, and the object numbers beside them
// start at 0.
TEST(SummaryOptionsRecord, Defaults) {
    SummaryOptions o;
    EXPECT_EQ(o.layout, 3);
    EXPECT_EQ(o.paperBox.left, 0);
    EXPECT_EQ(o.paperBox.bottom, 0);
    EXPECT_EQ(o.paperBox.right, 612);
    EXPECT_EQ(o.paperBox.top, 792);
    for (float m : {o.margins.left, o.margins.bottom, o.margins.right, o.margins.top}) EXPECT_EQ(m, kDefaultMargin);
    EXPECT_EQ(o.firstPage, 0);
    EXPECT_EQ(o.lastPage, 10);
    EXPECT_EQ(o.lineColor, 0u);
    EXPECT_EQ(o.fontSize, kDefaultFontRow);
    EXPECT_EQ(o.sortBy, 3);
    EXPECT_EQ(o.includeEmptyPages, 1);
    EXPECT_EQ(o.emptyPagesSourceOnly, 0);
    EXPECT_EQ(o.rightToLeft, 0);
    EXPECT_EQ(o.commentTypeFilter, -1);
    EXPECT_EQ(o.lineOpacity, 100);
    EXPECT_TRUE(o.progressTitle.empty() && o.outputPath.empty() && o.documentName.empty());
    for (int i = 0; i < kIconCount; ++i) {
        EXPECT_EQ(o.iconBitmaps[i], nullptr);
        EXPECT_EQ(o.iconObjectNumbers[i], 0u);
    }
    for (int i = 0; i < kMarkupIconCount; ++i) {
        EXPECT_EQ(o.markupIconBitmaps[i], nullptr);
        EXPECT_EQ(o.markupIconObjectNumbers[i], 0u);
    }
    EXPECT_TRUE(o.exportItems.empty());
}

// A host that serves only BitmapDestroy and notes what it was given.
struct BitmapHost {
    static inline std::vector<Bitmap> destroyed;
    static void Destroy(Bitmap bitmap) { destroyed.push_back(bitmap); }
    // Any other table or entry gets null, so this host supports only code that frees bitmaps.
    static HostProc GetEntry(const HFTManager*, int32_t table, int32_t entry, uint64_t) {
        return table == 2 && entry == 2 ? reinterpret_cast<HostProc>(&Destroy) : nullptr;
    }
};

// The bitmaps are released through the connected host, so each SummaryOptions must be destroyed
// between Connect and Disconnect. The inner braces see to that. The manager is a local and has to
// outlive the connection too.
TEST(SummaryOptionsRecord, DestructorFreesEachBitmapItHoldsOnce) {
    HFTManager manager{sizeof(HFTManager), 0, nullptr, &BitmapHost::GetEntry};
    host::Connect(&manager, 1);
    BitmapHost::destroyed.clear();
    // The handles are made-up numbers that are only noted and compared, never used as pointers to
    // a bitmap.
    auto fake = [](uintptr_t n) { return reinterpret_cast<Bitmap>(n); };
    { SummaryOptions unused; }
    EXPECT_TRUE(BitmapHost::destroyed.empty()) << "null slots are skipped";
    {
        // Both arrays get a handle in their first slot and in a later one, with null slots
        // between, so a loop that stopped at the first null would miss some.
        SummaryOptions o;
        o.iconBitmaps[0] = fake(0x10);
        o.iconBitmaps[16] = fake(0x20);
        o.markupIconBitmaps[0] = fake(0x30);
        o.markupIconBitmaps[3] = fake(0x40);
        o.exportItems[kExportAuthor] = u"Author";
    }
    host::Disconnect();
    // Sorting makes the check independent of the order of freeing. A handle freed twice would
    // still show, as one element too many.
    std::sort(BitmapHost::destroyed.begin(), BitmapHost::destroyed.end());
    EXPECT_EQ(BitmapHost::destroyed, (std::vector<Bitmap>{fake(0x10), fake(0x20), fake(0x30), fake(0x40)}));
}

// The two lookups treat a bad row differently: GetPaperSize reports failure, while PaperBoxForRow
// gives the box of row 0, which is 2384 wide. A caller of the latter can't tell a bad row from A0.
TEST(PaperSizes, TableRowsAndLookups) {
    struct Row {
        int32_t row;
        const char16_t* name;
        float width, height;
    };
    const Row rows[] = {
        {0, u"A0", 2384, 3370},      {4, u"A4", 595, 842},          {7, u"9X11", 648, 792},
        {8, u"10X11", 720, 792},     {13, u"Letter", 612, 792},     {15, u"Screen", 468, 373},
        {17, u"Ledger", 1224, 792},  {21, u"Quarto", 609, 780},     {31, u"ARCH E1", 2160, 3024},
        {34, u"B5 (ISO)", 499, 709}, {37, u"B1 (ISO)", 2004, 2835}, {43, u"B0 (JIS)", 2920, 4127},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        float w = 0, h = 0;
        // The sizes mean nothing if the lookup fails, so the test stops here.
        ASSERT_TRUE(GetPaperSize(r.row, &w, &h));
        EXPECT_EQ(w, r.width);
        EXPECT_EQ(h, r.height);
        const FloatRect box = PaperBoxForRow(r.row);
        EXPECT_EQ(box.left, 0);
        EXPECT_EQ(box.bottom, 0);
        EXPECT_EQ(box.right, r.width);
        EXPECT_EQ(box.top, r.height);
    }
    // No paper is -1 wide, so this start value shows whether a failed lookup wrote to its output.
    // Row 44 is the first past the end.
    float w = -1, h = -1;
    EXPECT_FALSE(GetPaperSize(44, &w, &h));
    EXPECT_FALSE(GetPaperSize(-1, &w, &h));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(PaperBoxForRow(99).right, 2384) << "row 0 stands in";

    // Only these four are wider than tall.
    std::vector<int32_t> landscape;
    // Collecting the row numbers from the whole table also catches a row whose width and height
    // were swapped by mistake. The four are 12X11, 15X11, Screen and Ledger.
    for (int32_t i = 0; i < kPaperSizeCount; ++i)
        if (kPaperSizes[i].width > kPaperSizes[i].height) landscape.push_back(i);
    EXPECT_EQ(landscape, (std::vector<int32_t>{11, 12, 15, 17}));
    EXPECT_EQ(SinglePageWidth(PaperBoxForRow(kDefaultPaperRow)), 1224);
}

class PaperNames : public module_test::ModuleHost {};

// A name's place in the list is its row in the size table: "Letter" is at 13, where the sizes hold
// 612 by 792. Names and sizes must therefore be reordered together. The same goes for Small,
// Medium and Large, which are rows 0 to 2 of the font sizes.
TEST_F(PaperNames, ListsTheStringTableNamesInRowOrder) {
    ASSERT_NE(Load(), nullptr);
    const std::vector<std::u16string> expected = {
        u"A0",       u"A1",       u"A2",        u"A3",        u"A4",       u"A5",       u"A6",       u"9X11",
        u"10X11",    u"10X14",    u"11X17",     u"12X11",     u"15X11",    u"Letter",   u"Legal",    u"Screen",
        u"Tabloid",  u"Ledger",   u"Statement", u"Executive", u"Folio",    u"Quarto",   u"ANSI C",   u"ANSI D",
        u"ANSI E",   u"ANSI F",   u"ARCH A",    u"ARCH B",    u"ARCH C",   u"ARCH D",   u"ARCH E",   u"ARCH E1",
        u"ARCH E2",  u"ARCH E3",  u"B5 (ISO)",  u"B4 (ISO)",  u"B2 (ISO)", u"B1 (ISO)", u"B5 (JIS)", u"B4 (JIS)",
        u"B3 (JIS)", u"B2 (JIS)", u"B1 (JIS)",  u"B0 (JIS)"};
    EXPECT_EQ(PaperSizeNames(), expected);
    EXPECT_EQ(FontSizeNames(), (std::vector<std::u16string>{u"Small", u"Medium", u"Large"}));
}

// A bad row and a bad column end differently. Row 7 falls back to row 0, so the title is 12, and
// row -1 gives 4 for comment text. Column 6 or -1 gives 0, which is no usable size, so callers
// have to pass a valid column.
TEST(FontSizes, RowsColumnsAndFallbacks) {
    const float expected[3][6] = {{12, 10, 9, 8, 6, 4}, {16, 14, 13, 12, 10, 6}, {20, 18, 16, 14, 12, 8}};
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 6; ++column)
            EXPECT_EQ(GetFontSize(row, column), expected[row][column]) << row << " " << column;
    EXPECT_EQ(GetFontSize(2, kFontTitle), 20);
    EXPECT_EQ(GetFontSize(2, kFontCommentText), 8);
    EXPECT_EQ(GetFontSize(7, kFontTitle), 12) << "row 0 stands in";
    EXPECT_EQ(GetFontSize(-1, kFontCommentText), 4);
    EXPECT_EQ(GetFontSize(1, 6), 0);
    EXPECT_EQ(GetFontSize(1, -1), 0);
}

}  // namespace
}  // namespace model_test
