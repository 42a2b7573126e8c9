// Command handling (see protocol.h). Each command reads its fields, asks the storage, and
// formats the reply; the reply layouts themselves live in joke_list_reply.cpp.
#include "server/protocol.h"

#include <cmath>
#include <set>

#include "server/identity.h"
#include "server/secrets.h"
#include "server/teller_ranking.h"
#include "server/text_fields.h"

namespace jr::server {

namespace {
// Turns one decoded request into one reply text, keeping jokes, votes and sessions in the storage
// and audio in the media store. The general entry point splits the parameters and branches on the
// first field; a separate entry point ties a user to a session, which must happen before that
// session can vote. Joke lists join a part cached per edition with a part read for the
// installation asking. The cache is the only state changed here in memory, and it has its own
// lock.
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
  // Whole positive ids are taken as they are; other text gets a second chance as a number, so a
  // value of 12.0 gives 12 while 12.5 is refused.
  if (auto id = parse_id(text); id && *id > 0) return id;
  auto n = parse_number(text);
  // The bound lies below the int64_t maximum of about 9.22e18, so the cast cannot overflow.
  if (n && *n >= 1 && *n < 9.0e18 && std::floor(*n) == *n) return static_cast<int64_t>(*n);
  return std::nullopt;
}

Protocol::Protocol(Storage& storage, MediaStore& media, ServerSettings settings)
    : storage_(storage), media_(media), settings_(std::move(settings)) {}

std::shared_ptr<const SharedListParts> Protocol::shared_parts(const Edition& edition) {
  const std::string code(edition.code);
  constexpr auto kMaxAge = std::chrono::seconds(2);
  // Read the version before the content: a change during the build leaves an entry that is
  // already out of date, never one that looks fresh but is not.
  uint64_t version = storage_.content_version(code);
  // Taken before the build, so the time spent building counts towards the entry's age.
  auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(cache_mutex_);
    auto it = cache_.find(code);
    // Both tests must pass: an entry with the right version but 2.5 seconds old is built again.
    if (it != cache_.end() && it->second.version == version && now - it->second.made < kMaxAge) return it->second.parts;
  }
  // Built without the lock, so slow storage calls do not block other lookups. Two threads may
  // build the same parts at once; the later one to finish replaces the entry, and the shared_ptr
  // keeps the earlier parts alive for replies still using them.
  auto parts = std::make_shared<const SharedListParts>(
      format_shared_parts(storage_.published(code), storage_.counts_per_edition(),
                          rank_tellers(storage_.teller_stats(code), settings_.max_tellers)));
  std::lock_guard lock(cache_mutex_);
  cache_[code] = CachedParts{version, now, parts};
  return parts;
}

std::string Protocol::list_reply(const std::string& name, int64_t session, int64_t installation,
                                 const Edition& edition) {
  const std::string code(edition.code);
  ListTrailer t;
  t.message_kind = settings_.message_kind;
  t.message_text = settings_.message_text;
  // Heard and voted ids belong to one installation, so they go into the trailer and stay out of
  // the shared cache.
  t.heard = storage_.heard_ids(installation, code);
  t.voted = storage_.voted_ids(installation, code);
  t.stream_url = settings_.stream_url;
  t.ads = settings_.ads;
  return format_list_reply(name, session, *shared_parts(edition), t);
}

