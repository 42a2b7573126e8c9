// The simulated ad SDK: a record of calls and test-fired events.
#include "platform/sim/ad_sdk.h"

namespace jr::sim {

// Logs each SDK call, and keeps one loaded flag and load and show counts per advert kind. Asking
// for an advert does not make it loaded: only fire_loaded raises the flag, while a successful show
// or fire_failed lowers it. The fire methods call the listener given to init directly, on the
// caller's stack.
void SimAdSdk::init(const std::string& app_id, jr::platform::AdListener* listener) {
  app_id_ = app_id;
  listener_ = listener;
  ++inits_;
  calls_.push_back("init " + app_id);
}

void SimAdSdk::set_units(const std::string& interstitial_unit, const std::string& rewarded_unit) {
  interstitial_unit_ = interstitial_unit;
  rewarded_unit_ = rewarded_unit;
  calls_.push_back("units " + interstitial_unit + " " + rewarded_unit);
}

void SimAdSdk::load(AdKind kind) {
  ++loads_[index(kind)];
  calls_.push_back(std::string("load ") + word(kind));
}

bool SimAdSdk::show(AdKind kind) {
  calls_.push_back(std::string("show ") + word(kind));
  // A refused show is still in the call log but is not counted in shows_.
  if (!loaded_[index(kind)]) return false;
  loaded_[index(kind)] = false;
  ++shows_[index(kind)];
  return true;
}

void SimAdSdk::fire_loaded(AdKind kind) {
  // The flag is set before the listener runs, so a handler may call show() at once and succeed.
  loaded_[index(kind)] = true;
  if (listener_) listener_->on_ad_loaded(kind);
}

void SimAdSdk::fire_opened(AdKind kind) {
  if (listener_) listener_->on_ad_opened(kind);
}

void SimAdSdk::fire_closed(AdKind kind) {
  if (listener_) listener_->on_ad_closed(kind);
}

void SimAdSdk::fire_left_app(AdKind kind) {
  if (listener_) listener_->on_ad_left_app(kind);
}

void SimAdSdk::fire_failed(AdKind kind, int code, const std::string& message) {
  loaded_[index(kind)] = false;
  if (listener_) listener_->on_ad_failed(kind, code, message);
}

void SimAdSdk::fire_reward(const std::string& type, double amount) {
  if (listener_) listener_->on_reward(type, amount);
}

}  // namespace jr::sim
