// The function table of the sibling page-label module, published as
// "VeltoDocProcess extension HFT" version 1. Only entries 1 and 7 are used.
#pragma once

#include <cstdint>

#include "annotix/host_types.h"

extern "C" {

// Entry 1: *label := the page label of the zero-based page (empty when the
// document defines none for it).
typedef void (*DocProcessGetPageLabelProc)(PDDoc doc, int32_t pageIndex, WStr* label);
// Entry 7: true when the document has no page labels at all.
typedef bool (*DocProcessHasNoPageLabelsProc)(PDDoc doc);

}  // extern "C"

namespace annotix_sdk {

inline constexpr const char* kDocProcessModuleName = "VeltoInnerPluginDocProcess";
inline constexpr const char* kDocProcessHftName = "VeltoDocProcess extension HFT";
inline constexpr int32_t kDocProcessHftVersion = 1;
inline constexpr int32_t kDocProcessEntryPageLabel = 1;
inline constexpr int32_t kDocProcessEntryHasNoPageLabels = 7;

}  // namespace annotix_sdk
