// The settings as a value: the sound settings and the ten picture rows, as
// the settings file holds them. The saver builds its sprites from one; the
// settings dialog edits one and hands it back to be saved.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mavu {

inline constexpr int kMaxSprites = 10;

// The sound settings kept in the settings file's WAV section.
struct SSAVEDAT {
  std::int32_t SoundOn = 1;        // 1: sounds play; anything else: none
  std::int32_t SoundInterval = 15; // seconds between two sounds
  std::string SoundFolder;         // folder whose WAV files are played
  bool operator==(const SSAVEDAT&) const = default;
};

// What the settings keep of one picture: its file, and how it moves and is
// drawn. A row with an empty Fname names no picture.
struct PictureRow {
  std::string Fname;        // path of the picture file
  std::uint8_t Sp = 0;      // speed: 1 fast, anything else normal
  std::uint8_t MvType = 0;  // motion kind
  std::uint8_t Kasa = 1;    // overlay: 1 masked (pure white transparent), else opaque
  bool operator==(const PictureRow&) const = default;
};

struct Settings {
  SSAVEDAT SaveDat;
  std::array<PictureRow, kMaxSprites> SpriteTable{};

  // The number of leading rows that name a picture: the pictures the saver
  // animates. Rows behind the first empty one are kept but not animated.
  std::int32_t SpriteCount() const;

  bool operator==(const Settings&) const = default;
};

}  // namespace mavu
