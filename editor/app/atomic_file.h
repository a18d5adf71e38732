// Replacing the editor's own files (settings, preferences) so that a reader
// sees the old bytes or the new ones, never a part.
#pragma once

#include <filesystem>
#include <string>

namespace editor {

// Missing folders on the way are made with mode 0700; a new file gets 0600,
// an existing one keeps its mode. False (the old file untouched, no
// temporary left) on any failure.
bool ReplaceFileAtomically(const std::filesystem::path& target, const std::string& bytes);

// Makes the missing folders of the path with mode 0700; true when the path
// is a folder afterwards.
bool MakePrivateFolders(const std::filesystem::path& folder);

// Writes all the bytes to the descriptor, going on after interruptions and
// short writes; false on an error.
bool WriteAll(int fd, const std::string& bytes);

}  // namespace editor
