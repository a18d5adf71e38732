// The module loaded into the editor, with small documents built from
// literal annotation objects and collected pages that are freed (and their
// host strings checked) when the test ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/comment_record.h"
#include "module_host.h"
#include "pdf/pdf_document.h"
#include "pdf_builder.h"

namespace model_test {

// One annotation object. "@X" in the entries becomes a reference to the
// annotation named X; the name is also its /T unless the entries set one.
struct AnnotDef {
    std::string name;
    std::string entries;
    bool listed = true;  // in the page's /Annots
};

// The same annotation object listed once more in /Annots.
inline AnnotDef Again(const std::string& name) { return {name, "again"}; }

class ModelTest : public module_test::ModuleHost {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reloads the module with the host in another language ("de", "ja" ...).
    void UseLanguage(const std::string& language);

    PDDoc Open(const fixtures::PdfBuilder& builder);
    // Pages of the annotations in order; `pageEntries` are added to every page.
    PDDoc PagesWithAnnots(const std::vector<std::vector<AnnotDef>>& pages, const std::string& pageEntries = "");
    PDDoc PageWithAnnots(const std::vector<AnnotDef>& annots, const std::string& pageEntries = "") {
        return PagesWithAnnots({annots}, pageEntries);
    }

    // A list that the test owns until it ends.
    annotix::CommentList& NewList();
    annotix::CommentList& Collect(PDDoc doc, int32_t page = 0, bool forCsv = false, int32_t filter = -1);
    // The single top-level record of page 0, collected for the CSV export or not.
    annotix::CommentRecord& Only(const std::vector<AnnotDef>& annots, bool forCsv, const std::string& pageEntries = "");

private:
    std::vector<std::unique_ptr<editor::PdfDocument>> docs_;
    std::vector<std::unique_ptr<annotix::CommentList>> lists_;
    int64_t liveByteStrings_ = 0;
    int64_t liveWideStrings_ = 0;
    int64_t badFrees_ = 0;
};

// Top-level records separated by blanks, each by its author ("?" when it
// has none), its replies in (), its review states in {}. Fails the test
// when a record's parent is not the record that lists it.
std::string Shape(const annotix::CommentList& list);

// The first record of that author anywhere in the trees; null when none.
annotix::CommentRecord* FindByAuthor(const annotix::CommentList& list, const std::u16string& author);

std::string Narrow(const std::u16string& text);

}  // namespace model_test
