#include "platform/sound/sound_sdl.h"

#include "platform/sound/sdl_audio_api.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace mavu {
namespace {

// The device's format: CD rate, 16-bit stereo. Every sound is converted to
// it before it is queued, so one open device serves files of any format.
constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;

bool ReadAll(int fd, std::vector<std::uint8_t>& out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

struct StreamCloser {
  void operator()(SDL_AudioStream* s) const { SdlAudio()->FreeAudioStream(s); }
};

// Whether `length` bytes in format `src` stay within kMaxConvertedBytes once
// converted to `device`; checked before anything is allocated for them.
bool ConvertedSizeFits(const SDL_AudioSpec& src, Uint32 length, const SDL_AudioSpec& device) {
  const std::int64_t src_frame = SDL_AUDIO_BITSIZE(src.format) / 8 * src.channels;
  const std::int64_t dst_frame = SDL_AUDIO_BITSIZE(device.format) / 8 * device.channels;
  if (src.freq <= 0 || src_frame <= 0 || length == 0) return false;
  const std::int64_t frames = length / src_frame;
  return (frames * device.freq / src.freq + 1) * dst_frame <= kMaxConvertedBytes;
}

}  // namespace

bool ReadSoundFile(const std::string& path, std::int64_t max_bytes, std::vector<std::uint8_t>& out) {
  out.clear();
  // O_NONBLOCK: opening a pipe named like a sound must not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max_bytes;
  if (ok) {
    out.resize(static_cast<std::size_t>(st.st_size));
    ok = ReadAll(fd, out);
  }
  close(fd);
  if (!ok) out.clear();
  return ok;
}

bool DecodeWav(const std::vector<std::uint8_t>& file, const SDL_AudioSpec& device,
               std::vector<std::uint8_t>& out) {
  out.clear();
  const SdlAudioApi* api = SdlAudio();
  if (!api) return false;
  const SdlAudioApi& sdl = *api;
  SDL_RWops* rw = sdl.RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw) return false;
  SDL_AudioSpec src{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!sdl.LoadWAV_RW(rw, 1, &src, &samples, &length)) return false;
  bool ok = ConvertedSizeFits(src, length, device);
  std::unique_ptr<SDL_AudioStream, StreamCloser> stream;
  if (ok) {
    stream.reset(sdl.NewAudioStream(src.format, src.channels, src.freq, device.format,
                                    device.channels, device.freq));
    ok = stream && sdl.AudioStreamPut(stream.get(), samples, static_cast<int>(length)) == 0 &&
         sdl.AudioStreamFlush(stream.get()) == 0;
  }
  sdl.FreeWAV(samples);
  if (!ok) return false;
  out.resize(static_cast<std::size_t>(sdl.AudioStreamAvailable(stream.get())));
  const int got = sdl.AudioStreamGet(stream.get(), out.data(), static_cast<int>(out.size()));
  if (got < 0) out.clear();
  else out.resize(static_cast<std::size_t>(got));
  return !out.empty();
}

SdlSoundBackend::~SdlSoundBackend() {
  // Both are set only once the library was loaded.
  if (device_ == 0 && !subsystem_started_) return;
  const SdlAudioApi& sdl = *SdlAudio();
  if (device_ != 0) sdl.CloseAudioDevice(device_);
  if (subsystem_started_) sdl.QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundBackend::EnsureDevice() {
  if (state_ != State::kUnopened) return state_ == State::kOpen;
  state_ = State::kNoDevice;  // unless everything below succeeds; never retried
  const SdlAudioApi* api = SdlAudio();
  if (!api) return false;
  const SdlAudioApi& sdl = *api;
  // SDL would otherwise turn SIGINT and SIGTERM into events nobody reads, and
  // the saver must end on SIGTERM.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Mavu32");
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_started_ = true;
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_S16SYS;
  want.channels = kDeviceChannels;
  want.samples = kDeviceBufferFrames;
  // No changes allowed: SDL converts to the hardware's format itself, so
  // sounds are queued in exactly the format asked for.
  device_ = sdl.OpenAudioDevice(nullptr, 0, &want, &format_, 0);
  // Without a device the subsystem stays up until the destructor: quitting it
  // waits for SDL's device-watch thread to finish a whole scan of the sound
  // cards, which would hold the GUI thread for a tenth of a second to seconds.
  if (device_ == 0) return false;
  sdl.PauseAudioDevice(device_, 0);
  state_ = State::kOpen;
  return true;
}

void SdlSoundBackend::PlayAsync(const std::string& path) {
  if (!EnsureDevice()) return;
  const SdlAudioApi& sdl = *SdlAudio();
  std::vector<std::uint8_t> file, pcm;
  const bool playable = ReadSoundFile(path, kMaxWavFileBytes, file) && DecodeWav(file, format_, pcm);
  // Every call ends the sound before it, even when its own file is no sound.
  sdl.ClearQueuedAudio(device_);
  if (playable) sdl.QueueAudio(device_, pcm.data(), static_cast<Uint32>(pcm.size()));
}

}  // namespace mavu
