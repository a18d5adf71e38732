// annotix_rc: compiles a resource script into a C++ source that defines the
// binary's resource module.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "script.h"

namespace {

namespace fs = std::filesystem;

// Returns 2 for a wrong command line, so the caller can tell it from the 1 that main returns for a
// script or write error.
int Usage() {
    std::cerr << "usage: annotix_rc [--depfile <file>] <script.rc> <output.cpp>\n";
    return 2;
}

// Written beside the destination and renamed over it, so an interrupted run
// never leaves a half-written file that looks up to date.
bool WriteAtomically(const fs::path& path, const std::string& content) {
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Closed before the check because buffered bytes may leave the stream only at this point,
        // so a full disk can go unnoticed by write().
        out.close();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    std::string depfile, script, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--depfile") {
            // The option takes the next argument whatever it looks like; as the last argument it
            // has nothing to take.
            if (++i == argc) return Usage();
            depfile = argv[i];
        } else if (arg.starts_with("-")) {
            return Usage();
        } else if (script.empty()) {
            script = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            return Usage();
        }
    }
    if (script.empty() || output.empty()) return Usage();

    try {
        // Parsing ends before anything is written, so a script with an error leaves an earlier
        // output file as it was.
        const rc::ResourceSet set = rc::ParseScript(script);
        if (!WriteAtomically(output, rc::GenerateSource(set, fs::path(script).filename().string()))) {
            std::cerr << output << ": error: cannot write: " << std::strerror(errno) << "\n";
            return 1;
        }
        if (!depfile.empty() && !WriteAtomically(depfile, rc::GenerateDepfile(set, output))) {
            std::cerr << depfile << ": error: cannot write: " << std::strerror(errno) << "\n";
            return 1;
        }
    } catch (const rc::Error& e) {
        // rc::Error derives from std::exception through std::runtime_error, so its handler must
        // stand first; Describe adds the file and line that what() lacks.
        std::cerr << e.Describe() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << script << ": error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
