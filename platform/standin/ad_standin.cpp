// The advert overlay: a full-screen test advert with a countdown; events reach the listener
// through the scheduler, so none arrives from inside the call that caused it.
#include "platform/standin/ad_standin.h"

namespace jr::platform {

namespace {
constexpr uint32_t kPanel = 0x14213D, kAccent = 0xFCA311;
std::string kind_name(AdKind k) {
  return k == AdKind::Rewarded ? "rewarded video" : "interstitial";
}
}  // namespace

StandInAdSdk::StandInAdSdk(Stage& stage, Scheduler& scheduler, AdSettings settings)
    : stage_(stage), scheduler_(scheduler), settings_(std::move(settings)), controls_(stage) {
  countdown_ = scheduler_.create_timer(1000, 0, [this] { tick(); });
}

StandInAdSdk::~StandInAdSdk() {
  scheduler_.destroy(countdown_);
}

void StandInAdSdk::init(const std::string& app_id, AdListener* listener) {
  app_id_ = app_id;
  listener_ = listener;
}

void StandInAdSdk::set_units(const std::string& interstitial_unit,
                             const std::string& rewarded_unit) {
  interstitial_unit_ = interstitial_unit;
  rewarded_unit_ = rewarded_unit;
}

void StandInAdSdk::load(AdKind kind) {
  int fail = fail_next_;
  fail_next_ = 0;
  scheduler_.after(settings_.load_delay_ms, [this, kind, fail] {
    if (fail != 0) {
      loaded_[kind] = false;
      if (listener_) listener_->on_ad_failed(kind, fail, fail == 3 ? "No fill." : "Request error.");
      return;
    }
    loaded_[kind] = true;
    if (listener_) listener_->on_ad_loaded(kind);
  });
}

bool StandInAdSdk::loaded(AdKind kind) const {
  auto it = loaded_.find(kind);
  return it != loaded_.end() && it->second;
}

bool StandInAdSdk::show(AdKind kind) {
  if (!loaded(kind) || open()) return false;
  loaded_[kind] = false;  // an advert shows once
  showing_ = kind;
  rewarded_ = false;
  remaining_ =
      kind == AdKind::Rewarded ? settings_.rewarded_seconds : settings_.interstitial_seconds;
  double w = stage_.width(), h = stage_.height();
  const std::string& unit = kind == AdKind::Rewarded ? rewarded_unit_ : interstitial_unit_;
  controls_.shape("ad_cover", 0, 0, w, h, 0x000000, 0.94);
  controls_.shape("ad_panel", 20, 90, w - 40, 260, kPanel, 1, 14);
  controls_.text("ad_label", 30, 100, 60, 18, "Ad", kAccent, 12, true, Align::Left);
  controls_.text("ad_title", 30, 140, w - 60, 40, "Your joke deserves an audience", 0xFFFFFF, 20,
                 true, Align::Center, "display");
  controls_.text("ad_text", 40, 200, w - 80, 60,
                 "A test " + kind_name(kind) + " from the local advert stand-in (" + unit + ").",
                 0xE5E5E5, 12);
  controls_.button("ad_visit", 60, 280, w - 120, 38, "Visit advertiser", kAccent, kPanel, 19);
  controls_.text("ad_countdown", 20, 40, w - 40, 24, "", 0xFFFFFF, 14, false, Align::Left);
  // A rewarded video may be closed at any time (forfeiting the reward); an interstitial only
  // once its countdown has run.
  auto& close = controls_.button("ad_close", w - 52, 34, 36, 36, "\u2715", 0x333333, 0xFFFFFF, 18);
  close.visible = kind == AdKind::Rewarded;
  close.accessible_name = "Close the advert";
  tick();  // shows the first count at once
  scheduler_.reset(countdown_);
  scheduler_.start(countdown_);
  AdKind k = kind;
  scheduler_.after(0, [this, k] {
    if (listener_) listener_->on_ad_opened(k);
  });
  return true;
}

void StandInAdSdk::tick() {
  Control* text = stage_.find("ad_countdown");
  if (!text) return;
  if (remaining_ > 0) {
    text->text = (showing_ == AdKind::Rewarded ? "Reward in " : "You can close this ad in ") +
                 std::to_string(remaining_) + " s";
    --remaining_;
    return;
  }
  scheduler_.stop(countdown_);
  if (showing_ == AdKind::Rewarded && !rewarded_) {
    rewarded_ = true;
    text->text = "Reward granted";
    if (listener_) listener_->on_reward(settings_.reward_type, settings_.reward_amount);
    // The video has played out: it closes itself, so what the reward started (the upload and
    // its cover) is not left under it. The close event follows the reward.
    close();
  } else if (showing_ == AdKind::Interstitial) {
    text->text = "";
    if (Control* close = stage_.find("ad_close")) close->visible = true;
  }
}

void StandInAdSdk::close() {
  scheduler_.stop(countdown_);
  controls_.clear();
  AdKind k = showing_;
  scheduler_.after(0, [this, k] {
    if (listener_) listener_->on_ad_closed(k);
  });
}

void StandInAdSdk::on_tap(const std::string& control) {
  if (control == "ad_close") {
    close();
  } else if (control == "ad_visit") {
    AdKind k = showing_;
    scheduler_.after(0, [this, k] {
      if (listener_) listener_->on_ad_left_app(k);
    });
  }
}

}  // namespace jr::platform
