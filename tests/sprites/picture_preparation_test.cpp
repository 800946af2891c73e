// Preparing the pictures on several threads must leave every sprite exactly
// as loading them one after another does.
#include "sprites/picture_preparation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <jpeglib.h>
#include <random>
#include <span>

#include "platform/raster/palette.h"
#include "sprites/nuki_gata.h"
#include "support/clean_state.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu {
namespace {

using Sprites = std::vector<std::unique_ptr<TmavuMv>>;

// Random colours with white blocks, so masks have both values.
std::vector<Color> Pixels(int w, int h, unsigned seed, bool all_white = false) {
  std::mt19937 rng(seed);
  std::vector<Color> px(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < px.size(); ++i) {
    const bool white = all_white || (i / 8 + i / static_cast<std::size_t>(w) / 8) % 3 == 0;
    px[i] = white ? kWhite : rng() & 0xFFFFFF;
  }
  return px;
}

void WriteJpeg(const std::string& path, int w, int h, const std::vector<Color>& px) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(w), c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3, c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Color v = px[static_cast<std::size_t>(y) * w + x];
      row[x * 3] = v >> 16 & 0xFF, row[x * 3 + 1] = v >> 8 & 0xFF, row[x * 3 + 2] = v & 0xFF;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

class PreparePicturesTest : public test::CleanState {
 protected:
  void SetUp() override {
    const auto bmp = [&](const char* name, int w, int h, unsigned seed, bool white = false) {
      test::WriteFile(dir_.File(name), test::Bmp24(w, h, Pixels(w, h, seed, white)));
      return dir_.File(name);
    };
    const auto jpeg = [&](const char* name, int w, int h, unsigned seed) {
      WriteJpeg(dir_.File(name), w, h, Pixels(w, h, seed));
      return dir_.File(name);
    };
    test::WriteFile(dir_.File("text.jpg"), "no picture here");
    mkdir(dir_.File("folder.bmp").c_str(), 0700);
    names_ = {jpeg("a.jpg", 97, 61, 1),         bmp("b.bmp", 40, 30, 2),
              dir_.File("missing.jpg"),         dir_.File("text.jpg"),
              dir_.File("folder.bmp"),          bmp("white.bmp", 9, 7, 3, true),
              "",                               jpeg("c.jpg", 160, 120, 4),
              bmp("d.bmp", 33, 1, 5),           jpeg("e.jpg", 8, 200, 6)};
  }
  Sprites MakeSprites(std::size_t count) const {
    Sprites sprites;
    for (std::size_t i = 0; i < count; ++i) {
      sprites.push_back(std::make_unique<TmavuMv>());
      sprites.back()->Fname = names_[i % names_.size()];
    }
    return sprites;
  }

  test::TempDir dir_;
  std::vector<std::string> names_;
};

void ExpectSame(const Bitmap& got, const Bitmap& want, const std::string& what) {
  EXPECT_EQ(got.Format(), want.Format()) << what;
  EXPECT_EQ(got.Width(), want.Width()) << what;
  EXPECT_EQ(got.Height(), want.Height()) << what;
  EXPECT_TRUE(test::RawPixels(got) == test::RawPixels(want)) << what;
}

TEST_F(PreparePicturesTest, EveryThreadCountGivesWhatLoadingInOrderGives) {
  Palette palette = HalftonePalette();
  for (const std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
    // A palette not seen before, so its lookup table is built while the
    // pictures are converted on several threads.
    palette[1] = static_cast<Color>(flag + 1);
    SetDevicePalette(palette);
    const Sprites want = MakeSprites(names_.size());
    int loaded = 0;
    for (const auto& s : want)
      if (LoadPicture(flag, s->Fname, s->Image.get()) == 0)
        loaded += MakeMask(s->Image.get(), s->Mask.get()) == 0;
    ASSERT_EQ(loaded, 6);  // the four unreadable names fail
    for (unsigned threads : {1u, 2u, 3u, 10u, 0u}) {
      const Sprites got = MakeSprites(names_.size());
      PreparePictures(got, flag, threads);
      for (std::size_t i = 0; i < got.size(); ++i) {
        const std::string what = "flag " + std::to_string(flag) + ", " + std::to_string(threads) +
                                 " threads, " + got[i]->Fname;
        ExpectSame(*got[i]->Image, *want[i]->Image, what + " (image)");
        ExpectSame(*got[i]->Mask, *want[i]->Mask, what + " (mask)");
      }
    }
  }
}

// Memory is granted in index order from the files' headers, so the same
// pictures load on any number of threads: one that does not fit in what is
// left is refused like an unreadable file, and a smaller one after it may
// still fit.
TEST_F(PreparePicturesTest, TheMemoryBudgetRefusesInIndexOrder) {
  for (const std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{1}}) {
    std::vector<std::uint64_t> need;  // a, b, white, c, d and e are readable
    for (const std::string& name : names_) {
      const DecodeEstimate e = EstimateImageFile(name);
      need.push_back(e.ok ? PictureMemory(e, flag) : 0);
    }
    const struct {
      std::uint64_t budget;
      std::vector<bool> loaded;
    } cases[] = {
        {kNoMemoryLimit, {true, true, false, false, false, true, false, true, true, true}},
        // b, c and e do not fit in what a leaves; white and d do.
        {need[0] + need[5] + need[8], {true, false, false, false, false, true, false, false, true, false}},
        {0, std::vector<bool>(10, false)},
    };
    for (const auto& c : cases) {
      for (unsigned threads : {1u, 2u, 10u}) {
        const Sprites got = MakeSprites(names_.size());
        PreparePictures(got, flag, threads, c.budget);
        for (std::size_t i = 0; i < got.size(); ++i) {
          SCOPED_TRACE(testing::Message() << "budget " << c.budget << ", " << threads << " threads, "
                                          << got[i]->Fname);
          EXPECT_EQ(got[i]->Image->Width() > 0, c.loaded[i]);
          EXPECT_EQ(got[i]->Mask->Width(), got[i]->Image->Width());
        }
      }
    }
  }
}

