// PDF date strings ("D:20240305140709+01'00'") as display text in the
// layout of the host's interface language.
#pragma once

#include <cstdint>
#include <string>

namespace annotix {

// Reads year, month, day, hour, minute and second as far as the text has
// them; the time-zone suffix is read over, not applied.
std::u16string PdfDateToDisplay(const std::u16string& pdfDate);

// The date as seconds since 0000-01-01 in UTC when the text gives its
// offset (local time written in the file otherwise), for telling which of
// two dates is later; INT64_MIN for a text without a four-digit year.
int64_t PdfDateSortKey(const std::u16string& pdfDate);

// The layout is chosen by LangGetUILanguage at every call.
std::u16string FormatDisplayDate(int year, int month, int day, int hour, int minute, int second);

}  // namespace annotix
