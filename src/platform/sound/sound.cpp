#include "platform/sound/sound.h"

#include "platform/runtime/process_state.h"
#include "platform/sound/sound_sdl.h"

namespace mavu {
namespace {

SoundBackend* g_backend = nullptr;

// Built on first use and never destroyed. Taking the audio subsystem down
// waits for SDL's device-watch thread to finish a whole scan of the sound
// cards, which held the end of the process by a tenth of a second to seconds
// after the saver's window had closed; at exit the system closes the device
// and the sound still playing stops with the process.
SoundBackend& DefaultBackend() {
  static SdlSoundBackend* const backend = new SdlSoundBackend;
  return *backend;
}

}  // namespace

void PlaySoundAsync(const std::string& path) {
  (g_backend ? *g_backend : DefaultBackend()).PlayAsync(path);
}

void SetSoundBackend(SoundBackend* backend) { g_backend = backend; }

namespace {
[[maybe_unused]] const bool g_sound_reset_registered = RegisterStateReset([] { SetSoundBackend(nullptr); });
}  // namespace

}  // namespace mavu
