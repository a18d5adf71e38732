// The manual page annotix(1), made from the help text so that the two
// never disagree: its sections, the commands and options with their
// descriptions, and the exit statuses, in roff (man) markup.
#pragma once

#include <string>

namespace cli {

// `help` is the whole of --help's text; `version` names the release.
std::string ManPage(const std::string& help, const std::string& version);

}  // namespace cli
