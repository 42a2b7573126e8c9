// The storage queries (see sql_storage.h). Every statement is a literal bound with values; no SQL
// text is ever built from outside input. The SQL is the part SQLite and PostgreSQL share:
// '?' parameters, ON CONFLICT, RETURNING.
//
// Writers that share an edition are serialised by that edition's version row: each takes it
// (an upsert, which locks the row under PostgreSQL and needs the write lock under SQLite) before
// reading MAX(rank) or touching a joke, and the per-edition counts row '*' after it. Local Graph
// user ids come from a counter row taken the same way.
#include "server/storage/sql_storage.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <stdexcept>

#include "server/base/editions.h"
#include "server/base/text_fields.h"
#include "server/secrets.h"

namespace jr::server {
namespace {

// Answers the storage calls by running bound statements on pooled connections. A public method
// typically takes a lease, opens a Transaction when several statements must hold together, and
// runs Query objects on it. On leaving, these unwind in reverse: statements are reset, an
// uncommitted transaction is rolled back, and the connection returns to the pool last; early
// returns rely on that order. Writes that readers must notice bump a version row in the same
// transaction, and content_version, list_version and access_state add those rows up.
int64_t now() {
  return static_cast<int64_t>(std::time(nullptr));
}

// Part of the sum in both version queries of each edition, so one bump here is noticed by readers
// of all editions.
const char* const kCountsRow = "*";

// Reads by position, so the numbers here must follow the column order of JOKE_SELECT; a column
// added in the middle there shifts all that come after it. q must stand on a row.
JokeRecord read_joke(const Query& q) {
  JokeRecord j;
  j.id = q.i64(0);
  j.rank = q.i64(1);
  j.edition = q.text(2);
  j.title = q.text(3);
  j.teller_name = q.text(4);
  j.teller_id = q.text(5);
  j.rate = q.text(6);
  j.background = q.text(7);
  j.created = q.i64(8);
  j.listens = q.i64(9);
  j.length_s = q.i64(10);
  j.votes_minus = q.i64(11);
  j.votes_plus = q.i64(12);
  j.strong = static_cast<int>(q.i64(13));
  j.loudness = q.i64(14);
  j.status = status_from(q.text(15));
  j.reports = q.i64(16);
  const Edition* e = find_edition(j.edition);
  j.fb_post = std::string(e ? e->fb_page : "0") + "_" + std::to_string(200000000000000 + j.id);
  return j;
}

std::vector<JokeRecord> read_jokes(Query& q) {
  std::vector<JokeRecord> out;
  while (q.row()) out.push_back(read_joke(q));
  return out;
}

// The first column of the first row, the statement then run to its end.
int64_t single_int(Query& q) {
  // COUNT, SUM and MAX without GROUP BY give one row even over no data, so an empty result points
  // to a missing row, such as the graph_user counter.
  if (!q.row()) throw std::runtime_error("storage: a query that returns a value returned none");
  int64_t v = q.i64(0);
  q.run();
  return v;
}

// Adjacent literals join at compile time, so each use is still one string literal, as the
// address-keyed statement cache needs. A NULL rank reads as 0.
#define JOKE_SELECT(rest)                                                                             \
  "SELECT id, COALESCE(rank, 0), edition, title, teller_name, teller_id, rate, background, created, " \
  "listens, length_s, votes_minus, votes_plus, strong, loudness, status, reports FROM jokes " rest

// Moves an edition's version; under PostgreSQL it also holds the edition's row to the end of
// the transaction.
void bump(SqlConnection& c, const std::string& edition) {
  Query(c,
        "INSERT INTO edition_versions(edition, version) VALUES(?, 1) "
        "ON CONFLICT(edition) DO UPDATE SET version = edition_versions.version + 1")
      .bind(edition)
      .run();
}

// Listens and votes move only an edition's counts row: its list stays as it is, and servers
// refresh the counts in their cached list without building it again.
std::string counts_row(const std::string& edition) {
  // Edition xx gets the row xx#counts. content_version adds it in and list_version leaves it out,
  // which is how a reader tells moved counts from a changed list.
  return edition + "#counts";
}

// The caller must have bumped the edition in this transaction first; otherwise two writers could
// read the same MAX and hand out one rank twice. Ranks 1, 2 and 7 give 8, gaps are not refilled,
// and an edition without ranks starts at 1.
int64_t next_rank(SqlConnection& c, const std::string& edition) {
  Query q(c, "SELECT COALESCE(MAX(rank), 0) + 1 FROM jokes WHERE edition = ?");
  q.bind(edition);
  return single_int(q);
}

// The edition of a joke, when it exists (and is published, when asked).
std::optional<std::string> edition_of(SqlConnection& c, int64_t joke, bool published_only) {
  Query q(c, published_only ? "SELECT edition FROM jokes WHERE id = ? AND status = 'published'"
                            : "SELECT edition FROM jokes WHERE id = ?");
  q.bind(joke);
  if (!q.row()) return std::nullopt;
  return q.text(0);
}

std::vector<int64_t> read_ids(Query& q) {
  std::vector<int64_t> out;
  while (q.row()) out.push_back(q.i64(0));
  return out;
}

}  // namespace

SqlStorage::Lease::~Lease() {
  if (c_) s_.returned(std::move(c_));
}

void SqlStorage::returned(std::unique_ptr<SqlConnection> c) {
  // Declared outside the locked block, as suspects is, so that a connection that is not kept is
  // closed after the mutex is released and closing does not hold up other threads.
  std::unique_ptr<SqlConnection> dropped = std::move(c);
  std::vector<std::unique_ptr<SqlConnection>> suspects;
  {
    std::lock_guard lock(pool_mutex_);
    // On PostgreSQL usable() also demands an idle transaction state, so a connection left inside
    // an open transaction is closed here instead of being handed to the next caller.
    if (dropped->usable()) {
      idle_.push_back(std::move(dropped));
      return;
    }
    // The link broke: the idle ones were opened before it and are checked again on their lease.
    suspects.swap(idle_);
    for (auto& s : suspects)
      if (s->usable()) idle_.push_back(std::move(s));
  }
}

// Hands out the most recently returned connection that still works, or opens a new one. Broken
// ones met on the way are set aside and closed later. Throws when the database cannot be opened or
// a recent failure still bars a new attempt.
SqlStorage::Lease SqlStorage::lease() {
  std::vector<std::unique_ptr<SqlConnection>> broken;  // closed outside the lock
  {
    std::lock_guard lock(pool_mutex_);
    while (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      if (c->usable()) return Lease(*this, std::move(c));
      broken.push_back(std::move(c));
    }
    // Reached only with no idle connection left. After one failure callers fail at once for 50 ms,
    // after two in a row for 100 ms, rather than each waiting on a connect of its own.
    if (!backoff_.may_try(OpenBackoff::Clock::now()))
      throw std::runtime_error("storage: the database is not answering; trying again shortly");
  }
  try {
    // Opening may take long, so it runs without the mutex; leases and returns of other threads go
    // on meanwhile. The lock is taken again only to update the shared state.
    auto c = open_();
    std::lock_guard lock(pool_mutex_);
    if (backoff_.failures() > 0 || !broken.empty()) reconnects_.fetch_add(1, std::memory_order_relaxed);
    backoff_.succeeded();
    return Lease(*this, std::move(c));
  } catch (...) {
    std::lock_guard lock(pool_mutex_);
    backoff_.failed(OpenBackoff::Clock::now());
    throw;
  }
}

bool SqlStorage::count_if_under(const std::string& key, int64_t window_start, int64_t limit) {
  // The insert below stores 1 without looking at limit, so a limit of zero or less has to be
  // refused before it.
  if (limit <= 0) return false;
  auto l = lease();
  // One statement: the row is made, or moved up while under the limit; no row back: refused.
  Query q(*l,
          "INSERT INTO limit_counts(key, window_start, count) VALUES(?, ?, 1) "
          "ON CONFLICT(key, window_start) DO UPDATE SET count = limit_counts.count + 1 "
          "WHERE limit_counts.count < ? RETURNING count");
  // With limit 2 the first call inserts 1 and the second moves it to 2; the third fails the test
  // that 2 is below 2, changes nothing and gets no row, so it is refused.
  q.bind(key, window_start, limit);
  bool counted = q.row();
  q.run();
  return counted;
}

int64_t SqlStorage::counted(const std::string& key, int64_t window_start) {
  auto l = lease();
  Query q(*l, "SELECT count FROM limit_counts WHERE key = ? AND window_start = ?");
  q.bind(key, window_start);
  if (!q.row()) return 0;
  int64_t n = q.i64(0);
  q.run();
  return n;
}

// Goes through the normal lease, so with no idle connection and the backoff still running it
// answers false without touching the database. A successful check can itself bring back a
// connection.
bool SqlStorage::healthy() {
  try {
    auto l = lease();
    Query q(*l, "SELECT 1");
    return single_int(q) == 1;
  } catch (const std::exception&) {
    return false;
  }
}

// The first lease opens the first connection and migrate runs on it before any query can; a
// failure in either leaves the constructor as an exception. open_at_once may be empty, in which
// case access_state_at_once declines each time.
SqlStorage::SqlStorage(Opener open, const std::function<void(SqlConnection&)>& migrate, Opener open_at_once)
    : open_(std::move(open)), open_at_once_(std::move(open_at_once)) {
  auto l = lease();
  migrate(*l);
}

SqlStorage::~SqlStorage() = default;

std::optional<Installation> SqlStorage::installation(int64_t id) {
  auto l = lease();
  Query q(*l, "SELECT id, created, last_seen FROM installations WHERE id = ?");
  q.bind(id);
  if (!q.row()) return std::nullopt;
  // The values are copied out before q is destroyed; its reset ends the statement even though it
  // was not stepped to the end.
  return Installation{q.i64(0), q.i64(1), q.i64(2)};
}

int64_t SqlStorage::new_installation() {
  auto l = lease();
  for (;;) {
    int64_t id = random_installation_number();
    // A number already taken inserts nothing, leaves changes() at 0 and sends the loop round for
    // another draw. Failures other than such a clash throw and end the loop.
    Query q(*l, "INSERT INTO installations(id, created, last_seen) VALUES(?, ?, ?) ON CONFLICT DO NOTHING");
    q.bind(id, now(), now()).run();
    if (q.changes() == 1) return id;
  }
}

int64_t SqlStorage::new_session(int64_t installation, const std::string& edition) {
  auto l = lease();
  for (;;) {
    int64_t id = random_session_number();
    Query q(*l,
            "INSERT INTO sessions(id, installation, edition, created, last_seen) VALUES(?, ?, ?, ?, ?) "
            "ON CONFLICT DO NOTHING");
    q.bind(id, installation, edition, now(), now()).run();
    if (q.changes() == 1) return id;
  }
}

// One number serves as both the installation's and the session's id, so it must be free in both
// tables. If 7 is free among installations but taken among sessions, continue leaves the scope,
// the Transaction rolls the first insert back, and a new number is drawn with no stray
// installation left behind.
int64_t SqlStorage::new_installation_with_session(const std::string& edition) {
  auto l = lease();
  for (;;) {
    int64_t id = random_session_number();
    Transaction t(*l);
    Query a(*l, "INSERT INTO installations(id, created, last_seen) VALUES(?, ?, ?) ON CONFLICT DO NOTHING");
    a.bind(id, now(), now()).run();
    if (a.changes() != 1) continue;
    Query b(*l,
            "INSERT INTO sessions(id, installation, edition, created, last_seen) VALUES(?, ?, ?, ?, ?) "
            "ON CONFLICT DO NOTHING");
    b.bind(id, id, edition, now(), now()).run();
    if (b.changes() != 1) continue;
    t.commit();
    return id;
  }
}

std::optional<Session> SqlStorage::session(int64_t id) {
  auto l = lease();
  Query q(*l, "SELECT id, installation, edition, COALESCE(verified_user, ''), last_seen FROM sessions WHERE id = ?");
  q.bind(id);
  if (!q.row()) return std::nullopt;
  return Session{q.i64(0), q.i64(1), q.text(2), q.text(3), q.i64(4)};
}

// Picks the session last seen latest, at or after alive_since; a tie goes to the lowest id.
// read_access_state makes the same choice in C++, so a change to the rule belongs in both.
std::optional<Session> SqlStorage::current_session(int64_t installation, int64_t alive_since) {
  auto l = lease();
  Query q(*l,
          "SELECT id, installation, edition, COALESCE(verified_user, ''), last_seen FROM sessions "
          "WHERE installation = ? AND last_seen >= ? ORDER BY last_seen DESC, id LIMIT 1");
  q.bind(installation, alive_since);
  if (!q.row()) return std::nullopt;
  Session s{q.i64(0), q.i64(1), q.text(2), q.text(3), q.i64(4)};
  q.run();
  return s;
}

void SqlStorage::touch(int64_t installation, int64_t session, int64_t at) {
  auto l = lease();
  Transaction t(*l);
  Query(*l, "UPDATE installations SET last_seen = ? WHERE id = ?").bind(at, installation).run();
  if (session != 0) Query(*l, "UPDATE sessions SET last_seen = ? WHERE id = ?").bind(at, session).run();
  t.commit();
}

// The test and the write are one statement, so the first user to verify a session keeps it. After
// user A, a second call for A is true again, while one for B is false, as is one for an unknown
// session.
bool SqlStorage::verify_session(int64_t id, const std::string& user_id) {
  auto l = lease();
  Query q(*l, "UPDATE sessions SET verified_user = ? WHERE id = ? AND (verified_user IS NULL OR verified_user = ?)");
  q.bind(user_id, id, user_id).run();
  return q.changes() == 1;
}

void SqlStorage::unverify_installation(int64_t installation) {
  auto l = lease();
  Query(*l, "UPDATE sessions SET verified_user = NULL WHERE installation = ? AND verified_user IS NOT NULL")
      .bind(installation)
      .run();
}

// Deletes aged rows in one transaction and reports how many sessions, installations and events
// went. Plays go before installations because their subquery still needs the old installation rows
// to find them. Comparisons are strict: a row dated exactly at a cutoff stays. No version is
// bumped, since jokes are not touched.
PurgeCounts SqlStorage::purge(const Retention& r) {
  auto l = lease();
  Transaction t(*l);
  PurgeCounts n;
  {
    Query q(*l, "DELETE FROM sessions WHERE last_seen < ?");
    q.bind(r.sessions_before).run();
    n.sessions = q.changes();
  }
  // An installation's heard marks go with it; its votes and reports stay counted on the jokes.
  Query(*l, "DELETE FROM plays WHERE installation IN (SELECT id FROM installations WHERE last_seen < ?)")
      .bind(r.installations_before)
      .run();
  {
    Query q(*l, "DELETE FROM installations WHERE last_seen < ?");
    q.bind(r.installations_before).run();
    n.installations = q.changes();
  }
  // Limit windows last a day at most; two days back nothing counts any more.
  Query(*l, "DELETE FROM limit_counts WHERE window_start < ?").bind(r.sessions_before - 2 * 86400).run();
  {
    Query q(*l, "DELETE FROM events WHERE created < ?");
    q.bind(r.events_before).run();
    n.events = q.changes();
  }
  t.commit();
  return n;
}

GraphUser SqlStorage::create_or_get_user(const GraphUser& wanted) {
  auto l = lease();
  Transaction t(*l);
  // The counter is taken first: a second creator of the same name waits here, then finds it.
  int64_t next = 0;
  {
    Query q(*l, "UPDATE counters SET value = value + 1 WHERE name = 'graph_user' RETURNING value");
    next = single_int(q);
  }
  {
    Query q(*l, "SELECT id, name, first_name, last_name, email, gender FROM users WHERE name = ?");
    q.bind(wanted.name);
    // Leaves without commit, so the counter's step is rolled back and no number is lost on a user
    // who already exists.
    if (q.row()) return GraphUser{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)};
  }
  GraphUser u = wanted;
  u.id = std::to_string(next);
  Query(*l, "INSERT INTO users(id, name, first_name, last_name, email, gender, created) VALUES(?, ?, ?, ?, ?, ?, ?)")
      .bind(u.id, u.name, u.first_name, u.last_name, u.email, u.gender, now())
      .run();
  t.commit();
  return u;
}

