/*
 * Turns PDF date strings into display text and into numbers that sort by time. PdfDateToDisplay
 * reads leniently, skipping whatever stands between the digits, and passes its fields to
 * FormatDisplayDate, which picks a pattern by interface language and has Format fill it in.
 * PdfDateSortKey scans the same text on its own, wants the digits unbroken and applies the
 * time-zone offset. No state is kept between calls.
 */
#include "model/date_text.h"

#include <initializer_list>

#include "host/host_ops.h"

namespace annotix {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// `pattern` is literal text in which "%N" stands for the next value as
// printf's "%0Nd" ("%0": "%d"). Written by hand because dates are made for
// every comment, and the digits must not depend on the locale.
std::u16string Format(const char* pattern, std::initializer_list<int> values) {
    std::u16string out;
    out.reserve(32);
    const int* value = values.begin();
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            out += static_cast<char16_t>(*p);
            continue;
        }
        // N is a single digit, and each placeholder uses up one value, so a pattern must not hold
        // more placeholders than there are values.
        const int width = *++p - '0';
        const long long v = *value++;
        unsigned long long magnitude = static_cast<unsigned long long>(v < 0 ? -v : v);
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (v < 0) out += u'-';
        // As in printf, the minus sign counts towards the width: -5 under "%4" becomes "-005".
        for (int pad = width - n - (v < 0 ? 1 : 0); pad > 0; --pad) out += u'0';
        while (n) out += static_cast<char16_t>(digits[--n]);
    }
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
    // For "D:20240305140709+01'00'" the five fields become 3, 5, 14, 7 and 9, and reading stops
    // before the "+". Two digits give at most 99, so a uint8_t holds them.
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

int64_t PdfDateSortKey(const std::u16string& text) {
    const size_t n = text.size();
    size_t p = 0;
    while (p < n && !IsDigit(text[p])) ++p;
    // Reads exactly `count` digits. On failure `p` may already stand past some of them, so a
    // caller that reads on from there has to put it back.
    const auto digits = [&](int count, int64_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i, ++p) {
            if (p >= n || !IsDigit(text[p])) return false;
            value = value * 10 + (text[p] - u'0');
        }
        return true;
    };
    int64_t year = 0;
    if (!digits(4, year)) return INT64_MIN;
    // Month and day count from 1, what is missing is the earliest.
    int64_t fields[5] = {1, 1, 0, 0, 0};
    for (int64_t& field : fields) {
        const size_t at = p;
        if (!digits(2, field)) {
            p = at;
            break;
        }
    }
    // A mixed-radix number in which every month takes 31 days, so keys give an order rather than
    // true distances: 2024-03-05 makes (2024 * 12 + 2) * 31 + 4 = 752994 days before the time is
    // added.
    int64_t key =
        ((((year * 12 + fields[0] - 1) * 31 + fields[1] - 1) * 24 + fields[2]) * 60 + fields[3]) * 60 + fields[4];
    if (p < n && (text[p] == u'+' || text[p] == u'-')) {
        const int64_t sign = text[p] == u'+' ? 1 : -1;
        ++p;
        int64_t hours = 0, minutes = 0;
        if (digits(2, hours)) {
            if (p < n && text[p] == u'\'') ++p;
            if (!digits(2, minutes)) minutes = 0;
            // Local time ahead of UTC is moved back: 14:07:09+01'00' loses 3600 seconds and gets
            // the same key as 13:07:09 without an offset.
            key -= sign * (hours * 60 + minutes) * 60;
        }
    }
    return key;
}

std::u16string FormatDisplayDate(int year, int month, int day, int hour, int minute, int second) {
    switch (host::LangGetUILanguage()) {
        case 49008:
        case 49019:
        case 49033:
            if (hour < 12) return Format("%4-%2-%2 %2:%2:%2 am", {year, month, day, hour, minute, second});
            return Format("%4-%2-%2 %2:%2:%2 pm", {year, month, day, hour - 12, minute, second});
        // The values follow the order of the pattern, not of the parameters; here the time leads,
        // as in "14:07:09 5-3-2024".
        case 49010: return Format("%0:%2:%2 %0-%0-%4", {hour, minute, second, day, month, year});
        case 49014:
        case 49016: return Format("%2-%2-%4 %2:%2:%2 ", {day, month, year, hour, minute, second});
        case 49018: return Format("%2/%2/%4 %2:%2:%2 ", {day, month, year, hour, minute, second});
        case 49037: return Format("%0/%0/%4 %0:%2:%2", {day, month, year, hour, minute, second});
        default: return Format("%4-%2-%2 %2:%2:%2", {year, month, day, hour, minute, second});
    }
}

}  // namespace annotix
