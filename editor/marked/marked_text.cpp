#include "marked/marked_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

namespace editor {
namespace {

struct Point {
    double x, y;
};

double Area(const std::vector<Point>& polygon) {
    double twice = 0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// The corners around their centre, so that any order a writer used
// (counter-clockwise from the lower left, or the Z order most writers use) gives the same
// convex outline.
std::array<Point, 4> Outline(const MarkQuad& quad) {
    std::array<Point, 4> p;
    double cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        p[i] = {quad.x[i], quad.y[i]};
        cx += quad.x[i] / 4;
        cy += quad.y[i] / 4;
    }
    std::sort(p.begin(), p.end(), [cx, cy](const Point& a, const Point& b) {
        return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx);
    });
    return p;
}

// The part of a polygon on the inner side of the edge a-b of a
// counter-clockwise outline (Sutherland-Hodgman).
std::vector<Point> ClipByEdge(const std::vector<Point>& polygon, Point a, Point b) {
    const auto side = [a, b](Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    std::vector<Point> out;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % n];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
            const double t = sp / (sp - sq);
            out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
        }
    }
    return out;
}

double OverlapArea(const PageChar& c, const std::array<Point, 4>& outline) {
    std::vector<Point> polygon{{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}};
    for (int i = 0; i < 4 && !polygon.empty(); ++i) polygon = ClipByEdge(polygon, outline[i], outline[(i + 1) % 4]);
    return polygon.size() < 3 ? 0 : Area(polygon);
}

bool Contains(const std::array<Point, 4>& outline, Point p) {
    for (int i = 0; i < 4; ++i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % 4];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
    }
    return true;
}

// The outlines of the quads, each counter-clockwise; flat quads are left out.
std::vector<std::array<Point, 4>> Outlines(const std::vector<MarkQuad>& quads) {
    std::vector<std::array<Point, 4>> outlines;
    for (const MarkQuad& quad : quads) {
        std::array<Point, 4> outline = Outline(quad);
        if (Area({outline.begin(), outline.end()}) <= 1e-9) continue;
        // atan2 sorts counter-clockwise in a y-up frame and clockwise in a
        // y-down one; the clipping wants one orientation.
        const double turn = (outline[1].x - outline[0].x) * (outline[2].y - outline[0].y) -
                            (outline[1].y - outline[0].y) * (outline[2].x - outline[0].x);
        if (turn < 0) std::reverse(outline.begin(), outline.end());
        outlines.push_back(outline);
    }
    return outlines;
}

bool Marked(const PageChar& c, const std::vector<std::array<Point, 4>>& outlines, MarkRule rule) {
    const double area = (c.right - c.left) * (c.bottom - c.top);
    const Point centre{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    for (const auto& outline : outlines) {
        if (!(area > 1e-9)) {
            if (Contains(outline, centre)) return true;
            continue;
        }
        const double inside = OverlapArea(c, outline);
        if (rule == MarkRule::Touches ? inside > 0 : inside > area / 2) return true;
    }
    return false;
}

bool IsRightToLeft(char16_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool IsLeftToRight(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c < 0x0590 && c != 0x00D7 && c != 0x00F7) ||
           (c >= 0x0900 && c < 0xFB1D);
}

// Positive: more right-to-left letters than left-to-right ones.
int Direction(const PageWord& word) {
    int balance = 0;
    for (const PageChar& c : word.chars)
        for (char16_t u : c.text) balance += IsRightToLeft(u) ? 1 : IsLeftToRight(u) ? -1 : 0;
    return balance;
}

// Extraction gives a right-to-left word's characters as they sit on the
// line; logical order starts at the right.
std::vector<const PageChar*> LogicalChars(const PageWord& word) {
    std::vector<const PageChar*> chars;
    for (const PageChar& c : word.chars) chars.push_back(&c);
    if (!word.vertical && Direction(word) > 0)
        std::stable_sort(chars.begin(), chars.end(),
                         [](const PageChar* a, const PageChar* b) { return a->left + a->right > b->left + b->right; });
    return chars;
}

// The cross-axis extent of a word: its line's band.
std::pair<double, double> Band(const PageWord& word) {
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const PageChar& c : word.chars) {
        low = std::min(low, word.vertical ? c.left : c.top);
        high = std::max(high, word.vertical ? c.right : c.bottom);
    }
    return {low, high};
}

bool SameLine(const PageWord& a, const PageWord& b) {
    if (a.vertical != b.vertical || a.chars.empty() || b.chars.empty()) return false;
    const auto [aLow, aHigh] = Band(a);
    const auto [bLow, bHigh] = Band(b);
    const double overlap = std::min(aHigh, bHigh) - std::max(aLow, bLow);
    return overlap > std::min(aHigh - aLow, bHigh - bLow) / 2;
}

