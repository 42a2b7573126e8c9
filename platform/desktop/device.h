// The desktop around the app: the locale from the system's preferred locales, keep-awake by
// holding off the screen saver, links opened in the browser (or only recorded, for tests).
#pragma once

#include <string>
#include <vector>

#include "platform/devices/device.h"

namespace jr::platform::desktop {

// "en-US" / "en_US" / "ro" from SDL's locale list -> "en_US", "ro_RO"-like identifier; a
// language without a country keeps the language alone ("ro"). Empty input gives "en_US".
std::string locale_identifier(const std::string& language, const std::string& country);

class DesktopDevice : public Device {
 public:
  // record_links: open_url only records the link (and prints it), for scripted runs.
  explicit DesktopDevice(bool record_links = false) : record_links_(record_links) {}

  std::string locale() const override;
  void set_keep_awake(bool on) override;
  void set_run_in_background(bool on) override { run_in_background_ = on; }
  void set_render_quality(const std::string& quality) override;
  bool open_url(const std::string& url) override;

  void set_locale_override(std::string locale) { locale_override_ = std::move(locale); }
  void set_record_links(bool on) { record_links_ = on; }
  const std::vector<std::string>& opened_links() const { return opened_; }
  bool keep_awake() const { return keep_awake_; }
  bool run_in_background() const { return run_in_background_; }
  const std::string& render_quality() const { return quality_; }

 private:
  bool record_links_;
  bool keep_awake_ = false;
  bool run_in_background_ = false;
  std::string quality_ = "medium";
  std::string locale_override_;
  std::vector<std::string> opened_;
};

}  // namespace jr::platform::desktop
