// Two joke servers on one PostgreSQL database and one media folder, as a cluster runs them behind
// its front: what one takes in (an upload, a listen, a vote) the other shows in its very next
// reply, though each keeps its own cache of the formatted lists; and both heal by themselves when
// the database is stopped and started again. One ctest entry, so the test PostgreSQL is started
// once (skipped without PostgreSQL unless JR_REQUIRE_SERVICES is set).
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "support/pg_test_server.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

class TwoServers : public ServerFixture {
 protected:
  void SetUp() override {
    std::string why;
    place_ = fresh_postgres_database(&why);
    if (place_.empty() && services_required()) FAIL() << why;
    if (place_.empty()) GTEST_SKIP() << why;
    ServerFixture::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    other_ = start_for_test(place_, dir_ + "/media", cert_, key_, false, settings());
  }
  void TearDown() override {
    if (other_) other_->stop();
    other_.reset();
    ServerFixture::TearDown();
  }
  std::string database() override { return place_; }
  std::string place_;
  std::unique_ptr<JokeServer> other_;
};

TEST_F(TwoServers, WhatOneServerTakesInTheOtherShowsAtOnce) {
  int64_t j = add_joke("EN", "Shared joke");
  const std::string id = std::to_string(j);
  TestUser u = verified_user("Tara Two");

  // Both servers have the list formatted and kept before anything changes.
  std::string inst, session;
  ASSERT_EQ(access("EN", inst, session).jokes.size(), 1u);
  talk_to(*other_);
  ASSERT_EQ(access("EN", inst, session, inst).jokes.size(), 1u);

  // A listen and a vote through the second server...
  EXPECT_EQ(command("click_play|" + id + "|", kNoLogin, inst), "ok");
  EXPECT_EQ(command("check_vote|PLUS|" + id + "|" + u.session, u.normal(), u.installation), "check_vote|PLUS|voted");
  // ...and an upload through it too.
  auto res = upload(trimite_command(u.session, "Via the other", "EN", 4, u.installation, u.normal()),
                    zlib_compress(wav_of(tone_take(3.5))));
  ASSERT_TRUE(res);
  ASSERT_EQ(parse_list_reply(res->body).jokes.size(), 2u);

  // The first server's next reply shows all three, and counts the vote once.
  talk_to(*server_);
  ListReply r = access("EN", inst, session, inst);
  ASSERT_EQ(r.jokes.size(), 2u);
  EXPECT_EQ(r.jokes[0][6], "1");  // listens
  EXPECT_EQ(r.jokes[0][9], "1");  // votes plus
  EXPECT_EQ(r.jokes[1][1], "Via the other");
  EXPECT_EQ(r.heard, id + ",");
  EXPECT_NE(command("check_vote|PLUS|" + id + "|" + u.session, u.normal(), u.installation), "check_vote|PLUS|voted");
  std::string new_id = r.jokes[1][0].substr(r.jokes[1][0].find('.') + 1);
  auto mp3 = http_->Get(("/en/data/" + new_id + ".mp3").c_str());
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->status, 200);
}

// The per-address limits with a small ceiling, so that counting them is quick.
class SharedLimits : public TwoServers {
 protected:
  ServerSettings settings() override {
    ServerSettings s = TwoServers::settings();
    s.identity.new_installations_per_address_per_hour = 7;
    return s;
  }
  // New installations granted to this address, asking each server in turn `asks` times.
  int new_installations(const std::vector<JokeServer*>& servers, int asks) {
    int granted = 0;
    for (int i = 0; i < asks; ++i) {
      talk_to(*servers[static_cast<size_t>(i) % servers.size()]);
      std::string reply = command("welcome|", kNoLogin, "NaN", "NA");
      if (reply.rfind("welcome|", 0) == 0) ++granted;
      EXPECT_TRUE(reply.rfind("welcome|", 0) == 0 || reply == "error|too_many_installations") << reply;
    }
    return granted;
  }
};

TEST_F(SharedLimits, TwoServersCountAnAddressAsOneAndARestartForgetsNothing) {
  // With one server, then with two taking turns, the address gets the same number.
  EXPECT_EQ(new_installations({server_.get()}, 10), 7);
  advance(3600);  // the next window
  EXPECT_EQ(new_installations({server_.get(), other_.get()}, 20), 7);
  // Both servers started again on the same database: the window's count is still there.
  other_->stop();
  other_ = start_for_test(place_, dir_ + "/media", cert_, key_, false, settings());
  EXPECT_EQ(new_installations({other_.get()}, 3), 0);
  advance(3600);
  EXPECT_EQ(new_installations({other_.get(), server_.get()}, 9), 7);
}

// Asks until the answer is true or the limit passes (a generous bound, not a measurement).
template <typename F>
bool eventually(F ask, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ask()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(TwoServers, BothServeAgainByThemselvesWhenTheDatabaseReturnsAfterTenSeconds) {
  int64_t j = add_joke("EN", "Outlives the outage");
  std::string inst, session;
  ASSERT_EQ(access("EN", inst, session).jokes.size(), 1u);
  JokeServer* servers[] = {server_.get(), other_.get()};
  auto health = [](JokeServer& s) {
    httplib::Client c(s.base_url());
    auto r = c.Get("/health");
    return r ? r->status : 0;
  };
  auto serves = [&](JokeServer& s) {
    talk_to(s);
    ListReply r = parse_list_reply(command("access|ORG|en_US", kNoLogin, inst));
    return r.ok && r.jokes.size() == 1;
  };
  for (JokeServer* s : servers) {
    ASSERT_TRUE(serves(*s));  // each pool holds links opened before the stop
    EXPECT_EQ(health(*s), 200);
  }

  ASSERT_TRUE(stop_shared_postgres());
  // While it is away (10 s): the app gets the reply it knows, the front sees the server unhealthy.
  const auto back_at = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int asked = 0;
  while (std::chrono::steady_clock::now() < back_at) {
    for (JokeServer* s : servers) {
      talk_to(*s);
      EXPECT_EQ(command("access|ORG|en_US", kNoLogin, inst), "db_error");
      EXPECT_EQ(health(*s), 503);
      ++asked;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_GT(asked, 20);
  ASSERT_TRUE(start_shared_postgres());

  // No restart: each server serves again on its own (the bound is generous; a pool waits 1 s at
  // most between attempts), and writes go through.
  for (JokeServer* s : servers) {
    EXPECT_TRUE(eventually([&] { return serves(*s); }, std::chrono::seconds(10)));
    EXPECT_EQ(health(*s), 200);
    EXPECT_EQ(command("click_play|" + std::to_string(j) + "|", kNoLogin, inst), "ok");
  }
  EXPECT_EQ(server_->storage().joke(j)->listens, 2);
  // The operator sees that the database came back: each server counted its reconnect.
  for (JokeServer* s : servers) {
    httplib::Client c(s->base_url());
    auto m = c.Get("/metrics");
    ASSERT_TRUE(m);
    EXPECT_TRUE(std::regex_search(m->body, std::regex("\njoke_server_database_reconnects_total [1-9]")))
        << m->body.substr(0, 2000);
  }
}

}  // namespace
}  // namespace jr::server::test
