// The module's own function table, "extension HFT" version 1: entry 1 hands
// out every comment of a document as plain records, entry 2 frees them.
#pragma once

#include "annotix/extension_hft.h"
#include "model/comment_record.h"

namespace annotix {

// Publishes the table and sets its entries; the table's handle is kept in
// the module state.
void CreateExtensionHft();

// Entries 1 and 2 of the table: noexcept, see host/barrier.h.
DocumentComments* GetDocumentComments(PDDoc doc) noexcept;
void FreeDocumentComments(DocumentComments* comments) noexcept;

// A plain copy of the record and of all its replies and review states,
// each with `parent` set to the copy it hangs under.
ExportedComment* ExportComment(const CommentRecord* record, ExportedComment* parent);

}  // namespace annotix
