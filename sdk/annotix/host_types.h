// Types shared by the host and its modules: opaque handles, plain records
// and the numeric constants that both sides interpret. Self-contained.
#pragma once

#include <cstdint>

extern "C" {

// Every handle is an opaque pointer to an object that lives in the host.
// The same host object always gives the same handle value while the
// document (or other owner) it belongs to is alive.
#define ANNOTIX_HANDLE(name) typedef struct name##_Opaque* name

ANNOTIX_HANDLE(HFT);         // a function table published by a module
ANNOTIX_HANDLE(BStr);        // host byte string
ANNOTIX_HANDLE(WStr);        // host wide (UTF-16) string
ANNOTIX_HANDLE(ViewDoc);     // an open document window
ANNOTIX_HANDLE(PageView);    // the page view of a view document
ANNOTIX_HANDLE(ViewPage);    // a page as shown by a page view
ANNOTIX_HANDLE(PDDoc);       // the PDF object layer of a document
ANNOTIX_HANDLE(PDObj);       // any PDF object: dictionary, array, stream, number ...
ANNOTIX_HANDLE(Annot);       // an annotation of a page
ANNOTIX_HANDLE(AnnotList);   // the annotations of one page object
ANNOTIX_HANDLE(DAParser);    // parsed default appearance string
ANNOTIX_HANDLE(PageObj);     // a page bound to its page tree (inherited attributes)
ANNOTIX_HANDLE(StreamAcc);   // reader of decoded stream data
ANNOTIX_HANDLE(Progress);    // progress bar
ANNOTIX_HANDLE(FontMap);     // the fonts of one document
ANNOTIX_HANDLE(HostFont);    // a font of a font map
ANNOTIX_HANDLE(TextLayout);  // laid-out text
ANNOTIX_HANDLE(Bitmap);      // host bitmap
ANNOTIX_HANDLE(HostStream);  // byte stream readable by the host
ANNOTIX_HANDLE(PropSet);     // property set of a usage event
ANNOTIX_HANDLE(RibbonBar);
ANNOTIX_HANDLE(RibbonCategory);
ANNOTIX_HANDLE(RibbonPanel);
ANNOTIX_HANDLE(RibbonElement);
ANNOTIX_HANDLE(XmlNode);     // element of a parsed XML tree
ANNOTIX_HANDLE(Saver);       // document saver
ANNOTIX_HANDLE(LangHandle);  // a module's resources opened for string loading
ANNOTIX_HANDLE(HostWindow);  // a window of the window system
ANNOTIX_HANDLE(DictPos);     // iteration position inside a dictionary

#undef ANNOTIX_HANDLE

// A module's resource handle (its instance), as handed to LangOpenModule.
typedef const void* ModuleInstance;

// Address of a host operation or of a module's exported entry.
typedef void (*HostProc)(void);

// Rectangles in PDF user space: left, bottom, right, top.
struct FloatRect {
    float left;
    float bottom;
    float right;
    float top;
};

// PDF matrix order: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
    float a, b, c, d, e, f;
};

// A font that generated text uses, with the resource name the text selects
// it by. The module creates `resourceName` empty; the host fills both.
struct FontEntry {
    HostFont font;
    BStr resourceName;
};

// A position in laid-out text (a small value, no ownership).
struct TextPlace {
    int32_t index;
    int32_t line;
    int32_t flags;
};

// Bytes in the module's memory offered to the host as a stream. The host
// reads through the callbacks and calls `release` once when done.
struct MemoryStreamDesc {
    uint64_t size;  // sizeof(MemoryStreamDesc), 40
    void* data;
    int32_t (*read)(void* data, void* destination, uint64_t offset, uint64_t count);
    uint64_t (*length)(void* data);
    void (*release)(void* data);
};

// Ribbon element callbacks.
typedef void (*RibbonExecuteProc)(void);
typedef bool (*RibbonEnabledProc)(void);
typedef int32_t (*RibbonStateProc)(void);

}  // extern "C"

static_assert(sizeof(FloatRect) == 16, "four floats");
static_assert(sizeof(Matrix) == 24, "six floats");
static_assert(sizeof(MemoryStreamDesc) == 40, "stream descriptor is 40 bytes");

namespace annotix_sdk {

// Kinds reported by ObjGetType.
enum ObjKind : int32_t {
    kObjInvalid = 0,
    kObjBoolean = 1,
    kObjNumber = 2,
    kObjString = 3,
    kObjName = 4,
    kObjArray = 5,
    kObjDictionary = 6,
    kObjStream = 7,
    kObjNull = 8,
    kObjReference = 9,
};

// Children of an XML element (XmlGetChildKind).
enum XmlChildKind : int32_t {
    kXmlElement = 1,
    kXmlText = 2,
};

// Bitmap formats of BitmapCreate.
enum BitmapFormat : int32_t {
    kBitmapRgb24 = 24,    // three bytes per pixel: red, green, blue
    kBitmapRgba32 = 32,   // four bytes per pixel: red, green, blue, alpha
    kBitmapAlpha8 = 264,  // one byte per pixel
};

// Permission bits of ViewDocIsPermitted (PDF /P bits).
enum Permission : int32_t {
    kPermPrint = 4,
    kPermModify = 8,
    kPermExtract = 16,
    kPermAnnotate = 32,
};

// ViewDocGetSecurityState.
enum SecurityState : int32_t {
    kSecurityNone = 0,   // not encrypted
    kSecurityUser = 1,   // opened with the user password: permissions apply
    kSecurityOwner = 5,  // opened with the owner password: everything allowed
};

}  // namespace annotix_sdk
