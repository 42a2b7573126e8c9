// The identity rules (see identity_rules.h). Pure: times come in, verdicts go out.
#include "server/protocol/identity_rules.h"

#include <algorithm>

namespace jr::server {

// Answers expiry, touch, hold and report questions from values the caller has already read,
// keeping no state between calls. Ages are differences in seconds between now and a stored time.
// The two verdict functions return the first refusal that applies, so the order of their checks
// decides which reason is given.
bool is_short_number(int64_t number) {
  return number < (int64_t{1} << 31);
}

bool gives_installation(int64_t number, bool guessing_wide, bool seen_on_peers_network) {
  return !guessing_wide || !is_short_number(number) || seen_on_peers_network;
}

// An age equal to the expiry is already dead: with 10 seconds allowed, 9 is alive and 10 is not.
bool still_alive(int64_t last_seen, int64_t expiry_s, int64_t now) {
  return now - last_seen < expiry_s;
}

bool needs_touch(int64_t last_seen, const IdentityRules& r, int64_t now) {
  return now - last_seen >= r.touch_interval_s;
}

Retention retention_at(const IdentityRules& r, int64_t now) {
  return Retention{now - r.session_expiry_s, now - r.installation_expiry_s, now - r.event_retention_s};
}

bool is_newcomer(const std::optional<Installation>& installation, bool heard_a_joke, const UploadQuotas& q,
                 int64_t now) {
  // The missing installation is tested first because the age test dereferences it.
  return !installation || now - installation->created < q.newcomer_age_s || !heard_a_joke;
}

HoldVerdict hold_verdict(bool newcomer, const HeldPool& pool, const UploadQuotas& q) {
  auto share = [&](uint64_t divisor) {
    // The inner maximum prevents division by zero, the outer keeps a share from rounding down to
    // 0. 256 MiB with divisor 32 gives 8 MiB.
    return std::max<uint64_t>(1, q.max_pending_bytes / std::max<uint64_t>(1, divisor));
  };
  if (pool.held >= q.max_pending_bytes) return HoldVerdict::pool_full;
  if (pool.edition_held >= share(q.edition_share_divisor)) return HoldVerdict::edition_full;
  if (pool.network_today >= share(q.network_share_divisor)) return HoldVerdict::network_full;
  if (newcomer && pool.newcomers_today >= share(q.newcomer_share_divisor)) return HoldVerdict::newcomers_full;
  return HoldVerdict::may_hold;
}

ReportVerdict report_verdict(const std::optional<Installation>& installation, bool heard_the_joke, const ReportRules& r,
                             int64_t now) {
  if (!installation) return ReportVerdict::unknown_installation;
  if (now - installation->created < r.min_installation_age_s) return ReportVerdict::too_new;
  if (!heard_the_joke) return ReportVerdict::not_heard;
  return ReportVerdict::may_report;
}

}  // namespace jr::server
