/*
 * Converts text between UTF-8 and UTF-16 behind the Windows conversion calls, and maps paths
 * between the two worlds. Both conversion calls check their arguments first, convert the whole
 * input into a temporary string and leave it to CopyOut to measure or copy the result. A return of
 * 0 means failure, with the reason in SetLastError.
 */
#include <cstring>

#include "base/utf8.h"
#include "win32/stringapi.h"
#include "win32/winerror.h"

namespace {

// Both pages go through the same UTF-8 codec, so CP_ACP means UTF-8 here.
bool IsSupportedCodePage(UINT codePage) { return codePage == CP_UTF8 || codePage == CP_ACP; }

template <typename Char>
int CopyOut(const std::basic_string<Char>& text, Char* dest, int destSize) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(text.size());
    // A destination size of 0 asks for the needed count, and dest may then be null.
    if (destSize == 0) return needed;
    if (needed > destSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // No terminator is added. With a source count of -1 it is converted as part of the text, so
    // "abc" returns 4.
    std::memcpy(dest, text.data(), text.size() * sizeof(Char));
    return needed;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars) {
    if (!IsSupportedCodePage(codePage) || !source || sourceBytes == 0 || sourceBytes < -1 || destChars < 0 ||
        (destChars > 0 && !dest)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const size_t length = sourceBytes == -1 ? std::strlen(source) + 1 : size_t(sourceBytes);
    std::u16string wide;
    // Malformed input fails the call only when the flag asks for it; otherwise whatever was
    // decoded is returned.
    if (!base::DecodeUtf8(std::string_view(source, length), wide) && (flags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return CopyOut(wide, dest, destChars);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (!IsSupportedCodePage(codePage) || !source || sourceChars == 0 || sourceChars < -1 || destBytes < 0 ||
        (destBytes > 0 && !dest) || (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~WC_ERR_INVALID_CHARS) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t length;
    if (sourceChars == -1) {
        length = std::char_traits<char16_t>::length(source) + 1;
    } else {
        length = static_cast<size_t>(sourceChars);
    }
    const std::string_view replacement =
        defaultChar ? std::string_view(defaultChar, 1) : std::string_view("\xEF\xBF\xBD");
    std::string narrow;
    const bool valid = base::EncodeUtf8(std::u16string_view(source, length), narrow, replacement);
    if (!valid && (flags & WC_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // Only CP_ACP callers get here with this pointer, since CP_UTF8 rejects it above. It is
    // written even if the copy then fails for lack of space.
    if (usedDefaultChar) *usedDefaultChar = valid ? FALSE : TRUE;
    return CopyOut(narrow, dest, destBytes);
}

namespace win32 {

std::string ToUtf8(std::u16string_view text) { return base::Utf16ToUtf8(text); }

std::u16string FromUtf8(std::string_view text) { return base::Utf8ToUtf16(text); }

constexpr char16_t kNameBackslash = 0xF05C;

std::string PosixPath(std::u16string_view path) {
    std::u16string mapped(path);
    // One pass with one choice per character keeps a backslash restored from kNameBackslash from
    // being turned into a slash.
    for (char16_t& c : mapped) c = c == u'\\' ? u'/' : c == kNameBackslash ? u'\\' : c;
    return ToUtf8(mapped);
}

std::u16string WindowsPath(std::string_view path) {
    std::u16string out = FromUtf8(path);
    // A backslash is an ordinary character in a POSIX name, so it is hidden from code that would
    // split on it. PosixPath brings it back.
    for (char16_t& c : out)
        if (c == u'\\') c = kNameBackslash;
    return out;
}

}  // namespace win32
