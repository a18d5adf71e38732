// Text layout: wrapping, alignment, line feeds, words broken inside, CJK,
// right-to-left order, fallback fonts, the content rectangle and the hit
// test the module splits texts across pages with.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "text/font_face.h"
#include "text/font_map.h"
#include "text/operands.h"
#include "text_test.h"

namespace editor_test {
namespace {

using editor::text::LaidLine;

class TextLayoutTest : public TextTest {};

constexpr float kEps = 0.01f;

// Every line lies within the plate, and one after the other the lines
// cover the text: each starts where the one before it resumes, skipping
// only blanks and the line break.
void ExpectLinesCoverText(const std::u16string& text, const std::vector<LaidLine>& lines, float left, float right) {
    int expected = 0;
    for (const LaidLine& line : lines) {
        if (!line.clusters.empty()) {
            EXPECT_GE(line.left, left - kEps);
            EXPECT_LE(line.right, right + kEps);
        }
        while (expected < line.start &&
               (text[static_cast<std::size_t>(expected)] == u' ' || text[static_cast<std::size_t>(expected)] == u'\n' ||
                text[static_cast<std::size_t>(expected)] == u'\r'))
            ++expected;
        EXPECT_EQ(line.start, expected) << "a character was lost before a line";
        EXPECT_GE(line.end, line.start);
        expected = line.end;
    }
    EXPECT_EQ(lines.back().end, static_cast<int>(text.size()));
}

TEST_F(TextLayoutTest, WrapsAtBlanksWithinThePlateWidth) {
    const std::u16string text = u"The quick brown fox jumps over the lazy dog and keeps running";
    TextLayout l = Lay(text, 100);
    const auto& lines = Lines(l);
    ASSERT_GT(lines.size(), 2u);
    ExpectLinesCoverText(text, lines, 0, 100);
    const double blank = Lines(Lay(u" x", 100))[0].clusters[0].right;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // A wrapped line ends at the blank where it broke, and the next
        // word would not have fitted.
        EXPECT_EQ(text[static_cast<std::size_t>(lines[i].end)], u' ');
        EXPECT_EQ(lines[i + 1].start, lines[i].end + 1);
        double word = 0;
        for (const auto& c : lines[i + 1].clusters) {
            if (c.text == U" ") break;
            word += c.right - c.left;
        }
        EXPECT_GT(lines[i].right - lines[i].left + blank + word, 100) << "line " << i;
    }
    // The plate's bottom does not clip: all lines are there, stacked down
    // from the top by the line height.
    const FloatRect r = Rect(l);
    EXPECT_FLOAT_EQ(r.top, 0);
    EXPECT_NEAR(r.bottom, -static_cast<float>(lines.size() * Inner(l).LineHeight()), kEps);
}

TEST_F(TextLayoutTest, LineHeightComesFromTheFaceMetrics) {
    // Liberation Sans: ascender 1854, descender -434, line gap 67 per 2048.
    EXPECT_NEAR(Inner(Lay(u"x", 100, 10)).LineHeight(), (1854 + 434 + 67) * 10.0 / 2048, 1e-6);
    EXPECT_NEAR(Inner(Lay(u"x", 100, 24)).LineHeight(), (1854 + 434 + 67) * 24.0 / 2048, 1e-6);
    // The first baseline sits one ascender below the plate's top.
    Box box;
    box.plate = {50, 0, 300, 700};
    EXPECT_NEAR(Lines(Lay(u"x", box))[0].baseline, 700 - 1854 * 10.0 / 2048, 1e-6);
}

TEST_F(TextLayoutTest, RightAlignmentEndsEveryLineAtThePlatesRightEdge) {
    Box box;
    box.plate = {100, 0, 250, 500};
    box.alignment = 2;
    const std::u16string text = u"Right aligned text wraps and each line ends at the right edge";
    const auto& lines = Lines(Lay(text, box));
    ASSERT_GT(lines.size(), 1u);
    ExpectLinesCoverText(text, lines, 100, 250);
    for (const LaidLine& line : lines) {
        EXPECT_NEAR(line.right, 250, kEps);
        EXPECT_GT(line.left, 100 - kEps);
    }
}

TEST_F(TextLayoutTest, LineFeedsForceBreaks) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    const std::vector<Case> cases = {
        {u"one\ntwo", {u"one", u"two"}},
        {u"one\r\ntwo\rthree", {u"one", u"two", u"three"}},
        {u"one\n\ntwo", {u"one", u"", u"two"}},
        {u"end\n", {u"end", u""}},
        {u"\n", {u"", u""}},
        {u"", {u""}},
    };
    for (const Case& c : cases) {
        TextLayout l = Lay(c.text, 500);
        const auto& lines = Lines(l);
        ASSERT_EQ(lines.size(), c.lines.size()) << "text of " << c.text.size() << " units";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::u16string shown;
            for (const auto& cl : lines[i].clusters) shown += Slice(c.text, cl.start, cl.end);
            EXPECT_EQ(shown, c.lines[i]);
        }
        EXPECT_NEAR(Rect(l).bottom, -static_cast<float>(lines.size() * Inner(l).LineHeight()), kEps);
    }
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineBreaksInside) {
    const std::u16string text = u"Pneumonoultramicroscopicsilicovolcanoconiosis";
    TextLayout l = Lay(text, 60);
    const auto& lines = Lines(l);
    ASSERT_GT(lines.size(), 2u);
    ExpectLinesCoverText(text, lines, 0, 60);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].end, lines[i + 1].start);  // nothing skipped inside a word
        EXPECT_FALSE(lines[i].clusters.empty());
    }
    // A short word before it keeps its own line: the long word starts the
    // next line instead of being broken right after "a".
    const auto& mixed = Lines(Lay(u"a " + text, 60));
    EXPECT_EQ(mixed[0].end, 1);
    EXPECT_EQ(mixed[1].start, 2);
}