std::string Protocol::handle(const RequestForm& form) {
  auto f = split_fields(form.params);
  const std::string& name = f[0];
  const Edition* edition = find_edition(form.country);
  auto claimed_installation = read_installation(form.main_session_id);
  // 0 stands for a request without a usable installation number; the code below tests for it
  // before a logout and when casting a vote.
  int64_t installation = claimed_installation.value_or(0);
  const std::string edition_code = edition ? std::string(edition->code) : "NA";

  if (name == "welcome") {
    return format_welcome(storage_.counts_per_edition(), storage_.ensure_installation(claimed_installation));
  }
  if (name == "access") {
    if (!edition) return error_reply("unknown_edition");
    int64_t session;
    if (claimed_installation) {
      installation = storage_.ensure_installation(claimed_installation);
      session = storage_.new_session(installation, edition_code);
    } else {
      // With no claimed number, the single new id serves as both installation and session.
      session = installation = storage_.new_installation_with_session(edition_code);
    }
    storage_.record_event("access", installation, edition_code, f.size() > 1 ? clean_field(f[1], 8) : "");
    return list_reply("access", session, installation, *edition);
  }
  if (name == "search") {
    if (!edition) return error_reply("unknown_edition");
    if (f.size() < 2) return error_reply("malformed_search");
    return search(*edition, f);
  }
  if (name == "check_vote") return check_vote(form, f, installation);
  if (name == "click_play") {
    if (f.size() < 2) return error_reply("malformed_click_play");
    // A play of "0" means the live radio, so it is recorded as an event and not as a joke's play.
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
    // The storage applies the threshold; the audio is moved only when its answer says the joke is
    // now hidden.
    auto r = storage_.report(*joke, installation, settings_.report_threshold);
    if (r.now_hidden) {
      if (auto j = storage_.joke(*joke))
        if (const Edition* e = find_edition(j->edition)) media_.hold(e->path, *joke);
    }
    return "ok";
  }
  if (event_commands().count(name)) {
    // Only the command's own fields are kept: never the identity string.
    std::string detail;
    // For a login the detail stays empty, because its fields carry the identity.
    if (name != "login") {
      // Fields after the name are joined with commas: "ad_closed|a|b" is stored with the detail
      // "a,b".
      for (size_t i = 1; i < f.size(); ++i) {
        if (i > 1) detail.push_back(',');
        detail += clean_field(f[i], 60);
      }
    }
    storage_.record_event(name, installation, edition_code, detail);
    if (name == "logout" && installation > 0) storage_.unverify_installation(installation);
    return "ok";
  }
  return error_reply("unknown_command");
}

std::string Protocol::search(const Edition& edition, const std::vector<std::string>& f) {
  const std::string code(edition.code);
  // An empty text field with a third field present is a search by teller: "search||ALL" gives the
  // whole edition, and "search||15" the jokes of teller 15.
  if (f.size() >= 3 && f[1].empty()) {
    const std::string& who = f[2];
    if (who == "ALL") return format_search_reply("ALL", storage_.published(code));
    // Any spelling that contains "anonym" after case folding is searched as that one word, so it
    // never reaches the id parser.
    if (fold_case(who).find("anonym") != std::string::npos)
      return format_search_reply("Y", storage_.search_teller(code, "anonym"));
    auto id = parse_id(who);
    if (!id) return error_reply("malformed_search");
    return format_search_reply("Y", storage_.search_teller(code, std::to_string(*id)));
  }
  std::string text = clean_field(f[1], 100);
  // Text that is empty after cleaning lists everything published, with the same "N" mark as a text
  // search.
  if (text.empty()) return format_search_reply("N", storage_.published(code));
  return format_search_reply("N", storage_.search_text(code, text));
}

std::string Protocol::check_vote(const RequestForm& form, const std::vector<std::string>& f, int64_t installation) {
  // The exact shape is "check_vote|PLUS|15|203": direction, joke, session.
  if (f.size() != 4 || (f[1] != "PLUS" && f[1] != "MINUS")) return error_reply("malformed_check_vote");
  auto joke = parse_id(f[2]);
  auto session_id = parse_id(f[3]);
  if (!joke || !session_id) return error_reply("malformed_check_vote");
  bool plus = f[1] == "PLUS";
  // The user id in an ordinary request is only a claim; the session must have been verified for it.
  ClaimedIdentity who = parse_identity(form.fb_response);
  auto session = storage_.session(*session_id);
  // The empty test keeps a session that was never verified from matching an empty user id.
  if (who.kind != ClaimedIdentity::Kind::user || !session || session->verified_user.empty() ||
      session->verified_user != who.user_id)
    return "secure_failed";
  // When the request gave no installation, the vote is recorded under the one stored with the
  // session.
  switch (storage_.cast_vote(*joke, who.user_id, installation ? installation : session->installation, plus)) {
    case VoteResult::counted:
      return format_check_vote(plus, true);
    case VoteResult::already_voted:
      return format_check_vote(plus, false);
    case VoteResult::no_such_joke:
      break;
  }
  return error_reply("no_such_joke");
}

// Verifies a session for a user: the token's hash must lead to an owner, and that owner must be
// the user claimed. Only then is the session marked, which is the mark check_vote later compares
// with the voter's id. Every failure gives the same reply, so the caller cannot tell which step
// refused.
std::string Protocol::handle_secure(const std::string& fb_response, const std::string& session_text) {
  SecureCredentials c = parse_secure(fb_response);
  auto session_id = parse_id(session_text);
  if (!c.well_formed || !session_id) return "secure_failed";
  auto owner = storage_.user_for_token(token_hash(c.token));
  if (!owner || *owner != c.user_id) return "secure_failed";
  if (!storage_.verify_session(*session_id, c.user_id)) return "secure_failed";
  return "secure_completed";
}

}  // namespace jr::server
