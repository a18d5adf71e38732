// The command line's words: global options (before or after the command),
// the command and its operands.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli {

struct Arguments {
    std::string command;  // empty when none was given
    // What follows the command, global options removed; a "--" that ended
    // the options stays, for the command's own parsing.
    std::vector<std::string> operands;
    std::optional<std::string> language;
    std::optional<std::string> configDir;
    std::optional<std::string> pluginsDir;
    std::optional<std::string> password;
    std::optional<std::string> passwordFile;
    bool oldRibbon = false;
    bool rightToLeft = false;
    bool quiet = false;
    bool verbose = false;  // also the host operations that failed inside the editor
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Arguments arguments;
    std::string error;  // non-empty: a usage error to report
};

ParseResult ParseArguments(const std::vector<std::string>& words);

// A command's own options and its files. `valued` options take a value
// ("--pages 2-5" or "--pages=2-5"); `flags` take none (their value is "").
struct CommandOperands {
    std::map<std::string, std::string> options;
    std::vector<std::string> files;
    std::string error;  // non-empty: a usage error to report
};

// The value of an option given under its name or its alias; nothing when absent.
std::optional<std::string> OptionValue(const CommandOperands& operands, const std::string& name,
                                       const std::string& alias = {});

CommandOperands ParseCommandOperands(const std::vector<std::string>& operands, const std::set<std::string>& valued,
                                     const std::set<std::string>& flags = {});

}  // namespace cli
