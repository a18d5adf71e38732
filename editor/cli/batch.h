// Many files at once: each input runs as a command of its own (a child
// process of this program, so that one damaged or hostile file never
// stops the others), up to N at a time, its output named after it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace cli {

// Where a command's output goes when it runs over many files.
enum class BatchOutput {
    StandardOutput,  // comments, commands: printed in the inputs' order, or one file each in --output-dir
    NamedFile,       // csv: -o DIR/<name>.csv
    DefaultName,     // summarize, print-summary: the command's own name for it, in --output-dir
};

struct BatchCommand {
    BatchOutput output = BatchOutput::StandardOutput;
    std::string extension;  // of the file made for each input in --output-dir (".csv", ".jsonl")
};

// A command's options with the batch options added: --output-dir DIR,
// --jobs N (-j N); the flag --recursive (-r).
std::set<std::string> WithBatchValued(std::set<std::string> valued);
std::set<std::string> WithBatchFlags(std::set<std::string> flags);

// Nothing when the operands name one PDF file and no batch option: the
// command then runs as usual. Otherwise every input is run with the same
// options (`flags` are those of the command that take no value), and the
// status is the worst of theirs; a usage error stops the batch at once.
std::optional<int> RunBatchIfMany(const Arguments& args, const CommandOperands& operands,
                                  const std::set<std::string>& flags, const BatchCommand& command);

// The inputs the operands name: files as given, the PDF files of each
// folder (of its subfolders too when recursive), in name order. Each
// comes with the folder, relative to the folder operand, its output goes
// to below an output folder.
struct BatchInput {
    std::string path;
    std::string outputSubfolder;  // "" for a file named by itself
};
std::vector<BatchInput> ExpandInputs(const std::vector<std::string>& operands, bool recursive, std::string& error);

// How bad a status is, to pick the one a batch exits with: a file without
// comments is less bad than one that could not be read.
int StatusSeverity(int status);

}  // namespace cli
