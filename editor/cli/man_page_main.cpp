// annotix_manpage: writes annotix(1) from the text of annotix --help,
// read from standard input, so that the page and the help never disagree.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "cli/man_page.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: annotix --help | annotix_manpage VERSION > annotix.1\n");
        return 2;
    }
    std::stringstream help;
    help << std::cin.rdbuf();
    if (help.str().find("Usage: annotix") == std::string::npos) {
        std::fprintf(stderr, "annotix_manpage: standard input holds no help text\n");
        return 1;
    }
    std::cout << cli::ManPage(help.str(), argv[1]);
    return std::cout.good() ? 0 : 1;
}
