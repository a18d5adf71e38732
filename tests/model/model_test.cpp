/*
 * Turns literal annotation entries into small PDF documents, runs the comment collection on them
 * and renders the resulting record trees as short strings that a test can compare. PagesWithAnnots
 * builds and opens a document, Collect and Only fill a list from one of its pages, and Shape and
 * FindByAuthor walk that list. The fixture owns the documents and lists, so handles and record
 * references are good until TearDown. SetUp notes the host's string counts once the module is
 * loaded, and TearDown frees the lists before it compares against them.
 */
#include "model_test.h"

#include <cctype>
#include <map>

#include "model/comment_collect.h"
#include "pdf/pdf_handles.h"
#include "model/summary_options.h"
#include "text/host_strings.h"

namespace model_test {

using annotix::CommentList;
using annotix::CommentRecord;
using annotix::RecordAt;

void ModelTest::SetUp() {
    ModuleHost::SetUp();
    ASSERT_NE(Load(), nullptr);
    const editor::StringCounters counters = editor::StringStats();
    liveByteStrings_ = counters.liveByteStrings;
    liveWideStrings_ = counters.liveWideStrings;
    badFrees_ = counters.badFrees;
}

void ModelTest::TearDown() {
    // Whatever the lists still held would count as left alive, so they are freed before the counts
    // are read. The documents go after the lists, whose records point to annotation dictionaries.
    for (auto& list : lists_) annotix::FreeCommentList(list.get());
    lists_.clear();
    const editor::StringCounters counters = editor::StringStats();
    EXPECT_EQ(counters.liveByteStrings, liveByteStrings_) << "byte strings left alive";
    EXPECT_EQ(counters.liveWideStrings, liveWideStrings_) << "wide strings left alive";
    EXPECT_EQ(counters.badFrees, badFrees_) << "strings freed twice or never made";
    docs_.clear();
    ModuleHost::TearDown();
}

void ModelTest::UseLanguage(const std::string& language) {
    options.language = language;
    ASSERT_NE(Load(), nullptr);
}

PDDoc ModelTest::Open(const fixtures::PdfBuilder& builder) {
    // The handle borrows the document from docs_; growth of the vector moves only the owning
    // pointers, so earlier handles stay good.
    docs_.push_back(fixtures::Open(builder));
    EXPECT_NE(docs_.back(), nullptr);
    return editor::ToHandle(docs_.back().get());
}

PDDoc ModelTest::PagesWithAnnots(const std::vector<std::vector<AnnotDef>>& pages, const std::string& pageEntries) {
    fixtures::PdfBuilder builder;
    std::map<std::string, int> numbers;
    // Object numbers are reserved for all names first, so "@X" can point to an annotation defined
    // later or on another page.
    for (const auto& annots : pages)
        for (const AnnotDef& a : annots)
            if (a.entries != "again" && !numbers.count(a.name)) numbers[a.name] = builder.Reserve();
    for (const auto& annots : pages) {
        std::vector<int> listed;
        for (const AnnotDef& a : annots) {
            // at() throws for a name that no definition gave, such as Again("Q") without a Q.
            const int number = numbers.at(a.name);
            if (a.listed) listed.push_back(number);
            if (a.entries == "again") continue;
            std::string text;
            for (size_t i = 0; i < a.entries.size(); ++i) {
                if (a.entries[i] != '@') {
                    text += a.entries[i];
                    continue;
                }
                // A name runs over letters, digits and underscores: in "/IRT @P /RT /R" it is "P",
                // and i is left on that P so that the loop goes on at the blank.
                size_t end = i + 1;
                while (end < a.entries.size() &&
                       (std::isalnum(static_cast<unsigned char>(a.entries[end])) || a.entries[end] == '_'))
                    ++end;
                text += fixtures::PdfBuilder::Ref(numbers.at(a.entries.substr(i + 1, end - i - 1)));
                i = end - 1;
            }
            std::string object = "<< /Type /Annot ";
            // The defaults go by plain substring, so "/Rect null" or "/T 3" counts as given; the
            // blank in "/T " keeps "/Type" from matching.
            if (text.find("/Subtype") == std::string::npos) object += "/Subtype /Text ";
            if (text.find("/Rect") == std::string::npos) object += "/Rect [10 10 30 30] ";
            if (text.find("/T ") == std::string::npos) object += "/T (" + a.name + ") ";
            builder.Set(number, object + text + " >>");
        }
        builder.AddPage(listed, pageEntries);
    }
    return Open(builder);
}

CommentList& ModelTest::NewList() {
    lists_.push_back(std::make_unique<CommentList>());
    return *lists_.back();
}

CommentList& ModelTest::Collect(PDDoc doc, int32_t page, bool forCsv, int32_t filter) {
    CommentList& list = NewList();
    annotix::SummaryOptions opts;
    opts.commentTypeFilter = filter;
    annotix::CollectPageComments(doc, page, &list, &opts, forCsv);
    return list;
}

CommentRecord& ModelTest::Only(const std::vector<AnnotDef>& annots, bool forCsv, const std::string& pageEntries) {
    CommentList& list = Collect(PageWithAnnots(annots, pageEntries), 0, forCsv);
    // Stands in when RecordAt gives null, so a wrong count is reported and the caller still gets a
    // valid reference.
    static CommentRecord none;
    EXPECT_EQ(list.GetSize(), 1) << Shape(list);
    CommentRecord* record = RecordAt(list, 0);
    return record ? *record : none;
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '#';
    return out;
}

namespace {

std::string ShapeOf(const CommentRecord* record, int depth) {
    // The depth limit ends the walk if records are tied in a loop.
    if (depth > 64) return "...";
    std::string out = record->author.empty() ? "?" : Narrow(record->author);
    auto children = [&](const CommentList& list, const char* open, const char* close) {
        if (list.IsEmpty()) return;
        out += open;
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            const CommentRecord* child = RecordAt(list, i);
            if (i) out += ",";
            if (!child) {
                out += "null";
                continue;
            }
            EXPECT_EQ(child->parent, record) << Narrow(child->author) << " under " << out;
            out += ShapeOf(child, depth + 1);
        }
        out += close;
    };
    children(record->replies, "(", ")");
    children(record->reviewStates, "{", "}");
    return out;
}

CommentRecord* Search(const CommentList& list, const std::u16string& author, int depth) {
    if (depth > 64) return nullptr;
    // Preorder: a record is tried before its replies, and those before its review states.
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        CommentRecord* r = RecordAt(list, i);
        if (!r) continue;
        if (r->author == author) return r;
        if (CommentRecord* found = Search(r->replies, author, depth + 1)) return found;
        if (CommentRecord* found = Search(r->reviewStates, author, depth + 1)) return found;
    }
    return nullptr;
}

}  // namespace

std::string Shape(const CommentList& list) {
    std::string out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        const CommentRecord* r = RecordAt(list, i);
        if (i) out += " ";
        if (!r) {
            out += "null";
            continue;
        }
        EXPECT_EQ(r->parent, nullptr) << Narrow(r->author) << " is listed at the top";
        out += ShapeOf(r, 0);
    }
    return out;
}

CommentRecord* FindByAuthor(const CommentList& list, const std::u16string& author) { return Search(list, author, 0); }

}  // namespace model_test
