// Who counts as whom, as pure rules: when installations and sessions expire after disuse, when a
// last-seen time is old enough to be written again (so reads write nothing in between), when a
// number found alive is given to whoever sent it, and which installations may report a joke.
#pragma once

#include <cstdint>
#include <optional>

#include "server/storage/storage.h"

namespace jr::server {

struct IdentityRules {
  int64_t session_expiry_s = 30 * 86400;        // a session unused this long is gone
  int64_t installation_expiry_s = 400 * 86400;  // an installation unused this long is gone
  int64_t touch_interval_s = 86400;             // last-seen times are kept to this precision
  int64_t event_retention_s = 90 * 86400;
  int64_t guesses_per_address_per_hour = 30;   // distinct unknown installation or session numbers
  int64_t guesses_per_network_per_hour = 120;  // an IPv4 /24 or IPv6 /64
  // The whole server, a day (an app sending a number that expired counts once a day): legitimate
  // apps almost never send an unknown number, so past this the guessing is taken as wide.
  int64_t guesses_per_day = 100;
  int64_t new_installations_per_address_per_hour = 60;
  int64_t new_installations_per_network_per_hour = 240;
  int64_t new_installations_per_hour = 6000;
};

struct ReportRules {
  int64_t hide_threshold = 5;  // distinct installations reporting a joke before it is hidden
  int64_t min_installation_age_s = 86400;
  int64_t per_installation_per_day = 10;
  int64_t per_address_per_day = 30;
};

struct UploadQuotas {
  // Anonymous uploads (and uploads of a session not verified for its user) only.
  int64_t per_installation_per_hour = 3;
  int64_t per_address_per_hour = 10;
  uint64_t max_pending_bytes = 256ull * 1024 * 1024;  // held for moderation, all together
  // Newcomers (installations under a day old, or that have heard no joke of the edition) share
  // a quarter of the pool a day between them; each network (/24, /64) may add a 32nd a day; one
  // edition's held files fill at most half of the pool.
  int64_t newcomer_age_s = 86400;
  uint64_t newcomer_share_divisor = 4;
  uint64_t network_share_divisor = 32;
  uint64_t edition_share_divisor = 2;
};

// What the held pool holds now: everything held, what newcomers and the uploader's network
// added today (UTC), and what is held of the upload's edition.
struct HeldPool {
  uint64_t held = 0, newcomers_today = 0, network_today = 0, edition_held = 0;
};
enum class HoldVerdict { may_hold, pool_full, edition_full, newcomers_full, network_full };
bool is_newcomer(const std::optional<Installation>& installation, bool heard_a_joke, const UploadQuotas& q,
                 int64_t now);
HoldVerdict hold_verdict(bool newcomer, const HeldPool& pool, const UploadQuotas& q);

// A number that fits the app's 32-bit int: every session number, and the installation number a
// first access hands out (the app keeps that one as both). 100,000,000..2^31-1: 30.9 bits.
bool is_short_number(int64_t number);
// Whether a live installation found by its number is given to the peer that sent it: always
// while the guessing is narrow; once the peer's network or the whole server is past its guess
// limit, a short number only from a network the installation was seen on. The others are answered
// as a fresh installation, which changes nothing of the one they named.
bool gives_installation(int64_t number, bool guessing_wide, bool seen_on_peers_network);

bool still_alive(int64_t last_seen, int64_t expiry_s, int64_t now);
bool needs_touch(int64_t last_seen, const IdentityRules& r, int64_t now);
Retention retention_at(const IdentityRules& r, int64_t now);

enum class ReportVerdict { may_report, unknown_installation, too_new, not_heard };
ReportVerdict report_verdict(const std::optional<Installation>& installation, bool heard_the_joke, const ReportRules& r,
                             int64_t now);

}  // namespace jr::server