TEST_F(TextLayoutTest, CjkWrapsBetweenIdeographsWithoutBlanks) {
    const std::u16string text = u"日本語のテキストは空白なしで折り返されます。次の文「かぎ括弧」も同じです。";
    TextLayout l = Lay(text, 62);
    const auto& lines = Lines(l);
    ASSERT_GT(lines.size(), 3u);
    ExpectLinesCoverText(text, lines, 0, 62);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].end, lines[i + 1].start);
        // Closing marks never start a line, opening ones never end one.
        const char16_t first = text[static_cast<std::size_t>(lines[i + 1].start)];
        const char16_t last = text[static_cast<std::size_t>(lines[i].end - 1)];
        EXPECT_NE(first, u'。');
        EXPECT_NE(first, u'」');
        EXPECT_NE(last, u'「');
    }
    // Ideographs came from a CJK face, not from Helvetica.
    std::vector<std::string> names;
    Content(l, &names);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_NE(names[0], "AXF1");
}

TEST_F(TextLayoutTest, RightToLeftTextRunsFromTheRight) {
    const std::u16string hebrew = u"שלום עולם";
    Box box;
    box.plate = {0, 0, 300, 0};
    box.rightToLeft = true;
    box.alignment = 2;
    const auto& line = Lines(Lay(hebrew, box))[0];
    ASSERT_EQ(line.clusters.size(), hebrew.size());
    EXPECT_NEAR(line.right, 300, kEps);
    // Visual order is the reverse of the logical one.
    for (std::size_t i = 0; i < line.clusters.size(); ++i)
        EXPECT_EQ(line.clusters[i].start, static_cast<int>(hebrew.size() - 1 - i));

    // In left-to-right text the Hebrew word still reads right to left,
    // after the Latin one.
    const std::u16string mixed = u"abc שלום";
    const auto& m = Lines(Lay(mixed, 300))[0];
    std::vector<int> starts;
    for (const auto& c : m.clusters) starts.push_back(c.start);
    EXPECT_EQ(starts, (std::vector<int>{0, 1, 2, 3, 7, 6, 5, 4}));
}

TEST_F(TextLayoutTest, RightToLeftTextWrapsInLogicalOrder) {
    const std::u16string text = u"אחת שתיים שלוש ארבע חמש שש שבע שמונה תשע עשר";
    Box box;
    box.plate = {0, 0, 80, 0};
    box.rightToLeft = true;
    box.alignment = 2;
    const auto& lines = Lines(Lay(text, box));
    ASSERT_GT(lines.size(), 2u);
    ExpectLinesCoverText(text, lines, 0, 80);
    // The first words are on the first line, at its right end.
    EXPECT_EQ(lines[0].start, 0);
    EXPECT_EQ(lines[0].clusters.back().start, 0);
}

TEST_F(TextLayoutTest, CharactersHelveticaLacksFallBackToOtherFaces) {
    // Liberation Sans has Greek and Cyrillic but no CJK; Hebrew only in its
    // later versions, so that takes a second fallback face or none.
    const std::u16string text = u"Latin Ελληνικά Русский עברית 日本語";
    std::vector<std::string> names;
    std::vector<HostFont> fonts;
    const std::string content = Content(Lay(text, 500), &names, &fonts);
    ASSERT_GE(names.size(), 2u);
    ASSERT_LE(names.size(), 3u);
    EXPECT_EQ(names[0], "AXF1");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names) EXPECT_NE(content.find("/" + name + " 10 Tf"), std::string::npos);
    for (HostFont f : fonts) {
        PDObj dict = HOST(FontGetDict)(f);
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(Name(dict, "Type"), "Font");
    }
    // The fallback faces joined the same map: asking for the CJK face by
    // name gives one of them, not a new font.
    const int cjk = HOST(FontMapAddFont)(map_, "Noto Sans CJK JP", 128, 0, 1, 0, 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "AXF" + std::to_string(cjk + 1)), names.end());
}

TEST_F(TextLayoutTest, ContentRectIsTheBoxOfTheLines) {
    Box box;
    box.plate = {72, 0, 272, 700};
    TextLayout l = Lay(u"Hello", box);
    const double h = Inner(l).LineHeight();
    FloatRect r = Rect(l);
    EXPECT_FLOAT_EQ(r.left, 72);
    EXPECT_FLOAT_EQ(r.top, 700);
    EXPECT_NEAR(r.bottom, 700 - h, kEps);
    // "Hello" in Liberation Sans: H 1479, e 1139, l 455 twice, o 1139.
    EXPECT_NEAR(r.right - r.left, (1479 + 1139 + 455 + 455 + 1139) * 10.0 / 2048, 0.05);

    box.alignment = 2;
    r = Rect(Lay(u"Hello", box));
    EXPECT_NEAR(r.right, 272, kEps);

    // Empty text: a zero-width box of one line at the plate's left and top.
    box.alignment = 0;
    r = Rect(Lay(u"", box));
    EXPECT_FLOAT_EQ(r.left, 72);
    EXPECT_FLOAT_EQ(r.right, 72);
    EXPECT_FLOAT_EQ(r.top, 700);
    EXPECT_NEAR(r.bottom, 700 - h, kEps);

    // A plate whose right edge is left of its left edge does not wrap:
    // the sequence-number box puts its number on one line.
    box.plate = {300, 0, 200, 500};
    EXPECT_EQ(Lines(Lay(u"12 34 56", box)).size(), 1u);
}

// The split the module asks for at the lower right corner of the room
// left on a page: the index where the first part ends and, after one
// blank or line feed, the rest resumes.
TEST_F(TextLayoutTest, HitTestAtTheRoomsCornerGivesTheSplit) {
    const float h = static_cast<float>(Inner(Lay(u"x", 100)).LineHeight());
    struct Case {
        const char* what;
        std::u16string text;
        float width;
        float room;  // in lines
        int split;
    };
    const std::vector<Case> cases = {
        {"blank where it wrapped", u"aaa bbb ccc ddd", 42, 1, 7},
        {"last of several blanks", u"aaa    bbb", 20, 1, 6},
        {"two lines fit", u"aaa bbb ccc ddd", 20, 2.5f, 7},
        {"inside a long word", u"abcdefghijklmnopqrstuvwxyz", 30, 1, 5},
        {"between ideographs", u"日本語日本語日本語", 31, 1, 3},
        {"line feed", u"abc\ndef", 200, 1, 3},
        {"LF of CR LF", u"abc\r\ndef", 200, 1, 4},
        {"empty line", u"abc\n\ndef", 200, 2, 4},
        {"less than a line", u"abc def", 200, 0.5f, 0},
        {"everything fits", u"abc def", 200, 5, 7},
        {"after a hyphen", u"well-known", 30, 1, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, 0, c.width, c.room * h), c.split) << c.what;
}

