// Choosing the ad identifiers from the configuration (see ad_units.h).
#include "app/social/ad_units.h"

namespace jr::app {

std::string ad_app_id(const platform::Config& cfg, std::string_view app,
                      std::string_view platform) {
  // The configuration groups identifiers by the edition the KZ app runs.
  return cfg.ad("app_id", app == "KZ" ? "RO_KZ" : "OTHER", platform);
}

EditionAdUnits edition_ad_units(const platform::Config& cfg, std::string_view edition,
                                std::string_view platform) {
  return {cfg.ad("interstitial", edition, platform), cfg.ad("rewarded", edition, platform)};
}

}  // namespace jr::app
