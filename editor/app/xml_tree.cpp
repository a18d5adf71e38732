#include "app/xml_tree.h"

#include <climits>

// The amplification limits are declared for builds with DTD support,
// which the system's expat has.
#define XML_DTD
#include <expat.h>

#include "text/unicode.h"

namespace editor {
namespace {

// Expat puts this between namespace URI and local name. XML 1.0 does not allow the character in a
// document, so it cannot be part of either.
constexpr char kNamespaceSeparator = '\x01';

std::string LocalName(const char* name) {
    std::string_view n(name);
    // "uri\x01body" gives "body"; a name without a namespace has no separator and is kept whole.
    const std::size_t cut = n.rfind(kNamespaceSeparator);
    return std::string(cut == std::string_view::npos ? n : n.substr(cut + 1));
}

struct ParserDeleter {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

struct XmlBuilder {
    XML_Parser parser = nullptr;
    XmlTree* tree = nullptr;
    // Path from the root to the innermost open element. The pointers are borrowed; the tree's
    // nodes_ owns the elements.
    std::vector<XmlElement*> open;
    std::string text;  // character data not yet given to a text child
    std::size_t nodes = 0;
    bool refused = false;

    void Refuse() {
        refused = true;
        XML_StopParser(parser, XML_FALSE);
    }

    bool Count() {
        // Elements and text children share this count: number 100000 is accepted and number 100001
        // refused.
        if (++nodes <= XmlTree::kMaxNodes) return true;
        Refuse();
        return false;
    }

    // Must run before an element is added or closed, or the pending text would land after the
    // wrong sibling or in the wrong parent. Whitespace between tags counts as text too.
    void FlushText() {
        if (text.empty() || open.empty()) {
            text.clear();
            return;
        }
        XmlElement* parent = open.back();
        const bool merge = !parent->children.empty() && parent->children.back().kind == XmlElement::Kind::Text;
        if (merge) {
            parent->texts.back() += Utf8ToUtf16(text);
        } else if (Count()) {
            // The index is taken before the push, so it names the slot filled next. <p>a<b/>c</p>
            // gives p the children Text 0, Element 0, Text 1.
            parent->children.push_back({XmlElement::Kind::Text, parent->texts.size()});
            parent->texts.push_back(Utf8ToUtf16(text));
        }
        text.clear();
    }

    static void Start(void* data, const XML_Char* name, const XML_Char** /*attributes*/) {
        auto* b = static_cast<XmlBuilder*>(data);
        if (b->refused) return;
        b->FlushText();
        // With 256 elements open, the next nested one is refused.
        if (static_cast<int>(b->open.size()) >= XmlTree::kMaxDepth || !b->Count()) {
            b->Refuse();
            return;
        }
        auto element = std::make_unique<XmlElement>();
        element->tag = LocalName(name);
        XmlElement* raw = element.get();
        b->tree->nodes_.push_back(std::move(element));
        // Contains looks here, so an element left out of the index would be rejected as a dead
        // handle.
        b->tree->index_.insert(raw);
        if (b->open.empty()) {
            b->tree->root_ = raw;
        } else {
            XmlElement* parent = b->open.back();
            parent->children.push_back({XmlElement::Kind::Element, parent->elements.size()});
            parent->elements.push_back(raw);
        }
        b->open.push_back(raw);
    }

    static void End(void* data, const XML_Char* /*name*/) {
        auto* b = static_cast<XmlBuilder*>(data);
        // Expat may still make some callbacks after XML_StopParser, so the flag is tested in the
        // handlers that change the tree.
        if (b->refused) return;
        b->FlushText();
        if (!b->open.empty()) b->open.pop_back();
    }

    static void Characters(void* data, const XML_Char* s, int length) {
        auto* b = static_cast<XmlBuilder*>(data);
        // Expat can deliver one run of text in several pieces, so they are joined here and
        // converted to UTF-16 in one go.
        if (b->refused || b->open.empty() || length <= 0) return;
        b->text.append(s, static_cast<std::size_t>(length));
    }

    // Rich text has no use for entities of its own; refusing every
    // declaration also ends expansion attacks before they start.
    // Only an entity declared somewhere unread is skipped: refused too.
    static void SkippedEntity(void* data, const XML_Char*, int) { static_cast<XmlBuilder*>(data)->Refuse(); }

    static void EntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                  const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<XmlBuilder*>(data)->Refuse();
    }
};

std::unique_ptr<XmlTree> XmlTree::Parse(std::string_view text) {
    // XML_Parse takes its length as an int.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreateNS(nullptr, kNamespaceSeparator));
    if (!parser) return nullptr;
    auto tree = std::unique_ptr<XmlTree>(new XmlTree);
    XmlBuilder builder;
    builder.parser = parser.get();
    builder.tree = tree.get();
    XML_Parser p = parser.get();
    XML_SetUserData(p, &builder);
    XML_SetElementHandler(p, &XmlBuilder::Start, &XmlBuilder::End);
    XML_SetCharacterDataHandler(p, &XmlBuilder::Characters);
    XML_SetEntityDeclHandler(p, &XmlBuilder::EntityDeclaration);
    XML_SetSkippedEntityHandler(p, &XmlBuilder::SkippedEntity);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, 20.0f);
    // The factor of 20 is enforced only once 1048576 bytes have been processed.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, 1u << 20);
    // XML_TRUE marks this as the final piece, so an element left unclosed is an error.
    const XML_Status status = XML_Parse(p, text.data(), static_cast<int>(text.size()), XML_TRUE);
    if (status != XML_STATUS_OK || builder.refused || tree->root_ == nullptr) return nullptr;
    return tree;
}

namespace {

std::unique_ptr<XmlTree>& Current() {
    // Allocated once and never destroyed, so it stays usable while other static objects are torn
    // down at exit.
    static auto* current = new std::unique_ptr<XmlTree>;
    return *current;
}

}  // namespace

XmlTree* CurrentXmlTree() { return Current().get(); }
void ReplaceXmlTree(std::unique_ptr<XmlTree> tree) { Current() = std::move(tree); }
void ReleaseXmlTree() { Current().reset(); }

}  // namespace editor