TEST_F(TextLayoutTest, HitTestWithinALine) {
    Box box;
    box.plate = {100, 0, 400, 0};
    TextLayout l = Lay(u"abc def", box);
    const auto& line = Lines(l)[0];
    auto at = [&](float x, float y) {
        TextPlace p = HOST(TextPlaceNew)(-1, -1, -1);
        HOST(TextLayoutHitTest)(l, x, y, &p);
        return p;
    };
    // A point inside the first line: no whole line lies above it.
    EXPECT_EQ(HOST(TextLayoutPlaceToIndex)(l, at(150, -1)), 0);
    const float below = -static_cast<float>(Inner(l).LineHeight());
    auto index = [&](float x) {
        TextPlace p = HOST(TextPlaceNew)(-1, -1, -1);
        HOST(TextLayoutHitTest)(l, x, below, &p);
        return HOST(TextLayoutPlaceToIndex)(l, p);
    };
    EXPECT_EQ(index(50), 0);                                                // left of the line
    EXPECT_EQ(index(static_cast<float>(line.clusters[1].left) + 0.5f), 1);  // inside "b"
    EXPECT_EQ(index(static_cast<float>(line.clusters[4].left)), 4);         // on the edge of "d"
    EXPECT_EQ(index(static_cast<float>(line.right)), 7);                    // at the end
    EXPECT_EQ(index(1000), 7);
    // An unset position and one beyond the text.
    EXPECT_EQ(HOST(TextLayoutPlaceToIndex)(l, HOST(TextPlaceNew)(-1, -1, -1)), 0);
    EXPECT_EQ(HOST(TextLayoutPlaceToIndex)(l, HOST(TextPlaceNew)(99, 0, 0)), 7);
}

// The module's page flow: measure, split, draw [p, split), resume after one
// blank or line feed. Every character other than those separators is drawn
// exactly once, whatever the room per page.
TEST_F(TextLayoutTest, SplittingPageByPageLosesNoCharacter) {
    const std::vector<std::u16string> texts = {
        u"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore.",
        u"First paragraph\nsecond one\r\n\r\nafter an empty line and a Supercalifragilisticexpialidocious word",
        u"日本語の文章は空白がなくても行を折り返します。長い文章をページに分けても文字は失われません。",
        u"Mixed עברית and English words שלום עולם in one text",
    };
    const float h = static_cast<float>(Inner(Lay(u"x", 100)).LineHeight());
    for (const std::u16string& text : texts)
        for (float room : {1.2f * h, 2.5f * h, 4.0f * h}) {
            std::u16string drawn, separators;
            int p = 0;
            int pieces = 0;
            while (p < static_cast<int>(text.size()) && pieces < 1000) {
                const int s = Split(text, p, 90, room);
                ASSERT_GT(s, p);
                drawn += Slice(text, p, s);
                ++pieces;
                p = s;
                if (p < static_cast<int>(text.size()) &&
                    (text[static_cast<std::size_t>(p)] == u' ' || text[static_cast<std::size_t>(p)] == u'\n')) {
                    separators += text[static_cast<std::size_t>(p)];
                    ++p;
                }
            }
            EXPECT_GT(pieces, room < 2 * h ? 1 : 0);
            EXPECT_EQ(drawn.size() + separators.size(), text.size());
            // Putting the separators back gives the text again.
            std::u16string rebuilt;
            std::size_t sep = 0;
            int q = 0;
            int again = 0;
            while (q < static_cast<int>(text.size()) && again < 1000) {
                const int s = Split(text, q, 90, room);
                rebuilt += Slice(text, q, s);
                q = s;
                if (q < static_cast<int>(text.size()) && sep < separators.size() &&
                    text[static_cast<std::size_t>(q)] == separators[sep]) {
                    rebuilt += separators[sep++];
                    ++q;
                }
                ++again;
            }
            EXPECT_EQ(rebuilt, text);
        }
}

// The paragraphs of a text, long ones among them, lay out in it as each
// does on its own: the same lines, characters and glyphs, where the line
// breaks that end them leave them.
TEST_F(TextLayoutTest, EachParagraphLaysOutAsOnItsOwn) {
    std::u16string ascii, mixed;
    for (int i = 0; i < 40; ++i) ascii += u"lorem ipsum dolor sit-amet ";
    for (int i = 0; i < 25; ++i) {
        mixed += u"Zoë naïve\tcafé \x01\U0001D49C 日本語の文章 שלום ";
        mixed += char16_t(0xD800);  // half a pair
        mixed += u" e\u0301 ";
    }
    const std::vector<std::u16string> parts = {ascii, mixed, u"", u"tail"};
    const std::vector<std::u16string> breaks = {u"\r\n", u"\r", u"\u2029"};
    std::u16string whole;
    std::vector<int> offsets;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        offsets.push_back(static_cast<int>(whole.size()));
        whole += parts[k];
        if (k < breaks.size()) whole += breaks[k];
    }
    const std::vector<LaidLine>& all = Lines(Lay(whole, 150));
    std::size_t at = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<LaidLine>& own = Lines(Lay(parts[k], 150));
        ASSERT_LE(at + own.size(), all.size());
        if (k == 0) {
            // Long enough to need its buffers grown, and every character
            // shown in its cluster.
            EXPECT_GT(own.size(), 20u);
            std::u32string shown, expected;
            for (const LaidLine& line : own)
                for (const auto& cluster : line.clusters) shown += cluster.text;
            for (char16_t c : parts[k]) expected += c;
            std::erase(shown, U' ');
            std::erase(expected, U' ');
            EXPECT_EQ(shown, expected);
        }
        for (std::size_t i = 0; i < own.size(); ++i, ++at) {
            const LaidLine& a = own[i];
            const LaidLine& b = all[at];
            EXPECT_EQ(a.start + offsets[k], b.start);
            // The last line ends at its line break: the LF of CR LF.
            EXPECT_EQ(a.end + offsets[k] + (i + 1 == own.size() && k == 0 ? 1 : 0), b.end);
            EXPECT_EQ(a.left, b.left);
            EXPECT_EQ(a.right, b.right);
            EXPECT_EQ(a.marked, b.marked);
            ASSERT_EQ(a.clusters.size(), b.clusters.size());
            for (std::size_t c = 0; c < a.clusters.size(); ++c) {
                EXPECT_EQ(a.clusters[c].start + offsets[k], b.clusters[c].start);
                EXPECT_EQ(a.clusters[c].end + offsets[k], b.clusters[c].end);
                EXPECT_EQ(a.clusters[c].text, b.clusters[c].text);
            }
            ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
            for (std::size_t g = 0; g < a.glyphs.size(); ++g) {
                EXPECT_EQ(a.glyphs[g].glyph, b.glyphs[g].glyph);
                EXPECT_EQ(a.glyphs[g].x, b.glyphs[g].x);
                EXPECT_EQ(a.glyphs[g].y - a.baseline, b.glyphs[g].y - b.baseline);
            }
        }
    }
    EXPECT_EQ(at, all.size());
}

