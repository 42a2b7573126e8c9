// Guessing and squatting against the protocol itself, from made-up addresses: the guess and
// new-installation limits also count per network (/24, /64) and for the whole server; while the
// guessing is wide a first access's number is given only on a network it was seen on; an unbound
// session is bound only from a network its installation was seen on, by any server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "server/base/text_fields.h"
#include "server/graph/graph_standin.h"
#include "server/media/media_store.h"
#include "server/protocol/protocol.h"
#include "server/storage/open_storage.h"

namespace jr::server {
namespace {

class Guessing : public ::testing::Test {
 protected:
  void start(ServerSettings settings) {
    char tmpl[] = "/tmp/jr-guessing-XXXXXX";
    dir_ = mkdtemp(tmpl);
    storage_ = open_storage((dir_ / "jokes.sqlite").string());
    media_ = std::make_unique<MediaStore>(dir_ / "media");
    protocol_ = std::make_unique<Protocol>(*storage_, *media_, std::move(settings));
  }
  void TearDown() override {
    protocol_.reset();
    storage_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string call(const std::string& params, const std::string& installation, const std::string& peer,
                   const std::string& fb_response = "0|0|0|0|0|0|0|0", const std::string& country = "NA") {
    RequestForm f{params, fb_response, "", "ANDROID", "A_34", country, peer};
    f.main_session_id = installation;
    return protocol_->handle(f).text();
  }
  // The welcome reply's number: the same one when the server looked it up and knew it.
  std::string welcome(const std::string& installation, const std::string& peer) {
    auto fields = split_fields(call("welcome|", installation, peer));
    return fields.size() == 3 ? fields[2] : fields.empty() ? "" : fields[0] + "|" + fields[1];
  }

  // The access reply's fields for an installation number sent from peer.
  std::vector<std::string> access(const std::string& installation, const std::string& peer) {
    return split_fields(call("access|ORG|en_US", installation, peer, "0|0|0|0|0|0|0|0", "EN"));
  }
  // Whether the access gave the installation back: a first access's number is its session's too.
  bool given(const std::string& installation, const std::string& peer) {
    auto f = access(installation, peer);
    return f.size() > 1 && f[1] == installation;
  }
  // Misses of made-up numbers, each from an address of its own network.
  void guess_widely(int n) {
    for (int i = 0; i < n; ++i) {
      std::string number = std::to_string(100'000'000 + ++made_up_);
      EXPECT_FALSE(given(number, "10." + std::to_string(made_up_) + ".0.1"));
    }
  }

  int made_up_ = 0;
  std::filesystem::path dir_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<MediaStore> media_;
  std::unique_ptr<Protocol> protocol_;
};

TEST_F(Guessing, WhenANetworkOrTheServerHasGuessedEnoughOnlyAddressesThatHaveNotAreLookedUp) {
  ServerSettings s;
  s.identity.guesses_per_address_per_hour = 5;
  s.identity.guesses_per_network_per_hour = 10;
  s.identity.guesses_per_day = 20;
  start(s);
  std::string owner = welcome("NaN", "192.0.2.1");
  ASSERT_EQ(welcome(owner, "192.0.2.1"), owner);
  int64_t made_up = 100'000'000;
  auto guess = [&](const std::string& peer, int n) {
    for (int i = 0; i < n; ++i) {
      std::string number = std::to_string(++made_up);
      EXPECT_NE(welcome(number, peer), number);
    }
  };
  // Three addresses of one /24, each under its own limit, spend their network's.
  for (const char* peer : {"198.51.100.1", "198.51.100.2", "198.51.100.3"}) guess(peer, 4);
  EXPECT_NE(welcome(owner, "198.51.100.1"), owner);  // has guessed: not looked up
  EXPECT_EQ(welcome(owner, "198.51.100.9"), owner);  // the same network, no guess yet
  EXPECT_EQ(welcome(owner, "192.0.2.1"), owner);     // another network
  // Addresses of other networks spend the whole server's.
  for (int n = 1; n <= 12; ++n) guess("10." + std::to_string(n) + ".0.1", 1);
  EXPECT_NE(welcome(owner, "10.1.0.1"), owner);
  EXPECT_EQ(welcome(owner, "10.99.0.1"), owner);
  // IPv6: a /64 is one network.
  guess("2001:db8:0:1::1", 1);
  EXPECT_NE(welcome(owner, "2001:db8:0:1::1"), owner);
  EXPECT_EQ(welcome(owner, "2001:db8:0:2::1"), owner);
}

TEST_F(Guessing, NewInstallationsAreCountedPerAddressPerNetworkAndOverall) {
  ServerSettings s;
  s.identity.new_installations_per_address_per_hour = 3;
  s.identity.new_installations_per_network_per_hour = 5;
  s.identity.new_installations_per_hour = 8;
  start(s);
  auto fresh = [&](const std::string& peer) { return welcome("NaN", peer).rfind("error", 0) != 0; };
  struct Step {
    const char* peer;
    bool issued;
  } steps[] = {
      {"192.0.2.1", true},    {"192.0.2.1", true},    {"192.0.2.1", true},    {"192.0.2.1", false},  // the address's 3
      {"192.0.2.2", true},    {"192.0.2.2", true},    {"192.0.2.3", false},                          // the /24's 5
      {"198.51.100.1", true}, {"198.51.100.2", true}, {"198.51.100.3", true},                        // 8 in all
      {"203.0.113.1", false}, {"2001:db8::1", false},
  };
  for (const Step& step : steps) EXPECT_EQ(fresh(step.peer), step.issued) << step.peer;
}

TEST_F(Guessing, AStrangersNumberNeitherLogsTheOwnerOutNorBindsTheOwnersSession) {
  start(ServerSettings{});
  auto user = [&](const std::string& name) {
    storage_->add_test_user(make_graph_user(name, "female", ""), test_user_secret_hash("secret-of-" + name));
    auto j = nlohmann::json::parse(graph_local_login(*storage_, name, "secret-of-" + name).body);
    return std::make_pair(j.at("user_id").get<std::string>(), j.at("access_token").get<std::string>());
  };
  auto [ana, ana_token] = user("Ana Door");
  auto [bob, bob_token] = user("Bob Door");
  const std::string home = "192.0.2.10", stranger = "198.51.100.20";
  // Ana's app on her network: access hands out a session, which she binds.
  auto access = split_fields(call("access|ORG|en_US", "NaN", home, ana + "|0|0|0|0|0|FB", "EN"));
  ASSERT_GT(access.size(), 2u);
  std::string number = access[1];
  // Bob, logged in as himself elsewhere, learnt the number: he cannot bind her session.
  EXPECT_EQ(protocol_->handle_secure(bob + "|" + bob_token + "|FB", number, stranger), "secure_failed");
  EXPECT_EQ(protocol_->handle_secure(ana + "|" + ana_token + "|FB", number, home), "secure_completed");
  auto verified = [&] { return storage_->session(std::stoll(number))->verified_user; };
  EXPECT_EQ(verified(), ana);
  // The number alone (or with another user's id) does not end her verification.
  call("logout", number, stranger);
  call("logout", number, stranger, bob + "|0|0|0|0|0|FB");
  EXPECT_EQ(verified(), ana);
  // Her own app's logout, which still names her, does.
  call("logout", number, home, ana + "|0|0|0|0|0|FB");
  EXPECT_EQ(verified(), "");
}

TEST_F(Guessing, WhileGuessingIsWideAFirstAccessNumberIsGivenOnlyOnANetworkItWasSeenOnAndKeepsItsData) {
  int64_t t = 1'800'000'000 - 1'800'000'000 % 86400 + 3600;
  ServerSettings s;
  s.identity.guesses_per_day = 4;
  s.clock = [&t] { return t; };
  start(s);
  NewJoke joke;
  joke.edition = "EN";
  joke.title = "A joke";
  joke.teller_name = "Ana";
  joke.teller_id = "100";
  joke.rate = "1";
  joke.background = "backgr_1";
  joke.length_s = 3;
  int64_t heard = storage_->add_joke(joke);
  const std::string home = "192.0.2.10", phone = "203.0.113.5", cafe = "198.51.100.7";
  std::string ana = access("NaN", home)[1];
  call("click_play|" + std::to_string(heard), ana, home, "0|0|0|0|0|0|0|0", "EN");
  std::string welcomed = welcome("NaN", home);  // a welcome number: 49.7 bits
  // Narrow guessing: given from a network never seen before, which is noted from then on.
  EXPECT_TRUE(given(ana, phone));
  // An app whose number expired sends it from everywhere: one number counts once a day.
  for (int n = 1; n <= 6; ++n) EXPECT_FALSE(given("123456789", "172.16." + std::to_string(n) + ".1"));
  EXPECT_TRUE(given(ana, "198.18.0.1"));
  guess_widely(3);  // four numbers in the day: the server's guesses are spent
  EXPECT_TRUE(given(ana, home));
  EXPECT_TRUE(given(ana, phone));
  EXPECT_TRUE(given(ana, "198.18.0.77"));  // the same /24 as before
  // From a network it was never seen on, the reply is a fresh installation's, the same as for a
  // number nobody has: nothing tells the sender that the number is alive.
  auto from_cafe = access(ana, cafe);
  auto unknown = access("987654321", "198.51.100.8");
  ASSERT_GT(from_cafe.size(), 2u);
  EXPECT_NE(from_cafe[1], ana);
  from_cafe.erase(from_cafe.begin() + 1);
  unknown.erase(unknown.begin() + 1);
  EXPECT_EQ(from_cafe, unknown);
  // The installation is as it was, and its own networks still get it, from another server too.
  auto installation = storage_->installation(std::stoll(ana));
  ASSERT_TRUE(installation);
  EXPECT_EQ(storage_->heard_ids(installation->id, "EN"), std::vector<int64_t>{heard});
  protocol_ = std::make_unique<Protocol>(*storage_, *media_, s);
  EXPECT_TRUE(given(ana, phone));
  EXPECT_FALSE(given(ana, "198.51.100.9"));
  EXPECT_EQ(welcome(welcomed, "203.0.113.99"), welcomed);  // 49.7 bits: the old rule holds
  // The next day the guessing is narrow again.
  t += 86400;
  EXPECT_TRUE(given(ana, "198.51.100.10"));
}

TEST_F(Guessing, ASessionIsBoundOnlyFromANetworkItsInstallationWasSeenOnWhicheverServerIsAsked) {
  start(ServerSettings{});
  auto user = [&](const std::string& name) {
    storage_->add_test_user(make_graph_user(name, "male", ""), test_user_secret_hash("secret-of-" + name));
    auto j = nlohmann::json::parse(graph_local_login(*storage_, name, "secret-of-" + name).body);
    return j.at("user_id").get<std::string>() + "|" + j.at("access_token").get<std::string>() + "|FB";
  };
  std::string cid = user("Cid Door"), dan = user("Dan Door");
  const std::string home = "192.0.2.10", phone = "2001:db8:0:7::1";
  std::string number = access("NaN", home)[1];
  ASSERT_TRUE(given(number, phone));
  // Another server on the same database (or this one after a restart) knows where it was seen.
  protocol_ = std::make_unique<Protocol>(*storage_, *media_, ServerSettings{});
  EXPECT_EQ(protocol_->handle_secure(dan, number, "198.51.100.20"), "secure_failed");
  EXPECT_EQ(protocol_->handle_secure(dan, number, "2001:db8:0:8::1"), "secure_failed");
  EXPECT_EQ(protocol_->handle_secure(cid, number, "2001:db8:0:7::99"), "secure_completed");
  EXPECT_EQ(storage_->session(std::stoll(number))->verified_user, cid.substr(0, cid.find('|')));
}

TEST_F(Guessing, AnInstallationsNetworkIsWrittenAtMostOnceADayWhicheverServerSeesIt) {
  int64_t t = 1'800'000'000;
  ServerSettings s;
  s.clock = [&t] { return t; };
  start(s);
  std::string number = access("NaN", "192.0.2.10")[1];
  auto seen_at = [&] { return storage_->network_seen_at(std::stoll(number), "192.0.2.0/24"); };
  const int64_t first = t;
  EXPECT_EQ(seen_at(), std::optional<int64_t>(first));
  t += 3600;
  protocol_ = std::make_unique<Protocol>(*storage_, *media_, s);  // another server, or a restart
  ASSERT_TRUE(given(number, "192.0.2.11"));
  EXPECT_EQ(seen_at(), std::optional<int64_t>(first));
  t += 86400;
  ASSERT_TRUE(given(number, "192.0.2.11"));
  EXPECT_EQ(seen_at(), std::optional<int64_t>(t));
}

}  // namespace
}  // namespace jr::server
