#include "editor_test.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace editor_test {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "annotix-editor-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp needs a writable, terminated string, because it puts the real name over the X's.
    buffer.push_back(0);
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void HostTest::ResetHost(editor::HostOptions options) {
    if (options.tempDir.empty()) options.tempDir = scratch_.Path() / "temp";
    App().Reset(std::move(options));
    pluginId_ = App().Manager().IssuePluginId();
}

std::string HostTest::TakeText(BStr s) const {
    std::string text = HOST(BStrGetText)(s);
    // Freed only after the text has been copied.
    HOST(BStrFree)(s);
    return text;
}

std::u16string HostTest::TakeText(WStr s) const {
    std::u16string text = HOST(WStrGetChars)(s);
    HOST(WStrFree)(s);
    return text;
}

}  // namespace editor_test
