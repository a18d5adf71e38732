// Handles of the PDF layer and the editor objects behind them. PDDoc is
// the address of a PdfDocument; every other handle is the address of the
// object named beside it. Look-ups check liveness: a handle that is not
// live gives null.
#pragma once

#include <cstdint>

#include "annotix/host_types.h"
#include "pdf/pdf_document.h"

namespace editor {

struct PdfObject;
struct AnnotObject;
struct AnnotListObject;
class DefaultAppearance;
class PageObject;
struct StreamReader;
struct SaverObject;

inline PDDoc ToHandle(PdfDocument* doc) { return reinterpret_cast<PDDoc>(doc); }
inline PdfDocument* FromHandle(PDDoc handle) { return reinterpret_cast<PdfDocument*>(handle); }

// The document behind a handle when it is open; null otherwise.
inline PdfDocument* LiveDocument(PDDoc handle) {
    PdfDocument* doc = FromHandle(handle);
    return PdfDocument::IsLive(doc) ? doc : nullptr;
}

inline PDObj ToHandle(PdfObject* object) { return reinterpret_cast<PDObj>(object); }
inline Annot ToHandle(AnnotObject* annot) { return reinterpret_cast<Annot>(annot); }
inline AnnotList ToHandle(AnnotListObject* list) { return reinterpret_cast<AnnotList>(list); }
inline DAParser ToHandle(DefaultAppearance* parser) { return reinterpret_cast<DAParser>(parser); }
inline PageObj ToHandle(PageObject* page) { return reinterpret_cast<PageObj>(page); }
inline StreamAcc ToHandle(StreamReader* reader) { return reinterpret_cast<StreamAcc>(reader); }
inline Saver ToHandle(SaverObject* saver) { return reinterpret_cast<Saver>(saver); }

// Dictionary positions are 1-based indexes into the dictionary's key
// snapshot; null is the end.
inline DictPos ToPosition(std::size_t index) { return reinterpret_cast<DictPos>(static_cast<uintptr_t>(index + 1)); }
inline std::size_t FromPosition(DictPos position) {
    return static_cast<std::size_t>(reinterpret_cast<uintptr_t>(position)) - 1;
}

}  // namespace editor
