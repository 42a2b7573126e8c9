// The upload of a take (DeployBanc): the cover, the compressed WAV, the two round trips and the
// two probe uploads, the countdown while the body uploads, and the server's three answers.
#include <cmath>

#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/editions/edition_table.h"
#include "app/protocol/commands.h"
#include "app/protocol/reply.h"
#include "app/publish/compress.h"
#include "app/publish/wav_writer.h"

namespace jr::app {

namespace {
constexpr double kProbeIdleMs = 300000;
constexpr double kUploadIdleMs = 200000;
constexpr const char* kBinaryType = "application/octet-stream";

int64_t elapsed_ms(double since, double now) {
  return std::llround(now - since);
}

}  // namespace

void grentu::start_upload() {
  DeployBanc();
}

void grentu::DeployBanc() {
  // A second start (a reward and a press, or a press through the cover) would publish twice.
  if (upload_running == 1) return;
  upload_running = 1;
  const int run = ++upload_run;
  // The panel stays; the Send button stays in view.
  hold_vertical_moves();
  show("button_trimite");
  show("text_button_trimite");
  show("txt_banc_id");
  // The sending cover and its word.
  set_msg("info", editions::Msg::Sending);
  if (const auto* e = editions_table::find(country)) {
    auto& cover = c("welcome_screen_" + std::string(e->suffix));
    cover.visible = true;
    if (country == "RO_KZ") cover.y = 0;
  }
  info_line(InfoLine::Sending);
  // The title is kept with the take; the checks start once the body is ready.
  keep_take_title();
  if (take_upload_body(run)) start_upload_checks(run);
}

void grentu::start_upload_checks(int run) {
  speed_check = {};
  speed_check.body_bytes = static_cast<int64_t>(upload_body.size());
  speed_check_step = 1;
  // The round trips and the probes run side by side; only the probes lead on.
  send_plain_check(run, 1);
  send_probe_upload(run, 1);
}

void grentu::send_plain_check(int run, int which) {
  platform::HttpRequest req;
  req.method = platform::HttpMethod::Get;
  req.url = request_url();
  const double t0 = P.scheduler.now_ms();
  platform::HttpHandlers h;
  h.on_complete = lifetime.guard([this, run, which, t0](const platform::HttpResponse&) {
    if (run != upload_run) return;
    const int64_t ms = elapsed_ms(t0, P.scheduler.now_ms());
    if (which == 1) {
      speed_check.g1 = ms;
      send_plain_check(run, 2);
    } else {
      speed_check.g2 = ms;
    }
  });
  // A lost round trip only leaves its time at 0 in the estimate.
  h.on_failure = [](const std::string&) {};
  P.http.send(std::move(req), std::move(h));
}

void grentu::send_probe_upload(int run, int which) {
  platform::HttpRequest req;
  req.method = platform::HttpMethod::PostBinary;
  req.url = request_url();
  req.content_type = kBinaryType;
  const auto n = static_cast<size_t>(publish::probe_bytes(speed_check.body_bytes));
  req.body.assign(upload_body.begin(), upload_body.begin() + static_cast<std::ptrdiff_t>(n));
  req.idle_timeout_ms = kProbeIdleMs;
  const double t0 = P.scheduler.now_ms();
  platform::HttpHandlers h;
  h.on_complete = lifetime.guard([this, run, which, t0](const platform::HttpResponse&) {
    if (run != upload_run) return;
    const int64_t ms = elapsed_ms(t0, P.scheduler.now_ms());
    if (which == 1) {
      speed_check.t1 = ms;
      send_probe_upload(run, 2);
    } else {
      speed_check.t2 = ms;
      send_upload(run);
    }
  });
  // Without its probes the upload would never start under the cover: fail the publish.
  h.on_failure = lifetime.guard([this, run](const std::string&) {
    if (run == upload_run) on_upload_failed();
  });
  P.http.send(std::move(req), std::move(h));
}

std::string grentu::trimite_command() {
  const std::shared_ptr<const platform::DecodedSound> loops[] = {backgr1, backgr2, backgr3,
                                                                 backgr4};
  std::string loop = c("text_nota_click").text;  // the marker's number when no loop is loaded
  for (int k = 0; k < 4; ++k)
    if (sound_backgr_live && loops[k] == sound_backgr_live) loop = std::to_string(k + 1);
  if (loop.size() != 1 || loop[0] < '1' || loop[0] > '4') loop = "1";
  cmd::TrimiteFields f;
  f.banc_id_trimite = banc_id_trimite;
  f.title = c("text_input_title").text;
  f.background = "[object backgr_" + loop + "]";
  f.rate_times_two = playbackRate * 2;
  f.length_seconds = static_cast<int>(publish::take_length_seconds(recordedBytes.size_bytes()));
  f.locale = locale;
  f.country = country;
  f.activity_avg = activity_avg;
  f.platform = platform;
  f.main_session_id = installation_number();
  f.fb_response = fb_response;
  return cmd::trimite(f);
}

void grentu::send_upload(int run) {
  // The countdown from zero, 2.2 the upload.
  P.scheduler.reset(timer_speed_check);
  P.scheduler.start(timer_speed_check);
  platform::HttpRequest req;
  req.method = platform::HttpMethod::PostBinary;
  req.url = request_url() + "?params=" + platform::url_encode_component(trimite_command());
  req.content_type = kBinaryType;
  req.body = std::move(upload_body);
  upload_body = {};
  req.idle_timeout_ms = kUploadIdleMs;
  platform::HttpHandlers h;
  h.on_complete = lifetime.guard(
      [this, run](const platform::HttpResponse& r) { on_upload_answer(run, r.text()); });
  h.on_failure = lifetime.guard([this, run](const std::string&) {
    if (run == upload_run) on_upload_failed();
  });
  P.http.send(std::move(req), std::move(h));
}

void grentu::on_speed_check_tick() {
  const int64_t n = publish::countdown_seconds(speed_check, speed_check_step);
  ++speed_check_step;
  if (publish::countdown_done(n)) {
    P.scheduler.stop(timer_speed_check);
    set_msg("info", editions::Msg::AlmostReady);
    return;
  }
  if (auto t = editions::upload_wait(country, static_cast<long>(n))) set_info(*t);
}

void grentu::on_upload_answer(int run, const std::string& text) {
  if (run != upload_run) return;
  P.scheduler.stop(timer_speed_check);
  upload_running = 0;
  allow_vertical_moves();
  const UploadOutcome outcome = on_upload_reply(text);
  if (handled(outcome)) return;
  // An answer of another kind (a server error) or one cut short: lift the cover so the app
  // is usable; unless the joke was listed, the take stays for another try.
  hide_splash_screens();
  if (outcome != UploadOutcome::ListedCutShort)
    set_msg("info", editions::Msg::OopsErrorPleaseTryAgainUpload);
}

void grentu::on_upload_failed() {
  set_msg("info", editions::Msg::OopsErrorPleaseTryAgainUpload);
  P.scheduler.stop(timer_speed_check);
  hide_splash_screens();
  allow_vertical_moves();
  // The take stays; the next press starts a new publish. The round trips still out belong to
  // this publish and change nothing when they come back.
  upload_running = 0;
  upload_body = {};
  ++upload_run;
}

void grentu::hide_splash_screens() {
  for (const auto& e : editions_table::all()) hide("welcome_screen_" + std::string(e.suffix));
}

// ---- The answers

UploadOutcome grentu::handle_trimite(const ReplyReader& rd) {
  // The new list replaces the old, both filters go off.
  filters_off();
  flag_anonym = 0;
  // The new list, shown at its last joke T: the new one.
  take_session(rd.int_at(1));
  const int t = rd.int_at(2);
  show_list_from_reply(rd, t, t);
  hide_splash_screens();
  take_sent();
  set_text("text_input_title", "");
  info_line(InfoLine::Top);
  block_adverts();
  if (flag_login == 1) send_secure();
  build_leaderboard_from_reply(rd, t, false);
  hideRadio();
  moveDown();
  set_msg("info", editions::Msg::JokeReadyShare);
  c("text_button_listen_one").text_color = kListenOneGrey;
  return UploadOutcome::Listed;
}

UploadOutcome grentu::handle_trimite_failed(const ReplyReader& rd) {
  flag_anonym = 0;
  set_red_info(rd.at(1));
  hide_splash_screens();
  return UploadOutcome::Refused;
}

UploadOutcome grentu::handle_trimite_approval(const ReplyReader& rd) {
  flag_anonym = 0;
  take_session(rd.int_at(1));
  set_red_info(rd.at(2));
  hide_splash_screens();
  take_sent();
  set_text("text_input_title", "");
  if (flag_login == 1) send_secure();
  return UploadOutcome::AwaitsApproval;
}

}  // namespace jr::app
