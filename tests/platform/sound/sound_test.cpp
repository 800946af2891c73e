/*
 * Plays generated WAV files through the SDL backend and checks the samples that come out. Helpers
 * build a file in memory from a tone or a constant level; the fixture points SDL's disk driver at
 * a raw file in a temporary folder, and the tests poll that file while the device writes it, then
 * read it again once the backend is destroyed. The driver is chosen through environment variables,
 * which have to be set before the first sound opens the device. Further tests call the WAV decoder
 * and the file reader directly, without a device, and the last one swaps in a recording backend.
 */
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/sound.h"
#include "platform/sound/sound_sdl.h"
#include "support/clean_state.h"
#include "support/test_support.h"

namespace mavu {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr int kRate = 44100;
constexpr int kFrames = 2205;  // 50 ms

// The test tone: a 441 Hz cosine at half scale, so its first sample is loud.
double Tone(int i) { return 0.5 * std::cos(2 * M_PI * 441.0 * i / kRate); }

// Appends the low bytes of a value, least significant first, as WAV wants them whatever the host's
// byte order. Widening to 64 bits extends the sign, so a negative sample keeps its two's
// complement form when fewer bytes are asked for: -2 in 3 bytes is FE FF FF.
template <typename T>
void Put(std::string& out, T value, int bytes = sizeof(T)) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * b)) & 0xFF));
}

std::string Wav(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, const std::string& data,
                std::uint32_t rate = kRate) {
  std::string w = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, plus the samples. The whole header is thus 44 bytes.
  Put<std::uint32_t>(w, static_cast<std::uint32_t>(36 + data.size()));
  w += "WAVEfmt ";
  Put<std::uint32_t>(w, 16);
  Put(w, tag);
  Put(w, channels);
  Put(w, rate);
  Put<std::uint32_t>(w, rate * channels * bits / 8);
  Put<std::uint16_t>(w, static_cast<std::uint16_t>(channels * bits / 8));
  Put(w, bits);
  w += "data";
  Put<std::uint32_t>(w, static_cast<std::uint32_t>(data.size()));
  return w + data;
}

// The tone in one of the formats the loader reads itself.
std::string ToneWav(const std::string& kind) {
  std::string d;
  for (int i = 0; i < kFrames; ++i) {
    const double s = Tone(i);
    if (kind == "pcm16") {  // stereo: left the tone, right its negation
      Put(d, static_cast<std::int16_t>(std::lround(s * 32767)));
      Put(d, static_cast<std::int16_t>(std::lround(-s * 32767)));
    } else if (kind == "pcm8") {
      // 8-bit WAV samples are unsigned with silence at 128, so the first tone sample, 0.5 * 127
      // rounded to 64, is stored as 192.
      Put(d, static_cast<std::uint8_t>(128 + std::lround(s * 127)));
    } else if (kind == "pcm24") {
      Put(d, static_cast<std::int32_t>(std::lround(s * 8388607)), 3);
    } else if (kind == "pcm32") {
      Put(d, static_cast<std::int32_t>(std::lround(s * 2147483647.0)));
    } else {  // float
      float f = static_cast<float>(s);
      std::uint32_t bits;
      // Put shifts integers, so the float's bit pattern is copied into one first; converting the
      // value itself would lose the fraction.
      std::memcpy(&bits, &f, sizeof bits);
      Put(d, bits);
    }
  }
  if (kind == "pcm16") return Wav(1, 2, 16, d);
  if (kind == "pcm8") return Wav(1, 1, 8, d);
  if (kind == "pcm24") return Wav(1, 1, 24, d);
  if (kind == "pcm32") return Wav(1, 1, 32, d);
  return Wav(3, 1, 32, d);
}

std::vector<std::int16_t> ReadSamples(const std::string& path) {
  const std::string raw = ReadFile(path);
  // The device may still be writing the file, so an odd last byte is dropped by the division.
  std::vector<std::int16_t> s(raw.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), raw.data(), s.size() * 2);  // an empty vector has no data
  return s;
}

