// Tables of cases for jr-radio-source's reading of its Icecast address and playlist, and the
// placeholder numbering of the PostgreSQL connection.
#include <gtest/gtest.h>

#include "server/radio/icecast_source.h"
#include "server/storage/pg/pg_connection.h"

namespace jr::server {
namespace {

TEST(IcecastSource, AddressesAreReadStrictly) {
  struct Case {
    std::string url;
    bool ok;
    std::string host;
    int port;
    std::string mount;
  } cases[] = {
      {"http://127.0.0.1:8000/live.mp3", true, "127.0.0.1", 8000, "/live.mp3"},
      {"http://radio.example.org/jokes/live.mp3", true, "radio.example.org", 8000, "/jokes/live.mp3"},
      {"http://icecast-1:65535/a_b-c.mp3", true, "icecast-1", 65535, "/a_b-c.mp3"},
      {"https://127.0.0.1:8000/live.mp3", false, "", 0, ""},
      {"http://127.0.0.1:8000", false, "", 0, ""},
      {"http://127.0.0.1:8000/", false, "", 0, ""},
      {"http://127.0.0.1:0/live.mp3", false, "", 0, ""},
      {"http://127.0.0.1:65536/live.mp3", false, "", 0, ""},
      {"http://127.0.0.1:80a/live.mp3", false, "", 0, ""},
      {"http://source:secret@127.0.0.1:8000/live.mp3", false, "", 0, ""},
      {"http://127.0.0.1:8000/live.mp3?x=1", false, "", 0, ""},
      {"http://127.0.0.1:8000/../admin", false, "", 0, ""},
      {"http://:8000/live.mp3", false, "", 0, ""},
      {"http://127.0.0.1:8000/live mp3", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    auto t = parse_icecast_url(c.url);
    ASSERT_EQ(t.has_value(), c.ok) << c.url;
    if (!t) continue;
    EXPECT_EQ(t->host, c.host) << c.url;
    EXPECT_EQ(t->port, c.port) << c.url;
    EXPECT_EQ(t->mount, c.mount) << c.url;
  }
}

TEST(IcecastSource, PlaylistsSkipBlanksAndComments) {
  struct Case {
    std::string text;
    std::vector<std::string> files;
  } cases[] = {
      {"", {}},
      {"a.mp3", {"a.mp3"}},
      {"a.mp3\nb.mp3\n", {"a.mp3", "b.mp3"}},
      {"# station\n\n  /music/a b.mp3  \r\n\t\n#b.mp3\nc.mp3", {"/music/a b.mp3", "c.mp3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_playlist(c.text), c.files) << c.text;
}

TEST(PgConnection, PlaceholdersAreNumberedInOrder) {
  EXPECT_EQ(number_placeholders("SELECT 1"), "SELECT 1");
  EXPECT_EQ(number_placeholders("INSERT INTO t(a, b) VALUES(?, ?)"), "INSERT INTO t(a, b) VALUES($1, $2)");
  EXPECT_EQ(number_placeholders("?,?,?,?,?,?,?,?,?,?,?"), "$1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11");
}

}  // namespace
}  // namespace jr::server
