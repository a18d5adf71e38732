#include "model/date_text.h"

#include <cwchar>

#include "host/host_ops.h"

namespace annotix {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

template <class... Args>
std::u16string Format(const wchar_t* format, Args... args) {
    // Integer conversions of swprintf do not depend on the locale.
    wchar_t buffer[128];
    const int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], format, args...);
    if (n <= 0) return {};
    std::u16string out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(buffer[i]));
    return out;
}

}  // namespace

std::u16string PdfDateToDisplay(const std::u16string& text) {
    const size_t n = text.size();
    size_t p = 0;
    while (p < n && !IsDigit(text[p])) ++p;
    if (p == n) return FormatDisplayDate(0, 0, 0, 0, 0, 0);

    int16_t year = 0;
    int yearDigits = 0;
    while (yearDigits < 4 && p < n && IsDigit(text[p])) {
        year = static_cast<int16_t>(year * 10 + (text[p] - u'0'));
        ++yearDigits;
        ++p;
    }
    if (yearDigits < 4 || p == n) return FormatDisplayDate(year, 0, 0, 0, 0, 0);

    // Month, day, hour, minute, second: two digits each, whatever lies between.
    uint8_t fields[5] = {};
    for (uint8_t& field : fields) {
        int digits = 0;
        while (digits < 2 && p < n) {
            if (IsDigit(text[p])) {
                field = static_cast<uint8_t>(field * 10 + (text[p] - u'0'));
                ++digits;
            }
            ++p;
        }
        if (p == n) break;
    }
    return FormatDisplayDate(year, fields[0], fields[1], fields[2], fields[3], fields[4]);
}

std::u16string FormatDisplayDate(int year, int month, int day, int hour, int minute, int second) {
    switch (host::LangGetUILanguage()) {
    case 49008:
    case 49019:
    case 49033:
        if (hour < 12)
            return Format(L"%04d-%02d-%02d %02d:%02d:%02d am", year, month, day, hour, minute, second);
        return Format(L"%04d-%02d-%02d %02d:%02d:%02d pm", year, month, day, hour - 12, minute, second);
    case 49010:
        return Format(L"%d:%02d:%02d %d-%d-%04d", hour, minute, second, day, month, year);
    case 49014:
    case 49016:
        return Format(L"%02d-%02d-%04d %02d:%02d:%02d ", day, month, year, hour, minute, second);
    case 49018:
        return Format(L"%02d/%02d/%04d %02d:%02d:%02d ", day, month, year, hour, minute, second);
    case 49037:
        return Format(L"%d/%d/%04d %d:%02d:%02d", day, month, year, hour, minute, second);
    default:
        return Format(L"%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    }
}

}  // namespace annotix
