// Writing what a command made, through the one output writer
// (win32/output_file.h): to standard output, or to a file that is either the
// old one or the whole new one, a device or FIFO written in place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "win32/output_file.h"

namespace cli {

bool ReadAll(const std::filesystem::path& path, std::string& bytes);

// A file this process may not write (after links were followed) is refused
// as an output, though replacing it from its folder would work: its mode
// says it is to stay as it is, and the CSV dialog's own check refuses it.
// Whoever may write it (its owner after chmod, root) replaces it.
bool IsReadOnlyFile(const std::filesystem::path& output);
constexpr const char* kReadOnlyOutput = "cannot be written: it is read-only";

// Opens `output` ("-": standard output) for writing; on failure the error
// is reported as for WriteOutput and false returned.
bool OpenOutput(win32::OutputFile& file, const std::string& output);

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
