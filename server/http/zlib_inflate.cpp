// Capped zlib inflate (see zlib_inflate.h). Grows the output in steps and stops as soon as the
// stream would pass the cap, without inflating the rest.
#include "server/http/zlib_inflate.h"

#include <zlib.h>

#include <algorithm>

namespace jr::server {

InflateResult inflate_capped(std::string_view compressed, size_t cap) {
  InflateResult r;
  // A zlib header: CM = 8, window <= 32K, and the check bits (RFC 1950 section 2.2).
  if (compressed.size() < 2) {
    r.status = InflateStatus::not_zlib;
    return r;
  }
  unsigned char cmf = static_cast<unsigned char>(compressed[0]), flg = static_cast<unsigned char>(compressed[1]);
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0) {
    r.status = InflateStatus::not_zlib;
    return r;
  }
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    r.status = InflateStatus::corrupt;
    return r;
  }
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());
  size_t step = std::min<size_t>(cap + 1, std::max<size_t>(compressed.size() * 4, 1 << 16));
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (r.data.size() == zs.total_out) {
      // Room for one byte over the cap, so a stream that passes it is seen.
      size_t want = std::min(cap + 1, r.data.size() + step);
      if (want == r.data.size()) {
        r.status = InflateStatus::too_large;
        break;
      }
      r.data.resize(want);
      step *= 2;
    }
    zs.next_out = reinterpret_cast<Bytef*>(r.data.data() + zs.total_out);
    zs.avail_out = static_cast<uInt>(r.data.size() - zs.total_out);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (zs.total_out > cap) {
      r.status = InflateStatus::too_large;
      break;
    }
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
      r.status = InflateStatus::truncated;
      break;
    }
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      r.status = InflateStatus::corrupt;
      break;
    }
  }
  if (r.status == InflateStatus::ok && zs.avail_in != 0) r.status = InflateStatus::trailing_data;
  size_t produced = zs.total_out;
  inflateEnd(&zs);
  if (r.status != InflateStatus::ok)
    r.data.clear();
  else
    r.data.resize(produced);
  return r;
}

}  // namespace jr::server
