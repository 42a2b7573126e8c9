// Recording a take: the microphone permission, the start and stop of a take with their screen
// changes, each captured block appended with its loudness measured, the timer text, the level bar.
#include "app/audio/activity.h"
#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/protocol/commands.h"

namespace jr::app {

namespace {
const char* const kRecordButton[] = {"button_record", "text_button_record", "button_record_click"};
constexpr double kMicGain = 50;
constexpr int kSilenceTimeoutMs = 2000;  // moot: silence level 0 suppresses nothing
}  // namespace

void grentu::onRecordPushed() {
  show("button_record_click");
}
void grentu::onRecordReleased() {
  hide("button_record_click");
}

void grentu::onRecordClick() {
  if (!P.mic.available()) return;  // no microphone to take: nothing to record with
  if (P.mic.permission() == platform::MicPermission::Granted) {
    process_recording();
    return;
  }
  // A refusal does nothing; the next press asks again.
  P.mic.request_permission(lifetime.guard([this](bool granted) {
    if (granted) process_recording();
  }));
}

void grentu::process_recording() {
  if (!nowRecording) {
    // The microphone's settings for a take.
    P.mic.set_loopback(true);
    P.mic.set_gain(kMicGain);
    P.mic.set_silence_level(0, kSilenceTimeoutMs);
    // Reported, and recording.
    send_command(cmd::click_start_rec());
    nowRecording = true;
    // The record panel opens when it is closed.
    if (flag_footer == 0) moveUp();
    // The record button moves aside.
    for (const char* n : kRecordButton) c(n).x = 129;
    // The dark cover over the screen while recording.
    auto& cover = c("grey_cover");
    cover.y = -16;
    cover.has_tint = true;
    cover.tint = kBlack;
    cover.alpha = 0.6;
    cover.visible = true;
    info_line(InfoLine::OverRecording);
    // The panel cannot be closed by hand.
    hide("button_movedown");
    // Every sound stops, a download still running included.
    stop_all_sound();
    channel_voice = channel_backgr = 0;
    if (flag_sound_loading == 1) P.http.cancel(sound_download);
    flag_sound_loading = 0;
    // A word until the first block comes.
    set_msg("info", editions::Msg::WaitASecond);
    // The recording clock from zero.
    minute = 0;
    second = 0;
    flag_reset_gettimer = 0;
    show("sound_monitor");
    // A new take replaces the last one (its storage is kept for this one).
    recordedBytes.clear();
    forget_encoded_take();
    if (P.takes) P.takes->begin();
    P.mic.start(lifetime.guard([this](const float* samples, int count) {
      getMicAudio(samples, count);
      checkActivity();
    }));
    // No preview while recording.
    hide("button_play_live");
    hide("text_button_play_live");
    set_msg("text_button_play_live", editions::Msg::Play);
    flag_play_live = 1;
    preview_voice_pending = false;
    // No background fade.
    P.scheduler.reset(timer_backgr);
    // The panel stays open.
    hold_vertical_moves();
    // A take exists; the record button reads Stop.
    banc_recorded = 1;
    set_msg("text_button_record", editions::Msg::Stop);
    // Invokes wait for the skip window.
    skip_access_10();
    // The loudness measure from zero.
    audio::ActivityMeasure::reset();
    return;
  }

  // End of the take. 1.
  send_command(cmd::click_stop_rec());
  P.mic.stop();
  nowRecording = false;
  // The preview button comes back; the record button to its place.
  show("button_play_live");
  show("text_button_play_live");
  if (flag_footer == 1)
    for (const char* n : kRecordButton) c(n).x = 197;
  // The vertical moves come back; no level bar.
  allow_vertical_moves();
  hide("sound_monitor");
  // The light cover of the record panel.
  auto& cover = c("grey_cover");
  cover.y = -426;
  cover.has_tint = true;
  cover.tint = kWhite;
  cover.alpha = 0.9;
  info_line(InfoLine::PanelOpen);
  show("button_movedown");
  set_info("");
  // Too quiet or too short: the samples stay, but the take cannot be published.
  if (activity_avg < audio::kMinActivityAvg) {
    set_msg("info", editions::Msg::JokeTooShortOrVoiceTooLow);
    activity_avg = audio::kRejectedActivityAvg;
    banc_recorded = 0;
  }
  // The record button reads Start.
  set_msg("text_button_record", editions::Msg::Start);
  // The upload body is made now, off the app thread, while the teller previews and types.
  encode_take();
}

void grentu::getMicAudio(const float* samples, int count) {
  // The block joins the take and the journal.
  if (samples != nullptr && count > 0) {
    recordedBytes.append(samples, count);
    if (P.takes) P.takes->append(samples, count, P.mic.activity_level());
  }
  // Levels of 3 or below are not counted (the measure ignores them).
  add_level(P.mic.activity_level());
  // The recording clock moves on.
  on_block(static_cast<int64_t>(P.scheduler.now_ms()));
  // The clock on the info line.
  if (auto t = editions::recording_timer(country, minute, second)) set_info(*t);
}

void grentu::checkActivity() {
  c("sound_monitor").scale_x = audio::level_bar_scale(P.mic.activity_level());
}

}  // namespace jr::app
