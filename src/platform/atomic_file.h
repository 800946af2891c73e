// Replacing a file's whole content in one step: whoever opens the path sees
// either the complete old file or the complete new one, never a mix or a
// truncated file, even if the program or the machine stops halfway.
#pragma once

#include <string>
#include <string_view>

namespace mavu {

// Writes `content` to a temporary file in the folder of `path`, flushes it to
// the disk and renames it over `path`. An existing file keeps its permission
// bits (and, where allowed, its owner); a new one gets 0666 less the umask.
// A symbolic link at `path` stays a link: the file it points to is replaced.
// Throws std::system_error or std::runtime_error on any failure; the old file
// is then untouched and the temporary file is gone.
void ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace mavu
