// The one storage interface of the server: jokes, tellers, sessions, votes, plays, reports,
// local Graph users and their tokens. SQLite (the default) and PostgreSQL implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/storage/installation_networks.h"
#include "server/storage/limit_counts.h"

namespace jr::server {

enum class JokeStatus { published, pending, hidden, rejected };
const char* status_name(JokeStatus s);
JokeStatus status_from(const std::string& name);  // unknown names read as pending

// One joke as the list reply needs it (the 14 columns) plus its bookkeeping.
struct JokeRecord {
  int64_t id = 0;
  int64_t rank = 0;
  std::string edition;
  std::string title;
  std::string teller_name;
  std::string teller_id;   // a user id, or "anonym"
  std::string rate;        // voice rate as text, "1" .. "1.3"
  std::string background;  // "backgr_1" .. "backgr_4"
  int64_t created = 0;     // Unix seconds
  int64_t listens = 0;
  int64_t length_s = 0;
  int64_t votes_minus = 0;
  int64_t votes_plus = 0;
  std::string fb_post;  // "<page id>_<post id>"
  int strong = 0;       // strong language
  int64_t loudness = 0;
  JokeStatus status = JokeStatus::published;
  int64_t reports = 0;
};

struct NewJoke {
  std::string edition, title, teller_name, teller_id, rate, background, locale, platform;
  int64_t length_s = 0, loudness = 0, installation = 0, created = 0;
  int64_t votes_minus = 0, votes_plus = 0, listens = 0;  // non-zero only when seeding
  int strong = 0;
  JokeStatus status = JokeStatus::published;
};

struct TellerStats {
  std::string name, user_id;
  int64_t votes_plus = 0, votes_minus = 0, jokes = 0;
};

struct Session {
  int64_t id = 0;
  int64_t installation = 0;
  std::string edition;
  std::string verified_user;  // empty until the secure request confirmed a user
  int64_t last_seen = 0;      // Unix seconds, written at most once per touch interval
};

struct Installation {
  int64_t id = 0;
  int64_t created = 0;
  int64_t last_seen = 0;
};

// What the access of a returning installation reads, all in one statement: the installation, its
// current session, the edition's content version, and the jokes it heard and voted there.
struct AccessState {
  std::optional<Installation> installation;
  std::optional<Session> session;  // the most recently seen one seen at or after alive_since
  uint64_t version = 0;            // as content_version(edition)
  uint64_t list_version = 0;       // as list_version(edition)
  std::vector<int64_t> heard, voted;
};

// The counters of a published joke that listens and votes move.
struct JokeCounts {
  int64_t id = 0, listens = 0, votes_minus = 0, votes_plus = 0;
};

// Rows last seen (events: made) before these Unix times are removed; 0 keeps them all.
struct Retention {
  int64_t sessions_before = 0, installations_before = 0, events_before = 0;
};
struct PurgeCounts {
  int64_t sessions = 0, installations = 0, events = 0;
};

struct GraphUser {
  std::string id, name, first_name, last_name, email, gender;
};

// The desk: moderators who sign in with a password (only its argon2id hash is kept), their
// sessions (kept as the hash of the cookie's token) and the record of what each one did.
struct DeskSession {
  std::string moderator;
  int64_t created = 0;  // Unix seconds
};
// One day (Unix day number, UTC) of the station's life, for the desk's charts.
struct DayCounts {
  int64_t day = 0, published = 0, heard = 0, radio_starts = 0;
};
struct AuditEntry {
  int64_t id = 0, joke = 0, created = 0;
  std::string moderator, action, detail;
};

enum class VoteResult { counted, already_voted, no_such_joke };

struct ReportResult {
  bool counted = false;     // first report of this installation for the joke
  bool now_hidden = false;  // this report crossed the threshold
};

// The limit counts (limit_counts.h) live in the same database, so every server shares them.
class Storage : public LimitCounts, public InstallationNetworks {
 public:
  ~Storage() override = default;

  // Installations and sessions. Numbers are drawn by the server at random; a number it did not
  // issue is never taken on. Nothing here is written by a read: the callers decide when a
  // last-seen time is old enough to be written again.
  virtual std::optional<Installation> installation(int64_t id) = 0;
  // For the welcome reply: a number of 14..15 decimal digits (the app reads it as a double).
  virtual int64_t new_installation() = 0;
  virtual int64_t new_session(int64_t installation, const std::string& edition) = 0;
  // For an access without a (known) installation: the new installation is also its first
  // session's number, as a fresh app keeps field 1 of the access reply as both.
  virtual int64_t new_installation_with_session(const std::string& edition) = 0;
  virtual std::optional<Session> session(int64_t id) = 0;
  // The installation's most recently seen session that was seen at or after alive_since.
  virtual std::optional<Session> current_session(int64_t installation, int64_t alive_since) = 0;
  // Sets last_seen of the installation and, when not 0, of the session.
  virtual void touch(int64_t installation, int64_t session, int64_t now) = 0;
  // Binds the session to the user. A session bound to another user stays as it is (false):
  // only the logout of its own installation unbinds it.
  virtual bool verify_session(int64_t id, const std::string& user_id) = 0;
  virtual void unverify_installation(int64_t installation) = 0;
  // Removes expired sessions, installations (with their heard marks) and old events.
  virtual PurgeCounts purge(const Retention& r) = 0;

  // Local Graph users and tokens (tokens and login secrets are stored as hashes).
  virtual GraphUser create_or_get_user(const GraphUser& wanted) = 0;  // matched by name
  virtual std::optional<GraphUser> user(const std::string& id) = 0;
  virtual void add_token(const std::string& token_hash, const std::string& user_id) = 0;
  virtual std::optional<std::string> user_for_token(const std::string& token_hash) = 0;
  // A local test user who may log in with a secret (created or found by name; the hash replaced).
  virtual GraphUser add_test_user(const GraphUser& wanted, const std::string& secret_hash) = 0;
  // The test user of that name whose secret has that hash.
  virtual std::optional<GraphUser> test_user(const std::string& name, const std::string& secret_hash) = 0;

