// Asynchronous playing of WAV files. PlaySoundAsync returns at once while the
// file plays in the background; a new sound stops the one still playing; a
// file that cannot be played, or a machine without a sound device, gives
// silence and never an error.
#pragma once

#include <string>

namespace mavu {

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  virtual void PlayAsync(const std::string& path) = 0;
};

// Plays `path` (relative names are relative to the current directory).
void PlaySoundAsync(const std::string& path);

// Replaces the backend (nullptr: the real one). For tests.
void SetSoundBackend(SoundBackend* backend);

}  // namespace mavu
