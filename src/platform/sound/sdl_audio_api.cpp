/*
 * Fills a table of function pointers from SDL2 at run time. SdlAudio calls Load once, Load opens
 * the library and Bind looks up each function by name. The table is handed out only when it is
 * complete, so callers need to test just the table's pointer.
 */
#include "platform/sound/sdl_audio_api.h"

#include <dlfcn.h>

namespace mavu {
namespace {

// The library's run-time name (its soname): the one Debian's libsdl2-2.0-0
// installs, and the one a program linked against SDL2 would load.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// Fn is deduced from the table's field, so the untyped address from dlsym gets the type SDL's
// header declares.
template <class Fn>
bool Find(void* library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(dlsym(library, name));
  return fn != nullptr;
}

// Stops at the first name not found, which leaves the later fields null; Load then returns nullptr
// instead of the table.
bool Bind(void* library, SdlAudioApi& api) {
  return Find(library, "SDL_SetHint", api.SetHint) &&
         Find(library, "SDL_InitSubSystem", api.InitSubSystem) &&
         Find(library, "SDL_QuitSubSystem", api.QuitSubSystem) &&
         Find(library, "SDL_OpenAudioDevice", api.OpenAudioDevice) &&
         Find(library, "SDL_CloseAudioDevice", api.CloseAudioDevice) &&
         Find(library, "SDL_PauseAudioDevice", api.PauseAudioDevice) &&
         Find(library, "SDL_ClearQueuedAudio", api.ClearQueuedAudio) &&
         Find(library, "SDL_QueueAudio", api.QueueAudio) &&
         Find(library, "SDL_RWFromConstMem", api.RWFromConstMem) &&
         Find(library, "SDL_LoadWAV_RW", api.LoadWAV_RW) &&
         Find(library, "SDL_FreeWAV", api.FreeWAV) &&
         Find(library, "SDL_NewAudioStream", api.NewAudioStream) &&
         Find(library, "SDL_AudioStreamPut", api.AudioStreamPut) &&
         Find(library, "SDL_AudioStreamFlush", api.AudioStreamFlush) &&
         Find(library, "SDL_AudioStreamAvailable", api.AudioStreamAvailable) &&
         Find(library, "SDL_AudioStreamGet", api.AudioStreamGet) &&
         Find(library, "SDL_FreeAudioStream", api.FreeAudioStream);
}

const SdlAudioApi* Load() {
  // Never closed: SDL's threads may still run until the process ends.
  void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  // Static, because callers keep the pointer after Load returns.
  static SdlAudioApi api;
  return Bind(library, api) ? &api : nullptr;
}

}  // namespace

const SdlAudioApi* SdlAudio() {
  // Initialised once, even when threads call together. A failure is kept too, so a missing library
  // is not searched for at every sound.
  static const SdlAudioApi* const api = Load();
  return api;
}

}  // namespace mavu
