// Host streams over a module's bytes (table 14), read by the host through
// the module's callbacks. A stream lives until something consumes it or
// the editor resets; either way the module's release callback runs once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "annotix/host_types.h"

namespace editor {

// The largest stream the host reads in; longer ones are refused.
constexpr uint64_t kMaxStreamBytes = uint64_t{256} << 20;

// Null for a bad descriptor (size other than 40, a missing callback).
HostStream NewMemoryStream(const MemoryStreamDesc* desc);

// Takes the stream: reads all of its bytes and releases it. Nothing for a
// handle that is no live stream, a read that fails or a stream too long;
// the stream is released in those cases too.
std::optional<std::string> ConsumeMemoryStream(HostStream stream);

std::size_t LiveMemoryStreams();
// Releases every stream never consumed. Calls into the modules that made
// them, so it runs before they are unloaded.
void ReleaseMemoryStreams();

}  // namespace editor
