/*
 * Loads the desktop back end of the window system at run time and installs it as the current one.
 * Open looks for the library in the plug-in folder beside the executable, asks its factory
 * function for a back end and hands that to winsys; the destructor undoes the installation.
 */
#include "cli/desktop_windows.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "cli/exit_status.h"
#include "cli/session.h"

namespace cli {
namespace {

constexpr const char* kLibrary = "libwinsys_desktop.so";

// The plug-in folder, where the shared platform libraries live.
std::filesystem::path LibraryFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the current folder stands in for the executable's, without an
    // exception.
    return ((ec ? std::filesystem::current_path() : self.parent_path()) / ANNOTIX_PLUGIN_FOLDER).lexically_normal();
}

}  // namespace

DesktopWindows::~DesktopWindows() {
    if (!backend_) return;
    // Uninstalled before the delete, so that winsys does not keep a pointer to a destroyed object.
    winsys::SetBackend(nullptr);
    delete backend_;
    // The toolkit keeps threads and handlers of its own: the library stays loaded.
}

std::optional<int> DesktopWindows::Open(const char* command) {
    const std::string path = (LibraryFolder() / kLibrary).string();
    library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        Error(std::string(command) + ": cannot show windows: " + ::dlerror());
        return kExitNoDisplay;
    }
    using OpenFunction = winsys::Backend* (*)(std::string*);
    auto open = reinterpret_cast<OpenFunction>(::dlsym(library_, "WinsysOpenDesktop"));
    std::string reason;
    backend_ = open ? open(&reason) : nullptr;
    if (!backend_) {
        Error(std::string(command) + ": " + (reason.empty() ? "cannot show windows" : reason));
        return kExitNoDisplay;
    }
    winsys::SetBackend(backend_);
    return std::nullopt;
}

}  // namespace cli
