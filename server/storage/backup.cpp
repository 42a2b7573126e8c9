// Backup and restore of a station (see backup.h).
#include "server/storage/backup.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/base/editions.h"
#include "server/media/media_store.h"
#include "server/storage/open_storage.h"

namespace jr::server {

namespace fs = std::filesystem;

namespace {

// Copies a station's database and media folder into a backup directory, and builds a fresh station
// from such a directory. A backup takes the database first and the media after it, then looks
// again for audio that copied jokes lack, and writes the manifest last. A restore refuses occupied
// targets, loads the database, copies the media back and then lets each joke's status decide where
// its audio belongs. SQLite goes through its backup API, PostgreSQL through child processes
// running its own tools. Failures that stop the work leave as std::runtime_error.
[[noreturn]] void fail(const std::string& why) {
  throw std::runtime_error(why);
}

// A regular file at the path counts as occupied, since only a missing path or a directory without
// entries passes.
bool empty_or_absent(const fs::path& p) {
  std::error_code ec;
  return !fs::exists(p, ec) || (fs::is_directory(p, ec) && fs::is_empty(p, ec));
}

// SQLite's online backup in a single step: the copy is one read snapshot of the source, taken
// beside its writers (WAL). Retried while the source is busy.
void sqlite_copy(const std::string& from, const std::string& to, bool from_readonly) {
  sqlite3 *src = nullptr, *dst = nullptr;
  // Neither mode includes SQLITE_OPEN_CREATE, so a missing source is an error and does not become
  // a new, empty database.
  int flags = from_readonly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (sqlite3_open_v2(from.c_str(), &src, flags, nullptr) != SQLITE_OK) {
    // The message has to be copied before the close, because it belongs to the connection. A
    // failed open usually still hands back a handle that must be closed.
    std::string why = src ? sqlite3_errmsg(src) : "out of memory";
    sqlite3_close(src);
    fail("cannot open " + from + ": " + why);
  }
  sqlite3_busy_timeout(src, 5000);
  if (sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(src);
    sqlite3_close(dst);
    fail("cannot create " + to);
  }
  // Starts as an error so that a failed sqlite3_backup_init, which leaves the loop at once, ends
  // in the failure below.
  int rc = SQLITE_ERROR;
  for (int attempt = 0; attempt < 100; ++attempt) {
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) break;
    // -1 copies all remaining pages in this one call, so success reads SQLITE_DONE, not SQLITE_OK.
    rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    // Only a busy or locked database is worth another try, and each try starts over with a new
    // backup handle. The pauses add up to at most 5 seconds (100 times 50 ms), besides the busy
    // timeout.
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string why = sqlite3_errmsg(dst);
  sqlite3_close(src);
  sqlite3_close(dst);
  if (rc != SQLITE_DONE) fail("the database copy failed: " + why);
}

// Looks in two fixed folders, not in PATH, then in the per-version folders under
// /usr/lib/postgresql. There the greatest path as text wins, so 16 is taken before 15.
std::string tool_path(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"})
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
  std::error_code ec;
  std::string best;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    fs::path p = e.path() / "bin" / name;
    if (access(p.c_str(), X_OK) == 0 && (best.empty() || p.string() > best)) best = p.string();
  }
  if (best.empty()) fail(name + " is not installed");
  return best;
}

// Runs a PostgreSQL tool with the URI's password in its environment only.
void run_pg_tool(const std::string& tool, std::vector<std::string> args, const std::string& password) {
  // Resolved before the fork, so a tool that is not installed throws in the parent and no child is
  // started.
  std::string path = tool_path(tool);
  pid_t pid = fork();
  if (pid < 0) fail("cannot start " + tool);
  if (pid == 0) {
    // Set after the fork, so the server's own environment never holds the password.
    if (!password.empty()) setenv("PGPASSWORD", password.c_str(), 1);
    // These pointers borrow from path and args, which must stay unchanged until execv replaces the
    // process. The list has to end in a null pointer.
    std::vector<char*> argv;
    argv.push_back(path.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and stdio buffers inherited
    // from the parent, which sees 127 as a failed run.
    _exit(127);
  }
  int status = 0;
  // A child ended by a signal has no exit code and is reported as -1.
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    fail(tool + " failed (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
}

// Regular files only (no links followed out of the folder), half-written ".tmp" files left out.
int64_t copy_media(const fs::path& from, const fs::path& to) {
  int64_t files = 0;
  std::error_code ec;
  fs::create_directories(to, ec);
  // A missing source folder is no error: the target exists by now and stays empty.
  if (!fs::exists(from, ec)) return 0;
  for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (it->is_symlink(ec) || p.extension() == ".tmp") continue;
    // Keeps the layout: from/a/b lands at to/a/b. A folder is visited before its contents, so its
    // target exists when the files come.
    fs::path target = to / fs::relative(p, from, ec);
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else if (it->is_regular_file(ec)) {
      // Kept apart from ec, so the fs::exists check below cannot overwrite the reason the copy
      // failed.
      std::error_code copy_ec;
      fs::copy_file(p, target, fs::copy_options::overwrite_existing, copy_ec);
      if (!copy_ec)
        ++files;
      else if (fs::exists(p, ec))  // gone meanwhile (a rejected upload): nothing to keep
        fail("cannot copy " + p.string() + ": " + copy_ec.message());
    }
  }
  // A failed increment turns the iterator into the end iterator, so the loop just stops; without
  // this check a partial copy would pass as complete.
  if (ec) fail("cannot read the media folder: " + ec.message());
  return files;
}

// An upload's row is committed before its file is written: a joke of the copied database whose
// file was not there yet when the folder was copied gets it now (waiting a moment for it).
// Returns the jokes still without a file.
int64_t fill_missing_files(const fs::path& copy_db, const fs::path& live_media, const fs::path& out_media) {
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(copy_db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    fail("cannot read the copied database");
  }
  sqlite3_stmt* st = nullptr;
  // Rejected jokes are left out because a restore removes their audio anyway.
  sqlite3_prepare_v2(c, "SELECT id, edition FROM jokes WHERE status <> 'rejected'", -1, &st, nullptr);
  MediaStore live(live_media), out(out_media);
  int64_t missing = 0;
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    int64_t id = sqlite3_column_int64(st, 0);
    const Edition* e = find_edition(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    if (!e) continue;
    // Either place will do, since the restore moves the file to where the joke's status wants it.
    if (fs::exists(out.published_path(e->path, id)) || fs::exists(out.held_path(id))) continue;
    bool found = false;
    // At most 20 rounds with 50 ms pauses, so a joke whose audio never appears costs about a
    // second before it counts as missing.
    for (int wait = 0; wait < 20 && !found; ++wait) {
      // Both places are tried in every round, as the file may move between them meanwhile. Once
      // one copy succeeds, found keeps the other from being made.
      for (const auto& [src, dst] : {std::pair{live.published_path(e->path, id), out.published_path(e->path, id)},
                                     std::pair{live.held_path(id), out.held_path(id)}}) {
        std::error_code ec;
        fs::create_directories(dst.parent_path(), ec);
        if (!found && fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec)) found = true;
      }
      if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!found) ++missing;
  }
  sqlite3_finalize(st);
  sqlite3_close(c);
  return missing;
}

}  // namespace

