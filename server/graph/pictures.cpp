// Picture drawing and JPEG encoding with libjpeg (see pictures.h): a head-and-shoulders
// silhouette over a coloured background, all computed per pixel.
#include "server/graph/pictures.h"

#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace jr::server {

namespace {

// Paints a 100 x 100 silhouette into a packed buffer of three bytes a pixel, row by row, and
// compresses it to JPEG in memory. Both public pictures take this path and differ only in their
// two colours. A profile picture's colours come from a hash of the user id, so one id gives the
// same colours each time with nothing stored.
struct Rgb {
  uint8_t r, g, b;
};

std::string encode_jpeg(const std::vector<uint8_t>& rgb, int w, int h) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after,
  // or the defaults would replace it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * w * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // mem and size are final only after jpeg_finish_compress. The buffer belongs to the caller, and
  // destroying cinfo does not release it, hence the free.
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&cinfo);
  free(mem);
  return out;
}

std::string silhouette(Rgb back, Rgb fore) {
  constexpr int n = 100;
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 3);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      double dx = x - 50.0, hy = y - 38.0, by = y - 100.0;
      bool head = dx * dx + hy * hy < 18.0 * 18.0;
      // The ellipse is centred on the bottom edge, so only its upper half shows as shoulders. In
      // the middle column rows 56 to 64 stay background between head and body.
      bool body = dx * dx / (38.0 * 38.0) + by * by / (36.0 * 36.0) < 1.0;
      Rgb c = head || body ? fore : back;
      size_t i = (static_cast<size_t>(y) * n + x) * 3;
      px[i] = c.r;
      px[i + 1] = c.g;
      px[i + 2] = c.b;
    }
  }
  return encode_jpeg(px, n, n);
}

}  // namespace

std::string profile_picture_jpeg(std::string_view user_id) {
  uint32_t h = 2166136261u;
  // FNV-1a over the id's bytes; the unsigned product wraps at 32 bits by design.
  for (unsigned char c : user_id) h = (h ^ c) * 16777619u;
  Rgb back{static_cast<uint8_t>(60 + (h & 0x7F)), static_cast<uint8_t>(60 + ((h >> 8) & 0x7F)),
           static_cast<uint8_t>(60 + ((h >> 16) & 0x7F))};
  // Background channels lie in 60 to 187, so adding 60 gives at most 247 and cannot wrap a byte.
  Rgb fore{static_cast<uint8_t>(back.r + 60), static_cast<uint8_t>(back.g + 60), static_cast<uint8_t>(back.b + 60)};
  return silhouette(back, fore);
}

std::string anonymous_picture_jpeg() {
  return silhouette({200, 200, 200}, {140, 140, 140});
}

}  // namespace jr::server
