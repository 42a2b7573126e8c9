// Speaks the sample jokes: espeak-ng called in-process (no shell), or, where its voice data is
// missing, a generated tone with the rhythm of the text so seeding still works.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jr::server {

struct SpokenAudio {
  std::vector<int16_t> pcm;  // mono
  int rate = 44100;
};

class Speaker {
 public:
  // With use_espeak false, or when espeak-ng cannot start, every text becomes a tone; the
  // fallback says so once on stderr.
  explicit Speaker(bool use_espeak);
  bool uses_espeak() const { return espeak_; }
  SpokenAudio speak(const std::string& text, const std::string& voice);

 private:
  bool espeak_ = false;
};

// The fallback voice: short tones, one per word, 44,100 Hz. Deterministic for a given text.
SpokenAudio tone_for_text(const std::string& text);

}  // namespace jr::server