UriParts split_uri_password(const std::string& uri) {
  size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return {uri, ""};
  size_t start = scheme + 3;
  size_t at = uri.find('@', start), slash = uri.find('/', start);
  // An '@' after the first slash belongs to the path or the query, so there is no user part to
  // split.
  if (at == std::string::npos || (slash != std::string::npos && at > slash)) return {uri, ""};
  size_t colon = uri.find(':', start);
  if (colon == std::string::npos || colon > at) return {uri, ""};
  return {uri.substr(0, colon) + uri.substr(at), uri.substr(colon + 1, at - colon - 1)};
}

BackupReport backup_station(const std::string& db, const std::string& media_dir, const std::string& out_dir) {
  fs::path out(out_dir);
  if (!empty_or_absent(out)) fail(out_dir + " is not empty");
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) fail("cannot make " + out_dir + ": " + ec.message());
  BackupReport r;
  if (is_postgres_uri(db)) {
    r.kind = "postgresql";
    UriParts u = split_uri_password(db);
    run_pg_tool("pg_dump",
                {"--format=custom", "--no-owner", "--file=" + (out / "jokes.pgdump").string(), "--dbname=" + u.uri},
                u.password);
  } else {
    r.kind = "sqlite";
    if (!fs::exists(db)) fail("no database " + db);
    sqlite_copy(db, (out / "jokes.sqlite").string(), true);
  }
  // After the database, so every joke of the copy has had its file written (a joke's file never
  // changes; it only moves between held and published, which the restore puts right).
  r.files = copy_media(media_dir, out / "media");
  // Has to follow copy_media, because it fetches only what that copy lacks.
  int64_t missing = r.kind == "sqlite" ? fill_missing_files(out / "jokes.sqlite", media_dir, out / "media") : 0;
  std::ofstream m(out / "manifest.txt");
  m << "kind=" << r.kind << "\ncreated=" << std::time(nullptr) << "\nfiles=" << r.files
    << "\njokes_without_audio=" << missing << "\n";
  // A stream reports a failed open or write only through its state, so the flush brings a full
  // disk to light here. Coming last, the manifest is absent when an earlier step threw.
  if (!m.flush()) fail("cannot write the manifest");
  return r;
}