  // Jokes.
  virtual int64_t add_joke(const NewJoke& joke) = 0;  // published jokes get the next rank
  // Many jokes in one transaction (seeding), in order: as add_joke for each.
  virtual std::vector<int64_t> add_jokes(const std::vector<NewJoke>& jokes) = 0;
  // One joke whose file is placed inside the same transaction: place(id) runs before the commit
  // and, when it returns false, nothing is stored (0 is returned). When the commit itself fails,
  // unplace(id) takes the file away again before the error goes on. So no row is ever left
  // without its file, nor a file without its row.
  virtual int64_t add_joke_placed(const NewJoke& joke, const std::function<bool(int64_t)>& place,
                                  const std::function<void(int64_t)>& unplace) = 0;
  virtual std::optional<JokeRecord> joke(int64_t id) = 0;
  virtual void delete_joke(int64_t id) = 0;
  virtual std::vector<JokeRecord> published(const std::string& edition) = 0;
  virtual std::vector<JokeRecord> search_text(const std::string& edition, const std::string& text) = 0;
  virtual std::vector<JokeRecord> search_teller(const std::string& edition, const std::string& user_id) = 0;
  virtual std::vector<std::pair<std::string, int64_t>> counts_per_edition() = 0;
  virtual std::vector<TellerStats> teller_stats(const std::string& edition) = 0;
  virtual std::vector<JokeRecord> by_status(JokeStatus status) = 0;
  // Moves a joke to a status; publishing gives it the next rank of its edition.
  virtual bool set_status(int64_t id, JokeStatus status) = 0;
  // The same for many jokes in one transaction, in order.
  virtual void set_statuses(const std::vector<int64_t>& ids, JokeStatus status) = 0;
  virtual bool set_strong(int64_t id, bool strong) = 0;
  // A moderator's approval: published (keeping its rank when it had one) and from then on
  // immune to hiding by reports.
  virtual bool approve(int64_t id) = 0;

  // What an installation did in an edition.
  virtual std::vector<int64_t> heard_ids(int64_t installation, const std::string& edition) = 0;
  virtual std::vector<int64_t> voted_ids(int64_t installation, const std::string& edition) = 0;
  virtual bool record_play(int64_t joke, int64_t installation) = 0;  // false: no such joke
  virtual VoteResult cast_vote(int64_t joke, const std::string& user_id, int64_t installation, bool plus) = 0;
  virtual bool has_played(int64_t installation, int64_t joke) = 0;
  // One report per installation and joke; a joke a moderator approved is never hidden by them.
  virtual ReportResult report(int64_t joke, int64_t installation, int64_t hide_threshold) = 0;
  virtual void record_event(const std::string& kind, int64_t installation, const std::string& edition,
                            const std::string& detail) = 0;

  // Versions of the content, so callers can keep formatted lists until they move. Every write
  // that changes what an edition's access reply shows (its joke list, a counter, a teller's
  // standing, or the count of jokes of any edition) moves that edition's version, in the same
  // transaction. Kept in the database, so every server process on one database agrees.
  virtual uint64_t content_version(const std::string& edition) = 0;
  // Moves when any edition's version moves.
  virtual uint64_t content_version() = 0;
  // The part of an edition's version that listens, votes and reports without hiding do not
  // move: while it stays, the list is the same but for the counters of published_counts().
  virtual uint64_t list_version(const std::string& edition) = 0;
  virtual std::vector<JokeCounts> published_counts(const std::string& edition) = 0;

  // The reads of a returning installation's access in one statement (see AccessState).
  virtual AccessState access_state(int64_t installation, int64_t alive_since, const std::string& edition) = 0;
  // The same, only when it can be read at once on the calling thread: no network round trip, no
  // wait for a lock or a writer. nullopt when it cannot (then access_state answers, elsewhere).
  virtual std::optional<AccessState> access_state_at_once(int64_t /*installation*/, int64_t /*alive_since*/,
                                                          const std::string& /*edition*/) {
    return std::nullopt;
  }

  // True when the database answers a statement now (the health endpoint's question).
  virtual bool healthy() = 0;
  // Connections opened again after the database broke or refused them (for the metrics).
  virtual uint64_t reconnects() const { return 0; }

  // The desk (see DeskSession). A store without it throws std::runtime_error.
  // Adds the moderator or replaces the hash (ending that moderator's sessions).
  virtual void set_moderator(const std::string& name, const std::string& password_hash);
  virtual std::optional<std::string> moderator_password_hash(const std::string& name);
  // Removes the moderator and its sessions (the audit keeps its name); false when there was none.
  virtual bool remove_moderator(const std::string& name);
  virtual std::vector<std::string> moderators();
  virtual void add_desk_session(const std::string& token_hash, const std::string& moderator, int64_t now);
  virtual std::optional<DeskSession> desk_session(const std::string& token_hash);
  virtual void end_desk_session(const std::string& token_hash);
  // Removes the sessions made before that Unix time; returns how many.
  virtual int64_t end_desk_sessions_before(int64_t created_before);
  virtual void record_audit(const std::string& moderator, const std::string& action, int64_t joke,
                            const std::string& detail, int64_t now);
  virtual std::vector<AuditEntry> audit_entries(int64_t limit);  // newest first
  // Jokes published (by their date), jokes heard and radio starts per day from the day of
  // `since` on, oldest first; days with nothing are left out.
  virtual std::vector<DayCounts> daily_counts(int64_t since);
};

}  // namespace jr::server
