// Text for a Markdown report: whatever the document's comments hold reads
// back as written in every common Markdown viewer.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The text as UTF-8 Markdown that shows it literally: every character that
// Markdown would take as markup is escaped, line breaks stay line breaks
// (hard breaks; an empty line starts a new paragraph), and each line after
// the first begins with `indent` (the indent of a list item, or "> " of a
// quote, which blank lines keep too).
std::string MarkdownText(std::u16string_view text, std::string_view indent = {});

}  // namespace cli
