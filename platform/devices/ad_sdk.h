// The ad SDK as the app uses it: initialisation, interstitial and rewarded-video adverts and
// their events, delivered on the app thread.
#pragma once

#include <functional>
#include <string>

namespace jr::platform {

enum class AdKind { Interstitial, Rewarded };

class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void on_ad_loaded(AdKind kind) = 0;
  virtual void on_ad_opened(AdKind kind) = 0;
  virtual void on_ad_closed(AdKind kind) = 0;
  virtual void on_ad_left_app(AdKind kind) = 0;
  virtual void on_ad_failed(AdKind kind, int code, const std::string& message) = 0;
  virtual void on_reward(const std::string& type, double amount) = 0;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;
  virtual void init(const std::string& app_id, AdListener* listener) = 0;
  virtual void set_units(const std::string& interstitial_unit,
                         const std::string& rewarded_unit) = 0;
  virtual void load(AdKind kind) = 0;
  virtual bool loaded(AdKind kind) const = 0;
  // Shows a loaded advert; false when none is loaded (nothing shows).
  virtual bool show(AdKind kind) = 0;
};

}  // namespace jr::platform
