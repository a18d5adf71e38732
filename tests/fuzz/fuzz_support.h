// What the fuzz targets share: a private folder for the input file, the
// outputs and the configuration, the command line run in-process on it,
// and qpdf's reading of an output as the check that it is sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// The folder, made once per process (under $TMPDIR) and removed at exit.
const std::filesystem::path& Folder();

// Writes the bytes to a file in the folder and gives its path.
std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, std::size_t size);

// `annotix WORDS...` with the folder's configuration, English; the status.
// Standard output goes nowhere.
int RunCommand(std::vector<std::string> words);

// Reads a PDF with qpdf as a strict reader would: every object, the page
// tree and every page's content tokens. Aborts the run, naming what failed,
// when qpdf refuses or warns: the command said the file was sound.
void RequireSoundPdf(const std::filesystem::path& file);

}  // namespace fuzz
