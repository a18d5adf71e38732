#include "marked/marked_text.h"

#include "marked/object_stream_objects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <cstdint>
#include <cstring>

#include <Gfx.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

namespace editor {
namespace {

struct Point {
    double x, y;
};

// A polygon clipped from a character's box, on the stack: every character
// near a markup is clipped by every quad near it. Each of the four cuts at
// most doubles the corners (one more for a convex polygon).
struct Polygon {
    std::array<Point, 64> points;
    std::size_t size = 0;
};

double Area(const Point* polygon, std::size_t n) {
    double twice = 0;
    for (std::size_t i = 0; i < n; ++i) {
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
void ClipByEdge(const Polygon& polygon, Point a, Point b, Polygon& out) {
    const auto side = [a, b](Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    out.size = 0;
    for (std::size_t i = 0, n = polygon.size; i < n; ++i) {
        const Point& p = polygon.points[i];
        const Point& q = polygon.points[(i + 1) % n];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) out.points[out.size++] = p;
        if ((sp >= 0) != (sq >= 0)) {
            const double t = sp / (sp - sq);
            out.points[out.size++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
        }
    }
}

double OverlapArea(const PageChar& c, const std::array<Point, 4>& outline) {
    Polygon polygons[2];
    polygons[0].points[0] = {c.left, c.top};
    polygons[0].points[1] = {c.right, c.top};
    polygons[0].points[2] = {c.right, c.bottom};
    polygons[0].points[3] = {c.left, c.bottom};
    polygons[0].size = 4;
    int current = 0;
    for (int i = 0; i < 4 && polygons[current].size > 0; ++i) {
        ClipByEdge(polygons[current], outline[i], outline[(i + 1) % 4], polygons[1 - current]);
        current = 1 - current;
    }
    const Polygon& clipped = polygons[current];
    return clipped.size < 3 ? 0 : Area(clipped.points.data(), clipped.size);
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
        if (Area(outline.data(), outline.size()) <= 1e-9) continue;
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
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0x00C0 && c < 0x0590 && c != 0x00D7 && c != 0x00F7) || (c >= 0x0900 && c < 0xFB1D);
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
        if (c >= 0xFB00 && c <= 0xFB06) out += kLigatures[c - 0xFB00];
        else out += c;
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
                if (before.toEnd && piece.fromStart && !out.empty() && IsHyphen(out.back())) out.pop_back();
                else out += u' ';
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

void Quiet(ErrorCategory, Goffset, const char*) {}

// From the page's user space to the shown page as extraction measures it:
// the crop box's corner at the origin, rotated as the page says, y down.
// The box is taken as corner and size, as extraction's own boxes are.
class ShownPage {
public:
    explicit ShownPage(const Page& page) {
        const PDFRectangle& box = *page.getCropBox();
        x1_ = box.x1;
        y1_ = box.y1;
        x2_ = box.x1 + (box.x2 - box.x1);
        y2_ = box.y1 + (box.y2 - box.y1);
        if (x1_ > x2_) std::swap(x1_, x2_);
        if (y1_ > y2_) std::swap(y1_, y2_);
        rotation_ = page.getRotate();
    }

    Point Map(double x, double y) const {
        switch (rotation_) {
            case 90: return {y - y1_, x - x1_};
            case 180: return {x2_ - x, y - y1_};
            case 270: return {y2_ - y, x2_ - x};
            default: return {x - x1_, y2_ - y};
        }
    }

private:
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int rotation_ = 0;
};

}  // namespace

// Poppler's settings live in one process-wide object that exists while
// any holder of it does; a reader holds it for its document's life.
struct MarkedTextReader::Library {
    Library() : settings(Quiet) {}
    GlobalParamsIniter settings;
};

std::u16string WordTextUtf16(std::string_view utf8) {
    utf8 = utf8.substr(0, utf8.find('\0'));
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0, least = 0;
        if ((lead & 0xE0) == 0xC0) length = 2, c = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) length = 3, c = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0) length = 4, c = lead & 0x07, least = 0x10000;
        else break;
        if (i + length > utf8.size()) break;
        bool whole = true;
        for (std::size_t k = 1; k < length && whole; ++k) {
            whole = (byte(i + k) & 0xC0) == 0x80;
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and what lies beyond the last plane are no characters.
        if (!whole || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) break;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

MarkedTextReader::MarkedTextReader(std::unique_ptr<Library> library, std::unique_ptr<PDFDoc> document,
                                   std::unique_ptr<ObjectStreamObjects> objects)
    : library_(std::move(library)), document_(std::move(document)), objects_(std::move(objects)) {}

MarkedTextReader::~MarkedTextReader() {
    // The document goes before the settings it was read with, and before
    // the data of the streams handed to it.
    document_.reset();
    objects_.reset();
}

std::unique_ptr<MarkedTextReader> MarkedTextReader::Open(const std::filesystem::path& path, const std::string& password,
                                                         bool objectsAhead) {
    // The editor reports what is wrong with a file; the second reading
    // says nothing of its own.
    auto library = std::make_unique<Library>();
    auto document =
        std::make_unique<PDFDoc>(std::make_unique<GooString>(path.string()), GooString(password), GooString(password));
    if (!document->isOk()) return nullptr;
    std::unique_ptr<ObjectStreamObjects> objects;
    if (objectsAhead) {
        // Walking the page tree would otherwise parse the object stream of
        // every page's dictionary.
        objects = std::make_unique<ObjectStreamObjects>(document->getXRef());
        objects->GivePageTree();
    }
    return std::unique_ptr<MarkedTextReader>(
        new MarkedTextReader(std::move(library), std::move(document), std::move(objects)));
}

const MarkedTextReader::PageWords& MarkedTextReader::WordsOf(int pageIndex) {
    for (PageWords& known : recent_)
        if (known.pageIndex == pageIndex) return known;
    // A few pages are kept: markups come page by page, and a page asked
    // again later is only read again.
    if (recent_.size() == kRecentPages) recent_.pop_front();
    PageWords& entry = recent_.emplace_back();
    entry.pageIndex = pageIndex;
    std::vector<PageWord>& words = entry.words;
    // The page is shown once for its text with its annotations, the
    // document's object cache kept across pages.
    TextOutputDev device(nullptr, false, 0, false, false);
    if (Page* page = document_->getPage(pageIndex + 1)) {
        if (objects_ && page->getResourceDictObject()) {
            objects_->GiveResources(*page->getResourceDictObject());
            objects_->GiveFontPrograms(*page->getResourceDictObject());
        }
        std::unique_ptr<Gfx> gfx(
            page->createGfx(&device, 72, 72, 0, false, false, -1, -1, -1, -1, false, nullptr, nullptr));
        page->display(gfx.get());
    }
    const std::unique_ptr<TextWordList> list = device.makeWordList();
    words.reserve(list ? static_cast<std::size_t>(std::max(list->getLength(), 0)) : 0);
    for (int w = 0, count = list ? list->getLength() : 0; w < count; ++w) {
        const TextWord* box = list->get(w);
        const std::unique_ptr<GooString> utf8(box->getText());
        const std::u16string text = WordTextUtf16(utf8->toStr());
        PageWord word;
        word.spaceAfter = box->hasSpaceAfter();
        word.vertical = box->getRotation() % 2 == 1;
        word.chars.reserve(text.size());
        // The boxes are one per character; a character outside the basic
        // plane takes two code units of the text.
        for (std::size_t i = 0, k = 0; i < text.size(); ++k) {
            const std::size_t units = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() ? 2 : 1;
            PageChar c;
            if (k < static_cast<std::size_t>(box->getLength())) {
                double xMin, yMin, xMax, yMax;
                box->getCharBBox(static_cast<int>(k), &xMin, &yMin, &xMax, &yMax);
                // Corner and size, as extraction hands boxes on.
                c.left = xMin;
                c.top = yMin;
                c.right = xMin + (xMax - xMin);
                c.bottom = yMin + (yMax - yMin);
            }
            c.text.assign(text, i, units);
            word.chars.push_back(std::move(c));
            i += units;
        }
        if (!word.chars.empty()) words.push_back(std::move(word));
    }
    entry.index = std::make_unique<PageWordIndex>(words);
    return entry;
}

std::u16string MarkedTextReader::Text(int pageIndex, const std::vector<MarkQuad>& quads, MarkRule rule) {
    if (pageIndex < 0 || pageIndex >= document_->getNumPages() || unreadable_.count(pageIndex) != 0) return {};
    Page* page = document_->getPage(pageIndex + 1);
    if (page == nullptr) {
        unreadable_.insert(pageIndex);
        return {};
    }
    const PageWords& words = WordsOf(pageIndex);
    if (words.words.empty()) return {};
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