std::optional<GraphUser> SqlStorage::user(const std::string& id) {
  auto l = lease();
  Query q(*l, "SELECT id, name, first_name, last_name, email, gender FROM users WHERE id = ?");
  q.bind(id);
  if (!q.row()) return std::nullopt;
  return GraphUser{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)};
}

void SqlStorage::add_token(const std::string& hash, const std::string& user_id) {
  auto l = lease();
  Query(*l, "INSERT INTO tokens(hash, user_id, created) VALUES(?, ?, ?)").bind(hash, user_id, now()).run();
}

std::optional<std::string> SqlStorage::user_for_token(const std::string& hash) {
  auto l = lease();
  Query q(*l, "SELECT user_id FROM tokens WHERE hash = ?");
  q.bind(hash);
  if (!q.row()) return std::nullopt;
  return q.text(0);
}

namespace {
// One joke into the open transaction (the edition's versions moved by the caller).
int64_t insert_joke(SqlConnection& c, const NewJoke& j, int64_t now) {
  std::optional<int64_t> rank;
  if (j.status == JokeStatus::published) rank = next_rank(c, j.edition);
  Query ins(c,
            "INSERT INTO jokes(edition, rank, title, teller_name, teller_id, rate, background, created, listens, "
            "length_s, votes_minus, votes_plus, strong, loudness, status, locale, platform, installation) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
  ins.bind(j.edition, rank, j.title, j.teller_name, j.teller_id, j.rate, j.background, j.created ? j.created : now,
           j.listens, j.length_s, j.votes_minus, j.votes_plus, j.strong, j.loudness, status_name(j.status), j.locale,
           j.platform, j.installation);
  return single_int(ins);
}

// Moves one joke's status in the open transaction; false when there is no such joke.
bool move_status(SqlConnection& c, int64_t id, JokeStatus status, std::set<std::string>& bumped) {
  auto edition = edition_of(c, id, false);
  if (!edition) return false;
  // The insert reports true only for an edition not seen yet in this transaction, so a batch of 50
  // jokes in one edition bumps its version once, not 50 times.
  if (bumped.insert(*edition).second) {
    bump(c, *edition);
    bump(c, kCountsRow);
  }
  std::optional<int64_t> rank;
  {
    Query q(c, "SELECT rank FROM jokes WHERE id = ?");
    q.bind(id);
    if (q.row() && !q.null(0)) rank = q.i64(0);
  }
  // A joke that once had a rank keeps it: hidden at rank 5, it is published again at 5. One never
  // ranked goes to the end of its edition.
  if (status == JokeStatus::published && !rank) rank = next_rank(c, *edition);
  Query(c, "UPDATE jokes SET status = ?, rank = ? WHERE id = ?").bind(status_name(status), rank, id).run();
  return true;
}
}  // namespace

int64_t SqlStorage::add_joke(const NewJoke& j) {
  return add_jokes({j}).front();
}

std::vector<int64_t> SqlStorage::add_jokes(const std::vector<NewJoke>& jokes) {
  auto l = lease();
  Transaction t(*l);
  std::set<std::string> bumped;
  bool published = false;
  std::vector<int64_t> ids;
  ids.reserve(jokes.size());
  for (const NewJoke& j : jokes) {
    if (bumped.insert(j.edition).second) bump(*l, j.edition);
    // Counts per edition cover published jokes only, so a batch without one leaves the shared row
    // alone; a batch with several moves it once.
    if (j.status == JokeStatus::published && !published) {
      bump(*l, kCountsRow);
      published = true;
    }
    ids.push_back(insert_joke(*l, j, now()));
  }
  t.commit();
  return ids;
}

// Ties the new row to outside work that needs its id. place runs after the insert but before the
// commit: false rolls the row back and gives 0. If the commit throws, unplace is called with the
// id and the error goes on; an exception out of place rolls back without that call. The edition's
// row is held while place runs, so other writers of that edition wait for it.
int64_t SqlStorage::add_joke_placed(const NewJoke& j, const std::function<bool(int64_t)>& place,
                                    const std::function<void(int64_t)>& unplace) {
  auto l = lease();
  Transaction t(*l);
  bump(*l, j.edition);
  if (j.status == JokeStatus::published) bump(*l, kCountsRow);
  int64_t id = insert_joke(*l, j, now());
  if (!place(id)) return 0;  // rolled back
  try {
    t.commit();
  } catch (...) {
    unplace(id);
    throw;
  }
  return id;
}

std::optional<JokeRecord> SqlStorage::joke(int64_t id) {
  auto l = lease();
  Query q(*l, JOKE_SELECT("WHERE id = ?"));
  q.bind(id);
  if (!q.row()) return std::nullopt;
  return read_joke(q);
}

// Removes the joke with its votes, plays and reports in one transaction, the joke row last. An
// unknown id is no error and moves no version.
void SqlStorage::delete_joke(int64_t id) {
  auto l = lease();
  Transaction t(*l);
  auto edition = edition_of(*l, id, false);
  if (!edition) return;
  bump(*l, *edition);
  bump(*l, kCountsRow);
  Query(*l, "DELETE FROM votes WHERE joke = ?").bind(id).run();
  Query(*l, "DELETE FROM plays WHERE joke = ?").bind(id).run();
  Query(*l, "DELETE FROM reports WHERE joke = ?").bind(id).run();
  Query(*l, "DELETE FROM jokes WHERE id = ?").bind(id).run();
  t.commit();
}

std::vector<JokeRecord> SqlStorage::published(const std::string& edition) {
  auto l = lease();
  Query q(*l, JOKE_SELECT("WHERE edition = ? AND status = 'published' ORDER BY rank, id"));
  q.bind(edition);
  return read_jokes(q);
}

std::vector<JokeRecord> SqlStorage::search_text(const std::string& edition, const std::string& text) {
  // A literal, case-insensitive match of title or teller, folded here so that every database
  // matches alike (and no term can act as a pattern).
  const std::string term = fold_case(text);
  std::vector<JokeRecord> out;
  for (auto& j : published(edition)) {
    if (fold_case(j.title).find(term) != std::string::npos || fold_case(j.teller_name).find(term) != std::string::npos)
      out.push_back(std::move(j));
  }
  return out;
}

std::vector<JokeRecord> SqlStorage::search_teller(const std::string& edition, const std::string& user_id) {
  auto l = lease();
  Query q(*l, JOKE_SELECT("WHERE edition = ? AND status = 'published' AND teller_id = ? ORDER BY rank, id"));
  q.bind(edition, user_id);
  return read_jokes(q);
}

// One entry per known edition, in the order of all_editions(), with 0 where nothing is published;
// a code found only in the database is left out.
std::vector<std::pair<std::string, int64_t>> SqlStorage::counts_per_edition() {
  std::map<std::string, int64_t> found;
  {
    auto l = lease();
    Query q(*l, "SELECT edition, COUNT(*) FROM jokes WHERE status = 'published' GROUP BY edition");
    while (q.row()) found[q.text(0)] = q.i64(1);
  }
  std::vector<std::pair<std::string, int64_t>> out;
  for (const auto& e : all_editions()) {
    auto it = found.find(std::string(e.code));
    out.emplace_back(std::string(e.code), it == found.end() ? 0 : it->second);
  }
  return out;
}

std::vector<TellerStats> SqlStorage::teller_stats(const std::string& edition) {
  auto l = lease();
  // Rows are grouped by teller_id alone, so a name has to be picked for each group: MAX takes the
  // last in sort order, Bob when one teller's jokes carry Ann and Bob.
  Query q(*l,
          "SELECT MAX(teller_name), teller_id, SUM(votes_plus), SUM(votes_minus), COUNT(*) FROM jokes "
          "WHERE edition = ? AND status = 'published' GROUP BY teller_id");
  q.bind(edition);
  std::vector<TellerStats> out;
  while (q.row()) out.push_back(TellerStats{q.text(0), q.text(1), q.i64(2), q.i64(3), q.i64(4)});
  return out;
}

std::vector<JokeRecord> SqlStorage::by_status(JokeStatus status) {
  auto l = lease();
  Query q(*l, JOKE_SELECT("WHERE status = ? ORDER BY id"));
  q.bind(status_name(status));
  return read_jokes(q);
}

bool SqlStorage::set_status(int64_t id, JokeStatus status) {
  auto l = lease();
  Transaction t(*l);
  std::set<std::string> bumped;
  if (!move_status(*l, id, status, bumped)) return false;
  t.commit();
  return true;
}

void SqlStorage::set_statuses(const std::vector<int64_t>& ids, JokeStatus status) {
  auto l = lease();
  Transaction t(*l);
  std::set<std::string> bumped;
  for (int64_t id : ids) move_status(*l, id, status, bumped);
  t.commit();
}

GraphUser SqlStorage::add_test_user(const GraphUser& wanted, const std::string& secret_hash) {
  GraphUser u = create_or_get_user(wanted);
  auto l = lease();
  Query(*l,
        "INSERT INTO test_users(user_id, secret_hash) VALUES(?, ?) "
        "ON CONFLICT(user_id) DO UPDATE SET secret_hash = excluded.secret_hash")
      .bind(u.id, secret_hash)
      .run();
  return u;
}

std::optional<GraphUser> SqlStorage::test_user(const std::string& name, const std::string& secret_hash) {
  auto l = lease();
  Query q(*l,
          "SELECT u.id, u.name, u.first_name, u.last_name, u.email, u.gender FROM users u "
          "JOIN test_users t ON t.user_id = u.id WHERE u.name = ? AND t.secret_hash = ?");
  q.bind(name, secret_hash);
  if (!q.row()) return std::nullopt;
  GraphUser u{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)};
  q.run();
  return u;
}

