// The sound output on SDL2's audio subsystem. Nothing of SDL is touched until
// the first sound: then the audio subsystem is started and one device is
// opened and kept open. Each sound is read, decoded (PCM of 8, 16, 24 or 32
// bits, float, A-law, mu-law, IMA and MS ADPCM), converted to the device's
// format and queued after the queue is cleared, so a new sound cuts off the
// one still playing. If the subsystem or the device cannot be opened, every
// later sound is silence at once; nothing is retried.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/sound.h"

namespace mavu {

// Limits that keep one sound cheap on the GUI thread: bigger files, or
// sounds that would take more memory than this once converted (about six
// minutes in the device format), are passed over.
inline constexpr std::int64_t kMaxWavFileBytes = 32 << 20;
inline constexpr std::int64_t kMaxConvertedBytes = 64 << 20;

class SdlSoundBackend : public SoundBackend {
 public:
  enum class State { kUnopened, kOpen, kNoDevice };

  SdlSoundBackend() = default;
  // Stops the sound still playing, closes the device and takes the audio
  // subsystem down (which may wait for SDL's device-watch thread).
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  void PlayAsync(const std::string& path) override;
  State state() const { return state_; }

 private:
  bool EnsureDevice();

  State state_ = State::kUnopened;
  bool subsystem_started_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec format_{};
};

// The bytes of a regular file of at most `max_bytes`, read without blocking
// on pipes or devices. False when the file is missing, not regular, too big
// or unreadable.
bool ReadSoundFile(const std::string& path, std::int64_t max_bytes, std::vector<std::uint8_t>& out);

// Decodes a WAV file held in memory and converts it to `device`'s format.
// False when the data is no playable WAV or the result would pass
// kMaxConvertedBytes.
bool DecodeWav(const std::vector<std::uint8_t>& file, const SDL_AudioSpec& device,
               std::vector<std::uint8_t>& out);

}  // namespace mavu
