// Writing what a command made, through the one output writer
// (win32/output_file.h): to standard output, or to a file that is either the
// old one or the whole new one, a device or FIFO written in place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cli {

bool ReadAll(const std::filesystem::path& path, std::string& bytes);

// The bytes as the content of `output` ("-": standard output). On failure
// the error is reported as "OUTPUT: what went wrong" and false returned.
bool WriteOutput(const std::string& output, std::string_view bytes);

// A finished file (a summary the module saved) made the content of
// `output` ("-": standard output): moved when it lies on the output's file
// system, else copied; removed afterwards either way. Failures are
// reported as for WriteOutput.
bool MoveOutput(const std::filesystem::path& finished, const std::string& output);

// A proposed output name that takes nothing's place: the name itself while
// nothing (no file, folder or link, not even a dangling one) has it, else
// "stem(1).ext", "stem(2).ext", ... as the CSV dialog numbers its proposal.
std::filesystem::path UnusedName(const std::filesystem::path& proposed);

// True when the output is standard output and that is a terminal, for the
// commands that would dump a binary PDF there (after reporting it).
bool RefuseBinaryOnTerminal(const std::string& command, const std::string& output);

}  // namespace cli
