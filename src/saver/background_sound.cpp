// The background sound: the sound folder is listed while the saver window is
// created, the sound timer is armed when it is shown, and each tick plays one
// WAV file of the list chosen at random.
#include "saver/background_sound.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <exception>

#include "platform/runtime/random.h"
#include "platform/sound/sound.h"

namespace mavu {

void ListSoundFolder(SSAVEDAT& save, FileList& list) {
  struct stat st;
  if (save.SoundFolder.empty() || stat(save.SoundFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    save.SoundOn = 0;
    return;
  }
  try {
    list.SetDirectory(save.SoundFolder);
  } catch (const std::exception&) {
    // The saver reports nothing of its own: a folder it cannot use is like a
    // missing one, and the pictures still get loaded.
    save.SoundOn = 0;
  }
}

void StartSoundTimer(const SSAVEDAT& save, const FileList& list, Timer& timer) {
  if (save.SoundOn != 1 || list.Count() == 0) return;
  const std::int64_t ms = static_cast<std::int64_t>(save.SoundInterval) * 1000;
  if (ms < 0 || ms > INT_MAX) return;
  timer.SetInterval(static_cast<int>(ms));
  timer.SetEnabled(true);
}

void PlayRandomSound(const FileList& list) {
  const int n = list.Count();
  if (n <= 0) return;
  const auto i = static_cast<int>(RandomInt(static_cast<std::uint32_t>(n)));
  PlaySoundAsync(list.Item(i));
}

}  // namespace mavu
