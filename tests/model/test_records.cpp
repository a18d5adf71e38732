// Kinds and their names, records and how they are freed, and the order of
// a list by each sort key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "annotix_ui/resource.h"
#include "model/comment_record.h"
#include "model/comment_sort.h"
#include "model/comment_type.h"
#include "model_test.h"

namespace model_test {
namespace {

using namespace annotix;

// A name's place in the array is its CommentType value, and the same array checks the lookup in
// both directions. The loop runs to kCommentTypeCount, so a new kind needs its name here at the
// matching place.
TEST(CommentTypes, SubtypeNamesMatchExactly) {
    const char* const subtypes[] = {"Text",     "FreeText",  "Line",           "Square",    "Circle",    "Polygon",
                                    "PolyLine", "Highlight", "Underline",      "Squiggly",  "StrikeOut", "Stamp",
                                    "Caret",    "Ink",       "FileAttachment", "Projection"};
    for (int32_t i = 0; i < kCommentTypeCount; ++i) {
        SCOPED_TRACE(subtypes[i]);
        EXPECT_EQ(CommentTypeFromSubtype(subtypes[i], static_cast<int32_t>(std::strlen(subtypes[i]))), i);
        EXPECT_EQ(std::u16string(CommentTypeName(static_cast<CommentType>(i))),
                  std::u16string(subtypes[i], subtypes[i] + std::strlen(subtypes[i])));
    }
    struct Case {
        const char* name;
        int32_t length;
    };
    // A match needs the same case and the whole name: "Text" with length 3 is read as "Tex" and
    // "Texts" is too long. Real PDF subtypes that are not comments, such as Popup and Link, give
    // kCommentNone too, and so does a null name even when its length is 4.
    for (const Case& c : {Case{"squiggly", 8}, Case{"TEXT", 4}, Case{"Popup", 5}, Case{"Link", 4}, Case{"Widget", 6},
                          Case{"Text", 3}, Case{"Text", 0}, Case{"Texts", 5}, Case{"", 0}, Case{nullptr, 4}})
        EXPECT_EQ(CommentTypeFromSubtype(c.name, c.length), kCommentNone) << (c.name ? c.name : "null") << c.length;
    EXPECT_EQ(CommentTypeFromSubtype("Ink\0", 3), kCommentInk) << "only `length` bytes count";
    EXPECT_EQ(std::u16string(CommentTypeName(kCommentNone)), u"Unknown");
    // Projection is 15, so 16 is the first value past the kinds.
    EXPECT_EQ(std::u16string(CommentTypeName(static_cast<CommentType>(16))), u"Unknown");
}

// The display names are read from the module's string table, so the module must be loaded before
// any of them is asked for.
class DisplayNames : public module_test::ModuleHost {};

// Display names are not the subtype names: "FreeText" shows as "Free Text" and "StrikeOut" as
// "Strikeout". Their ids run on from IDS_KIND_TEXT in the order of CommentType, so moving a string
// in the resources would shift the names of other kinds. The loop ends at 15 because Projection
// has id 0 and an empty name.
TEST_F(DisplayNames, FromTheStringTableAndNoneForProjection) {
    ASSERT_NE(Load(), nullptr);
    const char16_t* const names[] = {u"Text",      u"Free Text", u"Line",      u"Square",    u"Circle",
                                     u"Polygon",   u"Polyline",  u"Highlight", u"Underline", u"Squiggly",
                                     u"Strikeout", u"Stamp",     u"Caret",     u"Ink",       u"File Attachment"};
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(CommentTypeDisplayNameId(static_cast<CommentType>(i)), IDS_KIND_TEXT + i);
        EXPECT_EQ(CommentTypeDisplayName(static_cast<CommentType>(i)), names[i]) << i;
    }
    EXPECT_EQ(CommentTypeDisplayNameId(kCommentProjection), 0);
    EXPECT_EQ(CommentTypeDisplayName(kCommentProjection), u"");
    EXPECT_EQ(CommentTypeDisplayName(kCommentNone), u"");
}

// hasPosition starts out true beside a box of zeros, so a kind whose box is never computed still
// counts as having a position. Code that finds no position has to clear the flag itself.
TEST(CommentRecords, NewRecordHoldsTheInitialValues) {
    CommentRecord* r = NewCommentRecord();
    EXPECT_EQ(r->parent, nullptr);
    EXPECT_EQ(r->annotDict, nullptr);
    EXPECT_TRUE(r->replies.IsEmpty());
    EXPECT_TRUE(r->reviewStates.IsEmpty());
    EXPECT_TRUE(r->hasPosition);
    for (float v : r->rect) EXPECT_EQ(v, 0);
    for (float v : r->positionBox) EXPECT_EQ(v, 0);
    EXPECT_EQ(r->riseDrop, 0);
    EXPECT_TRUE(r->author.empty() && r->contents.empty() && r->checkState.empty() && r->subtypeName.empty());
    FreeCommentRecord(r);
    FreeCommentRecord(nullptr);
}

// Links both ways: the child points to its parent, and the parent's list holds the child and frees
// it later. The child is returned so that calls can nest, each adding one level.
CommentRecord* Child(CommentRecord* parent, bool review = false) {
    CommentRecord* child = NewCommentRecord();
    child->parent = parent;
    (review ? parent->reviewStates : parent->replies).Add(child);
    return child;
}

// Each of these would crash or be reported by the sanitizers if a record
// were freed twice, or recursion ran out of stack.
TEST(CommentRecords, FreeingReachesEveryLevelOnce) {
    // Six records in three levels below and beside each other: replies, review states, and a reply
    // under a review state. The null added to the replies must be skipped.
    CommentRecord* top = NewCommentRecord();
    CommentRecord* reply = Child(top);
    Child(reply);
    Child(Child(reply, true));
    Child(top, true);
    top->replies.Add(nullptr);
    FreeCommentRecord(top);

    // The chain alternates between the two lists, with even steps going to reviewStates, so
    // freeing has to avoid recursion along both. One stack frame per level would mean 200000
    // frames.
    CommentRecord* deep = NewCommentRecord();
    CommentRecord* at = deep;
    for (int i = 0; i < 200000; ++i) at = Child(at, i % 2 == 0);
    FreeCommentRecord(deep);

    // The same child sits in both lists of its parent, so walking each list and freeing what it
    // holds would free it twice.
    CommentRecord* twice = NewCommentRecord();
    CommentRecord* shared = Child(twice);
    twice->reviewStates.Add(shared);
    FreeCommentRecord(twice);

    // Freeing a list also frees what hangs below its records, skips null entries and leaves the
    // list empty. The list object itself is a local here and is not deleted. GetAt returns an
    // untyped pointer, hence the cast.
    CommentList list;
    list.Add(NewCommentRecord());
    list.Add(nullptr);
    Child(static_cast<CommentRecord*>(list.GetAt(0)));
    FreeCommentList(&list);
    EXPECT_TRUE(list.IsEmpty());
    FreeCommentList(nullptr);
}

// Records made by hand, each named by its author, with its annotIndex
// given by its place in `records`.
class Sorting : public ::testing::Test {
protected:
    // The list owns its records and whatever Child attached to them, so no test frees them itself.
    // This also runs when an assertion has ended a test early.
    ~Sorting() override { FreeCommentList(&list_); }