DecodeResult RefuseD(const std::string& path, Bitmap& out, const DecodeLimits& limits) {
  if (path.ends_with("d.bmp")) return DecodeResult{false, path + ": damaged on purpose"};
  return DecodeImageFile(path, out, limits);
}

// Each picture that cannot be shown leaves one line on standard error with
// its number, its file and the reason: unreadable files, one refused for
// memory and one its decoder refuses. An entry without a file and the
// pictures that load leave none.
TEST_F(PreparePicturesTest, EachPictureNotShownGetsOneLineWithItsFileAndReason) {
  SetPictureDecoderForTesting(&RefuseD);
  std::uint64_t budget = 0;  // everything but c.jpg (index 7)
  for (std::size_t i : {0, 1, 5, 8, 9}) budget += PictureMemory(EstimateImageFile(names_[i]), 0);
  const Sprites got = MakeSprites(names_.size());
  testing::internal::CaptureStderr();
  PreparePictures(got, 0, 2, budget);
  const std::string lines = testing::internal::GetCapturedStderr();
  const std::string head = "Mavu32: picture ";
  const std::string want[] = {
      head + "3 is not shown: " + names_[2] + ": cannot open the file: No such file or directory\n",
      head + "4 is not shown: " + names_[3] + ": not a BMP or JPEG file\n",
      head + "5 is not shown: " + names_[4] + ": the path is a folder, not a file\n",
      head + "8 is not shown: " + names_[7] + ": the picture needs ",
      head + "9 is not shown: " + names_[8] + ": damaged on purpose\n",
  };
  std::size_t at = 0;
  for (const std::string& line : want) {
    const std::size_t found = lines.find(line, at);
    ASSERT_EQ(found, at) << lines;
    at = lines.find('\n', found) + 1;
  }
  EXPECT_EQ(at, lines.size()) << lines;
}

// The sprites given are prepared and no others: the saver hands over its
// first SpriteCount rows, which may be none at all.
TEST_F(PreparePicturesTest, PreparesTheSpritesGivenAndNoOthers) {
  // a, b, white, c, d and e are readable
  const bool readable[] = {true, true, false, false, false, true, false, true, true, true};
  for (const std::size_t given : {0u, 1u, 6u}) {
    const Sprites sprites = MakeSprites(names_.size());
    PreparePictures(std::span(sprites).first(given), 0, 4);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      SCOPED_TRACE(testing::Message() << given << " given, " << sprites[i]->Fname);
      EXPECT_EQ(sprites[i]->Image->Width() > 0, i < given && readable[i]);
      EXPECT_EQ(sprites[i]->Mask->Width(), sprites[i]->Image->Width());
    }
  }
}

// A failure that is not a file we cannot read (here a foreign exception from
// the decoder) ends the preparation as it would in order: the sprites before
// it keep their pictures, it and those after it stay empty.
DecodeResult ThrowOnC(const std::string& path, Bitmap& out, const DecodeLimits& limits) {
  if (path.ends_with("c.jpg")) throw 42;
  return DecodeImageFile(path, out, limits);
}

TEST_F(PreparePicturesTest, AnExceptionStopsTheHandOverAtItsSprite) {
  SetPictureDecoderForTesting(&ThrowOnC);
  const Sprites got = MakeSprites(names_.size());
  EXPECT_THROW(PreparePictures(got, 0, 4), int);
  // Of the sprites before c.jpg (index 7), a.jpg, b.bmp and white.bmp load.
  const bool loaded[] = {true, true, false, false, false, true, false, false, false, false};
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i]->Image->Width() > 0, loaded[i]) << got[i]->Fname;
    EXPECT_EQ(got[i]->Mask->Width(), got[i]->Image->Width()) << got[i]->Fname;
  }
}

}  // namespace
}  // namespace mavu
