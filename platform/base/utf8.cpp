/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Decoding and validation both read
 * through NextCodePoint, so they agree on what is ill-formed; one puts a replacement and goes on,
 * the other stops. Encoding pairs the surrogates itself before it calls AppendUtf8, which checks
 * nothing.
 */
#include "base/utf8.h"

namespace base {

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The 20 bits left are split in halves: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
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

namespace {

// The code point at in[i], moving i past it; false for an ill-formed
// sequence, with i past its maximal part (at least one byte).
bool NextCodePoint(std::string_view in, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int length;
    // The narrowed ranges refuse overlong forms (after E0 and F0), surrogates (after ED) and
    // values above U+10FFFF (after F4). C0 and C1 could only begin overlong forms, so they are no
    // lead bytes.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return false;
    }
    std::size_t j = i + 1;
    for (int k = 1; k < length; ++k, ++j) {
        const unsigned char lower = k == 1 ? lo : 0x80;
        const unsigned char upper = k == 1 ? hi : 0xBF;
        if (j >= in.size()) {
            i = j;
            return false;
        }
        const auto b = static_cast<unsigned char>(in[j]);
        if (b < lower || b > upper) {
            // The byte that did not fit is left for the next call, as it may start a character: E2
            // 82 41 gives one U+FFFD and then "A".
            i = j;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i = j;
    return true;
}

}  // namespace

bool DecodeUtf8(std::string_view in, std::u16string& out) {
    bool valid = true;
    // Enough for the whole result, since no sequence gives more units than it has bytes.
    out.reserve(out.size() + in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        char32_t cp = 0;
        if (NextCodePoint(in, i, cp)) {
            AppendUtf16(out, cp);
        } else {
            out.push_back(static_cast<char16_t>(kReplacementCharacter));
            valid = false;
        }
    }
    return valid;
}

bool EncodeUtf8(std::u16string_view in, std::string& out, std::string_view replacement) {
    bool valid = true;
    out.reserve(out.size() + in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Runs of ASCII, most text, are copied a run at a time.
        if (in[i] < 0x80) {
            std::size_t end = i + 1;
            while (end < in.size() && in[end] < 0x80) ++end;
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            for (std::size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(in[k]);
            // The loop's own ++i then steps to the first unit after the run.
            i = end - 1;
            continue;
        }
        const char16_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // The reverse of AppendUtf16: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(in[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Only this one unit is replaced; whatever follows an unpaired high surrogate is
            // examined on its own.
            out.append(replacement);
            valid = false;
        } else {
            AppendUtf8(out, c);
        }
    }
    return valid;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // The result is dropped: callers who must know of replacements use DecodeUtf8 directly.
    DecodeUtf8(utf8, out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    EncodeUtf8(utf16, out);
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    char32_t cp = 0;
    // Empty input is valid.
    while (i < bytes.size())
        if (!NextCodePoint(bytes, i, cp)) return false;
    return true;
}

}  // namespace base
