// Makes the app's four background loops (assets/loops/backgr1..4.mp3): short pieces of drums,
// bass and chords synthesised here from a few note patterns and encoded with libmp3lame.
//
// Usage: make_loops OUTPUT_DIR   (writes backgr1.mp3 .. backgr4.mp3 there)
// Deterministic: the same program writes the same files. Each loop is a whole number of bars
// over 20 s (the player restarts a loop from 20 s), and the notes that ring past the loop's end
// are folded back onto its start, so the loop joins without a click.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

double midi_hz(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct Noise {
  uint32_t s;
  double next() {  // white noise in -1..1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<double>(s) / 2147483648.0 - 1.0;
  }
};

// The piece being written: mono samples plus a tail that is folded onto the start at the end.
struct Track {
  std::vector<double> buf;
  int64_t length = 0;  // the loop's length; buf has two seconds more
  Noise noise{0x2545F491u};

  explicit Track(int64_t len) : buf(static_cast<size_t>(len + 2 * kRate)), length(len) {}

  void add(int64_t at, int64_t n, auto&& sample) {
    for (int64_t i = 0; i < n; ++i) {
      const int64_t k = at + i;
      if (k < 0 || k >= static_cast<int64_t>(buf.size())) break;
      buf[static_cast<size_t>(k)] += sample(static_cast<double>(i) / kRate);
    }
  }

  std::vector<float> finish(double peak) {
    for (int64_t i = length; i < static_cast<int64_t>(buf.size()); ++i)
      buf[static_cast<size_t>(i - length)] += buf[static_cast<size_t>(i)];
    buf.resize(static_cast<size_t>(length));
    double p = 1e-9;
    for (double v : buf) p = std::max(p, std::fabs(v));
    std::vector<float> out(buf.size());
    for (size_t i = 0; i < buf.size(); ++i) out[i] = static_cast<float>(buf[i] * peak / p);
    return out;
  }
};

// ---- instruments ----------------------------------------------------------------------------

void kick(Track& t, int64_t at, double gain) {
  double phase = 0;
  t.add(at, kRate * 45 / 100, [&](double s) {
    const double f = 48 + 100 * std::exp(-s / 0.025);
    phase += kTwoPi * f / kRate;
    return gain * std::sin(phase) * std::exp(-s / 0.16);
  });
}

void snare(Track& t, int64_t at, double gain, double decay = 0.11) {
  double low = 0;
  t.add(at, kRate * 35 / 100, [&](double s) {
    const double n = t.noise.next();
    low += 0.35 * (n - low);
    const double bright = n - low;  // the hiss without its low end
    return gain * (0.55 * std::sin(kTwoPi * 185 * s) * std::exp(-s / 0.05) +
                   0.8 * bright * std::exp(-s / decay));
  });
}

void hat(Track& t, int64_t at, double gain, double decay) {
  double low = 0;
  t.add(at, static_cast<int64_t>(kRate * (decay * 6 + 0.01)), [&](double s) {
    const double n = t.noise.next();
    low += 0.6 * (n - low);
    return gain * (n - low) * std::exp(-s / decay);
  });
}

void clap(Track& t, int64_t at, double gain) {
  for (int burst = 0; burst < 3; ++burst)
    snare(t, at + burst * kRate / 100, gain * (burst == 2 ? 1.0 : 0.5), burst == 2 ? 0.09 : 0.01);
}

// A round bass: a few harmonics whose upper ones fade first, like a closing filter.
void bass(Track& t, int64_t at, double seconds, double note, double gain) {
  const double f = midi_hz(note);
  const int64_t n = static_cast<int64_t>(seconds * kRate);
  t.add(at, n + kRate / 20, [&](double s) {
    double v = 0;
    for (int k = 1; k <= 6; ++k)
      v += std::sin(kTwoPi * f * k * s) / std::pow(k, 1.4) * std::exp(-s * k * 2.5);
    const double attack = std::min(1.0, s / 0.006);
    const double release = s < seconds ? 1.0 : std::max(0.0, 1 - (s - seconds) / 0.05);
    return gain * v * attack * release * (0.65 + 0.35 * std::exp(-s / 0.2));
  });
}

// A soft electric piano: a sine with a fading second partial and a short bell on top.
void keys(Track& t, int64_t at, double seconds, const std::vector<double>& notes, double gain) {
  for (double note : notes) {
    const double f = midi_hz(note);
    t.add(at, static_cast<int64_t>((seconds + 0.12) * kRate), [&](double s) {
      const double mod = std::sin(kTwoPi * f * 2 * s) * 1.2 * std::exp(-s / 0.25);
      const double v = std::sin(kTwoPi * f * s + mod) +
                       0.25 * std::sin(kTwoPi * f * 4 * s) * std::exp(-s / 0.08);
      const double attack = std::min(1.0, s / 0.004);
      const double release = s < seconds ? 1.0 : std::max(0.0, 1 - (s - seconds) / 0.12);
      return gain * v * attack * release * std::exp(-s / 1.6);
    });
  }
}

// A slow pad: detuned partials fading in.
void pad(Track& t, int64_t at, double seconds, const std::vector<double>& notes, double gain) {
  for (double note : notes) {
    const double f = midi_hz(note);
    t.add(at, static_cast<int64_t>((seconds + 0.4) * kRate), [&](double s) {
      double v = 0;
      for (int k = 1; k <= 5; ++k)
        v +=
            (std::sin(kTwoPi * f * k * 1.003 * s) + std::sin(kTwoPi * f * k * 0.997 * s)) / (k * k);
      const double attack = std::min(1.0, s / 0.35);
      const double release = s < seconds ? 1.0 : std::max(0.0, 1 - (s - seconds) / 0.4);
      return gain * v * attack * release;
    });
  }
}

// A plucked string (Karplus-Strong), for the off-beat chords.
void pluck(Track& t, int64_t at, double note, double gain, uint32_t seed) {
  const int period = std::max(2, static_cast<int>(std::lround(kRate / midi_hz(note))));
  std::vector<double> ring(static_cast<size_t>(period));
  Noise n{seed | 1u};
  for (double& v : ring) v = n.next();
  size_t pos = 0;
  t.add(at, kRate * 4 / 10, [&](double s) {
    const size_t next = (pos + 1) % ring.size();
    const double out = ring[pos];
    ring[pos] = 0.497 * (ring[pos] + ring[next]);
    pos = next;
    return gain * out * std::min(1.0, (0.4 - s) / 0.05);
  });
}

// ---- the pieces -----------------------------------------------------------------------------

struct Grid {
  double bpm;
  double swing;  // delay of the off-beat sixteenths (steps 2 and 6 of 8 per ...), in steps
  int64_t step_at(int bar, double step) const {
    const double step_len = 60.0 / bpm / 4;
    const int s = static_cast<int>(step);
    const double shift = (s % 4 == 2) ? swing : 0;
    return static_cast<int64_t>(((bar * 16 + step) + shift) * step_len * kRate);
  }
  double steps(double n) const { return n * 60.0 / bpm / 4; }
  int64_t bars_length(int bars) const {
    return static_cast<int64_t>(bars * 4 * 60.0 / bpm * kRate);
  }
};

bool hit(const char* pattern, int step) {
  return pattern[step % 16] == 'x';
}
bool accent(const char* pattern, int step) {
  return pattern[step % 16] == 'X';
}

// 1: laid back, A minor, 84 bpm, 8 bars.
std::vector<float> loop1() {
  const Grid g{84, 0.35};
  const int bars = 8;
  Track t(g.bars_length(bars));
  const char* kick_p = "x.....x...x.....";
  const char* snare_p = "....x.......x...";
  const char* hat_p = "x.x.x.x.x.x.x.xX";
  const std::vector<std::vector<double>> chords = {
      {57, 60, 64, 67}, {53, 57, 60, 64}, {50, 53, 57, 60}, {52, 56, 59, 62}};
  const std::vector<double> roots = {33, 29, 26, 28};
  for (int bar = 0; bar < bars; ++bar) {
    const int c = bar / 2 % 4;
    for (int s = 0; s < 16; ++s) {
      if (hit(kick_p, s)) kick(t, g.step_at(bar, s), 0.9);
      if (hit(snare_p, s)) snare(t, g.step_at(bar, s), 0.45);
      if (hit(hat_p, s)) hat(t, g.step_at(bar, s), 0.13, 0.025);
      if (accent(hat_p, s)) hat(t, g.step_at(bar, s), 0.12, 0.12);
    }
    bass(t, g.step_at(bar, 0), g.steps(5.5), roots[c], 0.5);
    bass(t, g.step_at(bar, 6), g.steps(3.5), roots[c], 0.45);
    bass(t, g.step_at(bar, 10), g.steps(2), roots[c] + (bar % 2 ? 7 : 12), 0.4);
    if (bar % 2 == 0)
      keys(t, g.step_at(bar, 0), g.steps(14), chords[c], 0.07);
    else
      keys(t, g.step_at(bar, 2), g.steps(6), chords[c], 0.05);
  }
  return t.finish(0.7);
}

// 2: bright and quick, C major, 120 bpm, 12 bars, four to the floor.
std::vector<float> loop2() {
  const Grid g{120, 0};
  const int bars = 12;
  Track t(g.bars_length(bars));
  const std::vector<std::vector<double>> chords = {
      {60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}};
  const std::vector<double> roots = {36, 31, 33, 29};
  for (int bar = 0; bar < bars; ++bar) {
    const int c = bar % 4;
    for (int s = 0; s < 16; ++s) {
      if (s % 4 == 0) kick(t, g.step_at(bar, s), 0.85);
      if (s == 4 || s == 12) clap(t, g.step_at(bar, s), 0.4);
      if (s % 4 == 2)
        hat(t, g.step_at(bar, s), 0.12, 0.09);
      else
        hat(t, g.step_at(bar, s), 0.06, 0.018);
    }
    for (int e = 0; e < 8; ++e)  // octave-jumping eighths
      bass(t, g.step_at(bar, e * 2), g.steps(1.6), roots[c] + (e % 2 ? 12 : 0), 0.4);
    pad(t, g.step_at(bar, 0), g.steps(15), chords[c], 0.05);
    if (bar % 4 == 3) keys(t, g.step_at(bar, 14), g.steps(2), {72, 76, 79}, 0.05);
  }
  return t.finish(0.7);
}

// 3: a swinging walk, F major, 100 bpm, 10 bars, brushes and a walking bass.
std::vector<float> loop3() {
  const Grid g{100, 0.67};
  const int bars = 10;
  Track t(g.bars_length(bars));
  // Gm7 C7 Fmaj7 Fmaj7 Dm7 G7 Gm7 C7 F6 C7
  const std::vector<std::vector<double>> chords = {
      {55, 58, 62, 65}, {52, 58, 60, 64}, {53, 57, 60, 64}, {53, 57, 60, 64}, {50, 53, 57, 60},
      {53, 55, 59, 62}, {55, 58, 62, 65}, {52, 58, 60, 64}, {53, 57, 60, 62}, {52, 58, 60, 64}};
  // Four walking notes per bar: chord tones, the last leading into the next bar.
  const std::vector<std::vector<double>> walk = {
      {43, 46, 50, 47}, {48, 52, 55, 52}, {41, 45, 48, 45}, {41, 45, 48, 49}, {50, 45, 41, 42},
      {43, 47, 50, 42}, {43, 46, 50, 47}, {48, 46, 45, 40}, {41, 45, 50, 47}, {48, 46, 45, 44}};
  for (int bar = 0; bar < bars; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      hat(t, g.step_at(bar, beat * 4), 0.09, 0.2);  // ride
      if (beat % 2 == 1) {
        hat(t, g.step_at(bar, beat * 4 + 2), 0.07, 0.12);  // ride skip note
        snare(t, g.step_at(bar, beat * 4), 0.16, 0.16);    // brush
        hat(t, g.step_at(bar, beat * 4), 0.05, 0.015);     // foot hat
      }
      if (beat % 2 == 0) kick(t, g.step_at(bar, beat * 4), 0.35);  // feathered kick
      bass(t, g.step_at(bar, beat * 4), g.steps(3.6), walk[bar][beat], 0.5);
    }
    keys(t, g.step_at(bar, 6), g.steps(2), chords[bar], 0.06);
    keys(t, g.step_at(bar, 12), g.steps(3), chords[bar], 0.05);
  }
  return t.finish(0.7);
}