TEST_F(TextLayoutTest, BrokenTextNeverFails) {
    std::u16string text = u"ok ";
    text += char16_t(0xD800);  // high surrogate alone
    text += u" mid ";
    text += char16_t(0xDC00);  // low surrogate alone
    text += u"\x01\x07\x1b\t tab ";
    text += char16_t(0xDBFF);  // high surrogate at the very end
    TextLayout l = Lay(text, 60);
    const std::string content = Content(l);
    EXPECT_FALSE(content.empty());
    const auto& lines = Lines(l);
    EXPECT_EQ(lines.back().end, static_cast<int>(text.size()));
    // Control characters draw nothing; the broken halves draw as U+FFFD.
    int replacements = 0;
    for (const auto& line : lines)
        for (const auto& c : line.clusters) {
            EXPECT_EQ(c.text.find_first_of(U"\x01\x07\x1b"), std::u32string::npos);
            replacements += static_cast<int>(std::count(c.text.begin(), c.text.end(), U'\xFFFD'));
        }
    EXPECT_EQ(replacements, 3);
    // Every split index stays inside the text.
    for (float room : {0.f, 5.f, 15.f, 100.f}) {
        const int s = Split(text, 0, 60, room);
        EXPECT_GE(s, 0);
        EXPECT_LE(s, static_cast<int>(text.size()));
    }
}

TEST_F(TextLayoutTest, TextIsCappedWithoutCuttingACharacter) {
    using editor::text::Layout;
    std::u16string huge(Layout::kMaxTextLength + 5, u'a');
    huge[Layout::kMaxTextLength - 1] = char16_t(0xD83D);  // a pair across the limit
    huge[Layout::kMaxTextLength] = char16_t(0xDE00);
    Layout layout;
    layout.SetText(huge.c_str());
    EXPECT_EQ(layout.Text().size(), Layout::kMaxTextLength - 1);
    layout.SetText(nullptr);
    EXPECT_TRUE(layout.Text().empty());
}

TEST_F(TextLayoutTest, FontMapsAndFaces) {
    EXPECT_EQ(HOST(PDDocGetFontMap)(doc_), map_);
    EXPECT_EQ(HOST(FontMapAddFont)(map_, "Helvetica", 1, 0, 1, 0, 0), helvetica_);
    // Arial is the same metric-compatible face.
    EXPECT_EQ(HOST(FontMapAddFont)(map_, "Arial", 1, 0, 1, 0, 0), helvetica_);
    EXPECT_EQ(HOST(FontMapAddFont)(map_, "No Such Face Anywhere", 1, 0, 1, 0, 0), -1);
    EXPECT_EQ(HOST(FontMapAddFont)(map_, nullptr, 1, 0, 1, 0, 0), -1);
    EXPECT_EQ(HOST(FontMapAddFont)(nullptr, "Helvetica", 1, 0, 1, 0, 0), -1);
    const int cjk = HOST(FontMapAddFont)(map_, "Noto Sans CJK JP", 128, 0, 1, 0, 0);
    EXPECT_GT(cjk, helvetica_);

    // The editor's default face follows its language.
    WStr face = nullptr;
    HOST(AppGetDefaultFontFace)(&face);
    EXPECT_EQ(TakeText(face), u"Helvetica");
    editor::HostOptions ja;
    ja.language = "ja";
    ResetHost(ja);
    face = nullptr;
    HOST(AppGetDefaultFontFace)(&face);
    EXPECT_EQ(TakeText(face), u"Noto Sans CJK JP");

    // A second document has a map of its own; a released map is still
    // the document's.
    PDDoc other = Keep(editor::PdfDocument::CreateEmpty());
    FontMap otherMap = HOST(PDDocGetFontMap)(other);
    EXPECT_NE(otherMap, map_);
    HOST(PDDocReleaseFontMap)(doc_);
    EXPECT_EQ(HOST(PDDocGetFontMap)(doc_), map_);

    // Closing a document takes its map and fonts with it, whether a
    // window closed it or the module (PDDocClose of a PDDocNew document).
    std::vector<HostFont> fonts;
    Content(Lay(u"abc", 100), nullptr, &fonts);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_NE(HOST(FontGetDict)(fonts[0]), nullptr);
    Close(doc_);
    EXPECT_EQ(HOST(FontGetDict)(fonts[0]), nullptr);
    EXPECT_EQ(HOST(FontMapAddFont)(map_, "Helvetica", 1, 0, 1, 0, 0), -1);

    PDDoc made = HOST(PDDocNew)();
    Box box;
    box.map = HOST(PDDocGetFontMap)(made);
    box.font = HOST(FontMapAddFont)(box.map, "Helvetica", 1, 0, 1, 0, 0);
    fonts.clear();
    Content(Lay(u"abc", box), nullptr, &fonts);
    ASSERT_EQ(fonts.size(), 1u);
    HOST(PDDocClose)(made);
    EXPECT_EQ(HOST(FontGetDict)(fonts[0]), nullptr);
    EXPECT_EQ(HOST(FontMapAddFont)(box.map, "Helvetica", 1, 0, 1, 0, 0), -1);
}

