// The phone around the app, in the browser: locale from navigator.language, keep-awake through
// the Wake Lock API where there is one, links opened in a new tab.
#pragma once

#include <string>
#include <vector>

#include "platform/devices/device.h"

namespace jr::platform::web {

class WebDevice : public Device {
 public:
  std::string locale() const override;
  // Holds a screen wake lock while on (taken again when the page shows after being hidden,
  // since the browser lets go of it then); does nothing where the API is missing.
  void set_keep_awake(bool on) override;
  void set_run_in_background(bool on) override { run_in_background_ = on; }
  void set_render_quality(const std::string& quality) override { quality_ = quality; }
  // A new tab (noopener); false when the browser blocked it. Recorded for the scripts.
  bool open_url(const std::string& url) override;
  void page_shown();  // takes the wake lock again
  const std::vector<std::string>& opened_links() const { return opened_; }

 private:
  bool keep_awake_ = false, run_in_background_ = false;
  std::string quality_ = "medium";
  std::vector<std::string> opened_;
};

}  // namespace jr::platform::web
