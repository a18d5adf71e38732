// Tables 17 and 18: byte and wide strings.
#include <cstdarg>
#include <cstring>

#include "hft/host_ops.h"
#include "text/format.h"
#include "text/host_strings.h"
#include "text/unicode.h"

namespace editor::ops {
namespace {

// Named objects rather than temporaries, because Bytes and Units return references to them and the
// text getters pass on their c_str().
const std::string kNoBytes;
const std::u16string kNoUnits;

// Null and dead handles read as empty text, so the functions below need no checks of their own.
// One effect is that BStrEqualBStr finds null equal to an empty string.
const std::string& Bytes(BStr s) {
    const std::string* v = ByteStringOf(s);
    return v != nullptr ? *v : kNoBytes;
}

const std::u16string& Units(WStr s) {
    const std::u16string* v = WideStringOf(s);
    return v != nullptr ? *v : kNoUnits;
}

std::size_t Length16(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

BStr BStrNew() { return NewByteString(); }

// A negative length means the text runs to its terminator; otherwise exactly that many bytes are
// copied, embedded zeros included.
BStr BStrNewFromBuffer(const char* data, int32_t length) {
    if (data == nullptr) return NewByteString();
    const std::size_t n = length < 0 ? std::strlen(data) : static_cast<std::size_t>(length);
    return NewByteString(std::string(data, n));
}

void BStrFromWStr(WStr source, BStr* out) { StoreOut(out, Utf16ToUtf8(Units(source))); }

void BStrFree(BStr string) { FreeByteString(string); }

int32_t BStrGetLength(BStr string) { return static_cast<int32_t>(Bytes(string).size()); }

int32_t BStrEqualBStr(BStr a, BStr b) { return Bytes(a) == Bytes(b) ? 1 : 0; }

// The text is complete before StoreOut touches *out, so an argument may point into the very string
// being replaced.
void BStrFormat(BStr* out, const char* format, std::va_list args) { StoreOut(out, FormatBytes(format, args)); }

// The pointer belongs to the string and holds until that string is changed or freed.
const char* BStrGetText(BStr string) { return Bytes(string).c_str(); }

const char* BStrGetChars(BStr string) { return BStrGetText(string); }

// Compares the full length: a string holding "ab", a zero byte and "c" does not equal "ab".
int32_t BStrEqual(BStr string, const char* text) { return Bytes(string) == (text != nullptr ? text : "") ? 1 : 0; }

WStr WStrNew() { return NewWideString(); }

WStr WStrNewFromBuffer(const char16_t* data, int32_t length) {
    if (data == nullptr) return NewWideString();
    const std::size_t n = length < 0 ? Length16(data) : static_cast<std::size_t>(length);
    return NewWideString(std::u16string(data, n));
}

void WStrFree(WStr string) { FreeWideString(string); }

int32_t WStrIsEmpty(WStr string) { return Units(string).empty() ? 1 : 0; }

// Needs a live string: unlike StoreOut it creates nothing for a null handle.
void WStrSetFromBuffer(WStr string, const char16_t* data, int32_t length) {
    std::u16string* s = WideStringOf(string);
    if (s == nullptr) return;
    if (data == nullptr) {
        s->clear();
        return;
    }
    const std::size_t n = length < 0 ? Length16(data) : static_cast<std::size_t>(length);
    s->assign(data, n);
}

void WStrClear(WStr string) {
    if (std::u16string* s = WideStringOf(string)) s->clear();
}

void WStrFormat(WStr* out, const char16_t* format, std::va_list args) { StoreOut(out, FormatWide(format, args)); }

void WStrToBStr(WStr source, BStr* out) { BStrFromWStr(source, out); }

const char16_t* WStrGetChars(WStr string) { return Units(string).c_str(); }

void WStrFromBStr(BStr source, WStr* out) { StoreOut(out, DecodeTextBytes(Bytes(source))); }

// Orders by UTF-16 unit, not by code point or language: "ab" against "abc" gives -1, and a
// surrogate pair (from D800) sorts before U+FFFD. Null text compares as empty.
int32_t WStrCompare(WStr string, const char16_t* text) {
    const std::u16string_view a = Units(string);
    const std::u16string_view b = text != nullptr ? std::u16string_view(text) : u"";
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace editor::ops