TEST_F(TextLayoutTest, ContentPositionsGlyphsInPageCoordinates) {
    Box box;
    box.plate = {72.5f, 0, 400, 700};
    TextLayout l = Lay(u"AVA", box);
    std::vector<std::string> names;
    const std::string content = Content(l, &names);
    ASSERT_EQ(names, std::vector<std::string>{"AXF1"});
    const double baseline = 700 - 1854 * 10.0 / 2048;
    const std::string expectStart = "/AXF1 10 Tf 1 0 0 1 72.5 " + editor::text::Operand(baseline) + " Tm ";
    EXPECT_EQ(content.rfind(expectStart, 0), 0u) << content;
    // A V is kerned in Liberation Sans: the array carries the adjustment.
    EXPECT_NE(content.find("] TJ"), std::string::npos) << content;
    // The first pass gives the count only and leaves the content alone.
    int32_t count = -1;
    BStr untouched = nullptr;
    EXPECT_NE(HOST(TextLayoutGenerateContent)(l, 0, 0, 0, 1, 0, nullptr, &count, &untouched), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(untouched, nullptr);
    // Empty text generates nothing and uses no font.
    count = -1;
    EXPECT_NE(HOST(TextLayoutGenerateContent)(Lay(u"", 100), 0, 0, 0, 1, 0, nullptr, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(HOST(TextLayoutGenerateContent)(nullptr, 0, 0, 0, 1, 0, nullptr, &count, nullptr), 0);
}

TEST_F(TextLayoutTest, ContentCorrectsOnlyDriftThatCanMatter) {
    // Long lines of plain words: the three-decimal widths make the reader's
    // pen drift by fractions of a thousandth; no array should carry those.
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"the schedule budget figure wording margin ";
    const std::string content = Content(Lay(text, 300), nullptr);
    std::size_t numbers = 0;
    for (std::size_t at = content.find('['); at != std::string::npos; at = content.find('[', at)) {
        const std::size_t end = content.find(']', at);
        ASSERT_NE(end, std::string::npos);
        std::istringstream array(content.substr(at + 1, end - at - 1));
        std::string token;
        while (array >> token) {
            if (token.front() == '<') continue;
            ++numbers;
            EXPECT_GE(std::fabs(std::stod(token)), 0.05) << token;
        }
        at = end;
    }
    // Kerned pairs may still be adjusted, but not one glyph in twenty.
    EXPECT_LT(numbers, text.size() / 20) << content.substr(0, 400);
}

// A line whose glyphs cannot give its text (a character no face has, a
// cluster of several glyphs) is marked with its text; other lines are not,
// and in a line with right-to-left text only what no face has is.
TEST_F(TextLayoutTest, LinesWhoseGlyphsCannotGiveTheirTextAreMarkedWithIt) {
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::string missing = Content(Lay(u"plain words\nab\U0010FFFD", 300));
    EXPECT_EQ(count(missing, "/Span << /ActualText <FEFF00610062DBFFDFFD> >> BDC\n"), 1u) << missing;
    EXPECT_EQ(count(missing, "BDC"), 1u) << missing;
    EXPECT_EQ(count(missing, "EMC"), 1u) << missing;
    // The vowel sign is drawn before its consonant, in the same cluster.
    const std::string devanagari = Content(Lay(u"\u0915\u093F", 300));
    EXPECT_EQ(count(devanagari, "/ActualText <FEFF0915093F>"), 1u) << devanagari;
    EXPECT_EQ(count(Content(Lay(u"plain words, two lines\nof them", 300)), "BDC"), 0u);
    const std::string mixed = Content(Lay(u"שלום \U0010FFFD\U0010FFFC", 300));
    EXPECT_EQ(count(mixed, "BDC"), 2u) << mixed;
    EXPECT_EQ(count(mixed, "EMC"), 2u) << mixed;
    for (const char* span : {"/Span << /ActualText <FEFFDBFFDFFD> >> BDC 1 0 0 1 ", "<FEFFDBFFDFFC>"})
        EXPECT_EQ(count(mixed, span), 1u) << span << " in\n" << mixed;
}

// Rounding for content rounds as std::round does, halves away from zero,
// up to where doubles have no fraction left.
TEST(OperandsTest, RoundingMatchesTheLibrarysRound) {
    const double values[] = {0.5,
                             -0.5,
                             2.5,
                             -2.5,
                             0.49999999999999994,
                             -0.49999999999999994,
                             1.5000000000000002,
                             -0.3,
                             0,
                             -0.0,
                             123456789.4999,
                             4503599627370495.5,
                             -4503599627370495.5,
                             4503599627370496.0,
                             9007199254740993.0,
                             -1e300,
                             1e15 + 0.5};
    for (double v : values) {
        const double mine = editor::text::operands::RoundHalfAway(v);
        // Only the sign of a zero may differ, and Rounded drops it.
        EXPECT_TRUE(mine == std::round(v)) << v;
    }
    EXPECT_FALSE(std::signbit(editor::text::Rounded(-0.0001)));
    EXPECT_EQ(editor::text::Rounded(-2.0005), -2.001);
    EXPECT_EQ(editor::text::Rounded(1234.5675, 3), std::round(1234.5675 * 1000) / 1000);
}

// Operands are written with '.', no exponent, no trailing zeros and no
// "-0", and read back as the value Rounded gives, at every precision.
TEST(OperandsTest, OperandsReadBackAsTheRoundedValue) {
    using editor::text::Operand;
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 3, "0"},
        {-0.0, 3, "0"},
        {-0.0004, 3, "0"},
        {0.0005, 3, "0.001"},
        {-0.0005, 3, "-0.001"},
        {0.05, 3, "0.05"},
        {-0.25, 3, "-0.25"},
        {1, 3, "1"},
        {1000, 3, "1000"},
        {72.5, 3, "72.5"},
        {612.3456, 3, "612.346"},
        {-612.3454, 3, "-612.345"},
        {12.5, 0, "13"},
        {-12.5, 0, "-13"},
        {0.1234567, 6, "0.123457"},
        {5e-7, 6, "0.000001"},
        {1e9, 3, "1000000000"},
        {1e9 + 1, 3, "0"},
        {NAN, 3, "0"},
        {INFINITY, 2, "0"},
        {0.12345678, 8, "0.12345678"},
    };
    for (const auto& c : cases) EXPECT_EQ(Operand(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;

    uint64_t seed = 11;
    const auto next = [&seed] { return (seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 11; };
    for (int trial = 0; trial < 20000; ++trial) {
        const int decimals = static_cast<int>(next() % 7);
        const double magnitude = std::pow(10.0, static_cast<double>(next() % 13) - 4);
        const double value = (static_cast<double>(next() % 2000001) - 1000000.0) / 1000000.0 * magnitude;
        const std::string text = Operand(value, decimals);
        ASSERT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
        ASSERT_NE(text, "-0");
        if (text.find('.') != std::string::npos) {
            ASSERT_NE(text.back(), '0') << text;
        }
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), editor::text::Rounded(value, decimals))
            << value << " " << decimals;
    }
}

// HarfBuzz's own shaping of a left-to-right Latin run, to hold the
// engine's shortcuts to.
struct HarfBuzzRun {
    unsigned count = 0;
    const hb_glyph_info_t* infos = nullptr;
    const hb_glyph_position_t* positions = nullptr;
};

HarfBuzzRun ShapeLatin(hb_buffer_t* buffer, hb_font_t* font, hb_language_t language, const char32_t* text,
                       std::size_t length) {
    hb_buffer_reset(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text), static_cast<int>(length), 0,
                        static_cast<int>(length));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    hb_buffer_set_language(buffer, language);
    hb_shape(font, buffer, nullptr, 0);
    HarfBuzzRun run;
    run.infos = hb_buffer_get_glyph_infos(buffer, &run.count);
    run.positions = hb_buffer_get_glyph_positions(buffer, &run.count);
    return run;
}

TEST(AsciiRunsTest, PairsGiveWhatHarfBuzzGivesForLongerRuns) {
    const auto key = editor::text::FindFace("Helvetica");
    ASSERT_TRUE(key.has_value());
    const auto face = editor::text::FontFace::Load(*key);
    ASSERT_NE(face, nullptr);
    const hb_language_t en = hb_language_from_string("en", -1);
    const editor::text::AsciiRuns* runs = face->Ascii(en);
    // The summary's face is one the shortcut serves.
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(face->Ascii(en), runs);

    // Every run of three of these, kerning pairs among them, against
    // HarfBuzz itself; nothing here went into the table's own check.
    const std::u32string chars = U"AVTWYLPFaoyervw.,-' 17()\"fil";
    hb_buffer_t* buffer = hb_buffer_create();
    int compared = 0;
    for (char32_t a : chars)
        for (char32_t b : chars)
            for (char32_t c : chars) {
                const char32_t run[3] = {a, b, c};
                const int i[3] = {int(a - 0x20), int(b - 0x20), int(c - 0x20)};
                if (runs->advance[i[0]][i[1]] == runs->kShaped || runs->advance[i[1]][i[2]] == runs->kShaped) continue;
                const auto [count, infos, positions] = ShapeLatin(buffer, face->Shaper(), en, run, 3);
                ASSERT_EQ(count, 3u);
                const int32_t expected[3] = {runs->advance[i[0]][i[1]], runs->advance[i[1]][i[2]],
                                             runs->advance[i[2]][runs->kEnd]};
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(infos[k].codepoint, runs->glyph[i[k]]);
                    EXPECT_EQ(positions[k].x_advance, expected[k]) << char(a) << char(b) << char(c);
                    EXPECT_EQ(positions[k].x_offset, 0);
                }
                ++compared;
            }
    hb_buffer_destroy(buffer);
    EXPECT_GT(compared, 20000);
    // "AV" is kerned: the pair's advance is not the letter's own.
    EXPECT_NE(runs->advance['A' - 0x20]['V' - 0x20], runs->advance['A' - 0x20][runs->kEnd]);
}

