// Builds the radio loop (see radio_stream.h): a four-chord arpeggio with a soft bass, written
// for this project, synthesised sample by sample and encoded with LAME.
#include "server/radio/radio_stream.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "server/media/mp3_encoder.h"

namespace jr::server {

RadioLoop make_radio_loop() {
  const double kPi = 3.14159265358979323846;
  // C, A minor, F, G: root notes and the arpeggio's semitone steps above them.
  const double roots[4] = {130.81, 110.00, 87.31, 98.00};
  const int steps_major[4] = {0, 4, 7, 12}, steps_minor[4] = {0, 3, 7, 12};
  constexpr int rate = 44100, note_len = rate / 4;  // eighth notes at 120 bpm
  std::vector<int16_t> pcm;
  for (int chord = 0; chord < 4; ++chord) {
    const int* steps = chord == 1 ? steps_minor : steps_major;
    for (int note = 0; note < 8; ++note) {
      double f = roots[chord] * 2 * std::pow(2.0, steps[note % 4] / 12.0);
      for (int i = 0; i < note_len; ++i) {
        double t = static_cast<double>(i) / rate;
        double env = std::exp(-4.0 * t);
        double tone = std::sin(2 * kPi * f * t) * env * 0.5 + std::sin(2 * kPi * roots[chord] * t) * 0.2;
        pcm.push_back(static_cast<int16_t>(tone * 20000));
      }
    }
  }
  RadioLoop loop;
  Mp3Options o;
  o.kbps = loop.kbps;
  o.vbr_tag = false;
  if (auto mp3 = encode_mp3(pcm, o)) loop.mp3 = std::move(*mp3);
  return loop;
}

std::vector<size_t> mp3_frame_sizes(std::string_view mp3) {
  // Bit rates (kbit/s) of layer III by MPEG-1 / MPEG-2 and 2.5, and sample rates by version.
  static const int kRateV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRateV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  static const int kSampleRate[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  std::vector<size_t> sizes;
  size_t at = 0;
  while (at < mp3.size()) {
    if (mp3.size() - at < 4) return {};
    auto b = [&](size_t i) { return static_cast<unsigned char>(mp3[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0 || ((b(1) >> 1) & 3) != 1) return {};  // sync, layer III
    int version = (b(1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int rate_index = b(2) >> 4, sr_index = (b(2) >> 2) & 3, padding = (b(2) >> 1) & 1;
    if (version == 1 || sr_index == 3) return {};
    int row = version == 3 ? 0 : version == 2 ? 1 : 2;
    int kbps = version == 3 ? kRateV1[rate_index] : kRateV2[rate_index];
    if (kbps == 0) return {};
    size_t size = static_cast<size_t>((version == 3 ? 144000 : 72000) * kbps / kSampleRate[row][sr_index] + padding);
    if (size < 4 || size > mp3.size() - at) return {};
    sizes.push_back(size);
    at += size;
  }
  return sizes;
}

std::string http_chunk(std::string_view data) {
  char head[24];
  int n = std::snprintf(head, sizeof head, "%zx\r\n", data.size());
  std::string out;
  out.reserve(static_cast<size_t>(n) + data.size() + 2);
  out.append(head, static_cast<size_t>(n));
  out.append(data);
  out.append("\r\n");
  return out;
}

}  // namespace jr::server
