// Keeps an environment variable as it was around a test.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

// A variable that was not set at construction is unset again at the end, not left empty.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        // Copied at once, because a later setenv may invalidate the pointer from getenv.
        if (const char* v = getenv(name)) saved_ = v;
    }
    ~ScopedEnv() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const std::string& value) { setenv(name_, value.c_str(), 1); }
    void Unset() { unsetenv(name_); }

private:
    // Not copied, so the name must outlive this object, as a literal does.
    const char* name_;
    std::optional<std::string> saved_;
};
