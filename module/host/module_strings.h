// Texts every folder of the module makes the same way: its string table in
// the host's interface language, whole numbers, a document's file name.
#pragma once

#include <cstdint>
#include <string>

namespace annotix {

// A text of the module's string table in the host's interface language;
// empty for an id the table does not hold.
std::u16string LoadModuleString(int id);

// A whole number in ASCII digits, whatever the locale.
std::u16string Decimal(int64_t value);

// The file name (with extension) of a path: what follows its root and its
// last backslash or slash.
std::u16string SourceName(const std::u16string& path);

}  // namespace annotix