std::size_t FirstLoudFrame(const std::vector<std::int16_t>& s) {
  // Steps over left and right pairs and returns a frame index, not a sample index: {0, 0, 0, 5}
  // gives 1. SIZE_MAX means that no frame was loud.
  for (std::size_t f = 0; f + 1 < s.size(); f += 2)
    if (s[f] != 0 || s[f + 1] != 0) return f / 2;
  return SIZE_MAX;
}

// Pearson correlation of the left channel from `start` with the tone.
double CorrelationWithTone(const std::vector<std::int16_t>& s, std::size_t start) {
  // The caller must make sure that kFrames frames follow the start, since the samples are read
  // without a bounds check. Correlation ignores scale and offset, so a 16-bit sample can be
  // compared directly with a tone between -0.5 and 0.5.
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  const int n = kFrames;
  for (int i = 0; i < n; ++i) {
    const double x = Tone(i), y = s[2 * (start + static_cast<std::size_t>(i))];
    sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
  }
  return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

// Sounds go to a file through SDL's disk driver, at the device's own pace.
class DiskSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  // Waits until the output holds `frames` frames after its first loud one.
  std::vector<std::int16_t> WaitForOutput(std::size_t frames) {
    // After ten seconds the wait gives up and returns whatever there is, so a silent device fails
    // the caller's checks and does not hang the run.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::int16_t> s;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      s = ReadSamples(out_);
      const std::size_t first = FirstLoudFrame(s);
      if (first != SIZE_MAX && s.size() / 2 >= first + frames) break;
    } while (std::chrono::steady_clock::now() < give_up);
    return s;
  }
  // Waits until the output holds at least `frames` frames, loud or not.
  std::size_t WaitForFrames(std::size_t frames) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t have = 0;
    while ((have = ReadSamples(out_).size() / 2) < frames && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return have;
  }
  // The output path is built from the folder, so the folder has to be declared first; it is also
  // destroyed last.
  TempDir dir_;
  std::string out_ = dir_.File("out.raw");
};

class DiskSoundFormatTest : public DiskSoundTest, public ::testing::WithParamInterface<std::string> {};

// A tone in each format comes out as the same tone in the device's format.
TEST_P(DiskSoundFormatTest, PlaysTheFilesSamples) {
  const std::string kind = GetParam();
  const std::string wav = dir_.File("tone.wav");
  if (kind == "ima-adpcm" || kind == "ms-adpcm") {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    const std::string pcm = dir_.File("tone16.wav");
    WriteFile(pcm, ToneWav("pcm16"));
    // Only the left channel is kept: the right one is its negation, and mixing the two would
    // cancel the tone to silence.
    const std::string cmd = "sox -q '" + pcm + "' -e " + kind + " '" + wav + "' remix 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  } else {
    WriteFile(wav, ToneWav(kind));
  }
  {
    SdlSoundBackend backend;
    backend.PlayAsync(wav);
    ASSERT_EQ(backend.state(), SdlSoundBackend::State::kOpen);
    WaitForOutput(kFrames + 2048);
  }  // closing the device flushes the output
  const std::vector<std::int16_t> s = ReadSamples(out_);
  const std::size_t first = FirstLoudFrame(s);
  ASSERT_NE(first, SIZE_MAX) << "nothing was played";
  ASSERT_GE(s.size() / 2, first + kFrames);
  if (kind == "pcm16") {  // same format as the device: the very samples
    // Skips the 44-byte header, leaving 2205 frames of 4 bytes, 8820 bytes to compare.
    const std::string data = ToneWav(kind).substr(44);
    EXPECT_EQ(std::memcmp(&s[2 * first], data.data(), data.size()), 0);
  }
  // ADPCM is lossy, so it is held to a looser match than the formats that differ from the device's
  // only by rounding.
  EXPECT_GT(CorrelationWithTone(s, first), kind.ends_with("adpcm") ? 0.95 : 0.999);
}

INSTANTIATE_TEST_SUITE_P(Formats, DiskSoundFormatTest,
                         ::testing::Values("pcm16", "pcm8", "pcm24", "pcm32", "float", "ima-adpcm",
                                           "ms-adpcm"));

// A constant level for `frames` stereo frames, as 16-bit PCM.
std::string LevelWav(std::int16_t level, int frames) {
  std::string d;
  for (int i = 0; i < 2 * frames; ++i) Put(d, level);
  return Wav(1, 2, 16, d);
}

