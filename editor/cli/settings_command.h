// The dialogs' remembered choices as the command line deals with them:
// kept as they were when a run fails, named when they narrowed a run to
// nothing, and shown or removed by "annotix settings".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace cli {

// The files of a configuration folder that the dialogs store their choices
// in, as they were when this was made; Restore puts them back.
class RememberedChoices {
public:
    explicit RememberedChoices(const std::filesystem::path& configDir);
    // False when a file could not be put back (reported).
    bool Restore() const;

private:
    struct Kept {
        std::filesystem::path path;
        std::optional<std::string> bytes;  // nothing: the file was not there
    };
    std::vector<Kept> kept_;
};

// A configuration folder of its own for one run (--defaults), gone
// afterwards, also when the run ends on a signal.
class ScratchConfig {
public:
    ScratchConfig();
    ~ScratchConfig();
    ScratchConfig(const ScratchConfig&) = delete;
    ScratchConfig& operator=(const ScratchConfig&) = delete;
    // Empty when no folder could be made (reported).
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    int cleanUp_ = 0;
};

// With --defaults, the run's configuration folder is a scratch one; false
// when none could be made (reported).
bool UseScratchConfig(bool defaults, Arguments& args, std::optional<ScratchConfig>& scratch);

// Which remembered choices (not flags of this run) narrowed the comments,
// in words, with how to run without them; empty when none did. For the
// summary dialog, or for the CSV dialog when `csv`.
std::string RememberedNarrowing(bool csv, bool typeGiven, bool pagesGiven);

int RunSettings(const Arguments& args);

}  // namespace cli
