// Writes JPEG files in memory with libjpeg, for tests that need pictures of a
// given shape: a colour space, a progression, markers, hostile scan scripts.
#pragma once

#include <jpeglib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace mavu::test {

struct JpegWriter {
  // Called after libjpeg's defaults are set, before compression starts:
  // colour space, quality, sampling, scan script.
  std::function<void(jpeg_compress_struct&)> configure;
  // Called once compression has started, before the first row: markers.
  std::function<void(jpeg_compress_struct&)> started;
  // Fills row y: width × input components samples. Without it rows are grey.
  std::function<void(int y, JSAMPLE* row)> fill_row;
};

// A w x h picture fed as `channels` samples a pixel in colour space `in`.
inline std::string WriteJpeg(int w, int h, J_COLOR_SPACE in, int channels, const JpegWriter& writer) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = channels;
  c.in_color_space = in;
  jpeg_set_defaults(&c);
  if (writer.configure) writer.configure(c);
  jpeg_start_compress(&c, TRUE);
  if (writer.started) writer.started(c);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * static_cast<std::size_t>(channels), 128);
  while (c.next_scanline < c.image_height) {
    if (writer.fill_row) writer.fill_row(static_cast<int>(c.next_scanline), row.data());
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  std::free(buf);
  return out;
}

}  // namespace mavu::test
