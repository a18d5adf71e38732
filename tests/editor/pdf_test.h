// The PDF layer's tests: documents built with the fixture builder, host
// operations fetched as a module fetches them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor_test.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_handles.h"
#include "pdf_builder.h"

namespace editor_test {

class PdfTest : public HostTest {
protected:
    void TearDown() override {
        documents_.clear();
        HostTest::TearDown();
    }

    PDDoc Open(const fixtures::PdfBuilder& builder) { return Keep(fixtures::Open(builder)); }
    PDDoc Keep(std::unique_ptr<editor::PdfDocument> doc) {
        if (!doc) throw std::runtime_error("the fixture did not open");
        documents_.push_back(std::move(doc));
        return editor::ToHandle(documents_.back().get());
    }
    // Closes a document opened here, as closing its window would.
    void Close(PDDoc doc) {
        std::erase_if(documents_, [doc](const auto& d) { return editor::ToHandle(d.get()) == doc; });
    }

    std::string Name(PDObj dict, const char* key) const {
        BStr out = nullptr;
        HOST(DictGetName)(dict, key, &out);
        return TakeText(out);
    }
    std::u16string Text(PDObj dict, const char* key) const {
        WStr out = nullptr;
        HOST(DictGetText)(dict, key, &out);
        return TakeText(out);
    }

    std::vector<std::unique_ptr<editor::PdfDocument>> documents_;
};

}  // namespace editor_test
