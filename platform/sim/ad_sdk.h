// The simulated ad SDK: records init, units, loads and shows; the test fires the SDK's events
// (loaded, opened, closed, left app, failed, reward), which reach the app's listener at once.
#pragma once

#include <string>
#include <vector>

#include "platform/devices/ad_sdk.h"

namespace jr::sim {

using jr::platform::AdKind;

class SimAdSdk : public jr::platform::AdSdk {
 public:
  void init(const std::string& app_id, jr::platform::AdListener* listener) override;
  void set_units(const std::string& interstitial_unit, const std::string& rewarded_unit) override;
  void load(AdKind kind) override;
  bool loaded(AdKind kind) const override { return loaded_[index(kind)]; }
  // A loaded advert shows (and is used up); the test then fires opened/closed.
  bool show(AdKind kind) override;

  // Events, as the SDK would raise them. fire_loaded marks the advert loaded; fire_failed
  // marks it not loaded. Each calls the listener now (nothing when init was not called).
  void fire_loaded(AdKind kind);
  void fire_opened(AdKind kind);
  void fire_closed(AdKind kind);
  void fire_left_app(AdKind kind);
  void fire_failed(AdKind kind, int code = 3, const std::string& message = "no fill");
  void fire_reward(const std::string& type = "reward", double amount = 1);

  // Records.
  const std::string& app_id() const { return app_id_; }
  int inits() const { return inits_; }
  const std::string& interstitial_unit() const { return interstitial_unit_; }
  const std::string& rewarded_unit() const { return rewarded_unit_; }
  int loads(AdKind kind) const { return loads_[index(kind)]; }
  int shows(AdKind kind) const { return shows_[index(kind)]; }
  // "init <id>", "units <int> <rew>", "load interstitial|rewarded", "show ..." in call order.
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  static int index(AdKind k) { return k == AdKind::Interstitial ? 0 : 1; }
  static const char* word(AdKind k) {
    return k == AdKind::Interstitial ? "interstitial" : "rewarded";
  }
  jr::platform::AdListener* listener_ = nullptr;
  std::string app_id_, interstitial_unit_, rewarded_unit_;
  int inits_ = 0;
  bool loaded_[2] = {false, false};
  int loads_[2] = {0, 0}, shows_[2] = {0, 0};
  std::vector<std::string> calls_;
};

}  // namespace jr::sim
