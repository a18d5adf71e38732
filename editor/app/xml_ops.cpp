// Table 126: XML.
#include <cstring>

#include "app/xml_handles.h"
#include "hft/host_ops.h"
#include "text/host_strings.h"

namespace editor::ops {

XmlNode XmlParse(const char* data, int32_t length, int32_t /*flags*/, void* /*reserved*/) {
    // The previous tree goes whatever this parse gives.
    ReleaseXmlTree();
    if (data == nullptr) return nullptr;
    const std::size_t n = length < 0 ? std::strlen(data) : static_cast<std::size_t>(length);
    ReplaceXmlTree(XmlTree::Parse(std::string_view(data, n)));
    XmlTree* tree = CurrentXmlTree();
    return tree != nullptr ? ToHandle(tree->Root()) : nullptr;
}

void XmlGetTagName(XmlNode node, int32_t /*flags*/, BStr* out) {
    XmlElement* e = LiveElement(node);
    StoreOut(out, e != nullptr ? e->tag : std::string());
}

int32_t XmlCountChildren(XmlNode node) {
    XmlElement* e = LiveElement(node);
    return e != nullptr ? static_cast<int32_t>(e->children.size()) : 0;
}

int32_t XmlGetChildKind(XmlNode node, int32_t index) {
    XmlElement* e = LiveElement(node);
    if (e == nullptr || index < 0 || static_cast<std::size_t>(index) >= e->children.size()) return 0;
    return e->children[static_cast<std::size_t>(index)].kind == XmlElement::Kind::Element ? annotix_sdk::kXmlElement
                                                                                          : annotix_sdk::kXmlText;
}

// `index` counts the element's text children only.
void XmlGetContent(XmlNode node, int32_t index, WStr* out) {
    XmlElement* e = LiveElement(node);
    const bool found = e != nullptr && index >= 0 && static_cast<std::size_t>(index) < e->texts.size();
    StoreOut(out, found ? e->texts[static_cast<std::size_t>(index)] : std::u16string());
}

XmlNode XmlGetChild(XmlNode node, int32_t index) {
    XmlElement* e = LiveElement(node);
    if (e == nullptr || index < 0 || static_cast<std::size_t>(index) >= e->children.size()) return nullptr;
    const XmlElement::Child& child = e->children[static_cast<std::size_t>(index)];
    return child.kind == XmlElement::Kind::Element ? ToHandle(e->elements[child.index]) : nullptr;
}

}  // namespace editor::ops
