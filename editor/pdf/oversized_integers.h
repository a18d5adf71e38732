// Integers too large for 64 bits. qpdf cannot read one: the object that
// holds it is lost (an annotation, a page, a node of the page tree), and in
// an object stream every object after it too. Viewers read such a number
// as a real number; so does the editor (oversized_integers.cpp).
#pragma once

#include <cstddef>
#include <string_view>

class QPDF;

namespace editor {

// For a document just opened, before its objects are resolved: each object
// that holds an integer beyond 64 bits is read again by qpdf's parser with
// those integers written as real numbers, and put in place of what qpdf
// would read. Everything else is left to qpdf. `bytes` is the file qpdf was
// opened on when it is held in memory; otherwise it is empty and the file
// is read through `fd` (positioned reads only). Objects outside object
// streams hold encrypted strings in an encrypted file: there, only objects
// of object streams are read again. Returns how many integers were read as
// real numbers. `preloaded`: how many objects of object streams were read
// already; when that is all of them, no object stream is looked at.
std::size_t ReadOversizedIntegers(QPDF& qpdf, std::string_view bytes, int fd, bool encrypted, std::size_t preloaded);

}  // namespace editor
