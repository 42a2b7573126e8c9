// The kept take: what the device's journal holds of the take, and bringing an unsent take back
// at the next start, ready to preview and send (a new recording replaces it).
#include "app/audio/activity.h"
#include "app/core/grentu.h"

namespace jr::app {

namespace {
constexpr int64_t kRate = 44100;
}

void grentu::keep_take_title() {
  if (P.takes) P.takes->set_title(c("text_input_title").text);
}

void grentu::forget_kept_take() {
  if (P.takes) P.takes->discard();
}

void grentu::take_sent() {
  banc_recorded = 0;
  forget_kept_take();
}

void grentu::offer_kept_take() {
  if (!P.takes || kept_take_offered) return;
  kept_take_offered = true;
  if (nowRecording || !recordedBytes.empty()) return;  // this run has a take of its own
  auto kept = P.takes->load();
  if (!kept) return;

  // The loudness measure sees the blocks' levels again, as when they were recorded.
  audio::ActivityMeasure::reset();
  for (double level : kept->levels) add_level(level);
  if (activity_avg < audio::kMinActivityAvg) {
    // Too quiet to publish: nothing worth offering.
    P.takes->discard();
    audio::ActivityMeasure::reset();
    return;
  }
  recordedBytes.clear();
  recordedBytes.append(kept->samples.data(), static_cast<int64_t>(kept->samples.size()));
  encode_take();
  banc_recorded = 1;
  set_text("text_input_title", kept->title);
  // As after the take's stop: the preview is offered.
  show("button_play_live");
  show("text_button_play_live");
  set_msg("text_button_play_live", editions::Msg::Play);
  flag_play_live = 1;
  const int64_t seconds = static_cast<int64_t>(kept->samples.size()) / kRate;
  if (auto m = editions::take_kept(country, static_cast<long>(seconds / 60),
                                   static_cast<long>(seconds % 60)))
    set_info(*m);
}

}  // namespace jr::app
