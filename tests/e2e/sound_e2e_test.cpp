// The background sound of the real saver, heard through SDL's disk driver:
// the played samples land in a file the test reads back.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "platform/runtime/random.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

using test::TempDir;
using test::WriteFile;

constexpr int kRate = 44100;
constexpr int kSoundFrames = kRate / 5;  // 200 ms

void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
}

// 16-bit stereo PCM at the device's rate holding one constant level, so each
// file is recognised by its level in the output.
std::string LevelWav(std::int16_t level) {
  std::string data;
  for (int i = 0; i < 2 * kSoundFrames; ++i) Put(data, static_cast<std::uint16_t>(level), 2);
  std::string w = "RIFF";
  Put(w, static_cast<std::uint32_t>(36 + data.size()), 4);
  w += "WAVEfmt ";
  for (std::uint32_t v : {16u, 1u, 2u}) Put(w, v, v == 16 ? 4 : 2);
  Put(w, kRate, 4);
  Put(w, kRate * 4, 4);
  Put(w, 4, 2);
  Put(w, 16, 2);
  w += "data";
  Put(w, static_cast<std::uint32_t>(data.size()), 4);
  return w + data;
}

struct LevelRun {
  std::int16_t level;
  std::size_t start, frames;
};

// The stretches of equal, non-silent left samples in the disk driver's output.
std::vector<LevelRun> Runs(const std::string& path) {
  const std::string raw = test::ReadFile(path);
  std::vector<std::int16_t> s(raw.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), raw.data(), s.size() * 2);
  std::vector<LevelRun> runs;
  for (std::size_t f = 0; 2 * f + 1 < s.size(); ++f) {
    const std::int16_t v = s[2 * f];
    if (v == 0) continue;
    if (!runs.empty() && runs.back().level == v && runs.back().start + runs.back().frames == f)
      ++runs.back().frames;
    else
      runs.push_back({v, f, 1});
  }
  return runs;
}

class SoundE2eTest : public ::testing::Test {
 protected:
  // A saver whose sound folder holds a.wav, b.wav and c.wav at levels 1000,
  // 2000 and 3000, playing one every second.
  std::unique_ptr<Process> StartSaver() {
    const std::string folder = dir.File("sounds/");
    std::filesystem::create_directory(folder);
    for (int i = 0; i < 3; ++i)
      WriteFile(folder + std::string(1, static_cast<char>('a' + i)) + ".wav", LevelWav(levels[i]));
    WriteFile(dir.File("mavu32.Ini"), "[WAV]\nPath=" + folder + "\nKan=1\nAriNasi=1\n");
    auto p = x.Start({exe, "/s"}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", out}});
    EXPECT_NE(x.WaitForClass("TfrMavu"), 0u) << p->Output();
    return p;
  }
  bool WaitForRuns(std::size_t n) {
    return WaitUntil([&] {
      const auto runs = Runs(out);
      return runs.size() > n || (runs.size() == n && runs.back().frames == kSoundFrames);
    }, 8s);
  }

  const std::int16_t levels[3] = {1000, 2000, 3000};
  Xvfb x;
  TempDir dir;
  std::string exe = InstallMavu(dir.path());
  std::string out = dir.File("audio.raw");
};

// With no pictures nothing else draws, so the ticks take the first draws of
// the shared source: a, a, c. Each sound plays whole, one second apart.
TEST_F(SoundE2eTest, PlaysTheDrawnFileEverySecond) {
  auto p = StartSaver();
  ASSERT_TRUE(WaitForRuns(3)) << p->Output();
  x.Xdotool({"key", "a"});
  EXPECT_EQ(p->Wait(3s), 0) << "the saver must end at once with its sound device open";
  const std::vector<LevelRun> runs = Runs(out);
  ASSERT_GE(runs.size(), 3u);
  LcgRandom fresh;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].level, levels[fresh.Int(3)]);
    EXPECT_EQ(runs[i].frames, static_cast<std::size_t>(kSoundFrames));
    if (i > 0) {
      // The disk writer never runs ahead of the clock but falls behind it on
      // a busy machine, so a second between the sounds comes out as 44100
      // samples or fewer: half a second or two seconds are still told apart.
      const auto apart = static_cast<double>(runs[i].start - runs[i - 1].start);
      EXPECT_LE(apart, kRate * 1.1);
      EXPECT_GT(apart, kRate * 0.55);
    }
  }
}

// The sound output leaves SIGTERM, the screen-saver daemon's way of ending a
// saver, to its default action.
TEST_F(SoundE2eTest, SigtermEndsTheSaverWhileSoundIsOn) {
  auto p = StartSaver();
  ASSERT_TRUE(WaitForRuns(1)) << p->Output();
  p->Signal(SIGTERM);
  EXPECT_TRUE(p->Wait(2s).has_value());
}

}  // namespace
}  // namespace mavu::e2e