// Runs with characters beyond ASCII, whose pairs are shaped as they are
// met, against HarfBuzz itself: every run of three of these characters, and
// longer ones mixing them.
TEST(LatinRunsTest, RunsBeyondAsciiGiveWhatHarfBuzzGives) {
    const auto key = editor::text::FindFace("Helvetica");
    ASSERT_TRUE(key.has_value());
    const auto face = editor::text::FontFace::Load(*key);
    ASSERT_NE(face, nullptr);
    const hb_language_t en = hb_language_from_string("en", -1);
    editor::text::LatinRuns* runs = face->Latin(en);
    ASSERT_NE(runs, nullptr);

    hb_buffer_t* buffer = hb_buffer_create();
    std::vector<uint32_t> glyphs;
    std::vector<int32_t> advances;
    int compared = 0;
    const auto check = [&](const std::u32string& run) {
        glyphs.assign(run.size(), 0);
        advances.assign(run.size(), 0);
        if (!runs->Run(run.data(), run.size(), glyphs.data(), advances.data())) return;
        const auto [count, infos, positions] = ShapeLatin(buffer, face->Shaper(), en, run.data(), run.size());
        ASSERT_EQ(count, run.size());
        for (std::size_t k = 0; k < run.size(); ++k) {
            EXPECT_EQ(infos[k].codepoint, glyphs[k]);
            EXPECT_EQ(positions[k].x_advance, advances[k]) << "at " << k << " of run " << compared;
            EXPECT_EQ(positions[k].x_offset, 0);
            EXPECT_EQ(positions[k].y_offset, 0);
        }
        ++compared;
    };
    const std::u32string chars = U"éëïÖüßàç“”’–—€→ÅÆ AVTafiyr.,'";
    for (char32_t a : chars)
        for (char32_t b : chars)
            for (char32_t c : chars) check({a, b, c});
    uint32_t seed = 7;
    for (int trial = 0; trial < 2000; ++trial) {
        std::u32string run;
        const std::size_t length = 4 + (seed = seed * 1664525u + 1013904223u) % 40;
        while (run.size() < length) run += chars[((seed = seed * 1664525u + 1013904223u) >> 8) % chars.size()];
        check(run);
    }
    hb_buffer_destroy(buffer);
    // Most runs are taken without HarfBuzz: the summary's text is.
    EXPECT_GT(compared, 20000);
    const std::u32string words = U"Größe, naïve café “quoted” → € 12,50";
    glyphs.resize(words.size());
    advances.resize(words.size());
    EXPECT_TRUE(runs->Run(words.data(), words.size(), glyphs.data(), advances.data()));
    // The face kerns "A’" and "L’": those pairs are served too, kerned.
    const std::u32string kerned = U"LA’L’";
    ASSERT_TRUE(runs->Run(kerned.data(), kerned.size(), glyphs.data(), advances.data()));
    EXPECT_LT(advances[1], face->Advance(glyphs[1]));
    EXPECT_LT(advances[3], face->Advance(glyphs[3]));
    // A mark belongs to its letter's cluster: HarfBuzz shapes that.
    const std::u32string marked = U"cafe\u0301";
    EXPECT_FALSE(runs->Run(marked.data(), marked.size(), glyphs.data(), advances.data()));
}

