// Scoped holders of host byte and wide strings: each frees its handle
// exactly once when it leaves scope, also when an exception passes.
#pragma once

#include <string>
#include <utility>

#include "host/host_ops.h"

namespace host {

// Free is part of the type, so the holder stores just the handle; null means it holds nothing, and
// reset then skips Free.
template <class Handle, void (*Free)(Handle)>
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(Handle handle) : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~ScopedHandle() { reset(); }

    Handle get() const { return handle_; }
    // For operations that fill a string through a pointer to its handle.
    Handle* out() { return &handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Passes the duty to free on to the caller and leaves null here, which is also how a move
    // empties its source.
    Handle release() { return std::exchange(handle_, nullptr); }
    void reset(Handle handle = nullptr) {
        // The new handle is stored before the old one is freed, so the member never names a freed
        // handle while Free runs. The argument must not be the handle already held, which would be
        // freed and kept.
        Handle old = std::exchange(handle_, handle);
        if (old) Free(old);
    }

private:
    Handle handle_ = nullptr;
};

inline void FreeBStr(BStr s) { BStrFree(s); }
inline void FreeWStr(WStr s) { WStrFree(s); }

class ScopedBStr : public ScopedHandle<BStr, FreeBStr> {
public:
    using ScopedHandle::ScopedHandle;
    static ScopedBStr New() { return ScopedBStr(BStrNew()); }
    static ScopedBStr FromText(const std::string& text) {
        return ScopedBStr(BStrNewFromBuffer(text.data(), static_cast<int32_t>(text.size())));
    }
    // Gives an empty text for an empty holder or a null pointer from the host. The copy ends at
    // the first zero byte, though FromText passes the full length.
    std::string Text() const {
        const char* chars = get() ? BStrGetText(get()) : nullptr;
        return chars ? std::string(chars) : std::string();
    }
};

class ScopedWStr : public ScopedHandle<WStr, FreeWStr> {
public:
    using ScopedHandle::ScopedHandle;
    static ScopedWStr New() { return ScopedWStr(WStrNew()); }
    static ScopedWStr FromText(const std::u16string& text) {
        return ScopedWStr(WStrNewFromBuffer(text.data(), static_cast<int32_t>(text.size())));
    }
    std::u16string Text() const {
        const char16_t* chars = get() ? WStrGetChars(get()) : nullptr;
        return chars ? std::u16string(chars) : std::u16string();
    }
};

}  // namespace host
