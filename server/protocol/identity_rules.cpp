// The identity rules (see identity_rules.h). Pure: times come in, verdicts go out.
#include "server/protocol/identity_rules.h"

namespace jr::server {

bool still_alive(int64_t last_seen, int64_t expiry_s, int64_t now) {
  return now - last_seen < expiry_s;
}

bool needs_touch(int64_t last_seen, const IdentityRules& r, int64_t now) {
  return now - last_seen >= r.touch_interval_s;
}

Retention retention_at(const IdentityRules& r, int64_t now) {
  return Retention{now - r.session_expiry_s, now - r.installation_expiry_s, now - r.event_retention_s};
}

ReportVerdict report_verdict(const std::optional<Installation>& installation, bool heard_the_joke, const ReportRules& r,
                             int64_t now) {
  if (!installation) return ReportVerdict::unknown_installation;
  if (now - installation->created < r.min_installation_age_s) return ReportVerdict::too_new;
  if (!heard_the_joke) return ReportVerdict::not_heard;
  return ReportVerdict::may_report;
}

}  // namespace jr::server
