// The queries of the Storage interface, written once for every SQL database the server can use.
// A backend hands in how to open a connection and how to migrate its schema; connections are
// kept in a small pool so request threads work in parallel. A connection found broken is dropped
// and opened again (see sql_pool.h), so the server heals by itself when its database returns.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/sql_connection.h"
#include "server/storage/sql_pool.h"
#include "server/storage/storage.h"

namespace jr::server {

class SqlStorage : public Storage {
 public:
  using Opener = std::function<std::unique_ptr<SqlConnection>()>;
  // Opens one connection and migrates through it. Throws std::runtime_error on failure.
  // open_at_once, when given, opens read-only connections that never wait (for the *_at_once
  // reads); a database across the network has none.
  SqlStorage(Opener open, const std::function<void(SqlConnection&)>& migrate, Opener open_at_once = nullptr);
  ~SqlStorage() override;
  SqlStorage(const SqlStorage&) = delete;
  SqlStorage& operator=(const SqlStorage&) = delete;

  std::optional<Installation> installation(int64_t id) override;
  int64_t new_installation() override;
  int64_t new_session(int64_t installation, const std::string& edition) override;
  int64_t new_installation_with_session(const std::string& edition) override;
  std::optional<Session> session(int64_t id) override;
  std::optional<Session> current_session(int64_t installation, int64_t alive_since) override;
  void touch(int64_t installation, int64_t session, int64_t now) override;
  bool verify_session(int64_t id, const std::string& user_id) override;
  void unverify_installation(int64_t installation) override;
  PurgeCounts purge(const Retention& r) override;

  GraphUser create_or_get_user(const GraphUser& wanted) override;
  std::optional<GraphUser> user(const std::string& id) override;
  void add_token(const std::string& token_hash, const std::string& user_id) override;
  std::optional<std::string> user_for_token(const std::string& token_hash) override;
  GraphUser add_test_user(const GraphUser& wanted, const std::string& secret_hash) override;
  std::optional<GraphUser> test_user(const std::string& name, const std::string& secret_hash) override;

  int64_t add_joke(const NewJoke& joke) override;
  std::vector<int64_t> add_jokes(const std::vector<NewJoke>& jokes) override;
  std::optional<JokeRecord> joke(int64_t id) override;
  void delete_joke(int64_t id) override;
  std::vector<JokeRecord> published(const std::string& edition) override;
  std::vector<JokeRecord> search_text(const std::string& edition, const std::string& text) override;
  std::vector<JokeRecord> search_teller(const std::string& edition, const std::string& user_id) override;
  std::vector<std::pair<std::string, int64_t>> counts_per_edition() override;
  std::vector<TellerStats> teller_stats(const std::string& edition) override;
  std::vector<JokeRecord> by_status(JokeStatus status) override;
  bool set_status(int64_t id, JokeStatus status) override;
  void set_statuses(const std::vector<int64_t>& ids, JokeStatus status) override;
  bool set_strong(int64_t id, bool strong) override;
  bool approve(int64_t id) override;

  std::vector<int64_t> heard_ids(int64_t installation, const std::string& edition) override;
  std::vector<int64_t> voted_ids(int64_t installation, const std::string& edition) override;
  bool record_play(int64_t joke, int64_t installation) override;
  VoteResult cast_vote(int64_t joke, const std::string& user_id, int64_t installation, bool plus) override;
  bool has_played(int64_t installation, int64_t joke) override;
  ReportResult report(int64_t joke, int64_t installation, int64_t hide_threshold) override;
  void record_event(const std::string& kind, int64_t installation, const std::string& edition,
                    const std::string& detail) override;

  uint64_t content_version() override;
  uint64_t content_version(const std::string& edition) override;
  uint64_t list_version(const std::string& edition) override;
  std::vector<JokeCounts> published_counts(const std::string& edition) override;
  bool healthy() override;
  AccessState access_state(int64_t installation, int64_t alive_since, const std::string& edition) override;
  std::optional<AccessState> access_state_at_once(int64_t installation, int64_t alive_since,
                                                  const std::string& edition) override;
  bool count_if_under(const std::string& key, int64_t window_start, int64_t limit) override;
  int64_t counted(const std::string& key, int64_t window_start) override;
  int64_t add_to_count(const std::string& key, int64_t window_start, int64_t amount) override;
  // Where installations were seen (sql_network_storage.cpp).
  void note_network(int64_t installation, const std::string& network, int64_t now) override;
  std::optional<int64_t> network_seen_at(int64_t installation, const std::string& network) override;
  int64_t forget_networks_before(int64_t seen_before) override;
  int64_t add_joke_placed(const NewJoke& joke, const std::function<bool(int64_t)>& place,
                          const std::function<void(int64_t)>& unplace) override;

  // The desk's tables (sql_desk_storage.cpp).
  void set_moderator(const std::string& name, const std::string& password_hash) override;
  std::optional<std::string> moderator_password_hash(const std::string& name) override;
  bool remove_moderator(const std::string& name) override;
  std::vector<std::string> moderators() override;
  void add_desk_session(const std::string& token_hash, const std::string& moderator, int64_t now) override;
  std::optional<DeskSession> desk_session(const std::string& token_hash) override;
  void end_desk_session(const std::string& token_hash) override;
  int64_t end_desk_sessions_before(int64_t created_before) override;
  void record_audit(const std::string& moderator, const std::string& action, int64_t joke, const std::string& detail,
                    int64_t now) override;
  std::vector<AuditEntry> audit_entries(int64_t limit) override;
  std::vector<DayCounts> daily_counts(int64_t since) override;

 protected:
  // Adds one to today's count of jokes heard (the desk's chart), inside the caller's transaction.
  static void count_listen_today(SqlConnection& c);
  // A pooled connection, back in the pool when the lease ends.
  class Lease {
   public:
    Lease(SqlStorage& s, std::unique_ptr<SqlConnection> c) : s_(s), c_(std::move(c)) {}
    Lease(Lease&& o) noexcept : s_(o.s_), c_(std::move(o.c_)) {}
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    SqlConnection& operator*() { return *c_; }

   private:
    SqlStorage& s_;
    std::unique_ptr<SqlConnection> c_;
  };
  // An idle connection, or a new one. While the database does not answer, opening is tried at
  // most once per backoff step (doubling from 50 ms to 1 s); in between the lease throws at once.
  Lease lease();

 public:
  uint64_t reconnects() const override { return reconnects_.load(std::memory_order_relaxed); }

 private:
  void returned(std::unique_ptr<SqlConnection> c);
  Opener open_;
  // The read-at-once connections: a few, each used by one thread at a time; none idle and the
  // few all in use means "not at once".
  static constexpr size_t kAtOnceConnections = 8;
  Opener open_at_once_;
  std::mutex at_once_mutex_;
  std::vector<std::unique_ptr<SqlConnection>> at_once_idle_;
  size_t at_once_open_ = 0;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  OpenBackoff backoff_;
  std::atomic<uint64_t> reconnects_{0};
};

}  // namespace jr::server
