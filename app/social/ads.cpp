// Adverts: the SDK set-up, the edition's units, the decision when an interstitial or the
// rewarded video is due, and the SDK's events, each reported to the server.
#include "app/core/grentu.h"
#include "app/protocol/commands.h"
#include "app/social/ad_rule.h"
#include "app/social/ad_units.h"

namespace jr::app {

namespace {
// The SDK's error message travels as one field of a command: a "|" in it would add fields.
std::string one_field(std::string text) {
  for (char& ch : text)
    if (ch == '|') ch = ' ';
  return text;
}
}  // namespace

// The ad SDK's listener, owned by the controller, and the 20 s ad-reset timer it owns.
class AdLink : public platform::AdListener {
 public:
  explicit AdLink(grentu& g)
      : g_(g),
        reset_timer(g.P.scheduler.create_timer(
            20000, 1, [] {}, g.lifetime.guard([&g] { g.on_ad_reset_timer(); }))) {}
  ~AdLink() override { g_.P.scheduler.destroy(reset_timer); }
  AdLink(const AdLink&) = delete;
  AdLink& operator=(const AdLink&) = delete;

  void on_ad_loaded(platform::AdKind kind) override { g_.onAdLoaded(kind); }
  void on_ad_opened(platform::AdKind kind) override { g_.onAdOpened(kind); }
  void on_ad_closed(platform::AdKind kind) override { g_.onAdClosed(kind); }
  void on_ad_left_app(platform::AdKind kind) override { g_.onAdLeftApp(kind); }
  void on_ad_failed(platform::AdKind kind, int code, const std::string& message) override {
    g_.onAdFailed(kind, code, message);
  }
  void on_reward(const std::string&, double) override { g_.onDeliverReward(); }

 private:
  grentu& g_;

 public:
  const platform::TimerId reset_timer;
};

void grentu::ads_init() {
  ad_link = std::make_shared<AdLink>(*this);
  P.ads.init(ad_app_id(P.config, app, platform), ad_link.get());
}

void grentu::setup_ads() {
  const EditionAdUnits units = edition_ad_units(P.config, country, platform);
  admob_video_adunit = units.rewarded;
  P.ads.set_units(units.interstitial, units.rewarded);
  reload_ads();
}

void grentu::reload_ads() {
  P.ads.load(platform::AdKind::Interstitial);
  P.ads.load(platform::AdKind::Rewarded);
}

void grentu::start_admob_ad(const std::string& type) {
  // Every call counts, adverts on or off.
  ++admob_counter;
  if (!advert_due(
          {admob_campaign, flag_admob, admob_counter, admob_counter_ref, flag_admob_move_down}))
    return;
  // No other advert until the reset; the next one needs the full count.
  block_adverts();
  admob_ad_type = type;
  admob_counter_ref = admob_counter_set;
  // Leaving the app while the advert is on screen is no exit; with none ready nothing
  // shows, and exits go on being reported.
  const auto kind = type == "send" ? platform::AdKind::Rewarded : platform::AdKind::Interstitial;
  if (P.ads.loaded(kind) && P.ads.show(kind)) flag_exit = 1;
  // The block and the count's reset stand whether or not an advert showed.
  P.scheduler.reset(ad_link->reset_timer);
  P.scheduler.start(ad_link->reset_timer);
}

void grentu::block_adverts() {
  flag_admob = 1;
}

void grentu::set_advert_settings(int campaign, int counter_ref, int counter_set) {
  admob_campaign = campaign;
  admob_counter_ref = counter_ref;
  admob_counter_set = counter_set;
}

void grentu::make_send_advert_due() {
  flag_admob = 0;
  flag_admob_move_down = 2;
  admob_counter = admob_counter_ref - 1;
  start_admob_ad("send");
}

void grentu::note_panel_opened() {
  if (flag_admob_move_down == 1) flag_admob_move_down = 0;
}

void grentu::offer_panel_close_advert() {
  if (flag_admob_move_down == 0) {
    flag_admob = 0;
    start_admob_ad("down");
    flag_admob_move_down = 2;
  }
}

void grentu::on_ad_reset_timer() {
  flag_admob = 0;
  admob_counter = 0;
}

void grentu::onAdLoaded(platform::AdKind) {}

void grentu::onAdOpened(platform::AdKind) {
  send_command(cmd::ad_opened(admob_ad_type));
}

void grentu::onAdClosed(platform::AdKind kind) {
  reload_ads();
  send_command(cmd::ad_closed(admob_ad_type));
  flag_exit = 0;
  if (kind == platform::AdKind::Rewarded && flag_adwatch == 0)
    set_msg("info", editions::Msg::JokeWillBePublishedOnceTheVideoFinishes);
  // The next joke needs a video again.
  flag_adwatch = 0;
}

void grentu::onAdFailed(platform::AdKind kind, int code, const std::string& message) {
  flag_exit = 0;
  if (kind == platform::AdKind::Rewarded) {
    send_command(cmd::ad_failed_rewarded(code, one_field(message)));
    flag_adwatch = 1;  // the next publish press uploads without a video
  } else {
    send_command(cmd::ad_failed_interstitial());
  }
}

void grentu::onAdLeftApp(platform::AdKind) {
  send_command(cmd::ad_click(admob_ad_type));
  flag_exit = 0;
  reload_ads();
}

void grentu::onDeliverReward() {
  send_command(cmd::ad_reward(admob_ad_type));
  flag_adwatch = 1;
  start_upload();  // the close that follows finds flag_adwatch 1 and asks for nothing
}

}  // namespace jr::app
