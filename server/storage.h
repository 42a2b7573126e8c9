// The one storage interface of the server: jokes, tellers, sessions, votes, plays, reports,
// local Graph users and their tokens. SQLite (the default) and PostgreSQL implement it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
};

struct GraphUser {
  std::string id, name, first_name, last_name, email, gender;
};

enum class VoteResult { counted, already_voted, no_such_joke };

struct ReportResult {
  bool counted = false;     // first report of this installation for the joke
  bool now_hidden = false;  // this report crossed the threshold
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Installations and sessions. Numbers are drawn at random so they cannot be guessed.
  // A claimed installation number that the server has not seen is adopted as it is.
  virtual int64_t ensure_installation(std::optional<int64_t> claimed) = 0;
  virtual int64_t new_session(int64_t installation, const std::string& edition) = 0;
  // The installation becomes its own first session's number when it had none (the access reply
  // hands out one number that a fresh app keeps as both).
  virtual int64_t new_installation_with_session(const std::string& edition) = 0;
  virtual std::optional<Session> session(int64_t id) = 0;
  virtual bool verify_session(int64_t id, const std::string& user_id) = 0;
  virtual void unverify_installation(int64_t installation) = 0;

  // Local Graph users and tokens (tokens are stored as hashes).
  virtual GraphUser create_or_get_user(const GraphUser& wanted) = 0;  // matched by name
  virtual std::optional<GraphUser> user(const std::string& id) = 0;
  virtual void add_token(const std::string& token_hash, const std::string& user_id) = 0;
  virtual std::optional<std::string> user_for_token(const std::string& token_hash) = 0;

  // Jokes.
  virtual int64_t add_joke(const NewJoke& joke) = 0;  // published jokes get the next rank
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
  virtual bool set_strong(int64_t id, bool strong) = 0;

  // What an installation did in an edition.
  virtual std::vector<int64_t> heard_ids(int64_t installation, const std::string& edition) = 0;
  virtual std::vector<int64_t> voted_ids(int64_t installation, const std::string& edition) = 0;
  virtual bool record_play(int64_t joke, int64_t installation) = 0;  // false: no such joke
  virtual VoteResult cast_vote(int64_t joke, const std::string& user_id, int64_t installation, bool plus) = 0;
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
};

}  // namespace jr::server
