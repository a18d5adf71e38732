// The command line's words: global options (before or after the command),
// the command and its operands.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Arguments {
    std::string command;                  // empty when none was given
    std::vector<std::string> operands;    // what follows the command, options removed
    std::optional<std::string> language;
    std::optional<std::string> configDir;
    std::optional<std::string> pluginsDir;
    std::optional<std::string> password;
    std::optional<std::string> passwordFile;
    bool oldRibbon = false;
    bool rightToLeft = false;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Arguments arguments;
    std::string error;   // non-empty: a usage error to report
};

ParseResult ParseArguments(const std::vector<std::string>& words);

}  // namespace cli
