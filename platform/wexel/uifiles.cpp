/*
 * Finds and reads the files that belong to a context, from disk or from a module's resources. Both
 * ReadUiFile forms end in the same path: the context must be a single folder name and the relative
 * path is reduced to plain components before either source is tried. The disk comes first, and the
 * resource is used only when no regular file is there. The root is worked out again on each call,
 * so a changed environment variable takes effect at once.
 */
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "wexel/uifiles.h"
#include "win32/windows.h"

namespace Wexel {
namespace {

std::u16string Normalized(std::u16string path) {
    for (char16_t& c : path)
        if (c == u'\\') c = u'/';
    return path;
}

// A lone "/" is kept, which is why callers test for a final slash before adding one.
void StripTrailingSlashes(std::u16string& path) {
    while (path.size() > 1 && path.back() == u'/') path.pop_back();
}

std::u16string LibraryFolder() {
    Dl_info info;
    // dladdr names the binary that contains this very function, which gives the library's own
    // location rather than the program's.
    if (!dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) || !info.dli_fname) return u".";
    std::string file = info.dli_fname;
    // Resolves symbolic links, so "ui" is looked for beside the real file; realpath allocates the
    // result, which must be freed.
    if (char* resolved = ::realpath(file.c_str(), nullptr)) {
        file = resolved;
        std::free(resolved);
    }
    const size_t slash = file.find_last_of('/');
    if (slash == std::string::npos) return u".";
    return win32::FromUtf8(slash == 0 ? std::string("/") : file.substr(0, slash));
}

std::u16string UiRoot() {
    const char* env = std::getenv("WEXEL_UI_DIR");
    // An empty variable counts as unset.
    std::u16string root = env && *env ? Normalized(win32::FromUtf8(env)) : LibraryFolder() + u"/ui";
    StripTrailingSlashes(root);
    return root;
}

bool IsValidContext(const std::u16string& context) {
    // The explicit length 3 makes the NUL part of the searched set; without it the view would end
    // before it.
    return !context.empty() && context != u"." && context != u".." &&
           context.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string::npos;
}

// The path as '/'-joined components, or empty when it is absolute, empty, or
// climbs out with "..".
std::u16string ContainedRelativePath(const std::u16string& relative) {
    const std::u16string path = Normalized(relative);
    if (path.empty() || path.front() == u'/' || path.find(u'\0') != std::u16string::npos) return {};
    std::u16string out;
    size_t start = 0;
    // After the last component start is size + 1, which ends the loop. "a//./b" becomes "a/b",
    // while "a/../b" is refused although it would stay inside.
    while (start <= path.size()) {
        size_t end = path.find(u'/', start);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == u".") continue;
        if (part == u"..") return {};
        if (!out.empty()) out += u'/';
        out += part;
    }
    return out;
}

// Sets exists apart from the result, so the caller can tell an unreadable file from an absent one.
// bytes changes only on success.
bool ReadDiskFile(const std::string& path, std::string& bytes, bool& exists) {
    struct stat st;
    exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!exists) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    // Only the input stream is tested: copying an empty file sets the fail bit on content, yet it
    // is a valid empty result.
    if (in.bad()) return false;
    bytes = std::move(content).str();
    return true;
}

bool ReadResource(const std::u16string& context, const std::u16string& name, std::string& bytes) {
    const HMODULE module = static_cast<HMODULE>(winsys::FindModule(context));
    if (!module) return false;
    const HRSRC resource = FindResourceW(module, name.c_str(), u"WEXELUI");
    if (!resource) return false;
    const void* data = LockResource(LoadResource(module, resource));
    if (!data) return false;
    // Copies the data, which belongs to the module, so bytes does not depend on it staying loaded.
    bytes.assign(static_cast<const char*>(data), SizeofResource(module, resource));
    return true;
}

}  // namespace

std::u16string GetUiDirPath(const std::u16string& context) {
    std::u16string root = UiRoot();
    if (root.back() != u'/') root += u'/';
    return root + context + u'/';
}

bool ReadUiFile(const std::u16string& context, const std::u16string& relativePath, std::string& bytes) {
    if (!IsValidContext(context)) return false;
    const std::u16string relative = ContainedRelativePath(relativePath);
    if (relative.empty()) return false;
    bool exists = false;
    if (ReadDiskFile(win32::ToUtf8(GetUiDirPath(context) + relative), bytes, exists)) return true;
    // A file that is there but cannot be read is a failure; the resource does not silently stand
    // in for it.
    if (exists) return false;
    return ReadResource(context, relative, bytes);
}

bool ReadUiFile(const std::u16string& path, std::string& bytes) {
    std::u16string root = UiRoot();
    if (root.back() != u'/') root += u'/';
    const std::u16string normalized = Normalized(path);
    // The root ends in a slash here, so with root "/opt/ui/" the path "/opt/ui2/a/b" does not
    // match, and "/opt/ui/main/x/y" splits into context "main" and "x/y".
    if (!normalized.starts_with(root)) return false;
    const size_t contextEnd = normalized.find(u'/', root.size());
    if (contextEnd == std::u16string::npos) return false;
    return ReadUiFile(normalized.substr(root.size(), contextEnd - root.size()), normalized.substr(contextEnd + 1),
                      bytes);
}

}  // namespace Wexel
