// The savers modules hold (table 118).
#pragma once

#include <cstddef>

namespace editor {

std::size_t LiveSavers();
// Frees every saver a module left (the editor's reset).
void ReleaseSavers();

}  // namespace editor
