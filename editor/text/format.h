// The printf-style formatter behind BStrFormat and WStrFormat. Only the
// format is interpreted: argument texts are copied as they are. Numbers are
// written with '.' whatever the process locale is. %n is not supported
// (it would let a format write into memory) and, like any unknown
// conversion, is copied to the output as written.
#pragma once

#include <cstdarg>
#include <string>

namespace editor {

// %s and %hs take const char*, %ls const char16_t* (converted to UTF-8).
std::string FormatBytes(const char* format, va_list args);
// %s and %ls take const char16_t*, %hs const char* (read as UTF-8).
std::u16string FormatWide(const char16_t* format, va_list args);

}  // namespace editor
