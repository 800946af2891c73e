// Replacing a file's whole content in one step: whoever opens the path sees
// either the complete old file or the complete new one, never a mix or a
// truncated file, even if the program or the machine stops halfway.
#pragma once

#include <string>
#include <string_view>

namespace mavu {

// Writes `content` to a temporary file in the folder of `path` (see
// sibling_temp.h), flushes it to the disk and renames it over `path`. An
// existing file must be writable for the effective user, whatever the folder
// allows; it keeps its permission bits and its owner and group. A file the
// new content cannot be given the owner of (only the superuser may give a
// file away) is rewritten in place instead. A new file gets 0666 less the
// umask. A symbolic link at `path` stays a link: the file it points to is
// replaced. Stale temporary files of earlier, killed saves are removed first.
// Throws std::system_error or std::runtime_error on any failure; the old file
// is then untouched (unless it was being rewritten in place) and the
// temporary file is gone.
void ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace mavu