// Publishes, then sets reviewed, which report() checks: a joke approved once is no longer hidden
// by the number of reports.
bool SqlStorage::approve(int64_t id) {
  if (!set_status(id, JokeStatus::published)) return false;
  auto l = lease();
  Query(*l, "UPDATE jokes SET reviewed = 1 WHERE id = ?").bind(id).run();
  return true;
}

bool SqlStorage::has_played(int64_t installation, int64_t joke) {
  auto l = lease();
  Query q(*l, "SELECT 1 FROM plays WHERE installation = ? AND joke = ?");
  q.bind(installation, joke);
  bool found = q.row();
  q.run();
  return found;
}

bool SqlStorage::set_strong(int64_t id, bool strong) {
  auto l = lease();
  Transaction t(*l);
  auto edition = edition_of(*l, id, false);
  if (!edition) return false;
  // strong belongs to the list but changes no count per edition, so the shared '*' row stays as it
  // is.
  bump(*l, *edition);
  Query(*l, "UPDATE jokes SET strong = ? WHERE id = ?").bind(strong ? 1 : 0, id).run();
  t.commit();
  return true;
}

std::vector<int64_t> SqlStorage::heard_ids(int64_t installation, const std::string& edition) {
  auto l = lease();
  Query q(*l,
          "SELECT p.joke FROM plays p JOIN jokes j ON j.id = p.joke "
          "WHERE p.installation = ? AND j.edition = ? AND j.status = 'published' ORDER BY p.joke");
  q.bind(installation, edition);
  return read_ids(q);
}

