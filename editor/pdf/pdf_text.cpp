/*
 * Turns the bytes of a text string into UTF-16 in two steps: PdfTextToUtf16 picks the encoding
 * from the leading mark and strips it, and Utf16Text decodes and cleans the units of both byte
 * orders.
 */
#include "pdf/pdf_text.h"

#include <cstdint>

#include "text/unicode.h"

namespace editor {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kEscape = 0x001B;  // brackets a language code in UTF-16 text

// A last odd byte has no partner and is dropped, so three bytes give one unit.
std::u16string Utf16Text(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<uint8_t>(bytes[i]);
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    std::u16string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == kEscape) {
            // A language code is two letters, or four with the country.
            const std::size_t end = units.find(kEscape, i + 1);
            // For ESC e n ESC the distance is 3, with a country 5. An escape with no partner that
            // near is kept as an ordinary character, so a stray one does not swallow text.
            if (end != std::u16string::npos && end - i <= 5) {
                i = end;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out.push_back(u);
            // The low half is consumed here too, or the next round would replace it as unpaired.
            out.push_back(units[++i]);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(kReplacement);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

}  // namespace

std::u16string PdfTextToUtf16(std::string_view bytes) {
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<uint8_t>(bytes[0]);
        const auto b1 = static_cast<uint8_t>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF) return Utf16Text(bytes.substr(2), true);
        if (b0 == 0xFF && b1 == 0xFE) return Utf16Text(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToUtf16(bytes.substr(3));
    return PdfDocToUtf16(bytes);
}

}  // namespace editor
