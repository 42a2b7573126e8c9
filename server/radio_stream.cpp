// Builds the radio loop (see radio_stream.h): a four-chord arpeggio with a soft bass, written
// for this project, synthesised sample by sample and encoded with LAME.
#include "server/radio_stream.h"

#include <cmath>
#include <vector>

#include "server/mp3_encoder.h"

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

}  // namespace jr::server