// The layout writes the runs its shortcuts serve as HarfBuzz shapes them:
// every glyph and advance of a line, ASCII and Latin beyond it, kerned
// pairs among them.
TEST_F(TextLayoutTest, LaidOutLatinRunsGiveWhatHarfBuzzGives) {
    const editor::text::MapFont* font = editor::text::LiveMap(map_)->Font(helvetica_);
    ASSERT_NE(font, nullptr);
    const hb_language_t language = hb_language_from_string(font->lang.c_str(), -1);
    const double scale = 10.0 / font->face->Upem();
    hb_buffer_t* buffer = hb_buffer_create();
    for (const std::u32string& text : {std::u32string(U"AVATAR Wolf, To Yo. LT 'quoted' (x) 17.5% -- done"),
                                       std::u32string(U"Größe, naïve café “quoted” → € 12,50 LA’L’ Zoë Ærø"),
                                       std::u32string(U"Tower of Yarn, Van Waves Avoid Tyranny")}) {
        std::u16string utf16;
        for (char32_t c : text) utf16 += static_cast<char16_t>(c);
        const std::vector<LaidLine>& lines = Lines(Lay(utf16, 2000));
        ASSERT_EQ(lines.size(), 1u);
        const LaidLine& line = lines.front();
        const auto [count, infos, positions] =
            ShapeLatin(buffer, font->face->Shaper(), language, text.data(), text.size());
        ASSERT_EQ(line.glyphs.size(), count);
        double x = line.left;
        for (unsigned k = 0; k < count; ++k) {
            EXPECT_EQ(line.glyphs[k].glyph, infos[k].codepoint) << "at " << k;
            EXPECT_EQ(line.glyphs[k].advance, positions[k].x_advance * scale) << "at " << k;
            EXPECT_EQ(line.glyphs[k].x, x) << "at " << k;
            x += positions[k].x_advance * scale;
        }
    }
    hb_buffer_destroy(buffer);
}

// Each character beyond ASCII costs dozens of shaped runs to check: a text
// of thousands of distinct ones has the first few hundred checked, and the
// rest shaped by HarfBuzz, as every run was before.
TEST(LatinRunsTest, OnlySoManyCharactersAreChecked) {
    const auto face = editor::text::FontFace::Load(*editor::text::FindFace("Helvetica"));
    ASSERT_NE(face, nullptr);
    const hb_language_t en = hb_language_from_string("en", -1);
    editor::text::LatinRuns* runs = face->Latin(en);
    ASSERT_NE(runs, nullptr);
    hb_buffer_t* buffer = hb_buffer_create();
    int served = 0, refused = 0;
    for (char32_t c = 0x100; c < 0x250; ++c)
        for (char32_t d : {c, static_cast<char32_t>(c + 0x1D00)}) {  // Latin Extended-A, -B and Additional
            const char32_t text[3] = {U'a', d, U'b'};
            uint32_t glyphs[3];
            int32_t advances[3];
            if (!runs->Run(text, 3, glyphs, advances)) {
                ++refused;
                continue;
            }
            ++served;
            const auto [count, infos, positions] = ShapeLatin(buffer, face->Shaper(), en, text, 3);
            ASSERT_EQ(count, 3u);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(infos[k].codepoint, glyphs[k]);
                EXPECT_EQ(positions[k].x_advance, advances[k]);
            }
        }
    hb_buffer_destroy(buffer);
    EXPECT_GT(served, 300);
    EXPECT_LE(served, 512);
    EXPECT_GT(refused, 100);
}

// What the engine remembers between layouts changes nothing they give: the
// same texts through other plates and in another order give the content,
// rectangles, splits and glyph records that shaping each afresh gives.
TEST_F(TextLayoutTest, RememberedLayoutsGiveWhatFreshOnesGive) {
    const std::vector<std::u16string> texts = {
        u"The quick brown fox jumps over the lazy dog and keeps running far away",
        u"one\ntwo\r\nthree words that wrap here\rfour\n",
        u"日本語のテキストは空白なしで折り返されます。「かぎ括弧」も同じです。",
        u"עברית עם מילים רבות וגם Latin words בתוך השורה הזאת",
        u"",
        u"Pneumonoultramicroscopicsilicovolcanoconiosis",
        // Short runs that recur at other offsets, after characters of two
        // units, with a mark that joins its letter's cluster.
        u"山田 太郎 Zoë e\u0301",
        u"\U0001D49C\U0001D49C 太郎 x 山田 and more",
        u"Zoë e\u0301",
    };
    std::vector<Box> boxes(7);
    boxes[0].plate = {0, 0, 120, 0};
    boxes[1].plate = {36.25f, 90, 156.25f, 700.5f};  // the same width elsewhere
    boxes[2].plate = {300.1f, -20, 420.1f, 500};     // nearly the same width
    boxes[3] = boxes[1];
    boxes[3].alignment = 2;
    boxes[3].rightToLeft = true;
    boxes[4].plate = {50, 0, 95, 300};
    // Only the alignment differs from a plate laid out before.
    boxes[5] = boxes[1];
    boxes[5].alignment = 2;
    boxes[6] = boxes[0];
    boxes[6].alignment = 1;

    struct Result {
        FloatRect rect;
        std::string content, moved;
        std::vector<std::string> names;
        int split = 0;
    };
    auto run = [&](const std::u16string& text, Box box, FontMap map, int font) {
        box.map = map;
        box.font = font;
        TextLayout l = Lay(text, box);
        Result r;
        r.rect = Rect(l);
        r.content = Content(l, &r.names);
        std::vector<int> used;
        r.moved = Inner(l).Content(5, -3, used, false);
        TextPlace place = HOST(TextPlaceNew)(-1, -1, -1);
        HOST(TextLayoutHitTest)(l, box.plate.right, box.plate.top - 30, &place);
        r.split = HOST(TextLayoutPlaceToIndex)(l, place);
        return r;
    };
    auto expectSame = [](const Result& a, const Result& b, std::size_t t, std::size_t p) {
        EXPECT_EQ(a.content, b.content) << "text " << t << " plate " << p;
        EXPECT_EQ(a.moved, b.moved) << "text " << t << " plate " << p;
        EXPECT_EQ(a.names, b.names) << "text " << t << " plate " << p;
        EXPECT_EQ(a.split, b.split) << "text " << t << " plate " << p;
        EXPECT_EQ(std::memcmp(&a.rect, &b.rect, sizeof a.rect), 0) << "text " << t << " plate " << p;
    };

    std::vector<std::vector<Result>> fresh(texts.size());
    for (std::size_t t = 0; t < texts.size(); ++t)
        for (const Box& box : boxes) {
            editor::text::ForgetShapedTexts();
            fresh[t].push_back(run(texts[t], box, map_, helvetica_));
        }

    // Another document, whose map gains its fallback faces in the same
    // order; then everything again, backwards.
    PDDoc other = Keep(editor::PdfDocument::CreateEmpty());
    FontMap map = HOST(PDDocGetFontMap)(other);
    const int font = HOST(FontMapAddFont)(map, "Helvetica", 1, 0, 1, 0, 0);
    for (std::size_t t = 0; t < texts.size(); ++t)
        for (std::size_t p = 0; p < boxes.size(); ++p)
            expectSame(run(texts[t], boxes[p], map, font), fresh[t][p], t, p);
    for (std::size_t t = texts.size(); t-- > 0;)
        for (std::size_t p = boxes.size(); p-- > 0;) expectSame(run(texts[t], boxes[p], map, font), fresh[t][p], t, p);

    // The glyphs were recorded for embedding as often and with the same
    // texts as in the map that shaped everything afresh.
    const auto& mine = editor::text::LiveMap(map_)->Fonts();
    const auto& theirs = editor::text::LiveMap(map)->Fonts();
    ASSERT_EQ(mine.size(), theirs.size());
    for (std::size_t f = 0; f < mine.size(); ++f) {
        EXPECT_FALSE(mine[f]->used.empty()) << "font " << f;  // every face here was drawn with
        ASSERT_EQ(mine[f]->used.size(), theirs[f]->used.size());
        for (const auto& [code, glyph] : mine[f]->used) {
            ASSERT_EQ(theirs[f]->used.count(code), 1u);
            EXPECT_EQ(theirs[f]->used.at(code).text, glyph.text);
        }
    }
}

