#include "platform/sound.h"

namespace mavu {
namespace {
SoundBackend* g_backend = nullptr;
}

void PlaySoundAsync(const std::string& path) {
  if (g_backend) g_backend->PlayAsync(path);
}

void SetSoundBackend(SoundBackend* backend) { g_backend = backend; }

}  // namespace mavu