std::vector<int64_t> SqlStorage::voted_ids(int64_t installation, const std::string& edition) {
  auto l = lease();
  Query q(*l,
          "SELECT DISTINCT v.joke FROM votes v JOIN jokes j ON j.id = v.joke "
          "WHERE v.installation = ? AND j.edition = ? AND j.status = 'published' ORDER BY v.joke");
  q.bind(installation, edition);
  return read_ids(q);
}

// Counts one listen of a published joke: the joke's total, the day's tally and, for an
// installation above 0, the heard mark, all in one transaction. Hearing it again raises the totals
// but adds no second mark. False leaves everything unchanged.
bool SqlStorage::record_play(int64_t joke, int64_t installation) {
  auto l = lease();
  Transaction t(*l);
  auto edition = edition_of(*l, joke, true);
  if (!edition) return false;
  bump(*l, counts_row(*edition));
  Query up(*l, "UPDATE jokes SET listens = listens + 1 WHERE id = ? AND status = 'published'");
  up.bind(joke).run();
  if (up.changes() != 1) return false;
  count_listen_today(*l);
  if (installation > 0)
    Query(*l, "INSERT INTO plays(installation, joke) VALUES(?, ?) ON CONFLICT DO NOTHING")
        .bind(installation, joke)
        .run();
  t.commit();
  return true;
}

