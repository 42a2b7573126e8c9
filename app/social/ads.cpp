// Adverts: the SDK set-up, the edition's units, interstitials during navigation and the
// rewarded video before a publish.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::ads_init() {}
void grentu::setup_ads() {}
void grentu::reload_ads() {}
void grentu::start_admob_ad(const std::string&) {}

}  // namespace jr::app