std::u16string Expanded(const std::u16string& text) {
    static const char16_t* const kLigatures[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};
    std::u16string out;
    for (char16_t c : text) {
        if (c >= 0xFB00 && c <= 0xFB06)
            out += kLigatures[c - 0xFB00];
        else
            out += c;
    }
    return out;
}

bool IsHyphen(char16_t c) { return c == u'-' || c == 0x00AD || c == 0x2010; }

struct Piece {
    std::u16string text;
    std::size_t word;
    bool fromStart;  // begins with the word's first character
    bool toEnd;      // ends with its last
};

}  // namespace

PageWordIndex::PageWordIndex(const std::vector<PageWord>& words) {
    double bottom = -HUGE_VAL;
    top_ = HUGE_VAL;
    boxes_.reserve(words.size());
    for (const PageWord& word : words) {
        Box box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const PageChar& c : word.chars) {
            box.left = std::min(box.left, c.left);
            box.top = std::min(box.top, c.top);
            box.right = std::max(box.right, c.right);
            box.bottom = std::max(box.bottom, c.bottom);
        }
        boxes_.push_back(box);
        if (!word.chars.empty()) {
            top_ = std::min(top_, box.top);
            bottom = std::max(bottom, box.bottom);
        }
    }
    if (!(bottom > top_)) return;
    // About a line's height a band on a page of text.
    const std::size_t count = std::clamp<std::size_t>(words.size() / 8, 1, 1024);
    bandHeight_ = (bottom - top_) / static_cast<double>(count);
    bands_.resize(count);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (words[i].chars.empty()) continue;
        for (std::size_t b = Band(boxes_[i].top), last = Band(boxes_[i].bottom); b <= last; ++b) bands_[b].push_back(i);
    }
}

std::size_t PageWordIndex::Band(double y) const {
    if (!(y > top_)) return 0;
    return std::min(bands_.size() - 1, static_cast<std::size_t>((y - top_) / bandHeight_));
}

std::vector<std::size_t> PageWordIndex::Near(double left, double top, double right, double bottom) const {
    std::vector<std::size_t> near;
    if (bands_.empty() || bottom < top_ || top > top_ + bandHeight_ * static_cast<double>(bands_.size())) return near;
    for (std::size_t b = Band(top), last = Band(bottom); b <= last; ++b)
        for (std::size_t i : bands_[b]) {
            const Box& box = boxes_[i];
            if (box.right >= left && box.left <= right && box.bottom >= top && box.top <= bottom) near.push_back(i);
        }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    return near;
}

std::u16string MarkedTextOf(const std::vector<PageWord>& words, const std::vector<MarkQuad>& quads, MarkRule rule) {
    return MarkedTextOf(words, PageWordIndex(words), quads, rule);
}

std::u16string MarkedTextOf(const std::vector<PageWord>& words, const PageWordIndex& index,
                            const std::vector<MarkQuad>& quads, MarkRule rule) {
    const auto outlines = Outlines(quads);
    if (outlines.empty()) return {};

    // The words near each quad, and the quads near each word.
    std::map<std::size_t, std::vector<std::array<Point, 4>>> near;
    for (const auto& outline : outlines) {
        double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
        for (const Point& p : outline) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        for (std::size_t w : index.Near(left, top, right, bottom)) near[w].push_back(outline);
    }

    // Lines of consecutive words; a right-to-left line is read from its
    // right end.
    std::vector<std::size_t> candidates;
    for (const auto& entry : near) candidates.push_back(entry.first);
    std::vector<std::size_t> order;
    order.reserve(candidates.size());
    for (std::size_t begin = 0; begin < candidates.size();) {
        std::size_t end = begin + 1;
        int direction = Direction(words[candidates[begin]]);
        while (end < candidates.size() && SameLine(words[candidates[end - 1]], words[candidates[end]]))
            direction += Direction(words[candidates[end++]]);
        for (std::size_t i = begin; i < end; ++i) order.push_back(candidates[i]);
        if (direction > 0 && !words[candidates[begin]].vertical)
            std::reverse(order.end() - static_cast<std::ptrdiff_t>(end - begin), order.end());
        begin = end;
    }

    std::vector<Piece> pieces;
    for (std::size_t w : order) {
        const std::vector<const PageChar*> chars = LogicalChars(words[w]);
        Piece piece{{}, w, false, false};
        bool any = false;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            if (!Marked(*chars[i], near[w], rule)) continue;
            if (!any) piece.fromStart = i == 0;
            any = true;
            piece.toEnd = i + 1 == chars.size();
            piece.text += Expanded(chars[i]->text);
        }
        if (rule == MarkRule::Touches && any) {
            // A caret points into whole words.
            piece.text.clear();
            for (const PageChar* c : chars) piece.text += Expanded(c->text);
            piece.fromStart = piece.toEnd = true;
        }
        if (any) pieces.push_back(std::move(piece));
    }

    std::u16string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            const Piece& before = pieces[i - 1];
            const Piece& piece = pieces[i];
            const PageWord& prev = words[before.word];
            const PageWord& next = words[piece.word];
            if (!SameLine(prev, next)) {
                // A hyphen at the end of a line joins the word's halves.
                if (before.toEnd && piece.fromStart && !out.empty() && IsHyphen(out.back()))
                    out.pop_back();
                else
                    out += u' ';
            } else if (words[std::min(before.word, piece.word)].spaceAfter || !before.toEnd || !piece.fromStart ||
                       (piece.word != before.word + 1 && piece.word + 1 != before.word)) {
                // The blank follows the word on its left: on a right-to-left
                // line that is the one read after.
                out += u' ';
            }
        }
        out += pieces[i].text;
    }
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

