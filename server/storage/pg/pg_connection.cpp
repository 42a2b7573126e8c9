// The PostgreSQL wrapper (see pg_connection.h). Results are read whole: the queries return a
// joke list at most.
#include "server/storage/pg/pg_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace jr::server {

std::string number_placeholders(const char* sql) {
  std::string out;
  int n = 0;
  for (const char* p = sql; *p; ++p) {
    if (*p == '?')
      out += "$" + std::to_string(++n);
    else
      out += *p;
  }
  return out;
}

namespace {

std::string trimmed(const char* message) {
  std::string s = message ? message : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// A result that must be command-ok or tuples-ok; anything else throws with the server's reason.
PGresult* checked(PGresult* r, PGconn* conn, const char* what) {
  ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
  std::string msg = trimmed(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
  PQclear(r);
  throw std::runtime_error(std::string("postgresql ") + what + ": " + msg);
}

bool has_state(PGresult* r, const char* sqlstate) {
  const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return s && std::string_view(s) == sqlstate;
}
constexpr const char* kNoSuchStatement = "26000";
constexpr const char* kStatementExists = "42P05";

// The same name for the same text in every process: FNV-1a of the text.
std::string shared_name(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char out[24];
  std::snprintf(out, sizeof out, "jr_%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace

class PgStatement final : public SqlStatement {
 public:
  PgStatement(PGconn* conn, const char* sql, int number, PgStatements mode)
      : conn_(conn), mode_(mode), text_(number_placeholders(sql)) {
    if (mode_ == PgStatements::prepared) {
      name_ = "jr" + std::to_string(number);
      PQclear(checked(PQprepare(conn_, name_.c_str(), text_.c_str(), 0, nullptr), conn_, "prepare"));
    } else {
      name_ = shared_name(text_);
    }
  }
  ~PgStatement() override { PQclear(result_); }
  PgStatement(const PgStatement&) = delete;
  PgStatement& operator=(const PgStatement&) = delete;

  void bind_int(int index, int64_t value) override { slot(index) = std::to_string(value); }
  void bind_text(int index, std::string_view value) override { slot(index) = std::string(value); }
  void bind_null(int index) override { slot(index).reset(); }
  bool step() override {
    if (!result_) {
      std::vector<const char*> values;
      for (const auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
      const int n = static_cast<int>(values.size());
      result_ = checked(mode_ == PgStatements::prepared
                            ? PQexecPrepared(conn_, name_.c_str(), n, values.data(), nullptr, nullptr, 0)
                            : run_pooled(n, values.data()),
                        conn_, "query");
      row_ = -1;
    }
    return ++row_ < PQntuples(result_);
  }
  int64_t int_at(int col) const override {
    const char* v = PQgetvalue(result_, row_, col);
    int64_t out = 0;
    std::from_chars(v, v + PQgetlength(result_, row_, col), out);  // SUM() arrives as a whole numeric
    return out;
  }
  std::string text_at(int col) const override {
    return std::string(PQgetvalue(result_, row_, col), static_cast<size_t>(PQgetlength(result_, row_, col)));
  }
  bool null_at(int col) const override { return PQgetisnull(result_, row_, col) == 1; }
  int64_t changes() const override {
    const char* n = result_ ? PQcmdTuples(result_) : "";
    int64_t out = 0;
    std::from_chars(n, n + std::char_traits<char>::length(n), out);
    return out;
  }
  void reset() override {
    PQclear(result_);
    result_ = nullptr;
    params_.clear();
  }

 private:
  std::optional<std::string>& slot(int index) {
    if (params_.size() < static_cast<size_t>(index)) params_.resize(static_cast<size_t>(index));
    return params_[static_cast<size_t>(index - 1)];
  }
  // Through a pooler in transaction mode each call may run on another database connection, where
  // the statement may not be prepared yet. Outside a transaction a missing one costs nothing (the
  // call did nothing) and is prepared and run on that same connection in one pipeline; every
  // process names a text alike, so one prepared by another client of that connection serves too.
  // Inside a transaction a missing statement would abort it, so there it goes unnamed.
  PGresult* run_pooled(int n, const char* const* values) {
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
      return PQexecParams(conn_, text_.c_str(), n, nullptr, values, nullptr, nullptr, 0);
    for (int attempt = 0;; ++attempt) {
      PGresult* r = PQexecPrepared(conn_, name_.c_str(), n, values, nullptr, nullptr, 0);
      if (!has_state(r, kNoSuchStatement) || attempt == 3) return r;
      PQclear(r);
      if (PGresult* done = prepare_and_run(n, values)) return done;
    }
  }

  // Parse, bind and run before one sync: the pooler keeps them on one database connection. Null
  // when another client prepared the name there first (then it is simply run).
  PGresult* prepare_and_run(int n, const char* const* values) {
    if (PQenterPipelineMode(conn_) != 1)
      return PQexecParams(conn_, text_.c_str(), n, nullptr, values, nullptr, nullptr, 0);
    std::vector<PGresult*> got;
    if (PQsendPrepare(conn_, name_.c_str(), text_.c_str(), 0, nullptr) == 1 &&
        PQsendQueryPrepared(conn_, name_.c_str(), n, values, nullptr, nullptr, 0) == 1 && PQpipelineSync(conn_) == 1) {
      for (int empty = 0; empty < 2;) {  // a null ends each command's results; two in a row: no more
        PGresult* r = PQgetResult(conn_);
        if (!r) {
          ++empty;
          continue;
        }
        empty = 0;
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
          PQclear(r);
          break;
        }
        got.push_back(r);
      }
    }
    PQexitPipelineMode(conn_);
    if (got.size() != 2) {
      for (PGresult* r : got) PQclear(r);
      return PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR);  // the link broke: checked() throws
    }
    PGresult* out = nullptr;
    if (has_state(got[0], kStatementExists)) {
      PQclear(got[1]);  // skipped after the failed prepare; run it again
    } else if (PQresultStatus(got[0]) != PGRES_COMMAND_OK) {
      out = got[0];  // the prepare's own error
      PQclear(got[1]);
    } else {
      out = got[1];
    }
    if (out != got[0]) PQclear(got[0]);
    return out;
  }

  PGconn* conn_;
  PgStatements mode_;
  std::string name_;
  std::string text_;
  std::vector<std::optional<std::string>> params_;
  PGresult* result_ = nullptr;
  int row_ = -1;
};

PgConnection::PgConnection(const std::string& conninfo, PgStatements statements)
    : conn_(PQconnectdb(conninfo.c_str())), statements_(statements) {
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    std::string msg = conn_ ? trimmed(PQerrorMessage(conn_)) : "out of memory";
    PQfinish(conn_);
    throw std::runtime_error("cannot connect to postgresql: " + msg);
  }
  // A session setting: through a pooler it holds on whichever server connection ran it (it only
  // quiets notices).
  exec("SET client_min_messages = warning");
}

PgConnection::~PgConnection() {
  cache_.clear();
  PQfinish(conn_);
}

void PgConnection::exec(const std::string& sql) {
  PQclear(checked(PQexec(conn_, sql.c_str()), conn_, "exec"));
}

void PgConnection::rollback() noexcept {
  PQclear(PQexec(conn_, "ROLLBACK"));
}

bool PgConnection::usable() const {
  if (PQstatus(conn_) != CONNECTION_OK) return false;
  // A database that stopped or restarted has closed an idle link already: whatever waits on the
  // socket (its farewell, or the end of the stream) is read, and libpq then marks it bad.
  pollfd p{PQsocket(conn_), POLLIN, 0};
  if (p.fd >= 0 && poll(&p, 1, 0) > 0) {
    PQconsumeInput(conn_);
    while (PGnotify* n = PQnotifies(conn_)) PQfreemem(n);
  }
  return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

SqlStatement& PgConnection::statement(const char* sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end())
    it = cache_.emplace(sql, std::make_unique<PgStatement>(conn_, sql, static_cast<int>(cache_.size()), statements_))
             .first;
  it->second->reset();
  return *it->second;
}

}  // namespace jr::server
