/*
 * Reduces an annotation's rich text to plain text with line feeds. ReadRichTextPlain parses the
 * entry and walks the tree with its own stack of levels instead of recursion, feeding texts, line
 * breaks and paragraph borders to a PlainText in document order. PlainText decides which line
 * feeds and blanks reach the result.
 */
#include "model/rich_text.h"

#include <vector>

namespace annotix {
namespace {

// As deep as the host's parser builds trees; a hostile file cannot make
// the walk deeper.
constexpr size_t kMaxDepth = 256;

bool IsBlock(const std::string& tag) {
    static const char* const kBlocks[] = {"p",  "div", "li", "ul", "ol",         "h1",    "h2",
                                          "h3", "h4",  "h5", "h6", "blockquote", "table", "tr"};
    for (const char* block : kBlocks)
        if (tag == block) return true;
    return false;
}

bool IsBlank(const std::u16string& text) {
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}

std::string TagOf(XmlNode node) {
    auto tag = host::ScopedBStr::New();
    host::XmlGetTagName(node, 0, tag.out());
    return tag.Text();
}

// Holds a paragraph break back until more text arrives. The end of one paragraph and the start of
// the next therefore make a single line feed: "<p>a</p><p>b</p>" gives "a", a line feed and "b".
class PlainText {
public:
    void Text(const std::u16string& text) {
        // Layout between paragraphs, not text of the comment.
        if ((breakPending_ || out_.empty()) && IsBlank(text)) return;
        if (breakPending_) out_ += u'\n';
        breakPending_ = false;
        out_ += text;
    }
    // Written at once, so two in a row give two line feeds; a waiting paragraph break is absorbed
    // into the first.
    void LineBreak() {
        out_ += u'\n';
        breakPending_ = false;
    }
    // Paragraphs are joined by one line feed, never led or ended by one.
    void Paragraph() { breakPending_ = !out_.empty(); }
    std::u16string Take() { return std::move(out_); }

private:
    std::u16string out_;
    bool breakPending_ = false;
};

}  // namespace

std::u16string ReadRichTextPlain(PDObj dict, host::ScopedWStr& text) {
    host::WStrClear(text.get());
    host::DictGetText(dict, "RC", text.out());
    if (host::WStrIsEmpty(text.get())) return {};
    auto bytes = host::ScopedBStr::New();
    host::WStrToBStr(text.get(), bytes.out());
    XmlNode root = host::XmlParse(host::BStrGetChars(bytes.get()), host::BStrGetLength(bytes.get()), 0, nullptr);
    if (!root) return {};

    struct Level {
        XmlNode node;
        int32_t count;
        int32_t next = 0;
        int32_t nextText = 0;  // content index of the next text child
        bool block = false;
    };
    PlainText plain;
    std::vector<Level> open{{root, host::XmlCountChildren(root)}};
    auto content = host::ScopedWStr::New();
    while (!open.empty()) {
        // This reference dies as soon as `open` grows or shrinks, so nothing may use `level` after
        // the pop_back or push_back below.
        Level& level = open.back();
        if (level.next >= level.count) {
            if (level.block) plain.Paragraph();
            open.pop_back();
            continue;
        }
        // Advanced before the child is looked at, so each `continue` below moves on to the next
        // child.
        const int32_t i = level.next++;
        const int32_t kind = host::XmlGetChildKind(level.node, i);
        if (kind == annotix_sdk::kXmlText) {
            host::WStrClear(content.get());
            // Texts are numbered apart from elements: in "a<b>c</b>d" the "d" is child 2 but
            // content 1.
            host::XmlGetContent(level.node, level.nextText++, content.out());
            plain.Text(content.Text());
            continue;
        }
        // An element beyond the depth limit is skipped with everything in it; its siblings are
        // still read.
        if (kind != annotix_sdk::kXmlElement || open.size() >= kMaxDepth) continue;
        XmlNode child = host::XmlGetChild(level.node, i);
        if (!child) continue;
        const std::string tag = TagOf(child);
        if (tag == "br") {
            plain.LineBreak();
            continue;
        }
        const bool block = IsBlock(tag);
        if (block) plain.Paragraph();
        open.push_back({child, host::XmlCountChildren(child), 0, 0, block});
    }
    return plain.Take();
}

}  // namespace annotix
