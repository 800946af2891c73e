// Reading a whole text file into memory.
#pragma once

#include <optional>
#include <string>

namespace mavu {

// The file's bytes; nullopt when there is no file at `path` (a link that
// leads nowhere counts as none). Throws std::system_error when the file
// exists but cannot be read, and std::runtime_error when it is not a regular
// file or larger than `limit` bytes.
std::optional<std::string> ReadTextFile(const std::string& path, std::size_t limit = 16 << 20);

}  // namespace mavu