TEST_F(DiskSoundTest, NewSoundCutsOffTheOneStillPlaying) {
  // Two seconds against 50 ms, at opposite levels, so each output sample shows which sound it came
  // from.
  WriteFile(dir_.File("long.wav"), LevelWav(8000, 2 * kRate));
  WriteFile(dir_.File("short.wav"), LevelWav(-8000, kFrames));
  {
    SdlSoundBackend backend;
    backend.PlayAsync(dir_.File("long.wav"));
    // The long sound must really be coming out before the second one starts, or there would be
    // nothing to cut off.
    WaitForOutput(4096);
    backend.PlayAsync(dir_.File("short.wav"));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::int16_t> s;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      s = ReadSamples(out_);
    } while (std::count(s.begin(), s.end(), -8000) < 2 * kFrames &&
             std::chrono::steady_clock::now() < give_up);
  }
  const std::vector<std::int16_t> s = ReadSamples(out_);
  const auto first_short = std::find(s.begin(), s.end(), -8000);
  ASSERT_NE(first_short, s.end());
  // Counts samples, two to a frame: 4410 means the short sound came out whole and just once.
  EXPECT_EQ(std::count(s.begin(), s.end(), -8000), 2 * kFrames);
  EXPECT_EQ(std::count(first_short, s.end(), 8000), 0) << "the long sound went on";
  // 44100 samples are half a second of stereo, a quarter of the long sound's 176400.
  EXPECT_LT(std::count(s.begin(), s.end(), 8000), kRate) << "the long sound was not cut";
}

TEST_F(DiskSoundTest, UnplayableFilesAreSilence) {
  WriteFile(dir_.File("junk.wav"), "RIFF\x10\0\0\0WAVEjunkjunkjunk");
  WriteFile(dir_.File("empty.wav"), "");
  std::filesystem::create_directory(dir_.File("folder.wav"));
  ASSERT_EQ(mkfifo(dir_.File("pipe.wav").c_str(), 0600), 0);  // must not wait for a writer
  {
    SdlSoundBackend backend;
    for (const char* name : {"junk.wav", "empty.wav", "folder.wav", "pipe.wav", "missing.wav"})
      backend.PlayAsync(dir_.File(name));
    // The device opens although none of the files can be played: a bad file does not count as a
    // missing device.
    EXPECT_EQ(backend.state(), SdlSoundBackend::State::kOpen);
    // Whatever the files put in the queue is out once the device has written
    // several buffers more than it had written by now.
    const std::size_t later = ReadSamples(out_).size() / 2 + 8 * 1024;
    EXPECT_GE(WaitForFrames(later), later);
  }
  const std::vector<std::int16_t> s = ReadSamples(out_);
  EXPECT_EQ(FirstLoudFrame(s), SIZE_MAX);
}

