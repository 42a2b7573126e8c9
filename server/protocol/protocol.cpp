// Command handling (see protocol.h). Each command reads its fields, asks the storage, and
// formats the reply; the reply layouts themselves live in joke_list_reply.cpp.
#include "server/protocol/protocol.h"

#include <cmath>
#include <ctime>
#include <set>

#include "server/base/text_fields.h"
#include "server/http/connection_cap.h"
#include "server/protocol/identity.h"
#include "server/protocol/list_counts.h"
#include "server/protocol/teller_ranking.h"
#include "server/secrets.h"

namespace jr::server {

namespace {
const std::string kError = "error";

std::string error_reply(const char* why) {
  return kError + "|" + why;
}

// Commands that are only recorded; their replies change nothing in the app.
const std::set<std::string, std::less<>>& event_commands() {
  static const std::set<std::string, std::less<>> s = {"exit",        "click_start_rec", "click_stop_rec", "click_like",
                                                       "click_share", "login",           "logout",         "ad_opened",
                                                       "ad_closed",   "ad_click",        "ad_failed",      "ad_reward"};
  return s;
}
}  // namespace

std::optional<int64_t> read_installation(const std::string& text) {
  if (auto id = parse_id(text); id && *id > 0) return id;
  auto n = parse_number(text);
  if (n && *n >= 1 && *n < 9.0e18 && std::floor(*n) == *n) return static_cast<int64_t>(*n);
  return std::nullopt;
}

Protocol::Protocol(Storage& storage, MediaStore& media, ServerSettings settings)
    : storage_(storage),
      media_(media),
      settings_(std::move(settings)),
      guesses_(settings_.identity.guesses_per_address_per_hour, 3600),
      guesses_by_network_(settings_.identity.guesses_per_network_per_hour, 3600),
      guesses_overall_(settings_.identity.guesses_per_day, 86400),
      has_guessed_(1, 3600),
      guessed_(1, 3600),
      missed_today_(1, 86400),
      new_installations_(settings_.identity.new_installations_per_address_per_hour, 3600),
      new_by_network_(settings_.identity.new_installations_per_network_per_hour, 3600),
      new_overall_(settings_.identity.new_installations_per_hour, 3600),
      reports_by_installation_(settings_.reports.per_installation_per_day, 86400),
      reports_by_address_(settings_.reports.per_address_per_day, 86400),
      uploads_(storage, media, *this) {
  // The counts live in the database: every server on it counts alike, and a restart keeps them.
  guesses_.keep_counts_in(storage_, "guesses");
  guesses_by_network_.keep_counts_in(storage_, "guesses_by_network");
  guesses_overall_.keep_counts_in(storage_, "guesses_overall");
  has_guessed_.keep_counts_in(storage_, "has_guessed");
  guessed_.keep_counts_in(storage_, "guessed");
  missed_today_.keep_counts_in(storage_, "missed_today");
  new_installations_.keep_counts_in(storage_, "new_installations");
  new_by_network_.keep_counts_in(storage_, "new_by_network");
  new_overall_.keep_counts_in(storage_, "new_overall");
  reports_by_installation_.keep_counts_in(storage_, "reports_by_installation");
  reports_by_address_.keep_counts_in(storage_, "reports_by_address");
}

int64_t Protocol::now() const {
  return settings_.clock ? settings_.clock() : static_cast<int64_t>(std::time(nullptr));
}

std::optional<Installation> Protocol::known_installation(std::optional<int64_t> claimed, const std::string& peer) {
  if (!claimed) return std::nullopt;
  if (!may_look_up(peer)) return std::nullopt;
  auto found = storage_.installation(*claimed);
  bool alive = found && still_alive(found->last_seen, settings_.identity.installation_expiry_s, now());
  if (alive && gives(found->id, peer)) return found;
  if (!alive) count_guess(peer, "i" + std::to_string(*claimed));
  return std::nullopt;
}

void Protocol::count_guess(const std::string& peer, const std::string& number) {
  // An app whose number expired sends it again and again: one number counts once an hour.
  int64_t t = now();
  if (!guessed_.allow(peer + "/" + number, t)) return;
  guesses_.allow(peer, t);
  guesses_by_network_.allow(network_prefix(peer), t);
  has_guessed_.allow(peer, t);
  // The server's budget counts numbers, once a day each: an app whose number expired keeps
  // sending it from wherever it goes.
  if (guesses_overall_.under_limit("all", t) && missed_today_.allow(number, t)) guesses_overall_.allow("all", t);
}

bool Protocol::guessing_wide(const std::string& peer) {
  int64_t t = now();
  return !guesses_by_network_.under_limit(network_prefix(peer), t) || !guesses_overall_.under_limit("all", t);
}

bool Protocol::may_look_up(const std::string& peer) {
  int64_t t = now();
  if (!guesses_.under_limit(peer, t)) return false;
  if (!guessing_wide(peer)) return true;
  // The wider limits are spent (many addresses guessing): apps that have not missed this hour
  // are still found, an address that has missed once is not looked up again.
  return has_guessed_.under_limit(peer, t);
}

std::optional<bool> Protocol::guessing_wide_at_once(const std::string& peer) {
  int64_t t = now();
  auto network = guesses_by_network_.under_limit_at_once(network_prefix(peer), t);
  auto overall = guesses_overall_.under_limit_at_once("all", t);
  if (!network || !overall) return std::nullopt;
  return !*network || !*overall;
}

std::optional<bool> Protocol::may_look_up_at_once(const std::string& peer) {
  int64_t t = now();
  auto under = guesses_.under_limit_at_once(peer, t);
  if (!under || !*under) return under;
  auto wide = guessing_wide_at_once(peer);
  if (!wide || !*wide) return wide ? std::optional<bool>(true) : std::nullopt;
  return has_guessed_.under_limit_at_once(peer, t);
}

bool Protocol::may_add_installation(const std::string& peer) {
  int64_t t = now();
  std::string network = network_prefix(peer);
  if (!new_installations_.under_limit(peer, t) || !new_by_network_.under_limit(network, t) ||
      !new_overall_.under_limit("all", t))
    return false;
  // The checks may read counts a second old (kept in the shared store); the counting is exact.
  return new_installations_.allow(peer, t) && new_by_network_.allow(network, t) && new_overall_.allow("all", t);
}

bool Protocol::gives(int64_t installation, const std::string& peer) {
  bool wide = is_short_number(installation) && guessing_wide(peer);
  if (gives_installation(installation, wide, wide && seen_on_network(installation, peer))) {
    note_network(installation, peer);
    return true;
  }
  // Answered as a miss would be: the sender cannot tell that the number is alive.
  count_guess(peer, "i" + std::to_string(installation));
  return false;
}

void Protocol::note_network(int64_t installation, const std::string& peer) {
  std::string key = std::to_string(installation) + " " + network_prefix(peer);
  int64_t t = now(), day = t / 86400;
  {
    std::lock_guard lock(networks_mutex_);
    auto it = networks_noted_.find(key);
    if (it != networks_noted_.end() && it->second == day) return;
  }
  // Written at most once a day, as last-seen times are; bookkeeping, as in seen(): a read still
  // answers when it cannot be written.
  try {
    auto seen_at = storage_.network_seen_at(installation, network_prefix(peer));
    if (!seen_at || needs_touch(*seen_at, settings_.identity, t))
      storage_.note_network(installation, network_prefix(peer), t);
  } catch (const std::exception&) {
    return;
  }
  std::lock_guard lock(networks_mutex_);
  if (networks_noted_.size() >= 200000) networks_noted_.clear();  // a bound, not a record
  networks_noted_[key] = day;
}

bool Protocol::network_noted_today(int64_t installation, const std::string& peer) {
  std::string key = std::to_string(installation) + " " + network_prefix(peer);
  std::lock_guard lock(networks_mutex_);
  auto it = networks_noted_.find(key);
  return it != networks_noted_.end() && it->second == now() / 86400;
}

bool Protocol::seen_on_network(int64_t installation, const std::string& peer) {
  std::string key = std::to_string(installation) + " " + network_prefix(peer);
  {
    std::lock_guard lock(networks_mutex_);
    if (networks_noted_.count(key)) return true;
  }
  return storage_.network_seen_at(installation, network_prefix(peer)).has_value();
}

std::optional<Session> Protocol::live_session(int64_t id, const std::string& peer) {
  if (!may_look_up(peer)) return std::nullopt;
  auto found = storage_.session(id);
  if (found && still_alive(found->last_seen, settings_.identity.session_expiry_s, now())) return found;
  count_guess(peer, "s" + std::to_string(id));
  return std::nullopt;
}

void Protocol::seen(int64_t installation, int64_t installation_last_seen, const std::optional<Session>& session) {
  int64_t t = now();
  const IdentityRules& r = settings_.identity;
  bool session_due = session && needs_touch(session->last_seen, r, t);
  if (!needs_touch(installation_last_seen, r, t) && !session_due) return;
  // Bookkeeping only: a read still answers when it cannot be written (a full disk).
  try {
    storage_.touch(installation, session ? session->id : 0, t);
  } catch (const std::exception&) {
  }
}

void Protocol::purge_now_and_then(int64_t t) {
  int64_t due = next_purge_.load();
  if (t < due || !next_purge_.compare_exchange_strong(due, t + 3600)) return;
  try {
    Retention r = retention_at(settings_.identity, t);
    storage_.purge(r);
    storage_.forget_networks_before(r.installations_before);
  } catch (const std::exception&) {
    next_purge_.store(t + 60);  // tried again in a minute, not on every request
  }
}

SharedListTexts Protocol::shared_texts(const Edition& edition) {
  const std::string code(edition.code);
  uint64_t list_version = storage_.list_version(code);
  return shared_texts(edition, storage_.content_version(code), list_version);
}

SharedListTexts Protocol::shared_texts(const Edition& edition, uint64_t version, uint64_t list_version) {
  const std::string code(edition.code);
  // The versions live in the database, so changes made by another process (moderation, a second
  // server) move them too. They are read before the content: a change during the build leaves
  // an entry that is already out of date, never one that looks fresh but is not.
  auto cached = [&]() -> const SharedListTexts* {
    auto it = cache_.find(code);
    return it != cache_.end() && it->second.version == version ? &it->second.texts : nullptr;
  };
  {
    std::lock_guard lock(cache_mutex_);
    if (auto* t = cached()) return *t;
  }
  std::lock_guard build(build_mutex_);
  Cached next;
  {
    std::lock_guard lock(cache_mutex_);
    if (auto* t = cached()) return *t;  // built meanwhile by another request
    auto it = cache_.find(code);
    if (it != cache_.end() && it->second.list_version == list_version) {
      next.jokes = it->second.jokes;
      next.counts = it->second.counts;
    }
  }
  if (next.jokes.empty()) {
    next.jokes = storage_.published(code);
    next.counts = storage_.counts_per_edition();
    cache_rebuilds_.fetch_add(1, std::memory_order_relaxed);  // the list read again (not a counts patch)
  } else {
    apply_counts(next.jokes, storage_.published_counts(code));
  }
  next.version = version;
  next.list_version = list_version;
  next.texts = share_parts(
      format_shared_parts(next.jokes, next.counts, rank_tellers(teller_stats_of(next.jokes), settings_.max_tellers)));
  SharedListTexts texts = next.texts;
  std::lock_guard lock(cache_mutex_);
  cache_[code] = std::move(next);
  return texts;
}

std::optional<SharedListTexts> Protocol::cached_texts(const Edition& edition, uint64_t version) {
  std::lock_guard lock(cache_mutex_);
  auto it = cache_.find(std::string(edition.code));
  if (it == cache_.end() || it->second.version != version) return std::nullopt;
  return it->second.texts;
}

ListTrailer Protocol::listener_trailer(std::vector<int64_t> heard, std::vector<int64_t> voted) const {
  ListTrailer t;
  t.message_kind = settings_.message_kind;
  t.message_text = settings_.message_text;
  t.heard = std::move(heard);
  t.voted = std::move(voted);
  t.stream_url = settings_.stream_url;
  t.ads = settings_.ads;
  return t;
}

ListTrailer Protocol::listener_trailer(int64_t installation, const std::string& code) {
  return listener_trailer(storage_.heard_ids(installation, code), storage_.voted_ids(installation, code));
}

ReplyBody Protocol::list_body(const std::string& name, int64_t session, int64_t installation, const Edition& edition) {
  return list_reply_body(name, session, shared_texts(edition),
                         listener_trailer(installation, std::string(edition.code)));
}

std::string Protocol::upload_reply(int64_t session, int64_t installation, const Edition& edition, int64_t joke) {
  const std::string code(edition.code);
  ListTrailer t = listener_trailer(installation, code);
  SharedListParts parts =
      format_shared_parts(with_joke_last(storage_.published(code), joke), storage_.counts_per_edition(),
                          rank_tellers(storage_.teller_stats(code), settings_.max_tellers));
  return format_list_reply("trimite", session, parts, t);
}

std::string Protocol::welcome(const RequestForm& form) {
  auto known = known_installation(read_installation(form.main_session_id), form.peer);
  if (known) return format_welcome(storage_.counts_per_edition(), known->id);
  if (!may_add_installation(form.peer)) return error_reply("too_many_installations");
  int64_t fresh = storage_.new_installation();
  note_network(fresh, form.peer);
  return format_welcome(storage_.counts_per_edition(), fresh);
}

ReplyBody Protocol::access(const RequestForm& form, const Edition& edition) {
  const std::string code(edition.code);
  // A number the server did not issue (or that expired) is never taken on: the request is
  // answered as a fresh installation's, with a new number and nobody's heard or voted lists.
  // A returning installation's reads are one statement; with the list cached that is all.
  auto claimed = read_installation(form.main_session_id);
  if (claimed && may_look_up(form.peer)) {
    AccessState st = storage_.access_state(*claimed, now() - settings_.identity.session_expiry_s, code);
    bool alive =
        st.installation && still_alive(st.installation->last_seen, settings_.identity.installation_expiry_s, now());
    if (alive && gives(*claimed, form.peer)) {
      int64_t number = st.session ? st.session->id : storage_.new_session(*claimed, code);
      seen(*claimed, st.installation->last_seen, st.session);
      return list_reply_body("access", number, shared_texts(edition, st.version, st.list_version),
                             listener_trailer(std::move(st.heard), std::move(st.voted)));
    }
    if (!alive) count_guess(form.peer, "i" + std::to_string(*claimed));
  }
  // A number not given (unknown, expired, or alive but sent from elsewhere while the guessing
  // is wide) gets a fresh installation; the app keeps its own number and marks.
  if (!may_add_installation(form.peer)) return error_reply("too_many_installations");
  int64_t fresh = storage_.new_installation_with_session(code);
  note_network(fresh, form.peer);
  return list_body("access", fresh, fresh, edition);
}

std::optional<ReplyBody> Protocol::handle_at_once(const RequestForm& form) {
  // Each step below is one that access() takes on this path; wherever access() would write,
  // wait or read something that is not at hand, the request goes to handle() instead.
  const int64_t t = now();
  if (t >= next_purge_.load()) return std::nullopt;
  auto f = split_fields(form.params);
  if (f[0] != "access") return std::nullopt;
  const Edition* edition = find_edition(form.country);
  auto claimed = read_installation(form.main_session_id);
  if (!edition || !claimed) return std::nullopt;
  auto may = may_look_up_at_once(form.peer);
  if (!may || !*may) return std::nullopt;
  const IdentityRules& r = settings_.identity;
  auto st = storage_.access_state_at_once(*claimed, t - r.session_expiry_s, std::string(edition->code));
  if (!st || !st->installation || !still_alive(st->installation->last_seen, r.installation_expiry_s, t))
    return std::nullopt;
  if (!st->session || needs_touch(st->installation->last_seen, r, t) || needs_touch(st->session->last_seen, r, t))
    return std::nullopt;
  // gives(): with the guessing narrow it gives a live number; wide, it asks the store.
  if (is_short_number(*claimed)) {
    auto wide = guessing_wide_at_once(form.peer);
    if (!wide || *wide) return std::nullopt;
  }
  if (!gives_installation(*claimed, false, false) || !network_noted_today(*claimed, form.peer)) return std::nullopt;
  auto texts = cached_texts(*edition, st->version);
  if (!texts) return std::nullopt;
  return list_reply_body("access", st->session->id, *texts,
                         listener_trailer(std::move(st->heard), std::move(st->voted)));
}

ReplyBody Protocol::handle(const RequestForm& form, std::string_view body) {
  purge_now_and_then(now());
  auto f = split_fields(form.params);
  const std::string& name = f[0];
  if (name == "trimite") return uploads_.handle(form.params, body, form.peer);
  const Edition* edition = find_edition(form.country);
  const std::string edition_code = edition ? std::string(edition->code) : "NA";

  if (name == "welcome") return welcome(form);
  if (name == "access") {
    if (!edition) return error_reply("unknown_edition");
    return access(form, *edition);
  }
  if (name == "search") {
    if (!edition) return error_reply("unknown_edition");
    if (f.size() < 2) return error_reply("malformed_search");
    return search(*edition, f);
  }
  if (name == "check_vote") return check_vote(form, f);
  if (name == "click_play") {
    if (f.size() < 2) return error_reply("malformed_click_play");
    auto known = known_installation(read_installation(form.main_session_id), form.peer);
    int64_t installation = known ? known->id : 0;
    if (f[1] == "0") {
      storage_.record_event("radio_play", installation, edition_code, "");
      return "ok";
    }
    auto joke = parse_id(f[1]);
    if (!joke) return error_reply("malformed_click_play");
    storage_.record_play(*joke, installation);
    return "ok";
  }
  if (name == "click_report") {
    auto joke = f.size() >= 2 ? parse_id(f[1]) : std::nullopt;
    if (!joke) return error_reply("malformed_click_report");
    return report(form, *joke);
  }
  if (event_commands().count(name)) {
    auto known = known_installation(read_installation(form.main_session_id), form.peer);
    int64_t installation = known ? known->id : 0;
    // Only the command's own fields are kept: never the identity string.
    std::string detail;
    if (name != "login") {
      for (size_t i = 1; i < f.size(); ++i) {
        if (i > 1) detail.push_back(',');
        detail += clean_field(f[i], 60);
      }
    }
    storage_.record_event(name, installation, edition_code, detail);
    // A number alone is not the user: the logout ends the verification only when it also names
    // the user the installation's session was verified for (the app keeps sending that id).
    if (name == "logout" && known) {
      ClaimedIdentity who = parse_identity(form.fb_response);
      auto session = storage_.current_session(known->id, now() - settings_.identity.session_expiry_s);
      if (session && who.kind == ClaimedIdentity::Kind::user && session->verified_user == who.user_id)
        storage_.unverify_installation(known->id);
    }
    return "ok";
  }
  return error_reply("unknown_command");
}

// The reply is "ok" whatever happens: the app shows nothing for it, and a refused reporter
// learns nothing about the rules it missed.
std::string Protocol::report(const RequestForm& form, int64_t joke) {
  auto known = known_installation(read_installation(form.main_session_id), form.peer);
  const ReportRules& rules = settings_.reports;
  bool heard = known && storage_.has_played(known->id, joke);
  if (report_verdict(known, heard, rules, now()) != ReportVerdict::may_report) return "ok";
  if (!reports_by_installation_.allow(std::to_string(known->id), now())) return "ok";
  if (!reports_by_address_.allow(form.peer, now())) return "ok";
  auto r = storage_.report(joke, known->id, rules.hide_threshold);
  if (r.now_hidden) {
    if (auto j = storage_.joke(joke))
      if (const Edition* e = find_edition(j->edition)) media_.hold(e->path, joke);
  }
  return "ok";
}

std::string Protocol::search(const Edition& edition, const std::vector<std::string>& f) {
  const std::string code(edition.code);
  if (f.size() >= 3 && f[1].empty()) {
    const std::string& who = f[2];
    if (who == "ALL") return format_search_reply("ALL", storage_.published(code));
    if (fold_case(who).find("anonym") != std::string::npos)
      return format_search_reply("Y", storage_.search_teller(code, "anonym"));
    auto id = parse_id(who);
    if (!id) return error_reply("malformed_search");
    return format_search_reply("Y", storage_.search_teller(code, std::to_string(*id)));
  }
  std::string text = clean_field(f[1], 100);
  if (text.empty()) return format_search_reply("N", storage_.published(code));
  return format_search_reply("N", storage_.search_text(code, text));
}

std::string Protocol::check_vote(const RequestForm& form, const std::vector<std::string>& f) {
  if (f.size() != 4 || (f[1] != "PLUS" && f[1] != "MINUS")) return error_reply("malformed_check_vote");
  auto joke = parse_id(f[2]);
  auto session_id = parse_id(f[3]);
  if (!joke || !session_id) return error_reply("malformed_check_vote");
  bool plus = f[1] == "PLUS";
  // The user id in an ordinary request is only a claim; the session must have been verified for it.
  ClaimedIdentity who = parse_identity(form.fb_response);
  if (who.kind != ClaimedIdentity::Kind::user) return "secure_failed";
  auto session = live_session(*session_id, form.peer);
  if (!session || session->verified_user.empty() || session->verified_user != who.user_id) return "secure_failed";
  // A known installation must be the session's own; an app whose number expired keeps sending
  // it, so an unknown one defers to the session.
  auto known = known_installation(read_installation(form.main_session_id), form.peer);
  if (known && known->id != session->installation) return "secure_failed";
  switch (storage_.cast_vote(*joke, who.user_id, session->installation, plus)) {
    case VoteResult::counted:
      return format_check_vote(plus, true);
    case VoteResult::already_voted:
      return format_check_vote(plus, false);
    case VoteResult::no_such_joke:
      break;
  }
  return error_reply("no_such_joke");
}

std::string Protocol::handle_secure(const std::string& fb_response, const std::string& session_text,
                                    const std::string& peer) {
  SecureCredentials c = parse_secure(fb_response);
  auto session_id = parse_id(session_text);
  if (!c.well_formed || !session_id) return "secure_failed";
  auto owner = storage_.user_for_token(token_hash(c.token));
  if (!owner || *owner != c.user_id) return "secure_failed";
  auto session = live_session(*session_id, peer);
  if (!session) return "secure_failed";
  // An unbound session is bound only from a network its installation was seen on (where its
  // number was handed out): a logged-in stranger who learnt or guessed it cannot squat it.
  if (session->verified_user.empty() && !seen_on_network(session->installation, peer)) {
    count_guess(peer, "b" + std::to_string(session->id));
    return "secure_failed";
  }
  // A session bound to someone else is not taken over: its own installation logs out first.
  if (!storage_.verify_session(session->id, c.user_id)) {
    count_guess(peer, "b" + std::to_string(session->id));
    return "secure_failed";
  }
  return "secure_completed";
}

}  // namespace jr::server
