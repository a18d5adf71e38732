// The plain text of an annotation's rich text ("RC"), for comments whose
// "Contents" is empty: some authoring tools keep the text only there.
#pragma once

#include <string>

#include "annotix/host_types.h"
#include "host/host_strings.h"

namespace annotix {

// Paragraphs (and line breaks inside them) become line feeds, markup is
// dropped and entities come decoded from the parser; empty when there is
// no rich text or it is no well-formed XML. `text` is a host string to read
// into; what it holds is overwritten.
std::u16string ReadRichTextPlain(PDObj dict, host::ScopedWStr& text);

}  // namespace annotix
