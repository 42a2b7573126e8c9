// SQLite storage (see sqlite_storage.h). Every statement is prepared once per connection and
// bound with values; no SQL text is ever built from outside input.
#include "server/sqlite_storage.h"

#include <sqlite3.h>

#include <ctime>
#include <map>
#include <stdexcept>

#include "server/editions.h"
#include "server/secrets.h"
#include "server/text_fields.h"

namespace jr::server {

// Stores installations, sessions, users, tokens, jokes, votes and reports in one SQLite file. A
// method leases a Connection from the pool, opens a Transaction when several steps must succeed
// together, and runs its SQL through Query objects. They are declared in that order, so leaving
// the method resets the statements, ends the transaction and only then returns the connection. The
// constructor brings the schema up to date before other methods run. Statuses are kept as text,
// translated by this function and status_from().
const char* status_name(JokeStatus s) {
  switch (s) {
    case JokeStatus::published:
      return "published";
    case JokeStatus::pending:
      return "pending";
    case JokeStatus::hidden:
      return "hidden";
    case JokeStatus::rejected:
      return "rejected";
  }
  return "pending";
}

namespace {

// Unrecognised text becomes pending, so a damaged status does not put a joke on the published
// list.
JokeStatus status_from(const std::string& s) {
  if (s == "published") return JokeStatus::published;
  if (s == "hidden") return JokeStatus::hidden;
  if (s == "rejected") return JokeStatus::rejected;
  return JokeStatus::pending;
}

int64_t now() {
  return static_cast<int64_t>(std::time(nullptr));
}

// Schema history: each entry moves the database one version up, inside one transaction.
const std::vector<const char*>& migrations() {
  // Entry v moves a database from version v to v + 1. Append new entries at the end: a database
  // that has passed an entry never runs it again, so editing an old one would leave existing files
  // with a different schema from new ones.
  static const std::vector<const char*> m = {
      // 1: the first schema.
      R"sql(
CREATE TABLE installations(id INTEGER PRIMARY KEY, created INTEGER NOT NULL);
CREATE TABLE sessions(id INTEGER PRIMARY KEY, installation INTEGER NOT NULL, edition TEXT NOT NULL,
  verified_user TEXT, created INTEGER NOT NULL);
CREATE INDEX sessions_installation ON sessions(installation);
CREATE TABLE users(id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, first_name TEXT NOT NULL,
  last_name TEXT NOT NULL, email TEXT NOT NULL, gender TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE tokens(hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), created INTEGER NOT NULL);
CREATE TABLE jokes(id INTEGER PRIMARY KEY AUTOINCREMENT, edition TEXT NOT NULL, rank INTEGER,
  title TEXT NOT NULL, teller_name TEXT NOT NULL, teller_id TEXT NOT NULL, rate TEXT NOT NULL,
  background TEXT NOT NULL, created INTEGER NOT NULL, listens INTEGER NOT NULL DEFAULT 0,
  length_s INTEGER NOT NULL, votes_minus INTEGER NOT NULL DEFAULT 0, votes_plus INTEGER NOT NULL DEFAULT 0,
  strong INTEGER NOT NULL DEFAULT 0, loudness INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL,
  reports INTEGER NOT NULL DEFAULT 0, locale TEXT NOT NULL DEFAULT '', platform TEXT NOT NULL DEFAULT '',
  installation INTEGER NOT NULL DEFAULT 0);
CREATE INDEX jokes_list ON jokes(edition, status, rank);
CREATE TABLE votes(joke INTEGER NOT NULL, user_id TEXT NOT NULL, installation INTEGER NOT NULL,
  plus INTEGER NOT NULL, created INTEGER NOT NULL, PRIMARY KEY(joke, user_id));
CREATE INDEX votes_installation ON votes(installation);
CREATE TABLE plays(installation INTEGER NOT NULL, joke INTEGER NOT NULL, PRIMARY KEY(installation, joke)) WITHOUT ROWID;
CREATE TABLE reports(joke INTEGER NOT NULL, installation INTEGER NOT NULL, PRIMARY KEY(joke, installation)) WITHOUT ROWID;
CREATE TABLE events(id INTEGER PRIMARY KEY, kind TEXT NOT NULL, installation INTEGER NOT NULL,
  edition TEXT NOT NULL, detail TEXT NOT NULL, created INTEGER NOT NULL);
)sql",
  };
  return m;
}

// The SQL function jr_fold(text), used by search_text() to fold stored titles and names just as
// the search term is folded. NULL stays NULL.
void fold_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const unsigned char* text = sqlite3_value_text(argv[0]);
  if (!text) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string folded = fold_case(reinterpret_cast<const char*>(text));
  // SQLite must copy the result, because folded is destroyed on return.
  sqlite3_result_text(ctx, folded.c_str(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

// One open database handle with its prepared statements.
class SqliteStorage::Connection {
 public:
  // The handle is opened without SQLite's own mutex, so it may serve only one thread at a time.
  // The pool ensures this by lending a connection to one Lease at a time.
  explicit Connection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 10000);
    exec("PRAGMA journal_mode=WAL");
    // With WAL, NORMAL keeps the database consistent after a power loss, though the latest commits
    // may be lost.
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
    // Functions belong to a handle, so each new connection registers its own. The deterministic
    // flag promises the same result for the same input, which lets SQLite avoid repeated calls.
    sqlite3_create_function(db_, "jr_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fold_function, nullptr,
                            nullptr);
  }
  ~Connection() {
    // An unfinalized statement would make sqlite3_close fail and leave the handle open.
    for (auto& [sql, st] : cache_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw std::runtime_error("sqlite: " + msg);
    }
  }
  // Returns the cached statement for this pointer, ready for new values. The cache owns it, so
  // callers must not finalize it. SQL passed here must be a literal or otherwise outlive the
  // connection; text built at run time goes through exec().
  sqlite3_stmt* prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
      sqlite3_reset(it->second);
      // A reset alone keeps old values, so they are cleared to keep one call's data out of the
      // next.
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    cache_.emplace(sql, st);
    return st;
  }
  sqlite3* db() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> cache_;  // keyed by the literal's address: one entry per call site
};

