/*
 * Finds qpdf's handle for a bare object number, supplying the generation from a map filled on the
 * first call.
 */
#include "pdf/document_state.h"

#include <limits>

#include <qpdf/QPDF.hh>

#include "pdf/pdf_document.h"

namespace editor {

QPDFObjectHandle DocumentState::ObjectByNumber(uint32_t objNum) {
    if (objNum == 0 || objNum > static_cast<uint32_t>(std::numeric_limits<int>::max())) return {};
    QPDF& q = document->Qpdf();
    if (!generationsRead_) {
        // Set before the read, so a table that throws is not read again.
        generationsRead_ = true;
        try {
            for (const auto& [og, entry] : q.getXRefTable())
                if (og.getGen() != 0) generations_.emplace(og.getObj(), og.getGen());
        } catch (...) {}
    }
    const int number = static_cast<int>(objNum);
    auto it = generations_.find(number);
    return q.getObject(number, it != generations_.end() ? it->second : 0);
}

}  // namespace editor
