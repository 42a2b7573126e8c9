// What the query layer asks of a database connection: write transactions, and statements with
// positional '?' parameters read row by row. The SQLite and PostgreSQL connections implement it,
// so the queries (sql_storage.cpp) are written once, in the SQL both understand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jr::server {

// A prepared statement owned by its connection. Parameters and columns count from 1 and 0.
class SqlStatement {
 public:
  virtual ~SqlStatement() = default;
  virtual void bind_int(int index, int64_t value) = 0;
  virtual void bind_text(int index, std::string_view value) = 0;
  virtual void bind_null(int index) = 0;
  // Runs the statement on the first call; true while a row is ready.
  virtual bool step() = 0;
  virtual int64_t int_at(int col) const = 0;
  virtual std::string text_at(int col) const = 0;
  virtual bool null_at(int col) const = 0;
  // Rows the last run inserted, updated or deleted.
  virtual int64_t changes() const = 0;
  // Forgets the bindings and the result, ready for the next use.
  virtual void reset() = 0;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  // A script without parameters or rows (schema steps, settings). Throws on failure.
  virtual void exec(const std::string& sql) = 0;
  // A write transaction; on SQLite it takes the write lock at once.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // The statement for one SQL literal, prepared on first use. Keyed by the literal's address:
  // pass string literals only, never text built at run time.
  virtual SqlStatement& statement(const char* sql) = 0;
  // False once the link to the database is lost; the pool then drops the connection.
  virtual bool usable() const { return true; }
};

// A statement in use: binds values in order, steps, reads columns, resets when done.
class Query {
 public:
  Query(SqlConnection& c, const char* sql) : st_(c.statement(sql)) {}
  ~Query() { st_.reset(); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  template <typename... Args>
  Query& bind(const Args&... args) {
    int i = 0;
    (bind_one(++i, args), ...);
    return *this;
  }
  bool row() { return st_.step(); }
  void run() {
    while (st_.step()) {
    }
  }
  int64_t i64(int col) const { return st_.int_at(col); }
  std::string text(int col) const { return st_.text_at(col); }
  bool null(int col) const { return st_.null_at(col); }
  int64_t changes() const { return st_.changes(); }

 private:
  void bind_one(int i, int64_t v) { st_.bind_int(i, v); }
  void bind_one(int i, int v) { st_.bind_int(i, v); }
  void bind_one(int i, const std::string& v) { st_.bind_text(i, v); }
  void bind_one(int i, const char* v) { st_.bind_text(i, v); }
  void bind_one(int i, const std::optional<int64_t>& v) {
    if (v)
      st_.bind_int(i, *v);
    else
      st_.bind_null(i);
  }
  SqlStatement& st_;
};

// begin() ... commit(), rolled back when left without commit (early return or exception).
class Transaction {
 public:
  explicit Transaction(SqlConnection& c) : c_(c) { c_.begin(); }
  ~Transaction() {
    if (!done_) c_.rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    c_.commit();
    done_ = true;
  }

 private:
  SqlConnection& c_;
  bool done_ = false;
};

}  // namespace jr::server
