// The simulated phone around the app: a settable locale, and records of keep-awake,
// background running, render quality and the links the app opened.
#pragma once

#include <string>
#include <vector>

#include "platform/devices/device.h"

namespace jr::sim {

class SimDevice : public jr::platform::Device {
 public:
  std::string locale() const override { return locale_; }
  void set_keep_awake(bool on) override {
    keep_awake_ = on;
    ++keep_awake_calls_;
  }
  void set_run_in_background(bool on) override { background_ = on; }
  void set_render_quality(const std::string& quality) override { quality_ = quality; }
  bool open_url(const std::string& url) override;

  void set_locale(std::string l) { locale_ = std::move(l); }
  void set_can_open_urls(bool can) { can_open_ = can; }  // false: open_url refuses

  bool keep_awake() const { return keep_awake_; }
  int keep_awake_calls() const { return keep_awake_calls_; }
  bool run_in_background() const { return background_; }
  const std::string& render_quality() const { return quality_; }
  // Every address the app asked to open, refused ones included.
  const std::vector<std::string>& opened_urls() const { return opened_; }

 private:
  std::string locale_ = "en_US";
  bool keep_awake_ = false, background_ = false, can_open_ = true;
  int keep_awake_calls_ = 0;
  std::string quality_ = "high";
  std::vector<std::string> opened_;
};

}  // namespace jr::sim
