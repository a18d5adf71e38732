// The words a text markup marks on its page (highlight, underline,
// squiggly, strike-out; the text a caret points into), read from the page
// as poppler's text extraction gives them: words with the boxes of their
// characters, in reading order. The rules are a viewer's text selection:
// a character belongs to the markup when most of its box lies inside one
// of the markup's quadrilaterals; a hyphen that ends a line joins the word
// to the next line's; ligatures are written out and right-to-left words
// come in logical order. Only the page's own content counts: what the
// page's annotations show (a stamp, a text box) is theirs, not the page's
// text, as a viewer's selection leaves it out too.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/markup_area.h"

class PDFDoc;

namespace editor {

class ObjectStreamObjects;

// One character of a page as extraction gives it: its text (a ligature
// may give several code units) and its box on the page as it is shown
// (rotated as the page says, y downwards).
struct PageChar {
    std::u16string text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A word: its characters in the order extraction gives them, and whether
// a blank follows it on its line.
struct PageWord {
    std::vector<PageChar> chars;
    bool spaceAfter = false;
    bool vertical = false;  // its line runs down or up the shown page
};

// The words of a page in bands across its height, so that a markup looks
// only at the words near its quads: a page of many markups costs what its
// words and quads are, not their product.
class PageWordIndex {
public:
    explicit PageWordIndex(const std::vector<PageWord>& words);
    // The words whose boxes meet the box, in their order.
    std::vector<std::size_t> Near(double left, double top, double right, double bottom) const;

private:
    struct Box {
        double left, top, right, bottom;
    };
    std::size_t Band(double y) const;

    std::vector<Box> boxes_;
    double top_ = 0, bandHeight_ = 1;
    std::vector<std::vector<std::size_t>> bands_;
};

// A word's text as extraction gives it (UTF-8), as UTF-16: up to its first
// NUL and up to the first sequence that is no character (a surrogate a
// font's map gave, an overlong form, a cut-off sequence).
std::u16string WordTextUtf16(std::string_view utf8);

// The marked text of words in reading order, the quads in the words'
// space. Pure: the tests give it words.
std::u16string MarkedTextOf(const std::vector<PageWord>& words, const std::vector<MarkQuad>& quads, MarkRule rule);
std::u16string MarkedTextOf(const std::vector<PageWord>& words, const PageWordIndex& index,
                            const std::vector<MarkQuad>& quads, MarkRule rule);

// A document opened a second time for its text. One thread.
class MarkedTextReader {
public:
    // Null when the file cannot be read for its text (the caller then has
    // no marked text; the comments themselves are unaffected). With
    // `objectsAhead` the objects pages need from object streams are read one
    // by one (for a file that read without damage).
    static std::unique_ptr<MarkedTextReader> Open(const std::filesystem::path& path, const std::string& password,
                                                  bool objectsAhead = true);
    ~MarkedTextReader();
    MarkedTextReader(const MarkedTextReader&) = delete;
    MarkedTextReader& operator=(const MarkedTextReader&) = delete;

    // The quads in the page's default user space. Empty for a page that
    // does not exist or holds no text there. A page's words are extracted
    // once for all the markups asked of it in a row.
    std::u16string Text(int pageIndex, const std::vector<MarkQuad>& quads, MarkRule rule);

private:
    struct Library;
    MarkedTextReader(std::unique_ptr<Library> library, std::unique_ptr<PDFDoc> document,
                     std::unique_ptr<ObjectStreamObjects> objects);

    struct PageWords {
        int pageIndex = -1;
        std::vector<PageWord> words;
        std::unique_ptr<PageWordIndex> index;
    };
    const PageWords& WordsOf(int pageIndex);

    static constexpr std::size_t kRecentPages = 4;
    std::unique_ptr<Library> library_;
    std::unique_ptr<PDFDoc> document_;
    std::unique_ptr<ObjectStreamObjects> objects_;  // null: poppler reads them itself
    std::deque<PageWords> recent_;
    // Pages poppler would not make (it refuses one with more than 10,000
    // annotations): asking again would read the page anew for every markup.
    std::set<int> unreadable_;
};

}  // namespace editor
