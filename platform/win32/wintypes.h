// Basic Windows types and macros.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winsys/winsys.h"

// This library is linked statically into every binary; its symbols must stay
// private to each one, or the dynamic linker would merge the copies.
#define WIN32_HIDDEN_BEGIN _Pragma("GCC visibility push(hidden)")
// Pops what WIN32_HIDDEN_BEGIN pushed. The two must pair up in each header, or the hidden
// visibility carries on into whatever is included next.
#define WIN32_HIDDEN_END _Pragma("GCC visibility pop")

// Comes after the includes, so that the declarations of the standard headers and winsys keep their
// own visibility.
WIN32_HIDDEN_BEGIN

namespace win32 {
// Declared without a body because the handle types below need only pointers to them. Distinct
// types let the compiler reject an HPEN passed as an HBRUSH.
struct ResourceModule;
struct ResourceEntry;
struct DeviceContext;
struct Brush;
struct Pen;
struct Font;
struct Bitmap;
}  // namespace win32

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int INT;
typedef unsigned int UINT;
// Exactly 32 bits, since long has 64 on LP64 systems and would change the layout of structures
// such as BITMAPINFOHEADER.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD LANGID;
typedef char CHAR;
// A UTF-16 code unit, so literals are written u"..."; wchar_t may be 32 bits wide.
typedef char16_t WCHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef DWORD* LPDWORD;
typedef uint32_t COLORREF;

typedef void* HANDLE;
typedef winsys::Window* HWND;
// A module handle is the address of the module's resource record.
typedef const win32::ResourceModule* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef const win32::ResourceEntry* HRSRC;
typedef const void* HGLOBAL;
struct HMENU__;
typedef HMENU__* HMENU;
struct HHOOK__;
typedef HHOOK__* HHOOK;
// Device contexts and drawing objects are records any binary can read, like
// module handles; see win32/wingdi.h.
typedef win32::DeviceContext* HDC;
// Untyped, so each of the drawing handles below converts to it implicitly; going back needs a
// cast.
typedef void* HGDIOBJ;
typedef win32::Brush* HBRUSH;
typedef win32::Pen* HPEN;
typedef win32::Font* HFONT;
typedef win32::Bitmap* HBITMAP;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
    LONG cx;
    LONG cy;
};

// A 64-bit count in two halves: widen the high one before shifting it left by 32. The structure is
// only 4-byte aligned, so don't read it through a ULONGLONG pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
// All bits set and therefore not null: a null test does not detect it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// The result is unsigned: a packed coordinate of -1 comes back as 65535 until it is cast to a
// signed 16-bit type.
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// high is widened before the shift; as a promoted int, 0x8000 << 16 would not fit.
// MAKELONG(0x1234, 0x8000) is 0x80001234.
constexpr DWORD MAKELONG(WORD low, WORD high) { return DWORD(low) | (DWORD(high) << 16); }

// COLORREF is 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
// Red is the lowest byte: RGB(255, 128, 0) is 0x000080FF, which gives 0xFF here.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Language ids: primary language in the low 10 bits, sublanguage above.
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
// English (US) is (1 << 10) | 9 = 0x0409; the mask gives back 9 and SUBLANGID gives 1.
constexpr WORD PRIMARYLANGID(LANGID lang) { return static_cast<WORD>(lang & 0x3FF); }
constexpr WORD SUBLANGID(LANGID lang) { return static_cast<WORD>(lang >> 10); }

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_GERMAN = 0x07;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD LANG_FRENCH = 0x0C;
inline constexpr WORD LANG_ITALIAN = 0x10;
inline constexpr WORD LANG_JAPANESE = 0x11;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
// Equal to SUBLANG_DEFAULT: a sublanguage has meaning only together with its primary language.
inline constexpr WORD SUBLANG_ENGLISH_US = 0x01;

WIN32_HIDDEN_END
