#include <cstring>

#include "win32/stringapi.h"
#include "win32/winerror.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8 following the Unicode well-formed byte table; an ill-formed
// sequence becomes one U+FFFD per maximal subpart, as the standard recommends.
// Returns false when anything had to be replaced.
bool DecodeUtf8(std::string_view in, std::u16string& out) {
  bool valid = true;
  out.reserve(out.size() + in.size());
  size_t i = 0;
  while (i < in.size()) {
    const unsigned char b0 = static_cast<unsigned char>(in[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int length;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    char32_t cp;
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
      out.push_back(kReplacement);
      valid = false;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 1; k < length; ++k, ++j) {
      const unsigned char lower = k == 1 ? lo : 0x80;
      const unsigned char upper = k == 1 ? hi : 0xBF;
      if (j >= in.size()) { ok = false; break; }
      const unsigned char b = static_cast<unsigned char>(in[j]);
      if (b < lower || b > upper) { ok = false; break; }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {
      out.push_back(kReplacement);
      valid = false;
      i = j;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return valid;
}

void AppendUtf8(char32_t cp, std::string& out) {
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

// Returns false when a lone surrogate had to be replaced by `replacement`.
bool EncodeUtf8(std::u16string_view in, std::string& out, std::string_view replacement) {
  bool valid = true;
  out.reserve(out.size() + in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char16_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(in[i + 1]) - 0xDC00), out);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.append(replacement);
      valid = false;
    } else {
      AppendUtf8(c, out);
    }
  }
  return valid;
}

bool IsSupportedCodePage(UINT codePage) { return codePage == CP_UTF8 || codePage == CP_ACP; }

template <typename Char>
int CopyOut(const std::basic_string<Char>& text, Char* dest, int destSize) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int needed = static_cast<int>(text.size());
  if (destSize == 0) return needed;
  if (needed > destSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dest, text.data(), text.size() * sizeof(Char));
  return needed;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest,
                        int destChars) {
  if (!IsSupportedCodePage(codePage) || !source || sourceBytes == 0 || sourceBytes < -1 ||
      destChars < 0 || (destChars > 0 && !dest)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const size_t length = sourceBytes == -1 ? std::strlen(source) + 1 : size_t(sourceBytes);
  std::u16string wide;
  if (!DecodeUtf8(std::string_view(source, length), wide) && (flags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return CopyOut(wide, dest, destChars);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest,
                        int destBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!IsSupportedCodePage(codePage) || !source || sourceChars == 0 || sourceChars < -1 ||
      destBytes < 0 || (destBytes > 0 && !dest) ||
      (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))) {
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
  const bool valid = EncodeUtf8(std::u16string_view(source, length), narrow, replacement);
  if (!valid && (flags & WC_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (usedDefaultChar) *usedDefaultChar = valid ? FALSE : TRUE;
  return CopyOut(narrow, dest, destBytes);
}

namespace win32 {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  EncodeUtf8(text, out, "\xEF\xBF\xBD");
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  DecodeUtf8(text, out);
  return out;
}

constexpr char16_t kNameBackslash = 0xF05C;

std::string PosixPath(std::u16string_view path) {
  std::u16string mapped(path);
  for (char16_t& c : mapped) c = c == u'\\' ? u'/' : c == kNameBackslash ? u'\\' : c;
  return ToUtf8(mapped);
}

std::u16string WindowsPath(std::string_view path) {
  std::u16string out = FromUtf8(path);
  for (char16_t& c : out)
    if (c == u'\\') c = kNameBackslash;
  return out;
}

}  // namespace win32
