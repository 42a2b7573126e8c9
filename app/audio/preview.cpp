// The live preview of one's own take in the record panel: the voice slider, the loop buttons,
// the start and stop of the preview with its fade, and the preview generator.
#include <algorithm>
#include <span>

#include "app/audio/player_math.h"
#include "app/audio/preview_generator.h"
#include "app/audio/voice_slider.h"
#include "app/core/grentu.h"

namespace jr::app {

namespace {
constexpr double kLabelSizeDragging = 12, kLabelSizeIdle = 11;
constexpr int kPreviewLoopRepeats = 4;
}  // namespace

// ---- Pressed image

void grentu::onPlayLivePushed() {
  show("button_play_live_click");
}
void grentu::onPlayLiveReleased() {
  hide("button_play_live_click");
}

// ---- Slider

void grentu::voice_startDragging() {
  hide("button_slider");
  show("button_slider_click");
  hold_vertical_moves();
  // The dragged knob follows the pointer's x within slider_boundsRect (y fixed there).
  const Rect b = slider_boundsRect;
  drag_move = [this, b](double x, double) {
    auto& knob = c("button_slider_click");
    knob.x = std::clamp(x, b.x, b.x + b.width);
    knob.y = b.y;
    voice_updateDragging();
  };
  drag_up = [this](double, double) { voice_stopDragging(); };
}

void grentu::voice_updateDragging() {
  const double x = c("button_slider_click").x;
  c("button_slider").x = x;
  c("button_slider_square").x = x - 15;
  const audio::VoiceSlider v = audio::voice_slider_at(x);
  slider_value = v.slider_value;
  playbackRate = slider_value;  // the next preview block already reads at the new step
  auto& label = c("text_potriveste_vocea");
  label.font_size = kLabelSizeDragging;
  if (auto t = editions::voice_thin(country, v.thin_percent)) label.text = *t;
}

void grentu::voice_stopDragging() {
  drag_move = nullptr;
  drag_up = nullptr;
  show("button_slider");
  hide("button_slider_click");
  allow_vertical_moves();
  c("text_potriveste_vocea").font_size = kLabelSizeIdle;
}

// ---- Loop choice

void grentu::onNotaClick(int n) {
  if (n < 1 || n > 4) return;
  const std::string k = std::to_string(n);
  const double x = c("button_backgr_nota_" + k).x;
  c("button_nota_click").x = x;
  auto& label = c("text_nota_click");
  label.text = k;
  label.x = x + 4;
  const std::shared_ptr<const platform::DecodedSound> loops[] = {backgr1, backgr2, backgr3,
                                                                 backgr4};
  sound_backgr_live = loops[n - 1];
  if (flag_play_live != 0) return;
  // A running preview changes its loop at once.
  P.mixer.stop(channel_backgr);
  channel_backgr = 0;
  if (sound_backgr_live)
    channel_backgr =
        P.mixer.play_sound(sound_backgr_live, 0, kPreviewLoopRepeats, transform_backgr);
}

// ---- Start and stop

void grentu::onPlayLiveClick() {
  if (flag_play_live == 1) {
    // The preview starts from the beginning; its button reads Stop.
    flag_play_live = 0;
    set_msg("text_button_play_live", editions::Msg::Stop);
    playbackPosition = 0;
    // A rejected take has the average 10, so it plays at volume 1.
    transform_backgr.volume = 1;
    transform_voice.volume = audio::voice_volume(activity_avg);
    // A hint on the slider.
    set_msg("info", editions::Msg::YouCanAdjustYourVoice);
    // The voice starts at the 17th tick of the fade (lowerBackgrVol).
    preview_voice_pending = true;
    P.scheduler.reset(timer_backgr);
    P.scheduler.start(timer_backgr);
    // The teller's loop starts now.
    channel_backgr = 0;
    if (sound_backgr_live)
      channel_backgr =
          P.mixer.play_sound(sound_backgr_live, 0, kPreviewLoopRepeats, transform_backgr);
    return;
  }
  // Stop.
  set_info("");
  P.scheduler.reset(timer_backgr);
  stop_all_sound();
  flag_play_live = 1;
  preview_voice_pending = false;
  channel_voice_pos = channel_voice_pitch_pos = channel_backgr_pos = 0;
  channel_voice = channel_backgr = 0;
  set_msg("text_button_play_live", editions::Msg::Play);
}

void grentu::start_preview_voice() {
  preview_voice_pending = false;
  if (channel_voice != 0) P.mixer.stop(channel_voice);
  channel_voice = P.mixer.play_generated(
      lifetime.guard([this](std::vector<float>& out) { playAudio4(out); }), transform_voice);
}

void grentu::playAudio4(std::vector<float>& append_frames) {
  const size_t at = append_frames.size();
  // The mixer hands the same vector every time: it grows once and is reused after that.
  append_frames.resize(at + audio::PREVIEW_BLOCK_FLOATS);
  const int64_t n = audio::preview_block(
      recordedBytes.samples(), playbackRate, playbackPosition,
      std::span<float>(append_frames.data() + at, audio::PREVIEW_BLOCK_FLOATS));
  // A short block is the take's end; an empty one ends the output.
  append_frames.resize(at + static_cast<size_t>(n));
}

}  // namespace jr::app
