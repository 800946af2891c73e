// The background sound's three steps, on the values the saver window hands
// them, so they can run (and be tested) without a window.
#pragma once

#include "settings/state.h"
#include "platform/storage/file_list.h"
#include "platform/runtime/timer.h"

namespace mavu {

// Lists the sound folder into `list`, which also makes it the current
// directory, whatever `save.SoundOn` says. An empty name, a name that does
// not exist or that names something other than a folder switches the sound
// off in memory only (the settings file is not written, so the next run tries
// again). So does a folder that cannot be entered or read: the list is then
// empty and creation carries on.
void ListSoundFolder(SSAVEDAT& save, FileList& list);

// Starts `timer` at `save.SoundInterval` seconds when the sound is on (exactly
// 1) and the list is not empty; otherwise it stays off. An interval of 0
// seconds arms nothing that fires; a negative one, or one too long for a
// 32-bit count of milliseconds, leaves the timer off.
void StartSoundTimer(const SSAVEDAT& save, const FileList& list, Timer& timer);

// Plays one name of `list` chosen with one integer draw from the shared
// random source. An empty list plays nothing and draws nothing.
void PlayRandomSound(const FileList& list);

}  // namespace mavu
