// Plain HTTP only to loopback: the rule by a table of addresses, and the shipped configuration
// held to it.
#include "platform/transport_rules.h"

#include <gtest/gtest.h>

namespace jr::platform {
namespace {

// transport_allowed() judges an address by its scheme and its exact host: https passes for a named
// host, http only for loopback, and anything else is refused. refused_addresses() applies that
// rule across a Config and returns the offenders, first to a made-up configuration and then to the
// shipped one.
TEST(TransportRules, PlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://jokes.example.org/en/", true},
      {"HTTPS://Jokes.Example.org:8443/en.php", true},
      {"http://127.0.0.1:8080/en/", true},
      {"http://127.10.0.3/ro/", true},
      {"http://localhost:8080/graph/", true},
      {"http://[::1]:8080/en/", true},
      {"http://jokes.example.org/en/", false},
      {"http://192.168.1.5:8080/en/", false},
      {"http://127.0.0.1.evil.example/en/", false},  // a name that only starts like loopback
      {"http://127.0.0.1@evil.example/en/", false},  // the host is after the "@"
      {"http://1270.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"127.0.0.1:8080/en/", false},
      {"https://", false},
  };
  for (const auto& c : cases) EXPECT_EQ(transport_allowed(c.url), c.allowed) << c.url;
}

TEST(TransportRules, RefusedAddressesNameEachOffendingEntry) {
  // Good and bad entries are mixed: plain http to loopback passes for the radio stream, while the
  // same scheme to a named host is reported.
  Config c;
  c.editions["EN"].web = "http://jokes.example.org/en/";
  c.editions["FR"].web = "https://jokes.example.org/fr/";
  c.secure_endpoint = "http://jokes.example.org/en.php";
  c.radio_stream = "http://127.0.0.1:8080/radio/live.mp3";
  c.graph_base = "https://graph.example.org/";
  EXPECT_EQ(refused_addresses(c), (std::vector<std::string>{"http://jokes.example.org/en/",
                                                            "http://jokes.example.org/en.php"}));
}

TEST(TransportRules, ShippedConfigurationKeepsTheRule) {
  // The path starts from the source directory, so the test does not depend on where it is run.
  Config c = Config::from_file(std::string(JR_SOURCE_DIR) + "/assets/config.json");
  EXPECT_TRUE(refused_addresses(c).empty());
  // Searching from position 0 makes this a prefix check. It is stricter than the rule above, which
  // would also accept plain http to loopback.
  EXPECT_EQ(c.secure_endpoint.rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace jr::platform
