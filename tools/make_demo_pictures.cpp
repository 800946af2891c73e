// Draws the demo pictures into a folder: shapes on a pure white background
// (white is what the saver makes transparent) as BMP files, and a small
// landscape as a JPEG. Everything is drawn here, so the demo needs no
// pictures from elsewhere.
#include <cmath>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// WriteJpeg hands an array of these to libjpeg as plain bytes, so the members have to stay three
// single bytes in the order r, g, b.
struct Rgb { std::uint8_t r, g, b; };

struct Picture {
  int w, h;
  std::vector<Rgb> px;
  Picture(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), Rgb{255, 255, 255}) {}
  Rgb& at(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
  // Paints every pixel for which `inside` holds with `colour(x, y)`.
  void Paint(const std::function<bool(double, double)>& inside,
             const std::function<Rgb(int, int)>& colour) {
    // Shapes are tested at the pixel's centre, while colours get its whole-number position. A
    // later call overwrites an earlier one, so pictures are painted from back to front.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x + 0.5, y + 0.5)) at(x, y) = colour(x, y);
  }
};

// Stops at 254 so that a computed colour can never be the pure white 255, 255, 255 that the saver
// makes transparent.
std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 254 ? 254 : v); }

bool WriteBmp(const Picture& p, const std::string& path) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 150 gives 450 bytes of pixels, and
  // (450 + 3) & ~3 makes 452. The two extra bytes stay zero in `line`.
  const int row = (p.w * 3 + 3) & ~3;
  const std::uint32_t data = static_cast<std::uint32_t>(row * p.h), size = 54 + data;
  std::uint8_t header[54] = {'B', 'M'};
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(p.w));
  put32(22, static_cast<std::uint32_t>(p.h));
  header[26] = 1;
  header[28] = 24;
  put32(34, data);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(header, 1, sizeof header, f);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(row), 0);
  // A positive height in the header means the bottom row is stored first.
  for (int y = p.h - 1; y >= 0; --y) {
    for (int x = 0; x < p.w; ++x) {
      const Rgb& c = p.px[static_cast<std::size_t>(y * p.w + x)];
      line[static_cast<std::size_t>(x * 3)] = c.b;
      line[static_cast<std::size_t>(x * 3 + 1)] = c.g;
      line[static_cast<std::size_t>(x * 3 + 2)] = c.r;
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0;
}

bool WriteJpeg(const Picture& p, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The order matters: the error handler is set before the compressor is created, the colour space
  // before jpeg_set_defaults, which reads it, and the quality after that call, as the defaults
  // would overwrite it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(p.w);
  c.image_height = static_cast<JDIMENSION>(p.h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines moves next_scanline on, which is what ends the loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<Rgb*>(&p.px[c.next_scanline * static_cast<std::size_t>(p.w)]));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(f) == 0;
}

Picture Ball() {
  Picture p(160, 160);
  p.Paint([](double x, double y) { return std::hypot(x - 80, y - 80) < 72; },
          [](int x, int y) {
            // Full light falls at (55, 55), up and left of the middle. At the centre (80, 80) the
            // distance is about 35.4, so light is about 0.764 and red 60 + 190 * 0.764, about 205.
            const double light = 1.0 - std::hypot(x - 55, y - 55) / 150.0;
            return Rgb{Clamp(60 + 190 * light), Clamp(30 + 60 * light), Clamp(20 + 30 * light)};
          });
  return p;
}

Picture Star() {
  Picture p(180, 172);
  p.Paint([](double x, double y) {
            const double a = std::atan2(y - 95, x - 90), r = std::hypot(x - 90, y - 95);
            // The absolute cosine of 2.5 * a repeats every 72 degrees, which gives five points;
            // the added phase turns one straight up, where the radius reaches 45 + 40 = 85. The
            // cube narrows the points.
            const double edge = 45 + 40 * std::pow(std::fabs(std::cos(2.5 * a + 1.5708 * 2.5)), 3);
            return r < edge;
          },
          [](int, int y) { return Rgb{250, Clamp(200 - y / 3.0), 20}; });
  return p;
}

Picture Heart() {
  Picture p(150, 150);
  p.Paint([](double x, double y) {
            // y grows downwards on the picture, so v is flipped to set the heart upright.
            const double u = (x - 75) / 60.0, v = (80 - y) / 60.0;
            const double t = u * u + v * v - 1;
            return t * t * t - u * u * v * v * v < 0;
          },
          [](int x, int) { return Rgb{Clamp(230 - x / 4.0), 40, 90}; });
  return p;
}

Picture Flower() {
  Picture p(170, 170);
  p.Paint([](double x, double y) {
            const double a = std::atan2(y - 85, x - 85), r = std::hypot(x - 85, y - 85);
            // Six petals, as the absolute cosine of 3 * a peaks every 60 degrees; the radius runs
            // from 40 to 78.
            return r < 40 + 38 * std::fabs(std::cos(3 * a));
          },
          [](int, int) { return Rgb{170, 90, 220}; });
  p.Paint([](double x, double y) { return std::hypot(x - 85, y - 85) < 22; },
          [](int, int) { return Rgb{250, 210, 40}; });
  return p;
}

Picture Smile() {
  Picture p(140, 140);
  p.Paint([](double x, double y) { return std::hypot(x - 70, y - 70) < 64; },
          [](int, int) { return Rgb{255, 220, 60}; });
  for (int eye : {48, 92})
    p.Paint([eye](double x, double y) { return std::hypot(x - eye, y - 55) < 9; },
            [](int, int) { return Rgb{40, 30, 20}; });
  p.Paint([](double x, double y) {
            const double r = std::hypot(x - 70, y - 72);
            return y > 80 && r > 30 && r < 38;
          },
          [](int, int) { return Rgb{40, 30, 20}; });
  return p;
}

// An opaque picture: sky, sun, hills.
Picture Landscape() {
  Picture p(240, 160);
  // Covers every pixel first, so no white is left.
  p.Paint([](double, double) { return true; },
          [](int, int y) { return Rgb{Clamp(90 + y), Clamp(150 + y / 2.0), 240}; });
  p.Paint([](double x, double y) { return std::hypot(x - 180, y - 45) < 22; },
          [](int, int) { return Rgb{252, 230, 120}; });
  p.Paint([](double x, double y) { return y > 110 + 18 * std::sin(x / 30.0); },
          [](int x, int y) { return Rgb{Clamp(40 + x / 8.0), Clamp(150 - y / 4.0), 60}; });
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_pictures FOLDER\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  // The chain stops at the first picture that fails, so later ones are not drawn. The folder has
  // to exist: fopen does not create it.
  bool ok = WriteBmp(Ball(), dir + "ball.bmp") && WriteBmp(Star(), dir + "star.bmp") &&
            WriteBmp(Heart(), dir + "heart.bmp") && WriteBmp(Flower(), dir + "flower.bmp") &&
            WriteJpeg(Smile(), dir + "smile.jpg") && WriteJpeg(Landscape(), dir + "landscape.jpg");
  if (!ok) std::fprintf(stderr, "make_demo_pictures: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
