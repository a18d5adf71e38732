/*
 * Locates the user's desktop folder and opens files through xdg-open. DesktopFolder tries the
 * environment, then the user-dirs.dirs file as parsed by UserDirFromText, then a fixed name below
 * the home folder. Both open functions start the program through SpawnOpener and differ in who
 * waits for the child. DesktopShell wraps all this for the window system, converting the path
 * forms and turning exceptions into an empty string or false.
 */
#include "app/desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "text/unicode.h"
#include "win32/stringapi.h"

extern char** environ;

namespace editor {
namespace {

// A relative or unset HOME is passed over for the password database, and the root folder is the
// last resort.
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return "/";
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::filesystem::path> UserDirFromText(std::string_view text, std::string_view name,
                                                     const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || Trim(line.substr(0, equals)) != name) continue;
        std::string_view quoted = Trim(line.substr(equals + 1));
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') continue;
        quoted = quoted.substr(1, quoted.size() - 2);
        // Backslash takes the next character literally.
        std::string value;
        for (std::size_t i = 0; i < quoted.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it stands.
            if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
            value += quoted[i];
        }
        // The name must end there: "$HOME/x" and "$HOME" match, "$HOMER/x" does not and leaves an
        // earlier find in place.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            // Slashes left in front would make the rest absolute, and joining it would then
            // discard home. With home "/home/u", "$HOME//Desk" gives "/home/u/Desk".
            std::string rest = value.substr(5);
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            found = rest.empty() ? home : home / rest;
        } else if (!value.empty() && value.front() == '/') {
            found = std::filesystem::path(value);
        }
        // A later line of the same name wins, as the shell's reading would.
    }
    if (found) *found = found->lexically_normal();
    return found;
}

std::filesystem::path DesktopFolder() {
    if (const char* dir = std::getenv("XDG_DESKTOP_DIR"); dir != nullptr && dir[0] == '/') return dir;
    const std::filesystem::path home = HomeFolder();
    std::filesystem::path config = home / ".config";
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c != nullptr && c[0] == '/') config = c;
    std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
    if (in) {
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (auto dir = UserDirFromText(text, "XDG_DESKTOP_DIR", home)) return *dir;
    }
    return home / "Desktop";
}

namespace {

// xdg-open for the path: its process, 0 when there is no xdg-open (the path
// is printed instead), -1 when it could not be started.
pid_t SpawnOpener(const std::filesystem::path& path) {
    std::string target = path.string();
    // A name starting with "-" would be read as an option.
    if (!target.empty() && target.front() == '-') target = "./" + target;
    char program[] = "xdg-open";
    char* argv[] = {program, target.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc == ENOENT) {
        std::printf("%s\n", target.c_str());
        std::fflush(stdout);
        return 0;
    }
    return rc == 0 ? pid : -1;
}

// True only for a normal exit with status 0; a child ended by a signal counts as failed.
bool Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool OpenWithDesktop(const std::filesystem::path& path) {
    const pid_t pid = SpawnOpener(path);
    // A pid of 0 means the path was printed instead, which counts as success; there is no child to
    // wait for.
    return pid == 0 || (pid > 0 && Reap(pid));
}

bool StartWithDesktop(const std::filesystem::path& path) {
    const pid_t pid = SpawnOpener(path);
    if (pid <= 0) return pid == 0;
    try {
        // The thread only keeps the finished child from staying a zombie; its exit status is
        // dropped, so a later failure of xdg-open goes unreported.
        std::thread([pid] { Reap(pid); }).detach();
    } catch (...) {
        // No thread to spare: waited for here instead.
        return Reap(pid);
    }
    return true;
}

winsys::Shell& DesktopShell(bool waits) {
    class Desktop final : public winsys::Shell {
    public:
        explicit Desktop(bool waits) : waits_(waits) {}
        std::u16string DesktopFolder() override {
            try {
                // The qualifier is needed: inside the class the plain name would find this method
                // and recurse.
                return win32::WindowsPath(editor::DesktopFolder().string());
            } catch (...) {
                return {};
            }
        }
        bool Open(const std::u16string& path) override {
            try {
                const std::filesystem::path file(Utf16ToUtf8(path));
                return waits_ ? OpenWithDesktop(file) : StartWithDesktop(file);
            } catch (...) {
                return false;
            }
        }

    private:
        bool waits_;
    };
    // Neither object is ever destroyed, so a reference handed out stays valid until the process
    // ends.
    static Desktop* waiting = new Desktop(true);
    static Desktop* starting = new Desktop(false);
    return waits ? *waiting : *starting;
}

}  // namespace editor