// One layout laid out, then changed in one setting, gives what a layout
// made with the final settings gives: a moved or widened plate keeps the
// shaping, anything shaping depends on makes it afresh.
TEST_F(TextLayoutTest, ALayoutChangedAfterUseGivesWhatAFreshOneGives) {
    const std::u16string text = u"Shaped once, then moved: the words wrap over several lines here";
    const std::u16string other = u"שלום and other words, another text entirely, 日本語 too";
    struct Change {
        const char* name;
        std::function<void(TextLayout, Box&)> apply;
        std::u16string finalText;
    };
    const FloatRect moved{40.5f, 0, 160.5f, 612.25f}, wider{0, 0, 260, 0};
    const std::vector<Change> changes = {
        {"plate moved",
         [&](TextLayout l, Box& b) {
             b.plate = moved;
             HOST(TextLayoutSetPlateRect)(l, &b.plate, 0, 0);
         },
         text},
        {"plate widened",
         [&](TextLayout l, Box& b) {
             b.plate = wider;
             HOST(TextLayoutSetPlateRect)(l, &b.plate, 0, 0);
         },
         text},
        {"alignment",
         [&](TextLayout l, Box& b) {
             b.alignment = 1;
             HOST(TextLayoutSetAlignment)(l, 1, 0);
         },
         text},
        {"text",
         [&](TextLayout l, Box&) {
             HOST(TextLayoutSetText)
             (l, other.c_str(), 1, 0);
         },
         other},
        {"size",
         [&](TextLayout l, Box& b) {
             b.size = 14;
             HOST(TextLayoutSetFontSize)(l, 14, 1);
         },
         text},
        {"direction",
         [&](TextLayout l, Box& b) {
             b.rightToLeft = true;
             HOST(TextLayoutSetRightToLeft)(l, 1, 1, 0);
         },
         text},
        {"font",
         [&](TextLayout l, Box& b) {
             b.font = HOST(FontMapAddFont)(map_, "Courier", 1, 0, 1, 0, 0);
             HOST(TextLayoutSetFontMap)(l, map_, b.font);
         },
         text},
    };
    for (const Change& change : changes) {
        Box box;
        box.plate = {0, 0, 120, 0};
        TextLayout used = Lay(text, box);
        Rect(used);
        Content(used);
        change.apply(used, box);
        const FloatRect rect = Rect(used);
        const std::string content = Content(used);
        editor::text::ForgetShapedTexts();
        TextLayout fresh = Lay(change.finalText, box);
        const FloatRect expected = Rect(fresh);
        EXPECT_EQ(std::memcmp(&rect, &expected, sizeof rect), 0) << change.name;
        EXPECT_EQ(content, Content(fresh)) << change.name;
    }
}

// A closed document's map may leave its address to the next one; nothing
// laid out with the old map comes back in the new one.
TEST_F(TextLayoutTest, NothingOfAClosedDocumentsMapIsReused) {
    const std::u16string text = u"The same text in another face";
    const std::string helvetica = Content(Lay(text, 300));
    for (int round = 0; round < 3; ++round) {
        Close(doc_);
        doc_ = Keep(editor::PdfDocument::CreateEmpty());
        map_ = HOST(PDDocGetFontMap)(doc_);
        Box box;
        box.map = map_;
        box.font = HOST(FontMapAddFont)(map_, "Courier", 1, 0, 1, 0, 0);
        ASSERT_EQ(box.font, 0);
        const std::string courier = Content(Lay(text, box));
        EXPECT_NE(courier, helvetica);
        editor::text::ForgetShapedTexts();
        EXPECT_EQ(courier, Content(Lay(text, box)));
        // Helvetica, second in the new map, shapes as it did in the old one.
        box.font = HOST(FontMapAddFont)(map_, "Helvetica", 1, 0, 1, 0, 0);
        ASSERT_EQ(box.font, 1);
        std::string expected = helvetica;
        expected.replace(0, 5, "/AXF2");
        EXPECT_EQ(Content(Lay(text, box)), expected);
    }
}

}  // namespace
}  // namespace editor_test