// The insert into votes decides: a clash with an existing vote adds no row and gives
// already_voted. Only after it is the plus or minus total raised. Each refusal returns before
// commit, so neither the version nor a total moves.
VoteResult SqlStorage::cast_vote(int64_t joke, const std::string& user_id, int64_t installation, bool plus) {
  auto l = lease();
  Transaction t(*l);
  auto edition = edition_of(*l, joke, true);
  if (!edition) return VoteResult::no_such_joke;
  bump(*l, counts_row(*edition));
  Query ins(*l,
            "INSERT INTO votes(joke, user_id, installation, plus, created) VALUES(?, ?, ?, ?, ?) "
            "ON CONFLICT DO NOTHING");
  ins.bind(joke, user_id, installation, plus ? 1 : 0, now()).run();
  if (ins.changes() != 1) return VoteResult::already_voted;
  Query up(*l, plus ? "UPDATE jokes SET votes_plus = votes_plus + 1 WHERE id = ? AND status = 'published'"
                    : "UPDATE jokes SET votes_minus = votes_minus + 1 WHERE id = ? AND status = 'published'");
  up.bind(joke).run();
  if (up.changes() != 1) return VoteResult::no_such_joke;  // moderated away meanwhile
  t.commit();
  return VoteResult::counted;
}

