// Dialog layout files: the parsed form and the strict parser (format in
// platform/README.md).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Wexel {

enum class ElementKind { kLabel, kGroup, kButton, kCheckBox, kRadio, kTreeView, kComboBox };

struct LayoutElement {
    ElementKind kind = ElementKind::kLabel;
    std::u16string name;
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::u16string text;  // as written; "@" keys are translated by the dialog
    bool isDefault = false;
    bool disabled = false;
    bool hidden = false;
    int line = 0;  // where it is written, for messages
};

struct LayoutFile {
    int32_t width = 0;
    int32_t height = 0;
    std::u16string title;
    std::vector<LayoutElement> elements;
};

struct LayoutError {
    int line = 0;  // 1-based
    std::string what;
};

// False with the first error found; the result is then incomplete.
bool ParseLayout(std::string_view bytes, LayoutFile& layout, LayoutError& error);

}  // namespace Wexel
