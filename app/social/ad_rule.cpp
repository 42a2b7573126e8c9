// The advert-due rule (see ad_rule.h).
#include "app/social/ad_rule.h"

namespace jr::app {

bool advert_due(const AdCount& a) {
  return a.campaign > 0 && a.flag_admob == 0 && (a.counter == a.counter_ref || a.move_down == 0);
}

}  // namespace jr::app