// 4: off-beat plucks over a dropped beat, G major, 82 bpm, 8 bars.
std::vector<float> loop4() {
  const Grid g{82, 0};
  const int bars = 8;
  Track t(g.bars_length(bars));
  const std::vector<std::vector<double>> chords = {
      {55, 59, 62, 67}, {55, 60, 64, 67}, {57, 62, 66, 69}, {55, 60, 64, 67}};
  const std::vector<std::vector<double>> line = {// bass notes on steps 0, 3, 6, 10, 12
                                                 {31, 31, 38, 35, 33},
                                                 {36, 36, 40, 43, 40},
                                                 {38, 38, 42, 45, 42},
                                                 {36, 36, 40, 38, 35}};
  const int line_steps[5] = {0, 3, 6, 10, 12};
  uint32_t seed = 7;
  for (int bar = 0; bar < bars; ++bar) {
    const int c = bar / 2 % 4;
    for (int s = 0; s < 16; ++s) {
      if (s == 8) {
        kick(t, g.step_at(bar, s), 0.85);
        snare(t, g.step_at(bar, s), 0.35, 0.14);
      }
      if (s % 2 == 0) hat(t, g.step_at(bar, s), s % 4 == 2 ? 0.1 : 0.06, 0.02);
      if (s % 4 == 2) {
        for (double note : chords[c]) pluck(t, g.step_at(bar, s), note, 0.07, seed++ * 2654435761u);
      }
    }
    for (int k = 0; k < 5; ++k) {
      const double len = (k < 4 ? line_steps[k + 1] : 16) - line_steps[k];
      bass(t, g.step_at(bar, line_steps[k]), g.steps(len * 0.85), line[c][k], 0.55);
    }
    if (bar % 2 == 1) pad(t, g.step_at(bar, 0), g.steps(16), {74, 79}, 0.02);
  }
  return t.finish(0.7);
}