// Counts one report per installation and hides the joke once enough have come in. With
// hide_threshold 3, the third counted report makes reports 3 and hides it in the same transaction,
// unless reviewed is set. A repeated report or an unpublished joke returns before commit and
// changes nothing.
ReportResult SqlStorage::report(int64_t joke, int64_t installation, int64_t hide_threshold) {
  auto l = lease();
  Transaction t(*l);
  ReportResult r;
  auto edition = edition_of(*l, joke, true);
  if (!edition) return r;
  bump(*l, counts_row(*edition));
  Query ins(*l, "INSERT INTO reports(joke, installation) VALUES(?, ?) ON CONFLICT DO NOTHING");
  ins.bind(joke, installation).run();
  if (ins.changes() != 1) return r;
  Query(*l, "UPDATE jokes SET reports = reports + 1 WHERE id = ?").bind(joke).run();
  Query hide(*l,
             "UPDATE jokes SET status = 'hidden' WHERE id = ? AND reports >= ? AND status = 'published' "
             "AND reviewed = 0");
  hide.bind(joke, hide_threshold).run();
  r.counted = true;
  r.now_hidden = hide.changes() == 1;
  if (r.now_hidden) {  // the list itself changes
    bump(*l, *edition);
    bump(*l, kCountsRow);
  }
  t.commit();
  return r;
}

