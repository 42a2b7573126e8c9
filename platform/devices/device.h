// The phone around the app: locale, keep-awake, background running, links, render quality.
#pragma once

#include <string>

namespace jr::platform {

class Device {
 public:
  virtual ~Device() = default;
  virtual std::string locale() const = 0;  // e.g. "en_US", "ro_RO"
  virtual void set_keep_awake(bool on) = 0;
  virtual void set_run_in_background(bool on) = 0;
  virtual void set_render_quality(const std::string& quality) = 0;  // "low", "medium", "high"
  // Opens a link in another app or the browser; false when nothing can open it.
  virtual bool open_url(const std::string& url) = 0;
};

}  // namespace jr::platform
