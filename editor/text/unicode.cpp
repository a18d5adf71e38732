/*
 * Converts host strings between UTF-8, UTF-16 and PDFDocEncoding by way of single code points.
 * NextUtf8 is the one UTF-8 decoder: conversion turns its failures into U+FFFD, while validation
 * stops at the first. DecodeTextBytes picks the encoding from the byte-order mark or, without one,
 * by whether the bytes validate as UTF-8. No state is kept between calls.
 */
#include "text/unicode.h"

#include <cstdint>

namespace editor {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate, as NextUtf8 ensures. Above 0xFFFF the
// 20 bits left are split in halves: 0x1F600 becomes 0xF600, giving 0xD83D and 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one code point at bytes[i], advancing i; false for a malformed
// sequence (i then moves past its first byte only, so decoding resyncs).
bool NextUtf8(std::string_view bytes, std::size_t& i, char32_t& cp) {
    // The caller must ensure i < bytes.size().
    const auto b0 = static_cast<uint8_t>(bytes[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int extra;
    // The smallest value that needs this length. It rejects overlong forms: C0 AF decodes to 0x2F,
    // below 0x80.
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, minimum = 0x80, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, minimum = 0x800, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, minimum = 0x10000, cp = b0 & 0x07;
    } else {
        ++i;
        return false;
    }
    // Checks for truncation before the loop reads ahead. E2 82 at the end has 2 bytes left where 3
    // are needed; each then fails separately, giving two U+FFFD.
    if (bytes.size() - i <= static_cast<std::size_t>(extra)) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<uint8_t>(bytes[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

std::u16string Utf16Bytes(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // An odd last byte is dropped, and i + 1 keeps the test from wrapping on empty input.
    // Surrogates are copied unpaired or not.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<uint8_t>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<uint8_t>(bytes[bigEndian ? i + 1 : i]);
        out.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    return out;
}

// PDFDocEncoding differs from Latin-1 in 0x18..0x1F and 0x7F..0xAD.
constexpr char16_t kPdfDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kPdfDocHigh[0x22] = {
    0xFFFD,                                                  // 0x7F
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,  // 0x80
    0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,  // 0x88
    0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,  // 0x90
    0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD,  // 0x98
    0x20AC,                                                  // 0xA0
};

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // An upper bound: no step yields more units than it consumes bytes, four bytes giving at most
    // two.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        AppendUtf16(out, NextUtf8(utf8, i, cp) ? cp : kReplacement);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // Reverses the split in AppendUtf16: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < bytes.size())
        if (!NextUtf8(bytes, i, cp)) return false;
    return true;
}

std::u16string PdfDocToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 negative and break the range
        // tests.
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x18 && b <= 0x1F)
            out.push_back(kPdfDocLow[b - 0x18]);
        else if (b >= 0x7F && b <= 0xA0)
            out.push_back(kPdfDocHigh[b - 0x7F]);
        else if (b == 0xAD)
            out.push_back(kReplacement);
        else
            out.push_back(b);
    }
    return out;
}

// The order matters: PDFDocEncoding accepts any bytes, so it has to come last. C3 A9 is read as
// UTF-8 and gives U+00E9; a lone E9 is not valid UTF-8 and reaches the same character through
// PDFDocEncoding.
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
