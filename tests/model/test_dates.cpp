// PDF date strings as display text, in the layout of the host's language.
#include <gtest/gtest.h>

#include "model/comment_record.h"
#include "model/date_text.h"
#include "model_test.h"

namespace model_test {
namespace {

using annotix::FormatDisplayDate;
using annotix::PdfDateToDisplay;

// The language is the state these cases share: the formatter takes no language argument, so a test
// sets one with UseLanguage before it formats or collects, or relies on the layout the fixture
// starts with.
class Dates : public ModelTest {};

// The two times differ in what they expose: 14:07:09 on 5 March shows the twelve-hour shift and
// the padding of day and month, 09:30 shows the padding of the hour. German and Spanish drop the
// leading zero there but keep it in minutes and seconds. The trailing blank in nl, da and fr
// belongs to the expected text.
TEST_F(Dates, EveryLanguageLayout) {
    struct Case {
        const char* language;
        std::u16string afternoon;  // 2024-03-05 14:07:09
        std::u16string morning;    // 2024-11-25 09:30:00
    };
    const Case cases[] = {
        {"en", u"2024-03-05 14:07:09", u"2024-11-25 09:30:00"},
        {"it", u"2024-03-05 14:07:09", u"2024-11-25 09:30:00"},
        {"zh_CN", u"2024-03-05 14:07:09", u"2024-11-25 09:30:00"},
        {"ko", u"2024-03-05 02:07:09 pm", u"2024-11-25 09:30:00 am"},
        {"zh_TW", u"2024-03-05 02:07:09 pm", u"2024-11-25 09:30:00 am"},
        {"ja", u"2024-03-05 02:07:09 pm", u"2024-11-25 09:30:00 am"},
        {"de", u"14:07:09 5-3-2024", u"9:30:00 25-11-2024"},
        {"nl", u"05-03-2024 14:07:09 ", u"25-11-2024 09:30:00 "},
        {"da", u"05-03-2024 14:07:09 ", u"25-11-2024 09:30:00 "},
        {"fr", u"05/03/2024 14:07:09 ", u"25/11/2024 09:30:00 "},
        {"es", u"5/3/2024 14:07:09", u"25/11/2024 9:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        UseLanguage(c.language);
        EXPECT_EQ(FormatDisplayDate(2024, 3, 5, 14, 7, 9), c.afternoon);
        EXPECT_EQ(FormatDisplayDate(2024, 11, 25, 9, 30, 0), c.morning);
    }
}

// The hour is taken modulo 12 and never turned back into 12, so 12:15 reads 00:15:00 pm and 23:00
// reads 11:00:00 pm.
TEST_F(Dates, NoonAndMidnightInTheTwelveHourLayout) {
    UseLanguage("ja");
    EXPECT_EQ(FormatDisplayDate(2024, 3, 5, 0, 15, 0), u"2024-03-05 00:15:00 am");
    EXPECT_EQ(FormatDisplayDate(2024, 3, 5, 12, 15, 0), u"2024-03-05 00:15:00 pm");
    EXPECT_EQ(FormatDisplayDate(2024, 3, 5, 11, 59, 59), u"2024-03-05 11:59:59 am");
    EXPECT_EQ(FormatDisplayDate(2024, 3, 5, 23, 0, 0), u"2024-03-05 11:00:00 pm");
}

TEST_F(Dates, ReadingAsFarAsTheTextGoes) {
    struct Case {
        std::u16string pdf;
        std::u16string display;
    };
    // Fields that aren't reached print as zeros, even month and day, and a UTC offset doesn't
    // shift the time. A year cut short ends the reading: "24-03-05" gives year 24 and nothing
    // after it.
    const Case cases[] = {
        {u"D:20240305140709+01'00'", u"2024-03-05 14:07:09"},
        {u"D:20240305140709-05'30'", u"2024-03-05 14:07:09"},
        {u"D:20240305140709Z", u"2024-03-05 14:07:09"},
        {u"D:20240305140709", u"2024-03-05 14:07:09"},
        {u"20240305140709", u"2024-03-05 14:07:09"},
        {u"D:2024", u"2024-00-00 00:00:00"},
        {u"D:202403", u"2024-03-00 00:00:00"},
        {u"D:2024031", u"2024-03-01 00:00:00"},
        {u"D:2024-03-05 14:07", u"2024-03-05 14:07:00"},
        {u"D:24", u"0024-00-00 00:00:00"},
        {u"D:24-03-05", u"0024-00-00 00:00:00"},
        {u"no digits", u"0000-00-00 00:00:00"},
        {u"D:", u"0000-00-00 00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(PdfDateToDisplay(c.pdf), c.display) << Narrow(c.pdf);
}

TEST_F(Dates, LanguageChangeReachesOnlyLaterCollections) {
    const std::vector<AnnotDef> annots = {{"A", "/M (D:20240305140709Z) /CreationDate (D:20230102)"}};
    PDDoc doc = PageWithAnnots(annots);
    annotix::CommentRecord* before = annotix::RecordAt(Collect(doc, 0, true), 0);
    ASSERT_NE(before, nullptr);
    UseLanguage("fr");
    annotix::CommentRecord* after = annotix::RecordAt(Collect(doc, 0, true), 0);
    ASSERT_NE(after, nullptr);
    // The first record is read after the second collection, so collecting again must leave earlier
    // records alive and their text as it was formatted.
    EXPECT_EQ(before->modDate, u"2024-03-05 14:07:09");
    EXPECT_EQ(after->modDate, u"05/03/2024 14:07:09 ");
    EXPECT_EQ(after->creationDate, u"02/01/2023 00:00:00 ");
}

// An empty string gives empty text, unlike "D:", which gives a date of zeros.
TEST_F(Dates, AnAbsentDateStaysEmpty) {
    const annotix::CommentRecord& r = Only({{"A", "/M ()"}}, true);
    EXPECT_EQ(r.modDate, u"");
    EXPECT_EQ(r.creationDate, u"");
}

}  // namespace
}  // namespace model_test
