// Backups of a station that restore: a consistent copy of the database taken while it serves
// (SQLite's online backup API in one step, so one read snapshot; pg_dump for PostgreSQL), then
// the media folder; and the way back into a fresh database and folder, with every joke's audio
// put where its state says (a file moved by a moderator during the copy lands right).
#pragma once

#include <cstdint>
#include <string>

namespace jr::server {

struct BackupReport {
  int64_t files = 0;  // media files copied
  int64_t jokes = 0;  // jokes in the restored database (restore only)
  std::string kind;   // "sqlite" or "postgresql"
};

// Writes into out_dir (created; must be empty or absent): jokes.sqlite or jokes.pgdump, media/
// and manifest.txt. Throws std::runtime_error on any failure.
BackupReport backup_station(const std::string& db, const std::string& media_dir, const std::string& out_dir);
// Restores a backup into a database that does not exist yet (a new SQLite file, or an empty
// PostgreSQL database) and an empty or absent media folder. Throws std::runtime_error.
BackupReport restore_station(const std::string& from_dir, const std::string& db, const std::string& media_dir);

// A PostgreSQL URI without its password, and the password (for PGPASSWORD), so no password is
// ever on a child's command line: "postgresql://u:pw@h:5432/db" -> {"postgresql://u@h:5432/db", "pw"}.
struct UriParts {
  std::string uri, password;
};
UriParts split_uri_password(const std::string& uri);

}  // namespace jr::server