namespace {

void Quiet(const std::string&, void*) {}

// From the page's user space to the shown page as extraction measures it:
// the crop box's corner at the origin, rotated as the page says, y down.
class ShownPage {
public:
    explicit ShownPage(const poppler::page& page) {
        const poppler::rectf box = page.page_rect(poppler::crop_box);
        x1_ = box.left();
        y1_ = box.top();  // poppler's rectangle keeps PDF's lower y as its top
        x2_ = box.right();
        y2_ = box.bottom();
        if (x1_ > x2_) std::swap(x1_, x2_);
        if (y1_ > y2_) std::swap(y1_, y2_);
        rotation_ = page.orientation();
    }

    Point Map(double x, double y) const {
        switch (rotation_) {
            case poppler::page::landscape: return {y - y1_, x - x1_};
            case poppler::page::upside_down: return {x2_ - x, y - y1_};
            case poppler::page::seascape: return {y2_ - y, x2_ - x};
            default: return {x - x1_, y2_ - y};
        }
    }

private:
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    poppler::page::orientation_enum rotation_ = poppler::page::portrait;
};

}  // namespace

MarkedTextReader::MarkedTextReader(std::unique_ptr<poppler::document> document) : document_(std::move(document)) {}

MarkedTextReader::~MarkedTextReader() = default;

std::unique_ptr<MarkedTextReader> MarkedTextReader::Open(const std::filesystem::path& path,
                                                         const std::string& password) {
    // The editor reports what is wrong with a file; the second reading
    // says nothing of its own.
    poppler::set_debug_error_function(Quiet, nullptr);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.string(), password, password));
    if (!document || document->is_locked()) return nullptr;
    return std::unique_ptr<MarkedTextReader>(new MarkedTextReader(std::move(document)));
}

const MarkedTextReader::Page& MarkedTextReader::PageOf(int pageIndex) {
    auto known = pages_.find(pageIndex);
    if (known != pages_.end()) return known->second;
    Page& entry = pages_[pageIndex];
    std::vector<PageWord>& words = entry.words;
    std::unique_ptr<poppler::page> page(document_->create_page(pageIndex));
    if (!page) {
        entry.index = std::make_unique<PageWordIndex>(words);
        return entry;
    }
    for (const poppler::text_box& box : page->text_list()) {
        const poppler::ustring text = box.text();
        PageWord word;
        word.spaceAfter = box.has_space_after();
        word.vertical = box.rotation() % 2 == 1;
        // The boxes are one per character; a character outside the basic
        // plane takes two code units of the text.
        for (std::size_t i = 0, k = 0; i < text.size(); ++k) {
            const std::size_t units = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() ? 2 : 1;
            const poppler::rectf r = box.char_bbox(k);
            PageChar c{std::u16string(), r.left(), r.top(), r.right(), r.bottom()};
            for (std::size_t u = 0; u < units; ++u) c.text += static_cast<char16_t>(text[i + u]);
            word.chars.push_back(std::move(c));
            i += units;
        }
        if (!word.chars.empty()) words.push_back(std::move(word));
    }
    entry.index = std::make_unique<PageWordIndex>(words);
    return entry;
}

std::u16string MarkedTextReader::Text(int pageIndex, const std::vector<MarkQuad>& quads, MarkRule rule) {
    if (pageIndex < 0 || pageIndex >= document_->pages()) return {};
    const Page& words = PageOf(pageIndex);
    if (words.words.empty()) return {};
    std::unique_ptr<poppler::page> page(document_->create_page(pageIndex));
    if (!page) return {};
    const ShownPage shown(*page);
    std::vector<MarkQuad> mapped;
    mapped.reserve(quads.size());
    for (const MarkQuad& quad : quads) {
        MarkQuad m;
        for (int i = 0; i < 4; ++i) {
            const Point p = shown.Map(quad.x[i], quad.y[i]);
            m.x[i] = p.x;
            m.y[i] = p.y;
        }
        mapped.push_back(m);
    }
    return MarkedTextOf(words.words, *words.index, mapped, rule);
}

}  // namespace editor
