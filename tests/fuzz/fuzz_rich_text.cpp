// The XML parser of annotations' rich text.
#include <string_view>

#include "app/xml_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto tree = editor::XmlTree::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // Walk what came out: every node reachable, texts readable.
    if (tree && tree->Root()) {
        std::size_t seen = 0;
        std::vector<const editor::XmlElement*> pending{tree->Root()};
        while (!pending.empty()) {
            const editor::XmlElement* e = pending.back();
            pending.pop_back();
            for (const auto& child : e->children) {
                if (child.kind == editor::XmlElement::Kind::Element) pending.push_back(e->elements.at(child.index));
                else seen += e->texts.at(child.index).size();
            }
        }
        (void)seen;
    }
    return 0;
}
