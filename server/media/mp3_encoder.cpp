// LAME wrapper (see mp3_encoder.h). One encoder per call: LAME's global flags are not shared
// between threads, so uploads encoding at the same time do not interfere.
#include "server/media/mp3_encoder.h"

#include <lame.h>

#include <memory>

namespace jr::server {

std::optional<std::string> encode_mp3(const std::vector<int16_t>& pcm, const Mp3Options& o) {
  std::unique_ptr<lame_global_flags, decltype(&lame_close)> gf(lame_init(), &lame_close);
  if (!gf) return std::nullopt;
  lame_set_num_channels(gf.get(), 1);
  lame_set_mode(gf.get(), MONO);
  lame_set_in_samplerate(gf.get(), o.input_rate);
  lame_set_out_samplerate(gf.get(), 44100);
  lame_set_brate(gf.get(), o.kbps);
  lame_set_VBR(gf.get(), vbr_off);
  lame_set_quality(gf.get(), 5);
  lame_set_bWriteVbrTag(gf.get(), o.vbr_tag ? 1 : 0);
  if (lame_init_params(gf.get()) < 0) return std::nullopt;

  std::string out;
  constexpr size_t chunk = 8192;
  // LAME's worst case: 1.25 x samples + 7200 bytes.
  std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
  for (size_t i = 0; i < pcm.size(); i += chunk) {
    int n = static_cast<int>(std::min(chunk, pcm.size() - i));
    int w = lame_encode_buffer(gf.get(), pcm.data() + i, nullptr, n, buf.data(), static_cast<int>(buf.size()));
    if (w < 0) return std::nullopt;
    out.append(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(w));
  }
  int w = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
  if (w < 0) return std::nullopt;
  out.append(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(w));
  if (o.vbr_tag && out.size() > 0) {
    // The tag frame sits at the start; LAME fills it in after the flush.
    std::vector<unsigned char> tag(8192);
    size_t n = lame_get_lametag_frame(gf.get(), tag.data(), tag.size());
    if (n > 0 && n <= out.size()) out.replace(0, n, reinterpret_cast<char*>(tag.data()), n);
  }
  return out;
}

}  // namespace jr::server
