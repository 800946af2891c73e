// The temporary file a save writes before it renames the new content over the
// file it replaces. It lies in the same folder (a rename never crosses file
// systems) and, where the file system allows, has no name at all until the
// moment of the rename, so that a save killed halfway leaves nothing behind.
// Where a name is needed from the start, it is ".<name>.XXXXXX" (six letters
// or digits), and a later save removes such files once they are stale.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

namespace mavu {

// A temporary file stays named for at most the length of one save; one older
// than this was left by a save that was killed.
inline constexpr std::time_t kStaleTempSeconds = 10 * 60;

class SiblingTemp {
 public:
  // A new empty file, writable through fd(), beside `folder` + `name`
  // (`folder` is empty or ends with '/'). Throws std::system_error.
  SiblingTemp(std::string folder, std::string name);
  // Closes the file and removes it unless it has been renamed into place.
  ~SiblingTemp();
  SiblingTemp(const SiblingTemp&) = delete;
  SiblingTemp& operator=(const SiblingTemp&) = delete;

  int fd() const { return fd_; }
  // Closes the file and puts it in place of `target`, which must lie in the
  // same folder. Throws std::system_error; the temporary file is then removed.
  void RenameOver(const std::string& target);

 private:
  void GiveName();

  std::string folder_, name_;
  std::string path_;  // empty while the file has no name
  int fd_ = -1;
};

// Whether `entry` is the name of a temporary file for `name`: "." + name +
// "." and six letters or digits.
bool IsSiblingTempName(const std::string& entry, const std::string& name);

// Removes from `folder` the temporary files for `name` that the effective user
// owns, that have no other link and that were last written more than
// kStaleTempSeconds before `now`. Anything else is left alone; failures are
// ignored, since a stale file is only litter.
void SweepStaleTemps(const std::string& folder, const std::string& name, std::time_t now);

}  // namespace mavu
