// A lock that one process of the user's session holds at a time: a file in
// the user's runtime folder (XDG_RUNTIME_DIR), locked for as long as the
// process runs. The kernel lets go of it when the process ends, however it
// ends, so a crashed holder never leaves it taken.
#pragma once

#include <string>

namespace mavu {

enum class LockResult {
  kTaken,     // this process holds it now
  kHeld,      // another holder has it (a second take in one process is another)
  kNoFolder,  // there is no runtime folder to keep it in
};

// Takes the lock named `name` (a file name; characters other than letters,
// digits, '.', '-' and '_' become '_') and keeps it until the process ends.
LockResult TakeInstanceLock(const std::string& name);

}  // namespace mavu
