// The host's marked-text source on poppler: each document is opened a
// second time for its text when a markup first asks, with the password
// it was opened with.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "app/marked_text.h"
#include "marked/marked_text.h"

namespace editor {

class PopplerMarkedText : public MarkedTextSource {
public:
    explicit PopplerMarkedText(std::string password) : password_(std::move(password)) {}
    std::u16string Text(PdfDocument& doc, int pageIndex, const MarkupArea& area) override;

private:
    std::string password_;
    // Null for a document whose text cannot be read, so it is tried once.
    std::unordered_map<const PdfDocument*, std::unique_ptr<MarkedTextReader>> readers_;
};

}  // namespace editor