// SDL starts only with the first sound, leaves SIGTERM to the program, and
// stops with the backend.
TEST_F(DiskSoundTest, StartsLateKeepsSignalsAndEndsClean) {
  WriteFile(dir_.File("tone.wav"), ToneWav("pcm16"));
  {
    SdlSoundBackend backend;
    // Creating the backend alone must not start SDL; the first PlayAsync does.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    backend.PlayAsync(dir_.File("tone.wav"));
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    for (int sig : {SIGTERM, SIGINT}) {
      struct sigaction action;
      ASSERT_EQ(sigaction(sig, nullptr, &action), 0);
      EXPECT_EQ(action.sa_handler, SIG_DFL) << sig;
    }
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Without a device every sound is silence, at once, and the device is not
// sought again: once the output's folder appears, still nothing is written.
TEST_F(DiskSoundTest, NoDeviceMeansSilenceForever) {
  const std::string later = dir_.File("later/");
  // Replaces the path from SetUp with one in a folder that does not exist yet, so the disk driver
  // cannot create its file and opening the device fails.
  setenv("SDL_DISKAUDIOFILE", (later + "out.raw").c_str(), 1);
  WriteFile(dir_.File("tone.wav"), ToneWav("pcm16"));
  SdlSoundBackend backend;
  backend.PlayAsync(dir_.File("tone.wav"));
  EXPECT_EQ(backend.state(), SdlSoundBackend::State::kNoDevice);
  std::filesystem::create_directory(later);
  backend.PlayAsync(dir_.File("tone.wav"));
  EXPECT_EQ(backend.state(), SdlSoundBackend::State::kNoDevice);
  EXPECT_FALSE(std::filesystem::exists(later + "out.raw"));
}

TEST(SoundDriver, MissingOrMuteDriverIsSilentWithoutError) {
  TempDir dir;
  WriteFile(dir.File("tone.wav"), ToneWav("pcm16"));
  struct Case { const char* driver; SdlSoundBackend::State state; };
  for (const Case& c : {Case{"no-such-driver", SdlSoundBackend::State::kNoDevice},
                        Case{"dummy", SdlSoundBackend::State::kOpen}}) {
    // There is no fixture here, so the test sets the driver itself, before the backend that reads
    // it plays anything, and clears it at the end.
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    SdlSoundBackend backend;
    backend.PlayAsync(dir.File("tone.wav"));
    // A second sound must leave the state as it was, both after a failed opening and on an open
    // device.
    backend.PlayAsync(dir.File("tone.wav"));
    EXPECT_EQ(backend.state(), c.state) << c.driver;
  }
  unsetenv("SDL_AUDIODRIVER");
}

// The output format the decoder converts to: 16-bit stereo, so 4 bytes a frame. The other fields
// stay zero.
const SDL_AudioSpec kDevice = [] {
  SDL_AudioSpec d{};
  d.freq = kRate;
  d.format = AUDIO_S16SYS;
  d.channels = 2;
  return d;
}();

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(DecodeWav, RefusesWhatWouldBeTooBigOnceConverted) {
  // 4000 frames at 1 Hz become 4000 * 44100 stereo frames: 705 MB.
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(DecodeWav(Bytes(Wav(1, 1, 8, std::string(4000, '\x90'), 1)), kDevice, out));
  EXPECT_TRUE(out.empty());
  // The same bytes at the device's rate are fine.
  EXPECT_TRUE(DecodeWav(Bytes(Wav(1, 1, 8, std::string(4000, '\x90'))), kDevice, out));
  // Each one-byte mono frame becomes one 4-byte stereo frame, 16000 bytes in all.
  EXPECT_EQ(out.size(), 4000u * 4);
}

TEST(DecodeWav, RefusesMalformedData) {
  const std::string good = ToneWav("pcm16");
  // In order: no data, a bare tag, a header cut off inside its format chunk, no channels, a rate
  // of zero and a format tag that is refused.
  for (const std::string& bad : {std::string(), std::string("RIFF"), good.substr(0, 30),
                                 Wav(1, 0, 16, "abcd"), Wav(1, 1, 16, "abcd", 0), Wav(0x55, 1, 16, "abcd")}) {
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(DecodeWav(Bytes(bad), kDevice, out)) << bad.size();
  }
}

TEST(ReadSoundFile, ReadsOnlySmallRegularFiles) {
  TempDir dir;
  WriteFile(dir.File("small"), "0123456789");
  // Opening a pipe for reading normally blocks until a writer comes, so a reader that did not
  // guard against this would hang the test.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(ReadSoundFile(dir.File("small"), 10, out));
  EXPECT_EQ(out, Bytes("0123456789"));
  // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
  EXPECT_FALSE(ReadSoundFile(dir.File("small"), 9, out));
  EXPECT_FALSE(ReadSoundFile(dir.File("pipe"), 10, out));
  EXPECT_FALSE(ReadSoundFile(dir.path(), 10, out));
  EXPECT_FALSE(ReadSoundFile(dir.File("missing"), 10, out));
}

// Notes the paths it is given and plays nothing, so the test needs no audio device.
class Recorder : public SoundBackend {
 public:
  void PlayAsync(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

using PlaySoundAsyncTest = test::CleanState;

TEST_F(PlaySoundAsyncTest, GoesToTheReplacedBackend) {
  Recorder recorder;
  SetSoundBackend(&recorder);
  PlaySoundAsync("a.wav");
  EXPECT_EQ(recorder.played, std::vector<std::string>{"a.wav"});
}

}  // namespace
}  // namespace mavu
