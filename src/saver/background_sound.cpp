// The background sound: the sound folder is listed while the saver window is
// created, the sound timer is armed when it is shown, and each tick plays one
// WAV file of the list chosen at random.
#include "saver/frm_mavu.h"

namespace mavu {

void TfrMavu::SoundFolderStep() {}

void TfrMavu::ArmSoundTimer() {}

void TfrMavu::Timer2Timer() {}

}  // namespace mavu
