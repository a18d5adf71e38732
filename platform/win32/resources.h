// Resource lookup and string tables.
#pragma once

#include "win32/resource_module.h"
#include "win32/wintypes.h"

WIN32_HIDDEN_BEGIN

inline LPCWSTR MAKEINTRESOURCEW(UINT_PTR id) {
    return reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<UINT_PTR>(p) >> 16) == 0; }

#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)

inline constexpr LANGID kLangEnglishUS = 0x0409;

// A null module means the calling binary's own (GetImageInstance()). String
// names and types compare ignoring ASCII case; "#123" stands for id 123.
// Language order: exact, same primary language (its default sublanguage
// first), English (US), any.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, LANGID language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// With a null buffer: the length of the string in characters. Otherwise
// copies at most bufferChars - 1 characters and a terminator and returns the
// number copied. 0 for an unknown id.
int LoadStringExW(HINSTANCE instance, UINT id, LANGID language, WCHAR* buffer, int bufferChars);
int LoadStringW(HINSTANCE instance, UINT id, WCHAR* buffer, int bufferChars);

// A loaded module by its registered name; a trailing ".dll" or ".so" is
// ignored. Null name: the calling binary's own module.
HMODULE GetModuleHandleW(LPCWSTR name);

WIN32_HIDDEN_END
