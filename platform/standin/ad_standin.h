// The ad SDK stand-in of the desktop and the web: adverts "load" after a short delay and show as an
// overlay of named controls with a countdown, a close control and, for a rewarded video, the
// reward when the countdown ends. Settings make the next load fail, so every event can be seen.
#pragma once

#include <map>
#include <string>

#include "platform/devices/ad_sdk.h"
#include "platform/input/pointer_rules.h"
#include "platform/scheduler.h"
#include "platform/standin/overlay_controls.h"

namespace jr::platform {

struct AdSettings {
  double load_delay_ms = 300;
  int interstitial_seconds = 3;
  int rewarded_seconds = 5;
  std::string reward_type = "coins";
  double reward_amount = 1;
};

class StandInAdSdk : public AdSdk, public Overlay {
 public:
  StandInAdSdk(Stage& stage, Scheduler& scheduler, AdSettings settings = {});
  ~StandInAdSdk() override;

  // AdSdk
  void init(const std::string& app_id, AdListener* listener) override;
  void set_units(const std::string& interstitial_unit, const std::string& rewarded_unit) override;
  void load(AdKind kind) override;
  bool loaded(AdKind kind) const override;
  bool show(AdKind kind) override;

  // Overlay: ad_close closes, ad_visit leaves the app for the advertiser.
  bool open() const override { return !controls_.empty(); }
  bool owns(const std::string& control) const override { return controls_.owns(control); }
  void on_tap(const std::string& control) override;

  // The next load of any kind fails with this code (3: no fill, as the real SDK names it).
  void fail_next_load(int code = 3) { fail_next_ = code; }
  bool fail_pending() const { return fail_next_ != 0; }
  AdSettings& settings() { return settings_; }
  const std::string& app_id() const { return app_id_; }

 private:
  void tick();
  void close();

  Stage& stage_;
  Scheduler& scheduler_;
  AdSettings settings_;
  AdListener* listener_ = nullptr;
  std::string app_id_, interstitial_unit_, rewarded_unit_;
  std::map<AdKind, bool> loaded_;
  int fail_next_ = 0;
  OverlayControls controls_;
  AdKind showing_ = AdKind::Interstitial;
  int remaining_ = 0;
  bool rewarded_ = false;
  TimerId countdown_ = 0;
};

}  // namespace jr::platform
