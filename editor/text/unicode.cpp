/*
 * Turns the bytes of a text into UTF-16 after finding out their encoding. DecodeTextBytes looks
 * for byte-order marks first, then tests for valid UTF-8, and hands the rest to PdfDocToUtf16,
 * which accepts every byte value and therefore has to come last. No state is kept between calls.
 */
#include "text/unicode.h"

#include <cstdint>

namespace editor {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The flag tells which byte of a pair is the high one: 41 00 with bigEndian false gives 0x0041. An
// odd last byte has no partner and is dropped.
std::u16string Utf16Bytes(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<uint8_t>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<uint8_t>(bytes[bigEndian ? i + 1 : i]);
        out.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    return out;
}

// PDFDocEncoding differs from Latin-1 in 0x18..0x1F and 0x7F..0xAD.
constexpr char16_t kPdfDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
// Indexed by the byte less 0x7F: 0x80 is entry 1 (0x2022) and 0xA0 is entry 0x21 (0x20AC).
// PdfDocToUtf16 maps 0xAD itself, so the table can end at 0xA0.
constexpr char16_t kPdfDocHigh[0x22] = {
    0xFFFD,                                                          // 0x7F
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,  // 0x80
    0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,  // 0x88
    0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,  // 0x90
    0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD,  // 0x98
    0x20AC,                                                          // 0xA0
};

}  // namespace

std::u16string PdfDocToUtf16(std::string_view bytes) {
    // One unit for every byte, stored in place: appending unit by unit
    // cost more than the mapping on long comments.
    std::u16string out(bytes.size(), u'\0');
    char16_t* to = out.data();
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x18 && b <= 0x1F) *to++ = kPdfDocLow[b - 0x18];
        else if (b >= 0x7F && b <= 0xA0) *to++ = kPdfDocHigh[b - 0x7F];
        else if (b == 0xAD) *to++ = kReplacement;
        else *to++ = b;
    }
    return out;
}

std::u16string DecodeTextBytes(std::string_view bytes) {
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<uint8_t>(bytes[0]);
        const auto b1 = static_cast<uint8_t>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF) return Utf16Bytes(bytes.substr(2), true);
        if (b0 == 0xFF && b1 == 0xFE) return Utf16Bytes(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return Utf8ToUtf16(bytes);
    return PdfDocToUtf16(bytes);
}

}  // namespace editor
