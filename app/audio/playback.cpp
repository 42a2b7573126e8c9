// Joke playback: the download, the background loop and its fade, the pitch shifter as the
// voice output, the per-frame progress and the end of a joke, pause and the pressed images.
#include <climits>
#include <cmath>
#include <span>

#include "app/audio/fade.h"
#include "app/audio/pitch_shifter.h"
#include "app/audio/player_math.h"
#include "app/core/grentu.h"
#include "app/core/id_set.h"
#include "app/protocol/commands.h"
#include "app/protocol/reply.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/audio/mp3_stream.h"

namespace jr::app {

namespace {
const char* const kVoteControls[] = {"button_vote_minus", "button_vote_plus", "text_vote_minus",
                                     "text_vote_plus"};
// A resumed play lays the loop under the voice at this volume.
constexpr double kResumeBackgrVolume = 0.1;
// The loop-end restart plays the loop once more from here.
constexpr double kLoopRestartMs = 20000;

// The joke is decoded a few seconds ahead of the voice on the worker; without one (the web)
// each block of the voice decodes its own few MPEG frames.
platform::StreamOptions joke_stream_options(platform::Worker* work) {
  platform::StreamOptions o;
  if (work != nullptr)
    o.post = [work](std::function<void()> job) { work->post(std::move(job), {}); };
  return o;
}

int64_t frames_of_ms(double ms) {
  return static_cast<int64_t>(std::llround(ms * platform::kOutputRate / 1000.0));
}
}  // namespace

// ---- Pressed images

void grentu::onPlayPushed() {
  show("button_play_mouseover");
  hide("button_play");
}

void grentu::onPlayReleased() {
  show("button_play");
  hide("button_play_mouseover");
}

void grentu::onPausePushed() {
  show("button_pause_mouseover");
  hide("button_pause");
}

void grentu::onPauseReleased() {
  hide("button_pause_mouseover");
  // Playback ended or was paused meanwhile: the play button has taken the place.
  if (!c("button_play").visible) show("button_pause");
}

// ---- Play

void grentu::onPlayClick() {
  // An ordinary press (not the end of a seek) reports the play and counts a first listen.
  if (flag_play_call_php == 0) {
    send_command(cmd::click_play(banc_id, c("text_input_title").text));
    load_user_profile();
    const std::string id = number_text(banc_id);
    if (!id_set::contains(stored_text(stored_data(), "played"), id)) {
      add_to_id_set("played", id);
      count_listen();
    }
  }

  // Nothing of an earlier play may act any more. The fade timer goes too: a fade still
  // running would otherwise start a second voice over the resumed one.
  stop_all_sound();
  channel_voice = channel_backgr = 0;
  P.http.cancel(sound_download);  // a finished download: no effect
  unwire_press("hitbar");
  detach_progress();
  P.scheduler.reset(timer_backgr);

  // The play is under way: the pause button, the track and its knob.
  flag_play_call_php = 0;
  show("button_pause");
  hide("button_play");
  hide("button_play_mouseover");
  for (const char* n : {"player_track", "player_actual", "hitbar"}) show(n);

  // The voice volume evens out how loudly the teller spoke (10 / A; 1 without an average).
  transform_backgr.volume = 1;
  const JokeRecord r = jokes.record(static_cast<size_t>(banc_temp_id > 0 ? banc_temp_id : 0));
  transform_voice.volume = audio::voice_volume(read_real(r.activity_avg));

  if (loaded == 0) {
    // First play of this joke: download it; the end of the download starts the loop.
    start_joke_download();
    return;
  }
  // Resume after a pause, a seek or the end: no fade, the loop stays low under the voice.
  transform_backgr.volume = kResumeBackgrVolume;
  wire_press("hitbar", [this] { player_startDragging(); });
  start_joke_voice();
  start_backgr(channel_backgr_pos, true);
}

void grentu::start_joke_download() {
  sound_voice_pitched.reset();
  ++joke_decode_run;  // a decoding of an earlier download no longer counts
  // The joke's loop is decoded at its first play; while the MP3 downloads, the worker does it.
  if (P.work != nullptr && sound_backgr && !sound_backgr->decoded()) {
    auto loop = sound_backgr;
    const platform::DecodedSound* warm = loop.get();
    P.work->post([warm] { (void)warm->frames(); }, [loop] {});
  }
  if (play_kept_joke()) return;  // heard here before: no download
  platform::HttpRequest req;
  req.method = platform::HttpMethod::Get;
  req.url = mainDomain + "data/" + number_text(banc_id) + ".mp3";
  platform::HttpHandlers h;
  h.on_progress = lifetime.guard([this](uint64_t got, uint64_t total) {
    if (auto t = editions::loading_joke(country, editions::loading_percent(got, total)))
      set_info(*t);
  });
  h.on_complete = lifetime.guard([this, id = banc_id](platform::HttpResponse& res) {
    auto mp3 = std::make_shared<const std::vector<uint8_t>>(std::move(res.body));
    decode_joke(mp3, [this, id, mp3] {
      if (loaded == 1) keep_heard_joke(id, *mp3);  // only what played as an MP3 is kept
    });
  });
  // Without the network a joke not kept here needs it: that is the message, not a load error.
  h.on_failure = lifetime.guard([this](const std::string&) {
    if (offline) return say_offline(editions::Msg::OfflineJokeNeedsTheNetwork);
    set_msg("info", editions::Msg::OopsErrorWhileLoadingTheJoke);
  });
  sound_download = P.http.send(std::move(req), std::move(h));
  flag_sound_loading = 1;
}

void grentu::on_joke_downloaded(std::shared_ptr<const std::vector<uint8_t>> mp3) {
  on_joke_decoded(platform::open_mp3_stream(std::move(mp3), joke_stream_options(P.work)));
}

void grentu::decode_joke(std::shared_ptr<const std::vector<uint8_t>> mp3,
                         std::function<void()> then) {
  const int run = ++joke_decode_run;
  if (P.work == nullptr) {
    on_joke_downloaded(mp3);
    if (then) then();
    return;
  }
  // Opening reads every frame header of the file (a millisecond for three minutes): on the
  // worker all the same. The job reads only the MP3 and writes only `out`; both are let go here,
  // in the completion.
  auto out = std::make_shared<platform::DecodeResult>();
  platform::DecodeResult* result = out.get();
  P.work->post(
      [mp3, result, options = joke_stream_options(P.work)] {
        *result = platform::open_mp3_stream(mp3, options);
      },
      lifetime.guard([this, run, out, then = std::move(then)] {
        if (run != joke_decode_run) return;  // another joke or download since
        on_joke_decoded(std::move(*out));
        if (then) then();
      }));
}

void grentu::on_joke_decoded(platform::DecodeResult decoded) {
  // What is not an MP3 (an error page, a cut file) is a load failure like a failed request;
  // flag_sound_loading stays 1, so pause keeps doing nothing until the joke changes.
  if (!decoded.sound) {
    set_msg("info", editions::Msg::OopsErrorWhileLoadingTheJoke);
    return;
  }
  sound_voice_pitched = std::move(decoded.sound);
  wire_press("hitbar", [this] { player_startDragging(); });
  set_info("");
  loaded = 1;
  transform_backgr.volume = 1;
  start_backgr(channel_backgr_pos, true);
  P.scheduler.reset(timer_backgr);
  P.scheduler.start(timer_backgr);
}

// ---- The loop and its fade

void grentu::start_backgr(double from_ms, bool with_loop_end) {
  const auto loop = sound_backgr;
  channel_backgr = 0;
  if (!loop) return;  // the loop could not be loaded: the voice plays alone
  std::function<void()> on_end;
  if (with_loop_end) on_end = lifetime.guard([this, loop] { on_backgr_loop_end(loop); });
  channel_backgr = P.mixer.play_sound(loop, from_ms, 1, transform_backgr, std::move(on_end));
}

void grentu::on_backgr_loop_end(const std::shared_ptr<const platform::DecodedSound>& loop) {
  // Once more from 20 s, quietly and without this handler: then the loop falls silent.
  transform_backgr.volume = kResumeBackgrVolume;
  channel_backgr = P.mixer.play_sound(loop, kLoopRestartMs, 1, transform_backgr);
}

void grentu::lowerBackgrVol() {
  transform_backgr.volume = audio::lower_backgr_volume(transform_backgr.volume);
  P.mixer.set_transform(channel_backgr, transform_backgr);
  if (!audio::fade_reached_voice(transform_backgr.volume)) return;
  if (flag_sound_loading == 1 && loaded == 1) {
    start_joke_voice();
    flag_sound_loading = 0;
  } else if (preview_voice_pending && flag_play_live == 0) {
    start_preview_voice();
  }
}

void grentu::on_backgr_faded() {}  // the voice started at the 17th tick; nothing more to do

// ---- The voice

void grentu::start_joke_voice() {
  if (!sound_voice_pitched) return;
  if (channel_voice != 0) P.mixer.stop(channel_voice);
  voice_blocks.clear();
  channel_voice = P.mixer.play_generated(
      lifetime.guard([this](std::vector<float>& out) { playAudio2(out); }), transform_voice);
  // The resumed voice starts on its own: it no longer waits for a fade.
  flag_sound_loading = 0;
  attach_progress();
}

void grentu::playAudio2(std::vector<float>& append_frames) {
  if (!sound_voice_pitched) return;  // appending nothing ends the output
  const size_t at = append_frames.size();
  // The mixer hands the same vector every time, so this grows it once and then reuses it.
  append_frames.resize(at + 2 * static_cast<size_t>(BLOCK_SIZE));
  voice_blocks.push({voice_blocks.next_first_frame(), channel_voice_pitch_pos, _position, _rate});
  audio::pitch_shift_block(
      static_cast<audio::PitchShifterState&>(*this), _rate, *sound_voice_pitched,
      std::span<float>(append_frames.data() + at, 2 * static_cast<size_t>(BLOCK_SIZE)));
}

double grentu::voice_play_position() const {
  // The generated output counts from its own start; the player counts on from where it began.
  return channel_voice_pos + (channel_voice != 0 ? P.mixer.position_ms(channel_voice) : 0.0);
}

// ---- Progress and the end of a joke

void grentu::attach_progress() {
  if (progress_frame != 0) return;
  progress_frame = P.scheduler.on_frame(lifetime.guard([this] { soundProgress(); }));
}

void grentu::detach_progress() {
  if (progress_frame == 0) return;
  P.scheduler.remove_frame(progress_frame);
  progress_frame = 0;
}

void grentu::soundProgress() {
  if (!sound_voice_pitched) return;
  const auto& track = c("player_track");
  const auto v = audio::progress_view(voice_play_position(), sound_voice_pitched->length_ms(),
                                      _rate, track.x, track.width);
  c("progressBar").scale_x = v.bar_scale;
  c("player_actual").x = v.knob_x;
  set_text("text_counter", audio::elapsed_text(v.seconds));
  if (v.ended) end_of_joke();
}

void grentu::end_of_joke() {
  // loaded stays 1: the next play replays from the start without a download.
  stop_all_sound();
  channel_voice = channel_backgr = 0;
  channel_voice_pos = channel_voice_pitch_pos = channel_backgr_pos = 0;
  c("player_actual").x = c("player_track").x;
  c("progressBar").scale_x = 0;
  // The player back to its play button.
  show("button_play");
  for (const char* n : {"button_pause", "button_pause_mouseover", "button_play_mouseover"}) hide(n);
  // A full listen may be voted on.
  if (!id_set::contains(stored_text(stored_data(), "voted"), number_text(banc_id)))
    for (const char* n : kVoteControls) show(n);
  // No more progress updates; an invitation to share.
  detach_progress();
  set_msg("info", editions::Msg::FunnyShareAndMakeYourFriendsLaugh);
}

// ---- Pause

void grentu::onPauseClick() {
  if (flag_sound_loading == 1) return;  // downloading or fading: nothing to pause yet
  // The positions are read while the channels still play.
  const bool voice_running = channel_voice != 0 && P.mixer.playing(channel_voice);
  const int64_t heard = voice_running ? frames_of_ms(P.mixer.position_ms(channel_voice)) : 0;
  const double voice_pos = voice_play_position();
  const double backgr_pos = channel_backgr != 0 ? P.mixer.position_ms(channel_backgr) : 0;
  stop_all_sound();
  if (flag_footer == 0) {
    show("button_play");
    hide("button_pause");
    hide("button_pause_mouseover");
  }
  if (!sound_voice_pitched) return;
  // The frame under the last heard one, as the shifter read it: the resume goes on from
  // exactly there.
  if (voice_running)
    channel_voice_pitch_pos = voice_blocks.source_frame_at(heard, channel_voice_pitch_pos);
  channel_voice_pos = voice_pos;
  channel_backgr_pos = backgr_pos;
  channel_voice = channel_backgr = 0;
}

// ---- Reset on every change of joke

void grentu::player_reset_hooks() {
  detach_progress();
  unwire_press("hitbar");
  P.scheduler.reset(timer_backgr);
  channel_voice = channel_backgr = 0;
  ++joke_decode_run;            // a joke being decoded is not this one any more
  sound_voice_pitched.reset();  // the next play downloads the new joke; its frames go now
}

void grentu::forget_loaded_joke() {
  loaded = 0;
}

void grentu::cancel_joke_download() {
  if (flag_sound_loading == 1) P.http.cancel(sound_download);  // a finished one: no effect
  flag_sound_loading = 0;
}

void grentu::reset_player() {
  player_reset_hooks();
  loaded = 0;
  loaded_backgr = 0;
  channel_voice_pos = channel_voice_pitch_pos = channel_backgr_pos = 0;
  c("progressBar").scale_x = 0;
  show("button_play");
  for (const char* n : {"button_pause", "button_pause_mouseover", "button_play_mouseover"}) hide(n);
  flag_play_call_php = 0;
}

bool grentu::play_kept_sound(std::vector<uint8_t> mp3) {
  flag_sound_loading = 1;  // as for a download: the fade's end starts the voice
  on_joke_downloaded(std::make_shared<const std::vector<uint8_t>>(std::move(mp3)));
  return loaded == 1;
}

}  // namespace jr::app