namespace {

// A prepared statement in use: binds values in order, steps, reads columns, resets when done.
class Query {
 public:
  // Two live Query objects made from the same literal on one connection would share one statement
  // and disturb each other.
  Query(SqliteStorage::Connection& c, const char* sql) : c_(c), st_(c.prepare(sql)) {}
  // Resetting at once ends an unfinished read; a SELECT that stopped after its first row would
  // otherwise keep its read transaction open while the connection sits in the pool.
  ~Query() { sqlite3_reset(st_); }
  template <typename... Args>
  Query& bind(const Args&... args) {
    // SQLite numbers parameters from 1. The comma fold runs from left to right, so the first
    // argument goes to the first placeholder, and so on.
    int i = 0;
    (bind_one(++i, args), ...);
    return *this;
  }
  // True while there is a row to read, false at the end. A busy timeout or a violated constraint
  // throws.
  bool row() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(c_.db()));
  }
  // One step carries out a whole INSERT, UPDATE or DELETE, so the missing row is no error.
  void run() { row(); }
  int64_t i64(int col) const { return sqlite3_column_int64(st_, col); }
  std::string text(int col) const {
    const unsigned char* t = sqlite3_column_text(st_, col);
    // NULL reads as an empty string; use null() where the difference matters.
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  bool null(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
  // Refers to the connection's latest write, not to this Query, so ask before running another one.
  int changes() const { return sqlite3_changes(c_.db()); }

 private:
  void bind_one(int i, int64_t v) { sqlite3_bind_int64(st_, i, v); }
  void bind_one(int i, int v) { sqlite3_bind_int64(st_, i, v); }
  void bind_one(int i, const std::string& v) {
    sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bind_one(int i, const char* v) { sqlite3_bind_text(st_, i, v, -1, SQLITE_TRANSIENT); }
  // An empty optional is stored as NULL, which is how a joke without a rank is written.
  void bind_one(int i, const std::optional<int64_t>& v) {
    if (v)
      sqlite3_bind_int64(st_, i, *v);
    else
      sqlite3_bind_null(st_, i);
  }
  SqliteStorage::Connection& c_;
  sqlite3_stmt* st_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start. A method can then read a value such as the
  // highest rank and write the next one without another writer stepping in between.
  explicit Transaction(SqliteStorage::Connection& c) : c_(c) { c_.exec("BEGIN IMMEDIATE"); }
  // Also covers early returns, such as a duplicate vote. Exceptions are swallowed because one
  // thrown from a destructor, possibly during another exception, would end the process.
  ~Transaction() {
    if (!done_) {
      try {
        c_.exec("ROLLBACK");
      } catch (...) {
      }
    }
  }
  void commit() {
    c_.exec("COMMIT");
    // Reached only when COMMIT succeeded; a failed one throws and is rolled back by the
    // destructor.
    done_ = true;
  }

 private:
  SqliteStorage::Connection& c_;
  bool done_ = false;
};

// Column numbers follow the list in JOKE_SELECT, so the two must change together.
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
  // Page id, underscore, then a fixed offset plus the joke id: joke 12 ends in "_200000000000012".
  // An edition that is not found uses "0" as its page.
  j.fb_post = std::string(e ? e->fb_page : "0") + "_" + std::to_string(200000000000000 + j.id);
  return j;
}

std::vector<JokeRecord> read_jokes(Query& q) {
  std::vector<JokeRecord> out;
  while (q.row()) out.push_back(read_joke(q));
  return out;
}

// Adjacent literals are joined at compile time, so each use is a single literal with a lasting
// address, as the statement cache requires. COALESCE turns a missing rank into 0.
#define JOKE_SELECT(rest)                                                                             \
  "SELECT id, COALESCE(rank, 0), edition, title, teller_name, teller_id, rate, background, created, " \
  "listens, length_s, votes_minus, votes_plus, strong, loudness, status, reports FROM jokes " rest

}  // namespace

