// The resource record of a binary, as emitted by the resource compiler.
// Plain data with a fixed layout, so any binary can read another one's
// resources through its module handle.
#pragma once

#include "win32/wintypes.h"

WIN32_HIDDEN_BEGIN

namespace win32 {

// Changes whenever the layout below changes.
inline constexpr uint32_t kResourceModuleMagic = 0x31585241;  // "ARX1"

// A resource type or name: a string when text is set, otherwise the id.
struct ResourceName {
    const char16_t* text;
    uint32_t id;
};

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    uint16_t language;
    uint32_t size;
    // Never null, even for empty resources; string resources are UTF-16 and
    // followed by a terminator that size does not count.
    const void* data;
};

struct ResourceModule {
    uint32_t magic;
    uint32_t entryCount;
    const char16_t* name;
    const ResourceEntry* entries;
};

// The resource module of the binary this copy of the library is linked into;
// null when that binary carries no resources.
HINSTANCE GetImageInstance();

namespace detail {

void AttachImage(const ResourceModule* module);
void DetachImage(const ResourceModule* module);

// One static instance per binary, defined by the generated resource source:
// makes the record the binary's image instance and lists it with the window
// system's loaded modules for as long as the binary is loaded.
class ImageRegistrar {
public:
    explicit ImageRegistrar(const ResourceModule* module) : module_(module) { AttachImage(module_); }
    ~ImageRegistrar() { DetachImage(module_); }
    ImageRegistrar(const ImageRegistrar&) = delete;
    ImageRegistrar& operator=(const ImageRegistrar&) = delete;

private:
    const ResourceModule* module_;
};

}  // namespace detail
}  // namespace win32

WIN32_HIDDEN_END
