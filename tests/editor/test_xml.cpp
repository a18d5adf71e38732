// Table 126: the XML parser as rich text reaches it.
#include <string>

#include "editor_test.h"

namespace editor_test {
namespace {

class XmlTest : public HostTest {
protected:
    // The length goes along as a byte count, so the parser need not look for a terminator. A null
    // result means that the input was refused.
    XmlNode Parse(const std::string& text) const {
        return HOST(XmlParse)(text.data(), static_cast<int32_t>(text.size()), 0, nullptr);
    }
    std::string Tag(XmlNode node) const {
        BStr out = nullptr;
        HOST(XmlGetTagName)(node, 0, &out);
        return TakeText(out);
    }
    std::u16string Content(XmlNode node, int32_t index) const {
        WStr out = nullptr;
        HOST(XmlGetContent)(node, index, &out);
        return TakeText(out);
    }
    std::vector<int32_t> Kinds(XmlNode node) const {
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < HOST(XmlCountChildren)(node); ++i) kinds.push_back(HOST(XmlGetChildKind)(node, i));
        return kinds;
    }
};

TEST_F(XmlTest, RichTextBodyWithNamespaces) {
    XmlNode body = Parse(
        "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
        "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:APIVersion=\"Acrobat:11\">"
        "<p dir=\"ltr\">Rise/Drop =  12 mm </p><xfa:span>x</xfa:span></body>");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Tag(body), "body");
    // Kind 1 is an element and kind 2 is text, as the checks on the paragraph below show.
    ASSERT_EQ(Kinds(body), (std::vector<int32_t>{1, 1}));
    XmlNode p = HOST(XmlGetChild)(body, 0);
    EXPECT_EQ(Tag(p), "p");
    EXPECT_EQ(Kinds(p), (std::vector<int32_t>{2}));
    // Both the double blank and the blank at the end must survive, since rich text keeps its
    // spacing.
    EXPECT_EQ(Content(p, 0), u"Rise/Drop =  12 mm ");
    EXPECT_EQ(Tag(HOST(XmlGetChild)(body, 1)), "span") << "prefixed names are local too";
}

TEST_F(XmlTest, TextChildrenInDocumentOrder) {
    XmlNode root =
        Parse("<body><p>a</p>middle<b>bold</b>tail &amp; <![CDATA[more]]> caf&#233; \xF0\x9F\x98\x80</body>");
    ASSERT_NE(root, nullptr);
    // The children are <p>, "middle", <b> and the run after it. The character reference, the CDATA
    // section and the plain text around them merge into the single last child.
    EXPECT_EQ(Kinds(root), (std::vector<int32_t>{1, 2, 1, 2}));
    EXPECT_EQ(HOST(XmlGetChild)(root, 1), nullptr) << "that child is text";
    EXPECT_EQ(Tag(HOST(XmlGetChild)(root, 2)), "b");
    // XmlGetContent counts text children only, while XmlGetChild and XmlGetChildKind count all
    // children: "middle" is child 1 but content 0, and the text after <b> is child 3 but content
    // 1. An index past the end gives an empty text, kind 0 or null.
    EXPECT_EQ(Content(root, 0), u"middle");
    EXPECT_EQ(Content(root, 1), u"tail & more caf\u00e9 \U0001F600") << "adjacent character data is one text";
    EXPECT_EQ(Content(root, 2), u"");
    EXPECT_EQ(HOST(XmlGetChildKind)(root, 4), 0);
    EXPECT_EQ(HOST(XmlGetChild)(root, -1), nullptr);

    // The tree lives until the next parse.
    ASSERT_NE(Parse("<other/>"), nullptr);
    // A node of the replaced tree must still be accepted and answer as if it were empty.
    EXPECT_EQ(HOST(XmlCountChildren)(root), 0);
    EXPECT_EQ(Tag(root), "");
}

TEST_F(XmlTest, HostileAndMalformedInputGivesNull) {
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY l0 \"ha\">";
    // Each entity holds ten references to the one before it, so l9 stands for 10^9 copies of "ha",
    // about two billion bytes from a short input. The parser has to refuse it instead of expanding
    // it.
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><l>&l9;</l>";

    std::string deep;
    // 300 levels must be refused and the 200 at the end of this test accepted, so the limit may
    // lie anywhere between them.
    for (int i = 0; i < 300; ++i) deep += "<d>";
    for (int i = 0; i < 300; ++i) deep += "</d>";
    std::string wide = "<r>";
    // Together with the root this makes 100002 elements, all at a shallow depth, so the number of
    // nodes is what gets the document refused.
    for (int i = 0; i < 100001; ++i) wide += "<a/>";
    wide += "</r>";

    const std::pair<const char*, std::string> cases[] = {
        {"entity expansion", laughs},
        {"external entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"},
        {"external DTD", "<!DOCTYPE x SYSTEM \"http://example.invalid/x.dtd\"><x>&undeclared;</x>"},
        {"deep nesting", deep},
        {"too many nodes", wide},
        {"unclosed", "<body><p></body>"},
        {"unbound prefix", "<a:b/>"},
        {"not xml", "plain text"},
        {"empty", ""},
        {"two roots", "<a/><b/>"},
    };
    for (const auto& [what, text] : cases) EXPECT_EQ(Parse(text), nullptr) << what;
    // A null pointer with a length that is not zero must be turned down before any byte is read.
    EXPECT_EQ(HOST(XmlParse)(nullptr, 5, 0, nullptr), nullptr);

    std::string fine;
    for (int i = 0; i < 200; ++i) fine += "<d>";
    for (int i = 0; i < 200; ++i) fine += "</d>";
    EXPECT_NE(Parse(fine), nullptr) << "nesting within the limit";
}

}  // namespace
}  // namespace editor_test