BackupReport restore_station(const std::string& from_dir, const std::string& db, const std::string& media_dir) {
  fs::path from(from_dir);
  BackupReport r;
  // Checked before the database is touched, so an occupied media folder leaves no half-restored
  // station behind.
  if (!empty_or_absent(media_dir)) fail(media_dir + " is not empty");
  if (is_postgres_uri(db)) {
    r.kind = "postgresql";
    if (!fs::exists(from / "jokes.pgdump")) fail(from_dir + " holds no PostgreSQL backup");
    UriParts u = split_uri_password(db);
    run_pg_tool("pg_restore", {"--no-owner", "--exit-on-error", "--dbname=" + u.uri, (from / "jokes.pgdump").string()},
                u.password);
  } else {
    r.kind = "sqlite";
    if (!fs::exists(from / "jokes.sqlite")) fail(from_dir + " holds no SQLite backup");
    // The backup API replaces the contents of its destination, so an existing database would be
    // lost.
    if (fs::exists(db)) fail(db + " exists already");
    std::error_code ec;
    // A bare file name such as "jokes.sqlite" has no parent folder to create.
    if (fs::path(db).has_parent_path()) fs::create_directories(fs::path(db).parent_path(), ec);
    sqlite_copy((from / "jokes.sqlite").string(), db, false);
  }
  r.files = copy_media(from / "media", media_dir);
  // Each joke's audio where its state says (opens and migrates the restored database).
  auto storage = open_storage(db);
  MediaStore media(media_dir);
  // published() answers for one edition at a time, hence the outer loop; by_status() below spans
  // the editions, so there each joke's edition is looked up.
  for (const auto& e : all_editions())
    for (const auto& j : storage->published(std::string(e.code))) {
      media.publish(e.path, j.id);
      ++r.jokes;
    }
  // With the published jokes above, these three cover every JokeStatus. A status added later needs
  // its own place here, or its jokes keep their audio wherever the copy put it.
  for (JokeStatus s : {JokeStatus::pending, JokeStatus::hidden, JokeStatus::rejected})
    for (const auto& j : storage->by_status(s)) {
      const Edition* e = find_edition(j.edition);
      // A joke of an unknown edition has no media path to work with; it stays in the database but
      // is not counted.
      if (!e) continue;
      if (s == JokeStatus::rejected)
        media.remove(e->path, j.id);
      else
        media.hold(e->path, j.id);
      ++r.jokes;
    }
  return r;
}

}  // namespace jr::server