    CommentRecord* Add(std::u16string author) {
        CommentRecord* r = NewCommentRecord();
        r->author = std::move(author);
        // The size is read before the record is added, so the first record gets 0.
        r->annotIndex = static_cast<int32_t>(list_.GetSize());
        list_.Add(r);
        return r;
    }
    // Puts the list in the order given by the annotIndex values, so that
    // a sort has something to undo.
    void Shuffle(std::vector<int> order) {
        // The pointers are gathered first and written back afterwards, since overwriting slots
        // while still searching would lose records. `order` must name each annotIndex exactly
        // once: a repeated one would put the same record in two slots, and the fixture would then
        // lose another.
        std::vector<void*> records;
        for (int index : order)
            for (INT_PTR i = 0; i < list_.GetSize(); ++i)
                if (RecordAt(list_, i)->annotIndex == index) records.push_back(list_.GetAt(i));
        for (size_t i = 0; i < records.size(); ++i) list_.SetAt(static_cast<INT_PTR>(i), records[i]);
    }
    // Sorts list_ in place, so a second call in the same test starts from the order the first one
    // left. An empty author adds nothing but its separator, which is why a result can begin with a
    // blank.
    std::string Order(int32_t sortBy) {
        SortComments(&list_, sortBy);
        std::string out;
        for (INT_PTR i = 0; i < list_.GetSize(); ++i) out += (i ? " " : "") + Narrow(RecordAt(list_, i)->author);
        return out;
    }

