// Where a long text may be cut for measuring: the part before the cut must
// take the directions (bidi levels) it takes as the start of the whole
// text, so that it breaks into the same lines up to near its end.
#pragma once

#include <cstdint>
#include <string>

namespace annotix {

// Whether the UTF-16 unit may stand for a right-to-left character, an
// Arabic number or an explicit direction control (a superset: whole blocks,
// surrogates of the planes' right-to-left areas). Text without any of them
// is laid out left to right throughout, however it continues.
bool MayBeRightToLeft(char16_t unit);
// The index of the last unit of the text that may, or -1.
int32_t LastMayBeRightToLeft(const std::u16string& text);

// The last cut in (start, end] after which nothing that follows can change
// the directions of text[start, cut), or `start` if there is none. A cut
// qualifies when the part before it holds no explicit embedding, override
// or isolate, leaves no bracket open (a bracket closed later pairs with
// it), and ends with a letter of a strong direction (which fixes the
// paragraph's direction and that of every neutral before it).
int32_t LastStableCut(const std::u16string& text, int32_t start, int32_t end);

}  // namespace annotix
