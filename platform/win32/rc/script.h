// The resource script: what a module's resources are and where they come from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

// A problem in an input file; line is 0 when it concerns the file as a whole.
class Error : public std::runtime_error {
public:
    Error(std::string file, int line, const std::string& message)
        : std::runtime_error(message), file_(std::move(file)), line_(line) {}
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    std::string Describe() const;

private:
    std::string file_;
    int line_;
};

// A resource type or name: text when isText, else id.
struct Id {
    bool isText = false;
    uint32_t id = 0;
    std::u16string text;
};

struct Resource {
    Id type;
    Id name;
    uint16_t language = 0;
    bool isString = false;  // UTF-16 text in `text`, otherwise raw `bytes`
    std::string bytes;
    std::u16string text;
    std::string origin;  // "file:line" that defined it, for messages
};

struct ResourceSet {
    std::u16string moduleName;
    std::vector<Resource> resources;
    // Every file read, script first, as absolute paths.
    std::vector<std::filesystem::path> inputs;
};

inline constexpr uint32_t kStringType = 6;
inline constexpr uint32_t kBitmapType = 2;
inline constexpr uint32_t kDialogType = 5;
inline constexpr uint32_t kRcDataType = 10;
inline constexpr uint16_t kDefaultLanguage = 1033;

// Throws Error.
ResourceSet ParseScript(const std::filesystem::path& script);

// The C++ source that defines the module record and its registrar.
std::string GenerateSource(const ResourceSet& set, const std::string& scriptName);

// A make-style dependency file: target and every input.
std::string GenerateDepfile(const ResourceSet& set, const std::string& target);

}  // namespace rc
