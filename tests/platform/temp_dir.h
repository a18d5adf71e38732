// A scratch folder for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string base = testing::TempDir();
        if (base.empty() || base.back() != '/') base += '/';
        std::string pattern = base + "platform-test-XXXXXX";
        // mkdtemp replaces the six X characters in place, so the real name is in pattern only
        // after this call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The overloads taking an error code report failures here instead of throwing from a
        // destructor.
        std::error_code ec;
        // A test may have taken away write access to the folder, which would keep its entries from
        // being removed.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // Creates the file and any missing folders above it.
    std::filesystem::path Write(const std::string& relative, const std::string& content) const {
        // An absolute argument would replace path_ altogether and land outside the folder.
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete on
        // return.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path_;
};

// Gives an empty string for a file that cannot be opened.
inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
