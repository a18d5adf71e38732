// Entry 0 of the module's table: a summary of every page with fixed
// options, written to the temporary folder, without any dialog.
#pragma once

#include <cstdint>
#include <string>

#include "annotix/host_types.h"

namespace annotix {

// *pathLength holds the capacity of pathBuffer in UTF-16 units on entry and
// the path's length on return 1. 1: written; 0: no comment; 2: the build
// failed or the path does not fit (buffer and length then untouched).
// Entry 0 of the table: noexcept, see host/barrier.h.
uint32_t PrintCommentSummary(PDDoc doc, char16_t* pathBuffer, uint32_t* pathLength) noexcept;

// folder + "\" + name; while that file exists and cannot be deleted, the
// name without its extension followed by 0, 1, ... and ".pdf". An existing
// file that can be deleted is deleted.
std::u16string FreeTempPath(const std::u16string& folder, const std::u16string& name);

}  // namespace annotix
