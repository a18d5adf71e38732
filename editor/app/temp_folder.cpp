/*
 * Picks a folder for temporary files that belongs to one user alone. ResolvePrivateTempFolder
 * first tries a fixed name, which EnsurePrivate makes or accepts. If that fails, MakeFresh asks
 * for a unique name in the same base and then in /tmp. Either way IsPrivateDirectory decides last.
 */
#include "app/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace editor {
namespace {

// Normalizing keeps a final slash, so it is cut by hand; a bare / stays.
std::filesystem::path WithoutTrailingSeparator(std::filesystem::path path) {
    std::string s = path.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// A relative path would depend on the working directory.
bool IsUsableBase(const char* dir) { return dir != nullptr && dir[0] == '/'; }

// Makes the folder, or accepts an existing one that is private.
bool EnsurePrivate(const std::filesystem::path& path, uid_t uid) {
    // Making the folder and finding out whether the name was taken is one step, with no gap
    // between check and creation.
    if (::mkdir(path.c_str(), 0700) == 0) {
        // The umask may have taken owner bits away.
        if (::chmod(path.c_str(), 0700) != 0) return false;
    } else if (errno != EEXIST) {
        return false;
    }
    return IsPrivateDirectory(path, uid);
}

std::filesystem::path MakeFresh(const std::filesystem::path& base, uid_t uid) {
    std::string pattern = (base / ("annotix-" + std::to_string(uid) + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp needs a terminated, writable buffer, as it puts the final name in place of the X
    // characters.
    buffer.push_back(0);
    if (::mkdtemp(buffer.data()) == nullptr) return {};
    std::filesystem::path made(buffer.data());
    return IsPrivateDirectory(made, uid) ? made : std::filesystem::path();
}

}  // namespace

bool IsPrivateDirectory(const std::filesystem::path& path, uid_t uid) {
    struct stat st {};
    // lstat looks at a symlink itself, which then fails the directory test.
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 0777) == 0700;
}

std::filesystem::path ResolvePrivateTempFolder(const char* runtimeDir, const char* tmpDir, uid_t uid) {
    std::filesystem::path base;
    std::filesystem::path folder;
    if (IsUsableBase(runtimeDir) && IsPrivateDirectory(runtimeDir, uid)) {
        base = runtimeDir;
        folder = base / "annotix";
    } else {
        base = IsUsableBase(tmpDir) ? tmpDir : "/tmp";
        folder = base / ("annotix-" + std::to_string(uid));
    }
    if (EnsurePrivate(folder, uid)) return WithoutTrailingSeparator(folder);
    std::filesystem::path fresh = MakeFresh(base, uid);
    if (fresh.empty() && base != "/tmp") fresh = MakeFresh("/tmp", uid);
    return fresh.empty() ? fresh : WithoutTrailingSeparator(fresh);
}

std::filesystem::path PrivateTempFolder() {
    return ResolvePrivateTempFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), ::getuid());
}

}  // namespace editor
