// Objects of a document's object streams, parsed one at a time and handed
// to poppler's cross-reference table before poppler asks for them: poppler
// parses a whole object stream as soon as one of its objects is asked for,
// and a page's dictionary and resources sit among hundreds of annotations
// that the page's text never needs. Each object is parsed by poppler's own
// parser from its own bytes of the stream, as poppler would parse it, so
// poppler reads the objects it would have read. Whatever does not fit this
// (a stream too large, a header that does not read) is left to poppler.
#pragma once

#include <Object.h>

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

class XRef;

namespace editor {

class ObjectStreamObjects {
public:
    explicit ObjectStreamObjects(XRef* xref) : xref_(xref) {}
    ObjectStreamObjects(const ObjectStreamObjects&) = delete;
    ObjectStreamObjects& operator=(const ObjectStreamObjects&) = delete;

    // The catalog and the page tree: every node, its /Kids and its
    // /Resources dictionary, which poppler reads for every page it walks.
    void GivePageTree();
    // Everything a page's resources reach through objects of object streams
    // (fonts, their descriptors and widths, colour spaces), not what lies
    // behind the streams among them.
    void GiveResources(const Object& resources);

    // The font programs the page's fonts embed (and those of the forms its
    // resources name), decoded once and handed over as plain streams:
    // poppler decodes a font's program for every page that uses the font,
    // to tell its kind. Only Flate streams that zlib inflates whole, of a
    // file that is not encrypted.
    void GiveFontPrograms(const Object& resources);

    // How many objects were handed over.
    std::size_t Given() const { return given_; }

private:
    struct Decoded {
        int number = -1;
        bool ok = false;
        std::string bytes;
        Goffset first = 0;
        std::vector<int> numbers;
        std::vector<Goffset> offsets;
    };
    // True when the object is in poppler's table now, handed over by this
    // call or an earlier one; false for an object outside object streams.
    bool Give(int number);
    const Decoded* Decode(int number);
    void GiveFontPrograms(const Object& resources, int depth);
    void GiveFontProgram(const Object& reference);

    XRef* xref_;
    std::unordered_set<int> tried_;
    std::unordered_set<int> held_;
    std::unordered_set<int> walked_;
    std::deque<Decoded> recent_;
    // The data of the plain streams handed over, which poppler reads in place.
    std::deque<std::string> programs_;
    std::unordered_set<int> programsTried_;
    std::unordered_set<int> formsSeen_;
    std::size_t decodedBytes_ = 0;
    std::size_t givenBytes_ = 0;
    std::size_t given_ = 0;
};

}  // namespace editor
