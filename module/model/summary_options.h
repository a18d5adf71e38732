// The options of one summary or CSV run, from the dialog (or the print
// entry) to the code that carries them out.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "annotix/host_types.h"

namespace annotix {

// Columns of the CSV export; the file lists them in ascending order.
enum ExportItemData : int32_t {
    kExportCheckAll = 0,  // the dialog's check-all item, never a column
    kExportSubject = 1,
    kExportPageLabel = 2,
    kExportComments = 3,
    kExportPageIndex = 4,
    kExportAuthor = 5,
    kExportCreateDate = 6,
    kExportModifyDate = 7,
    kExportLayer = 8,
    kExportLabel = 9,
    kExportCapture = 10,
    kExportX = 11,  // not offered, not written
    kExportY = 12,  // not offered, not written
    kExportCount = 13,
    kExportRiseDrop = 14,
    kExportSlope = 15,
    kExportLock = 16,
    kExportCheckmark = 17,
};

inline constexpr int32_t kIconCount = 17;       // PNG resources IDI_KIND_TEXT to IDI_KIND_PROJECTION
inline constexpr int32_t kMarkupIconCount = 4;  // PNG resources IDI_MARKUP_LENGTH to IDI_MARKUP_RADIUS

// Owns its bitmaps, so it is neither copied nor moved: one record, one run.
struct SummaryOptions {
    SummaryOptions() = default;
    SummaryOptions(const SummaryOptions&) = delete;
    SummaryOptions& operator=(const SummaryOptions&) = delete;
    ~SummaryOptions();

    int32_t layout = 3;
    FloatRect paperBox{0, 0, 612, 792};
    FloatRect margins{50, 50, 50, 50};
    int32_t firstPage = 0;
    int32_t lastPage = 10;
    uint32_t lineColor = 0;  // 0x00BBGGRR
    int32_t fontSize = 1;    // row of the font size table; both fillers set it
    int32_t sortBy = 3;
    int32_t includeEmptyPages = 1;
    int32_t emptyPagesSourceOnly = 0;
    int32_t rightToLeft = 0;
    int32_t commentTypeFilter = -1;  // -1 all kinds, else a CommentType
    int32_t lineOpacity = 100;       // percent
    std::u16string progressTitle;
    std::u16string outputPath;
    std::u16string documentName;
    Bitmap iconBitmaps[kIconCount] = {};
    // Image XObjects made for the icons in this run's summary document; 0: not yet.
    uint32_t iconObjectNumbers[kIconCount] = {};
    Bitmap markupIconBitmaps[kMarkupIconCount] = {};
    uint32_t markupIconObjectNumbers[kMarkupIconCount] = {};
    std::map<ExportItemData, std::u16string> exportItems;  // CSV columns and their header texts
};

}  // namespace annotix
