// One PostgreSQL connection (libpq) behind the SqlConnection interface. Statements are prepared
// on the server once per connection, with the '?' parameters renumbered as $1, $2, ...; values
// travel as text, apart from the SQL. Through a pooler in transaction mode (PgBouncer), where
// the next transaction may run on another database connection, a statement is prepared on
// whichever one lacks it, under a name every process gives that text (see PgStatements).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "server/storage/sql_connection.h"

struct pg_conn;

namespace jr::server {

class PgStatement;

// prepared: once per connection, up front. pooled: named by their text's hash and prepared on
// the database connection that lacks one when it runs (outside a transaction); unnamed, parsed
// with each call, inside a transaction.
enum class PgStatements { prepared, pooled };

// '?' placeholders as PostgreSQL numbers them. The SQL must hold no '?' but placeholders.
std::string number_placeholders(const char* sql);

class PgConnection final : public SqlConnection {
 public:
  // Connects with a libpq connection string or URI (postgresql://...). Throws std::runtime_error
  // with the server's reason; the connection string itself, which may hold a password, is not
  // repeated in the message.
  explicit PgConnection(const std::string& conninfo, PgStatements statements = PgStatements::prepared);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  void exec(const std::string& sql) override;
  void begin() override { exec("BEGIN"); }
  void commit() override { exec("COMMIT"); }
  void rollback() noexcept override;
  SqlStatement& statement(const char* sql) override;
  bool usable() const override;

 private:
  pg_conn* conn_ = nullptr;
  PgStatements statements_;
  std::map<const char*, std::unique_ptr<PgStatement>> cache_;  // one entry per call site
};

}  // namespace jr::server