// Mono MP3 at 44.1 kHz (MPEG-1, so the Info header keeps the decoded length exact).
bool write_mp3(const std::string& path, const std::vector<float>& pcm, int kbps) {
  lame_t lame = lame_init();
  lame_set_num_channels(lame, 1);
  lame_set_in_samplerate(lame, kRate);
  lame_set_out_samplerate(lame, kRate);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 2);
  lame_set_bWriteVbrTag(lame, 1);
  if (lame_init_params(lame) < 0) return false;
  std::vector<unsigned char> out(pcm.size() + 7200 + 16384);
  size_t used = 0;
  for (size_t start = 0; start < pcm.size(); start += 8192) {
    const int n = static_cast<int>(std::min<size_t>(8192, pcm.size() - start));
    const int w =
        lame_encode_buffer_ieee_float(lame, pcm.data() + start, pcm.data() + start, n,
                                      out.data() + used, static_cast<int>(out.size() - used));
    if (w < 0) return false;
    used += static_cast<size_t>(w);
  }
  const int w = lame_encode_flush(lame, out.data() + used, static_cast<int>(out.size() - used));
  if (w < 0) return false;
  used += static_cast<size_t>(w);
  unsigned char tag[4096];
  const size_t tag_size = lame_get_lametag_frame(lame, tag, sizeof tag);
  if (tag_size > 0 && tag_size <= used) std::memcpy(out.data(), tag, tag_size);
  lame_close(lame);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(out.data(), 1, used, f) == used;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<float> loops[4] = {loop1(), loop2(), loop3(), loop4()};
  for (int i = 0; i < 4; ++i) {
    const std::string path = dir + "/backgr" + std::to_string(i + 1) + ".mp3";
    if (!write_mp3(path, loops[i], 32)) {
      std::fprintf(stderr, "make_loops: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %.2f s\n", path.c_str(), static_cast<double>(loops[i].size()) / kRate);
  }
  return 0;
}