void SqlStorage::record_event(const std::string& kind, int64_t installation, const std::string& edition,
                              const std::string& detail) {
  auto l = lease();
  Query(*l, "INSERT INTO events(kind, installation, edition, detail, created) VALUES(?, ?, ?, ?, ?)")
      .bind(kind, installation, edition, detail, now())
      .run();
}

// Adds up three rows. With 4 for the edition, 7 for '*' and 20 for its counts row it gives 31; a
// vote makes that 32 while list_version stays at 11. bump only ever adds, so movements in two rows
// cannot cancel out.
uint64_t SqlStorage::content_version(const std::string& edition) {
  auto l = lease();
  Query q(*l,
          "SELECT COALESCE(SUM(version), 0) FROM edition_versions WHERE edition = ? OR edition = '*' OR edition = ?");
  q.bind(edition, counts_row(edition));
  return static_cast<uint64_t>(single_int(q));
}

uint64_t SqlStorage::list_version(const std::string& edition) {
  auto l = lease();
  Query q(*l, "SELECT COALESCE(SUM(version), 0) FROM edition_versions WHERE edition = ? OR edition = '*'");
  q.bind(edition);
  return static_cast<uint64_t>(single_int(q));
}

std::vector<JokeCounts> SqlStorage::published_counts(const std::string& edition) {
  auto l = lease();
  Query q(*l,
          "SELECT id, listens, votes_minus, votes_plus FROM jokes WHERE edition = ? AND status = 'published' "
          "ORDER BY id");
  q.bind(edition);
  std::vector<JokeCounts> out;
  while (q.row()) out.push_back(JokeCounts{q.i64(0), q.i64(1), q.i64(2), q.i64(3)});
  return out;
}

