// Parsed XML for table 126: rich text of annotations (an XHTML body). The
// tree keeps local names, elements and merged text runs in document order.
// Parsing refuses what rich text never needs and hostile input uses: entity
// declarations, external entities and DTD loading, and trees deeper or
// larger than the limits.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace editor {

struct XmlElement {
    enum class Kind { Element, Text };
    struct Child {
        Kind kind;
        std::size_t index;  // into elements or texts
    };
    std::string tag;  // local name
    std::vector<Child> children;
    std::vector<XmlElement*> elements;
    std::vector<std::u16string> texts;
};

class XmlTree {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr std::size_t kMaxNodes = 100000;

    // Null for malformed XML and for input the parser refuses.
    static std::unique_ptr<XmlTree> Parse(std::string_view text);

    XmlElement* Root() const { return root_; }
    bool Contains(const XmlElement* element) const { return index_.count(element) != 0; }

private:
    friend struct XmlBuilder;
    std::vector<std::unique_ptr<XmlElement>> nodes_;
    std::unordered_set<const XmlElement*> index_;
    XmlElement* root_ = nullptr;
};

// The tree XmlParse made last; the next XmlParse or the editor's reset
// frees it.
XmlTree* CurrentXmlTree();
void ReplaceXmlTree(std::unique_ptr<XmlTree> tree);
void ReleaseXmlTree();

}  // namespace editor
