// The part of SDL2 the sound output calls, reached through the library
// loaded at run time rather than linked: a process that never plays a sound
// (the settings dialog, the idle watcher, a saver with sound off) never maps
// SDL2 and the audio, codec and display libraries it pulls in, which are
// about a quarter of the resident memory of a waiting watcher. SDL's headers
// still give the types and macros.
#pragma once

#include <SDL2/SDL.h>

namespace mavu {

struct SdlAudioApi {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio;
  decltype(&SDL_QueueAudio) QueueAudio;
  decltype(&SDL_RWFromConstMem) RWFromConstMem;
  decltype(&SDL_LoadWAV_RW) LoadWAV_RW;
  decltype(&SDL_FreeWAV) FreeWAV;
  decltype(&SDL_NewAudioStream) NewAudioStream;
  decltype(&SDL_AudioStreamPut) AudioStreamPut;
  decltype(&SDL_AudioStreamFlush) AudioStreamFlush;
  decltype(&SDL_AudioStreamAvailable) AudioStreamAvailable;
  decltype(&SDL_AudioStreamGet) AudioStreamGet;
  decltype(&SDL_FreeAudioStream) FreeAudioStream;
};

// SDL2, loaded on the first call and kept for the life of the process;
// nullptr when the library or one of its functions cannot be had (every
// sound is then silence, as on a machine without a sound device).
const SdlAudioApi* SdlAudio();

}  // namespace mavu