// Exclusive use of one connection for as long as the object lives; the destructor puts it back
// into the pool, also when an exception passes through.
class SqliteStorage::Lease {
 public:
  Lease(SqliteStorage& s, std::unique_ptr<Connection> c) : s_(s), c_(std::move(c)) {}
  Lease(Lease&& o) noexcept : s_(o.s_), c_(std::move(o.c_)) {}
  ~Lease() {
    // A moved-from lease holds nothing and must not put an empty pointer into the pool.
    if (!c_) return;
    std::lock_guard lock(s_.pool_mutex_);
    s_.idle_.push_back(std::move(c_));
  }
  Connection& operator*() { return *c_; }

 private:
  SqliteStorage& s_;
  std::unique_ptr<Connection> c_;
};

SqliteStorage::Lease SqliteStorage::lease() {
  {
    std::lock_guard lock(pool_mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
  }
  // Opened after the lock is released, so a slow open does not hold up other threads. The pool
  // grows to the largest number of leases held at once.
  return Lease(*this, std::make_unique<Connection>(path_));
}

int SqliteStorage::schema_version() {
  return static_cast<int>(migrations().size());
}

SqliteStorage::SqliteStorage(const std::string& path) : path_(path) {
  auto l = lease();
  Connection& c = *l;
  int version = 0;
  {
    // The inner block ends the query, and with it the read, before the migrations begin.
    Query q(c, "PRAGMA user_version");
    if (q.row()) version = static_cast<int>(q.i64(0));
  }
  // Refusing is better than writing to tables whose layout this program does not know.
  if (version > schema_version())
    throw std::runtime_error("database " + path + " has a newer schema than this server knows");
  // A new file reports version 0, so entry 0 runs and the version becomes 1. Schema and version
  // number change in the same transaction, so a crash leaves both old or both new.
  for (int v = version; v < schema_version(); ++v) {
    Transaction t(c);
    c.exec(migrations()[static_cast<size_t>(v)]);
    c.exec(("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
    t.commit();
  }
}

// Defined here, where Connection is a complete type, because the pool's unique_ptrs need that to
// delete it.
SqliteStorage::~SqliteStorage() = default;

int64_t SqliteStorage::ensure_installation(std::optional<int64_t> claimed) {
  auto l = lease();
  // A positive number brought by the caller is kept and recorded if new. Zero, a negative one or
  // none leads to a fresh number.
  if (claimed && *claimed > 0) {
    Query(*l, "INSERT OR IGNORE INTO installations(id, created) VALUES(?, ?)").bind(*claimed, now()).run();
    return *claimed;
  }
  for (;;) {
    int64_t id = random_session_number();
    Query q(*l, "INSERT OR IGNORE INTO installations(id, created) VALUES(?, ?)");
    q.bind(id, now()).run();
    // OR IGNORE skips a number already in use and reports 0 changes, so the loop draws another.
    if (q.changes() == 1) return id;
  }
}

int64_t SqliteStorage::new_session(int64_t installation, const std::string& edition) {
  auto l = lease();
  for (;;) {
    int64_t id = random_session_number();
    Query q(*l, "INSERT OR IGNORE INTO sessions(id, installation, edition, created) VALUES(?, ?, ?, ?)");
    q.bind(id, installation, edition, now()).run();
    if (q.changes() == 1) return id;
  }
}

// Uses one number for both the installation and its first session, so it has to be free in both
// tables.
int64_t SqliteStorage::new_installation_with_session(const std::string& edition) {
  auto l = lease();
  for (;;) {
    int64_t id = random_session_number();
    Transaction t(*l);
    Query a(*l, "INSERT OR IGNORE INTO installations(id, created) VALUES(?, ?)");
    a.bind(id, now()).run();
    if (a.changes() != 1) continue;
    Query b(*l, "INSERT OR IGNORE INTO sessions(id, installation, edition, created) VALUES(?, ?, ?, ?)");
    b.bind(id, id, edition, now()).run();
    // Leaving this pass rolls the transaction back, which also removes the installation row just
    // inserted, and the next pass tries another number.
    if (b.changes() != 1) continue;
    t.commit();
    return id;
  }
}

std::optional<Session> SqliteStorage::session(int64_t id) {
  auto l = lease();
  Query q(*l, "SELECT id, installation, edition, COALESCE(verified_user, '') FROM sessions WHERE id = ?");
  q.bind(id);
  if (!q.row()) return std::nullopt;
  return Session{q.i64(0), q.i64(1), q.text(2), q.text(3)};
}

bool SqliteStorage::verify_session(int64_t id, const std::string& user_id) {
  auto l = lease();
  Query q(*l, "UPDATE sessions SET verified_user = ? WHERE id = ?");
  q.bind(user_id, id).run();
  // False when there is no session with this id.
  return q.changes() == 1;
}

void SqliteStorage::unverify_installation(int64_t installation) {
  auto l = lease();
  Query(*l, "UPDATE sessions SET verified_user = NULL WHERE installation = ? AND verified_user IS NOT NULL")
      .bind(installation)
      .run();
}

// Users are unique by name. An existing one is returned as stored, and the other wanted fields are
// ignored; a new one gets the next id in place of wanted.id. The transaction keeps two callers
// from taking the same name or id.
GraphUser SqliteStorage::create_or_get_user(const GraphUser& wanted) {
  auto l = lease();
  Transaction t(*l);
  {
    Query q(*l, "SELECT id, name, first_name, last_name, email, gender FROM users WHERE name = ?");
    q.bind(wanted.name);
    if (q.row()) return GraphUser{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)};
  }
  // The lowest id given out. If the highest stored one is 100001000000007, the new user gets
  // 100001000000008.
  int64_t next = 100001000000001;
  {
    // Ids are stored as text, where "9" sorts after "10", so they are compared as numbers. On an
    // empty table MAX returns one row holding NULL, hence the check below.
    Query q(*l, "SELECT MAX(CAST(id AS INTEGER)) FROM users");
    if (q.row() && !q.null(0)) next = std::max(next, q.i64(0) + 1);
  }
  GraphUser u = wanted;
  u.id = std::to_string(next);
  Query(*l, "INSERT INTO users(id, name, first_name, last_name, email, gender, created) VALUES(?, ?, ?, ?, ?, ?, ?)")
      .bind(u.id, u.name, u.first_name, u.last_name, u.email, u.gender, now())
      .run();
  t.commit();
  changed();
  return u;
}

std::optional<GraphUser> SqliteStorage::user(const std::string& id) {
  auto l = lease();
  Query q(*l, "SELECT id, name, first_name, last_name, email, gender FROM users WHERE id = ?");
  q.bind(id);
  if (!q.row()) return std::nullopt;
  return GraphUser{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)};
}

void SqliteStorage::add_token(const std::string& hash, const std::string& user_id) {
  auto l = lease();
  // A hash that is already stored, or a user id missing from users, violates a constraint and
  // throws.
  Query(*l, "INSERT INTO tokens(hash, user_id, created) VALUES(?, ?, ?)").bind(hash, user_id, now()).run();
}

std::optional<std::string> SqliteStorage::user_for_token(const std::string& hash) {
  auto l = lease();
  Query q(*l, "SELECT user_id FROM tokens WHERE hash = ?");
  q.bind(hash);
  if (!q.row()) return std::nullopt;
  return q.text(0);
}

int64_t SqliteStorage::add_joke(const NewJoke& j) {
  auto l = lease();
  Transaction t(*l);
  // Stays empty, and is stored as NULL, unless the joke is published at once.
  std::optional<int64_t> rank;
  if (j.status == JokeStatus::published) {
    // Counts ranks of every status, so the place of a hidden joke is not given away: with ranks 1
    // to 4, the last one hidden, the new joke gets 5.
    Query q(*l, "SELECT COALESCE(MAX(rank), 0) + 1 FROM jokes WHERE edition = ?");
    q.bind(j.edition);
    q.row();
    rank = q.i64(0);
  }
  Query ins(*l,
            "INSERT INTO jokes(edition, rank, title, teller_name, teller_id, rate, background, created, listens, "
            "length_s, votes_minus, votes_plus, strong, loudness, status, locale, platform, installation) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The values must keep the order of the column list above, where votes_minus comes before
  // votes_plus. A created time of 0 means now.
  ins.bind(j.edition, rank, j.title, j.teller_name, j.teller_id, j.rate, j.background, j.created ? j.created : now(),
           j.listens, j.length_s, j.votes_minus, j.votes_plus, j.strong, j.loudness, status_name(j.status), j.locale,
           j.platform, j.installation)
      .run();
  // SQLite keeps this value per connection, so it must be read on the same lease, before another
  // insert.
  int64_t id = sqlite3_last_insert_rowid((*l).db());
  t.commit();
  changed();
  return id;
}

std::optional<JokeRecord> SqliteStorage::joke(int64_t id) {
  auto l = lease();
  Query q(*l, JOKE_SELECT("WHERE id = ?"));
  q.bind(id);
  if (!q.row()) return std::nullopt;
  return read_joke(q);
}

void SqliteStorage::delete_joke(int64_t id) {
  auto l = lease();
  Transaction t(*l);
  // These tables declare no foreign key to jokes, so their rows are removed by hand, in the same
  // transaction as the joke. An unknown id deletes nothing and is no error.
  Query(*l, "DELETE FROM votes WHERE joke = ?").bind(id).run();
  Query(*l, "DELETE FROM plays WHERE joke = ?").bind(id).run();
  Query(*l, "DELETE FROM reports WHERE joke = ?").bind(id).run();
  Query(*l, "DELETE FROM jokes WHERE id = ?").bind(id).run();
  t.commit();
  changed();
}

std::vector<JokeRecord> SqliteStorage::published(const std::string& edition) {
  auto l = lease();
  Query q(*l, JOKE_SELECT("WHERE edition = ? AND status = 'published' ORDER BY rank, id"));
  q.bind(edition);
  return read_jokes(q);
}

std::vector<JokeRecord> SqliteStorage::search_text(const std::string& edition, const std::string& text) {
  auto l = lease();
  // Literal, case-insensitive match: the term's LIKE wildcards are escaped before binding.
  std::string pattern = "%" + escape_like(fold_case(text)) + "%";
  // The plain ? is parameter 1, and ?2 is used twice, so two values are enough for three places.
  // The C++ '\\' reaches SQLite as a single backslash.
  Query q(*l, JOKE_SELECT("WHERE edition = ? AND status = 'published' AND "
                          "(jr_fold(title) LIKE ?2 ESCAPE '\\' OR jr_fold(teller_name) LIKE ?2 ESCAPE '\\') "
                          "ORDER BY rank, id"));
  q.bind(edition, pattern);
  return read_jokes(q);
}

std::vector<JokeRecord> SqliteStorage::search_teller(const std::string& edition, const std::string& user_id) {
  auto l = lease();
  Query q(*l, JOKE_SELECT("WHERE edition = ? AND status = 'published' AND teller_id = ? ORDER BY rank, id"));
  q.bind(edition, user_id);
  return read_jokes(q);
}

std::vector<std::pair<std::string, int64_t>> SqliteStorage::counts_per_edition() {
  std::map<std::string, int64_t> found;
  {
    auto l = lease();
    Query q(*l, "SELECT edition, COUNT(*) FROM jokes WHERE status = 'published' GROUP BY edition");
    while (q.row()) found[q.text(0)] = q.i64(1);
  }
  std::vector<std::pair<std::string, int64_t>> out;
  // The result follows the order of all_editions() and has a 0 for an edition without published
  // jokes. Codes outside that list are left out.
  for (const auto& e : all_editions()) {
    auto it = found.find(std::string(e.code));
    out.emplace_back(std::string(e.code), it == found.end() ? 0 : it->second);
  }
  return out;
}

std::vector<TellerStats> SqliteStorage::teller_stats(const std::string& edition) {
  auto l = lease();
  // Groups by id, not by name. If a teller's jokes carry different names, MAX picks the one that
  // sorts last, so the result is stable.
  Query q(*l,
          "SELECT MAX(teller_name), teller_id, SUM(votes_plus), SUM(votes_minus), COUNT(*) FROM jokes "
          "WHERE edition = ? AND status = 'published' GROUP BY teller_id");
  q.bind(edition);
  std::vector<TellerStats> out;
  while (q.row()) out.push_back(TellerStats{q.text(0), q.text(1), q.i64(2), q.i64(3), q.i64(4)});
  return out;
}

std::vector<JokeRecord> SqliteStorage::by_status(JokeStatus status) {
  auto l = lease();
  Query q(*l, JOKE_SELECT("WHERE status = ? ORDER BY id"));
  q.bind(status_name(status));
  return read_jokes(q);
}

bool SqliteStorage::set_status(int64_t id, JokeStatus status) {
  auto l = lease();
  Transaction t(*l);
  std::string edition;
  std::optional<int64_t> rank;
  {
    Query q(*l, "SELECT edition, rank FROM jokes WHERE id = ?");
    q.bind(id);
    if (!q.row()) return false;
    edition = q.text(0);
    if (!q.null(1)) rank = q.i64(1);
  }
  // Only a joke without a rank gets a new one, at the end of its edition. A hidden joke that had
  // rank 4 returns to 4.
  if (status == JokeStatus::published && !rank) {
    Query q(*l, "SELECT COALESCE(MAX(rank), 0) + 1 FROM jokes WHERE edition = ?");
    q.bind(edition);
    q.row();
    rank = q.i64(0);
  }
  Query(*l, "UPDATE jokes SET status = ?, rank = ? WHERE id = ?").bind(status_name(status), rank, id).run();
  t.commit();
  changed();
  return true;
}

bool SqliteStorage::set_strong(int64_t id, bool strong) {
  auto l = lease();
  // SQLite counts matched rows, so setting the value a joke already has still counts as a change.
  Query q(*l, "UPDATE jokes SET strong = ? WHERE id = ?");
  q.bind(strong ? 1 : 0, id).run();
  changed();
  return q.changes() == 1;
}

std::vector<int64_t> SqliteStorage::heard_ids(int64_t installation, const std::string& edition) {
  auto l = lease();
  Query q(*l,
          "SELECT p.joke FROM plays p JOIN jokes j ON j.id = p.joke "
          "WHERE p.installation = ? AND j.edition = ? AND j.status = 'published' ORDER BY p.joke");
  q.bind(installation, edition);
  std::vector<int64_t> out;
  while (q.row()) out.push_back(q.i64(0));
  return out;
}

std::vector<int64_t> SqliteStorage::voted_ids(int64_t installation, const std::string& edition) {
  auto l = lease();
  // Votes are unique per joke and user, so two users on one installation can vote on the same
  // joke; DISTINCT lists it once.
  Query q(*l,
          "SELECT DISTINCT v.joke FROM votes v JOIN jokes j ON j.id = v.joke "
          "WHERE v.installation = ? AND j.edition = ? AND j.status = 'published' ORDER BY v.joke");
  q.bind(installation, edition);
  std::vector<int64_t> out;
  while (q.row()) out.push_back(q.i64(0));
  return out;
}

bool SqliteStorage::record_play(int64_t joke, int64_t installation) {
  auto l = lease();
  Transaction t(*l);
  // The counter grows with each play, while the plays table keeps one row per installation and
  // joke, which heard_ids() reads.
  Query up(*l, "UPDATE jokes SET listens = listens + 1 WHERE id = ? AND status = 'published'");
  up.bind(joke).run();
  if (up.changes() != 1) return false;
  // Without a positive installation number the listen still counts, but no heard mark is kept.
  if (installation > 0)
    Query(*l, "INSERT OR IGNORE INTO plays(installation, joke) VALUES(?, ?)").bind(installation, joke).run();
  t.commit();
  changed();
  return true;
}

VoteResult SqliteStorage::cast_vote(int64_t joke, const std::string& user_id, int64_t installation, bool plus) {
  auto l = lease();
  Transaction t(*l);
  {
    Query q(*l, "SELECT 1 FROM jokes WHERE id = ? AND status = 'published'");
    q.bind(joke);
    // Jokes that exist but are not published get the same answer.
    if (!q.row()) return VoteResult::no_such_joke;
  }
  Query ins(*l, "INSERT OR IGNORE INTO votes(joke, user_id, installation, plus, created) VALUES(?, ?, ?, ?, ?)");
  ins.bind(joke, user_id, installation, plus ? 1 : 0, now()).run();
  // The primary key on joke and user allows one vote each. A second one is ignored even with the
  // opposite sign, and the counters stay as they are.
  if (ins.changes() != 1) return VoteResult::already_voted;
  Query(*l, plus ? "UPDATE jokes SET votes_plus = votes_plus + 1 WHERE id = ?"
                 : "UPDATE jokes SET votes_minus = votes_minus + 1 WHERE id = ?")
      .bind(joke)
      .run();
  t.commit();
  changed();
  return VoteResult::counted;
}

ReportResult SqliteStorage::report(int64_t joke, int64_t installation, int64_t hide_threshold) {
  auto l = lease();
  Transaction t(*l);
  ReportResult r;
  {
    Query q(*l, "SELECT 1 FROM jokes WHERE id = ? AND status = 'published'");
    q.bind(joke);
    if (!q.row()) return r;
  }
  Query ins(*l, "INSERT OR IGNORE INTO reports(joke, installation) VALUES(?, ?)");
  ins.bind(joke, installation).run();
  // A repeated report from the same installation changes nothing.
  if (ins.changes() != 1) return r;
  r.counted = true;
  Query(*l, "UPDATE jokes SET reports = reports + 1 WHERE id = ?").bind(joke).run();
  // Sees the increment just made, as both run in one transaction. With a threshold of 3, the third
  // installation's report hides the joke. Its rank is left in place, so set_status() can restore
  // its position.
  Query hide(*l, "UPDATE jokes SET status = 'hidden' WHERE id = ? AND reports >= ? AND status = 'published'");
  hide.bind(joke, hide_threshold).run();
  r.now_hidden = hide.changes() == 1;
  t.commit();
  changed();
  return r;
}

void SqliteStorage::record_event(const std::string& kind, int64_t installation, const std::string& edition,
                                 const std::string& detail) {
  auto l = lease();
  Query(*l, "INSERT INTO events(kind, installation, edition, detail, created) VALUES(?, ?, ?, ?, ?)")
      .bind(kind, installation, edition, detail, now())
      .run();
}

}  // namespace jr::server
