// The command line's help: the whole of it for --help, and one command's
// part for "annotix help COMMAND" and "annotix COMMAND --help".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

// The whole help text.
std::string HelpText();

// The usage line, the command's part, the options and the exit statuses;
// nothing for a command that does not exist.
std::optional<std::string> CommandHelpText(const std::string& command);

// The commands, in the order the help lists them.
std::vector<std::string> CommandNames();

}  // namespace cli
