/*
 * Runs the command line inside the fuzzing process, with one temporary folder holding input,
 * output and configuration. The first call that needs the folder builds the Setup, which also pins
 * the plugin module and silences standard output; later calls reuse it. A target writes its input,
 * runs a command on it and may have the result read back by qpdf, where a complaint ends in abort
 * so that libFuzzer keeps the input.
 */
#include "fuzz_support.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "cli/commands.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

struct Setup {
    fs::path folder;
    Setup() {
        std::string pattern = (fs::temp_directory_path() / "annotix-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        fs::create_directory(folder / "config");
        // The editor loads and unloads the module for every command; held
        // open here it keeps one address and registers its coverage once.
        const fs::path module = fs::path(ANNOTIX_FUZZ_PLUGIN_DIR) / "libannotix.so";
        if (::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr) {
            std::fprintf(stderr, "fuzz: %s\n", ::dlerror());
            std::abort();
        }
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // This redirects the whole process, not one command; standard error stays open for the
        // failure messages.
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
    }
    // The error_code overload keeps the destructor from throwing. An abort skips static
    // destructors, so a failing run leaves its folder behind.
    ~Setup() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Tokens are all a strict reader needs of content: numbers must convert.
class ContentTokens : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle object) override { (void)object.unparse(); }
    void handleEOF() override {}
};

}  // namespace

const fs::path& Folder() { return TheSetup().folder; }

// Replaces what the previous run wrote under that name. A name such as config/registry.ini works
// because Setup has already made config.
fs::path WriteInput(const std::string& name, const uint8_t* data, std::size_t size) {
    const fs::path path = Folder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

int RunCommand(std::vector<std::string> words) {
    words.insert(words.end(), {"--config-dir", (Folder() / "config").string(), "--lang", "en", "--plugins",
                               ANNOTIX_FUZZ_PLUGIN_DIR});
    try {
        return cli::Run(words);
    } catch (...) {
        // An exception counts as an ordinary failed command, so bad input that is refused does not
        // stop the fuzzer.
        return cli::kExitFailure;
    }
}

void RequireSoundPdf(const fs::path& file) {
    std::string failure;
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processFile(file.c_str());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
            ContentTokens tokens;
            page.parseContents(&tokens);
        }
        QPDFWriter writer(q);
        Pl_Discard discard;
        writer.setOutputPipeline(&discard);
        writer.write();
        // qpdf parses objects lazily, so the warnings are complete only after the pages and the
        // discarded write have touched them.
        if (q.anyWarnings()) failure = q.getWarnings().front().what();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "fuzz: %s is not sound: %s\n", file.c_str(), failure.c_str());
        std::abort();
    }
}

}  // namespace fuzz
