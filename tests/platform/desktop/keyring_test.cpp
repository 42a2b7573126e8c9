// The Secret Service for real: a private session bus with a GNOME Keyring of its own
// (with_keyring.sh). What is kept there outlives the store object, as it outlives a run, one
// item per installation; and a kept Facebook session logs the stand-in in.
#include <gtest/gtest.h>

#include "platform/desktop/http_client.h"
#include "platform/desktop/secret_store.h"
#include "platform/standin/facebook_standin.h"

namespace jr::platform::desktop {
namespace {

TEST(SecretService, KeepsReplacesAndForgetsOneSecretPerInstallation) {
  auto store = open_secret_store("/tmp/install-a");
  ASSERT_TRUE(store->lasting()) << "no Secret Service on the bus";
  EXPECT_EQ(store->load("token"), std::nullopt);
  EXPECT_TRUE(store->save("token", "first"));
  EXPECT_TRUE(store->save("token", "second"));
  store.reset();

  auto next_run = open_secret_store("/tmp/install-a");
  EXPECT_EQ(next_run->load("token"), "second");
  EXPECT_EQ(open_secret_store("/tmp/install-b")->load("token"), std::nullopt);
  next_run->erase("token");
  EXPECT_EQ(open_secret_store("/tmp/install-a")->load("token"), std::nullopt);
  next_run->erase("token");  // nothing there: no error
}

TEST(SecretService, AKeptSessionLogsTheStandInInWithoutTheDialog) {
  const std::string graph = "http://127.0.0.1:9/graph/";
  auto secrets = open_secret_store("/tmp/install-c");
  ASSERT_TRUE(secrets->lasting());
  ASSERT_TRUE(secrets->save("facebook-token " + graph,
                            R"({"user_id":"100001000000001","access_token":"tok123"})"));
  auto stage = Stage::from_layout_json(R"({"controls":[]})");
  Scheduler scheduler;
  DesktopHttpClient http;
  StandInFacebookSdk fb(*stage, scheduler, http, graph, "Ana Pop", "", secrets.get());
  EXPECT_TRUE(fb.has_token());
  EXPECT_EQ(fb.access_token(), "tok123");
  EXPECT_EQ(fb.user_id(), "100001000000001");
  bool out = false;
  fb.logout([&] { out = true; });
  scheduler.advance(1);
  EXPECT_TRUE(out);
  EXPECT_EQ(open_secret_store("/tmp/install-c")->load("facebook-token " + graph), std::nullopt);
}

}  // namespace
}  // namespace jr::platform::desktop