namespace {

// Gathers installation, current session, versions, heard and voted jokes in one statement, so a
// request costs one round trip. Branches must keep the same six columns and types; unused places
// hold 0 or empty text. A part with no match adds no row, except the two sums, which come as 0.
AccessState read_access_state(SqlConnection& c, int64_t installation, int64_t alive_since, const std::string& edition) {
  // One row per part, tagged in the first column: 0 the installation, 1 a live session, 2 and 5
  // the version, 3 a heard joke, 4 a voted joke. No ordering, no DISTINCT in SQL: sorting there
  // opens a temporary table per statement, which costs more than the whole read; the few rows
  // are picked and sorted here.
  Query q(c,
          "SELECT 0 AS part, id AS a, created AS b, last_seen AS c, '' AS d, '' AS e FROM installations WHERE id = ? "
          "UNION ALL SELECT 1, id, installation, last_seen, edition, COALESCE(verified_user, '') FROM sessions "
          "WHERE installation = ? AND last_seen >= ? "
          "UNION ALL SELECT 2, COALESCE(SUM(version), 0), 0, 0, '', '' FROM edition_versions "
          "WHERE edition = ? OR edition = '*' "
          "UNION ALL SELECT 5, COALESCE(SUM(version), 0), 0, 0, '', '' FROM edition_versions WHERE edition = ? "
          // From the installation's own plays and votes to their jokes, never the other way (a
          // walk of the whole list): SQLite keeps a CROSS JOIN's order; PostgreSQL plans by its
          // statistics.
          "UNION ALL SELECT 3, p.joke, 0, 0, '', '' FROM plays p CROSS JOIN jokes j "
          "WHERE p.installation = ? AND j.id = p.joke AND j.edition = ? AND j.status = 'published' "
          "UNION ALL SELECT 4, v.joke, 0, 0, '', '' FROM votes v CROSS JOIN jokes j "
          "WHERE v.installation = ? AND j.id = v.joke AND j.edition = ? AND j.status = 'published'");
  // Values follow the order of the question marks across all branches: one for part 0, two for
  // part 1, one each for parts 2 and 5, two each for parts 3 and 4.
  q.bind(installation, installation, alive_since, edition, counts_row(edition), installation, edition, installation,
         edition);
  AccessState st;
  while (q.row()) {
    switch (q.i64(0)) {
      case 0:
        st.installation = Installation{q.i64(1), q.i64(2), q.i64(3)};
        break;
      case 1: {
        // The most recently seen one; of those seen at the same second, the lowest number.
        const int64_t id = q.i64(1), last_seen = q.i64(3);
        if (!st.session || last_seen > st.session->last_seen ||
            (last_seen == st.session->last_seen && id < st.session->id))
          st.session = Session{id, q.i64(2), q.text(4), q.text(5), last_seen};
        break;
      }
      case 2:
        st.list_version = static_cast<uint64_t>(q.i64(1));
        st.version += st.list_version;
        break;
      case 5:
        st.version += static_cast<uint64_t>(q.i64(1));
        break;
      case 3:
        st.heard.push_back(q.i64(1));
        break;
      case 4:
        st.voted.push_back(q.i64(1));
        break;
      default:
        break;
    }
  }
  for (auto* ids : {&st.heard, &st.voted}) {
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  }
  return st;
}

}  // namespace

AccessState SqlStorage::access_state(int64_t installation, int64_t alive_since, const std::string& edition) {
  auto l = lease();
  return read_access_state(*l, installation, alive_since, edition);
}

// Answers from a separate, capped set of connections or gives up, leaving the main pool and its
// backoff alone. nullopt covers no opener, no free slot and a failed read alike, so the caller
// cannot tell them apart.
std::optional<AccessState> SqlStorage::access_state_at_once(int64_t installation, int64_t alive_since,
                                                            const std::string& edition) {
  if (!open_at_once_) return std::nullopt;
  std::unique_ptr<SqlConnection> c;
  {
    std::lock_guard lock(at_once_mutex_);
    if (!at_once_idle_.empty()) {
      c = std::move(at_once_idle_.back());
      at_once_idle_.pop_back();
    } else if (at_once_open_ >= kAtOnceConnections) {
      return std::nullopt;
    } else {
      // Claims the slot before opening, so threads opening at the same moment cannot together pass
      // the limit; the open itself runs without the mutex.
      ++at_once_open_;
    }
  }
  std::optional<AccessState> st;
  try {
    if (!c) c = open_at_once_();
    st = read_access_state(*c, installation, alive_since, edition);
  } catch (const std::exception&) {
    // A lock held elsewhere (or anything else): not at once. The connection stays usable.
  }
  std::lock_guard lock(at_once_mutex_);
  // A null c means the open failed, so the claimed slot is given up. After a failed read the
  // connection goes back and keeps its slot.
  if (c)
    at_once_idle_.push_back(std::move(c));
  else
    --at_once_open_;
  return st;
}

// Sums the rows of all editions, their counts rows and '*', so a bump anywhere changes it.
uint64_t SqlStorage::content_version() {
  auto l = lease();
  Query q(*l, "SELECT COALESCE(SUM(version), 0) FROM edition_versions");
  return static_cast<uint64_t>(single_int(q));
}

}  // namespace jr::server
