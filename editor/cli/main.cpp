// annotix: the editor's command line. It opens a PDF as the active
// document, loads the comment module as the editor does at start-up, and
// runs one command with it.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    try {
        return cli::Run(words);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "annotix: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "annotix: unexpected failure\n");
    }
    return cli::kExitFailure;
}
