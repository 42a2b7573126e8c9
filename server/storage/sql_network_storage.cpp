// The installation networks of SqlStorage (see installation_networks.h), one small table keyed by
// installation and network, and amounts added to the limit counts (limit_counts.h). Literal
// statements with bound values only, as in sql_storage.cpp.
#include "server/storage/sql_storage.h"

namespace jr::server {

// Records when an installation was last seen on a network, keeps that list short, and holds the
// amount-adding side of the limit counts. note_network writes and trims in one transaction,
// network_seen_at reads one time back, and forget_networks_before drops what has aged out.
void SqlStorage::note_network(int64_t installation, const std::string& network, int64_t now) {
  auto l = lease();
  Transaction t(*l);
  Query(*l,
        "INSERT INTO installation_networks(installation, network, seen) VALUES(?, ?, ?) "
        "ON CONFLICT(installation, network) DO UPDATE SET seen = excluded.seen "
        "WHERE installation_networks.seen < excluded.seen")
      .bind(installation, network, now)
      .run();
  // Keeps the kNetworksKept newest; equal times are settled by network name, so the choice is the
  // same on each run. An older now leaves seen alone but still reaches this trim.
  Query(*l,
        "DELETE FROM installation_networks WHERE installation = ? AND network NOT IN "
        "(SELECT network FROM installation_networks WHERE installation = ? ORDER BY seen DESC, network LIMIT ?)")
      .bind(installation, installation, kNetworksKept)
      .run();
  t.commit();
}

std::optional<int64_t> SqlStorage::network_seen_at(int64_t installation, const std::string& network) {
  auto l = lease();
  Query q(*l, "SELECT seen FROM installation_networks WHERE installation = ? AND network = ?");
  q.bind(installation, network);
  if (!q.row()) return std::nullopt;
  int64_t seen = q.i64(0);
  q.run();
  return seen;
}

int64_t SqlStorage::forget_networks_before(int64_t seen_before) {
  auto l = lease();
  Query q(*l, "DELETE FROM installation_networks WHERE seen < ?");
  q.bind(seen_before).run();
  return q.changes();
}

int64_t SqlStorage::add_to_count(const std::string& key, int64_t window_start, int64_t amount) {
  auto l = lease();
  Query q(*l,
          "INSERT INTO limit_counts(key, window_start, count) VALUES(?, ?, ?) "
          "ON CONFLICT(key, window_start) DO UPDATE SET count = limit_counts.count + excluded.count RETURNING count");
  // With 100 counted, adding 50 returns 150; a first call returns amount itself. No limit is
  // tested.
  q.bind(key, window_start, amount);
  int64_t total = q.row() ? q.i64(0) : 0;
  q.run();
  return total;
}

}  // namespace jr::server
