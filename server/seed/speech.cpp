// espeak-ng synthesis and the tone fallback (see speech.h). espeak-ng keeps global state, so it
// is started once per process and used from one thread at a time (seeding is single-threaded).
#include "server/seed/speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <iostream>
#include <mutex>

namespace jr::server {

namespace {

// Turns text into mono 16-bit samples, either through espeak-ng or as a generated tone. A Speaker
// starts the engine on first demand; speak() then points g_sink at its buffer, and the engine
// delivers samples in chunks to collect(). The mutex guards the engine and the three globals
// below. If the engine or a voice fails, speak() falls through to tone_for_text().
std::mutex g_espeak_mutex;
bool g_espeak_tried = false;
bool g_espeak_ok = false;
std::vector<int16_t>* g_sink = nullptr;

// The engine may call with a null wav to signal the end, hence the check. Returning 0 tells it to
// continue.
int collect(short* wav, int n, espeak_EVENT*) {
  if (wav && n > 0 && g_sink) g_sink->insert(g_sink->end(), wav, wav + n);
  return 0;
}

bool start_espeak() {
  if (g_espeak_tried) return g_espeak_ok;
  // Set before the attempt, so a failed start is remembered and later Speakers do not try again.
  g_espeak_tried = true;
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT ctx = nullptr;
  if (espeak_ng_Initialize(&ctx) != ENS_OK) {
    espeak_ng_ClearErrorContext(&ctx);
    return false;
  }
  // In synchronous mode samples go to the callback, not to a sound device.
  if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) return false;
  espeak_SetSynthCallback(collect);
  espeak_SetParameter(espeakRATE, 160, 0);
  g_espeak_ok = true;
  return true;
}

}  // namespace

Speaker::Speaker(bool use_espeak) {
  if (use_espeak) {
    std::lock_guard lock(g_espeak_mutex);
    espeak_ = start_espeak();
    if (!espeak_) std::cerr << "joke-server: espeak-ng voice data unavailable; sample jokes use a generated tone\n";
  }
}

SpokenAudio Speaker::speak(const std::string& text, const std::string& voice) {
  if (espeak_) {
    std::lock_guard lock(g_espeak_mutex);
    SpokenAudio a;
    a.rate = espeak_ng_GetSampleRate();
    // An unknown voice falls back to the English one before the tone is considered.
    if (espeak_ng_SetVoiceByName(voice.c_str()) == ENS_OK || espeak_ng_SetVoiceByName("en") == ENS_OK) {
      g_sink = &a.pcm;
      // The length includes the terminating zero.
      espeak_ng_STATUS st =
          espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
      espeak_ng_Synchronize();
      // Cleared before the buffer leaves this scope, so the callback never writes through a stale
      // pointer.
      g_sink = nullptr;
      if (st == ENS_OK && !a.pcm.empty()) return a;
    }
    std::cerr << "joke-server: espeak-ng could not speak voice " << voice << "; using a generated tone\n";
  }
  return tone_for_text(text);
}

SpokenAudio tone_for_text(const std::string& text) {
  SpokenAudio a;
  const double kPi = 3.14159265358979323846;
  unsigned h = 2166136261u;
  size_t word = 0;
  auto emit_word = [&](unsigned seed) {
    double freq = 180.0 + (seed % 120);
    size_t n = 44100 / 5;  // 200 ms per word
    for (size_t i = 0; i < n; ++i) {
      // A half sine wave fades each tone in and out, which avoids clicks at its edges.
      double env = std::sin(kPi * static_cast<double>(i) / static_cast<double>(n));
      a.pcm.push_back(static_cast<int16_t>(9000.0 * env * std::sin(2 * kPi * freq * static_cast<double>(i) / 44100.0)));
    }
    a.pcm.insert(a.pcm.end(), 44100 / 20, 0);  // 50 ms pause
    ++word;
  };
  bool in_word = false;
  // Read as unsigned char so that UTF-8 bytes above 127 give the same hash whether or not plain
  // char is signed.
  for (unsigned char c : text) {
    h = (h ^ c) * 16777619u;
    bool space = c == ' ';
    if (!space && !in_word) in_word = true;
    if (space && in_word) {
      emit_word(h);
      in_word = false;
    }
  }
  // Emits a last word with no space after it. Empty or blank text still yields one tone, so the
  // result is never empty.
  if (in_word || word == 0) emit_word(h);
  return a;
}

}  // namespace jr::server
