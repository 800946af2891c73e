#include "platform/sound.h"

#include "platform/sound_sdl.h"

namespace mavu {
namespace {

SoundBackend* g_backend = nullptr;

// Built on first use; its destructor at exit stops the sound still playing.
SoundBackend& DefaultBackend() {
  static SdlSoundBackend backend;
  return backend;
}

}  // namespace

void PlaySoundAsync(const std::string& path) {
  (g_backend ? *g_backend : DefaultBackend()).PlayAsync(path);
}

void SetSoundBackend(SoundBackend* backend) { g_backend = backend; }

}  // namespace mavu
