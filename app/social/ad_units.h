// The ad network's identifiers for this build: the application id by build and platform, and
// the interstitial and rewarded-video units by edition and platform (configuration).
#pragma once

#include <string>
#include <string_view>

#include "platform/config.h"

namespace jr::app {

// The KZ app ("KZ") takes the KZ app's id for its platform; every other build the other apps'.
std::string ad_app_id(const platform::Config& cfg, std::string_view app, std::string_view platform);

struct EditionAdUnits {
  std::string interstitial, rewarded;
};
// "RO_KZ" takes the KZ app's units; every other edition the other apps' units.
EditionAdUnits edition_ad_units(const platform::Config& cfg, std::string_view edition,
                                std::string_view platform);

}  // namespace jr::app