    CommentList list_;
};

// Code units put capitals before small letters, so "Bob" comes before "alice", and a prefix such
// as "Bo" before the longer name. The shuffle places the Bob with index 4 ahead of the one with
// index 1. A sort that merely kept equal records in place would leave them so, and the two index
// checks would fail.
TEST_F(Sorting, ByAuthorCodeUnitsThenAnnotationOrder) {
    Add(u"bob");
    Add(u"Bob");
    Add(u"");
    Add(u"Bo");
    Add(u"Bob");
    Add(u"alice");
    Shuffle({4, 5, 1, 0, 3, 2});
    EXPECT_EQ(Order(kSortByAuthor), " Bo Bob Bob alice bob");
    EXPECT_EQ(RecordAt(list_, 2)->annotIndex, 1);
    EXPECT_EQ(RecordAt(list_, 3)->annotIndex, 4);
}

// The text is compared from its start, so "05" sorts before "06" although the year behind it is
// later. An empty date comes first. b and d are equal and return to annotation order after d was
// shuffled ahead.
TEST_F(Sorting, ByDateTextNotByTime) {
    const std::pair<const char16_t*, const char16_t*> records[] = {
        {u"a", u"06-01-2023 10:00:00 "}, {u"b", u"05-03-2024 10:00:00 "}, {u"c", u""}, {u"d", u"05-03-2024 10:00:00 "}};
    for (const auto& [author, date] : records) Add(author)->modDate = date;
    Shuffle({3, 1, 0, 2});
    EXPECT_EQ(Order(kSortByDate), "c b d a");
}

// The heights that count are 700, 650, 500, 400, 400, 200 and 100, highest first. A stored top is
// used only when the page is rotated and the value isn't 0, so the 800 of the unrotated record is
// ignored in favour of 200. No record is given a page, so this checks the order within one page
// only.
TEST_F(Sorting, ByPageFromTopToBottom) {
    struct Placed {
        const char16_t* author;
        float top, storedTop;
        int32_t rotation;
    };
    const Placed records[] = {
        {u"low", 100, 0, 0},
        {u"high", 700, 0, 0},
        {u"level1", 400, 0, 0},
        {u"level2", 400, 0, 0},
        {u"turned", 300, 650, 90},          // its stored top counts
        {u"turnedWithoutTop", 500, 0, 90},  // no stored top: its box counts
        {u"storedTopUnrotated", 200, 800, 0},
    };
    for (const Placed& s : records) {
        CommentRecord* r = Add(s.author);
        // The record's rect keeps its top at index 2, not at index 3 as a PDF /Rect usually does.
        r->rect[2] = s.top;
        r->storedRectTop = s.storedTop;
        r->rotation = s.rotation;
    }
    Shuffle({3, 6, 0, 5, 2, 4, 1});
    EXPECT_EQ(Order(kSortByPage), "high turned turnedWithoutTop level1 level2 storedTopUnrotated low");
}

TEST_F(Sorting, ByTypeThenAnnotationOrder) {
    const std::pair<const char16_t*, CommentType> records[] = {{u"ink", kCommentInk},
                                                               {u"text1", kCommentText},
                                                               {u"line", kCommentLine},
                                                               {u"text2", kCommentText},
                                                               {u"projection", kCommentProjection}};
    for (const auto& [author, type] : records) Add(author)->type = type;
    Shuffle({4, 3, 2, 1, 0});
    EXPECT_EQ(Order(kSortByType), "text1 text2 line ink projection");
}

// The unknown keys have to be tried first, because sorting by author changes list_ for good. The
// replies are out of order both by author (y before b) and by annotIndex (9 before 2), so sorting
// them by either would swap them. A null list is accepted.
TEST_F(Sorting, UnknownKeysAndRepliesAreLeftAlone) {
    CommentRecord* top = Add(u"z");
    Add(u"a");
    CommentRecord* r2 = Child(top);
    r2->author = u"y";
    r2->annotIndex = 9;
    CommentRecord* r1 = Child(top);
    r1->author = u"b";
    r1->annotIndex = 2;
    for (int32_t key : {7, -1, 4}) EXPECT_EQ(Order(key), "z a") << key;
    EXPECT_EQ(Order(kSortByAuthor), "a z");
    EXPECT_EQ(RecordAt(top->replies, 0), r2) << "replies keep their order";
    SortComments(nullptr, kSortByAuthor);
}

}  // namespace
}  // namespace model_test
