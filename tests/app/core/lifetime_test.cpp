// The lifetime rule: callbacks the controller handed to the platform (requests, one-shot and
// counted timers, tweens with finish callbacks, channel ends) that still arrive after it is
// destroyed do nothing. Under ASan a callback that reached the dead controller fails the test.
#include "support/app_fixture.h"

namespace jr::testing {
namespace {

enum class Answer { Reply, Fail };

class LifetimeTest : public AppTest, public ::testing::WithParamInterface<Answer> {
 protected:
  // The home screen with one of each kind of callback outstanding.
  void leave_everything_outstanding() {
    launch_into("EN", jokes(3));
    app().flag_access = 0;
    app().onInvoke({});  // the 100 ms double-invoke timer
    app().flag_delay_welcome = 0;
    app().countrySettings();       // the 2 s welcome delay, and the edition's requests
    app().flash_grey_cover();      // a 200 ms one-shot timer
    app().slide_joke_view(1);      // tweens and the slide's counted timer
    app().moveUp();                // the panel's tweens with their finish callback
    app().load_user_profile();     // a picture request
    app().send_command("access");  // a request of the channel
  }
};

TEST_P(LifetimeTest, CallbacksArrivingAfterTheControllerIsGoneDoNothing) {
  leave_everything_outstanding();
  auto& http = sim().http();
  ASSERT_GE(http.pending().size(), 2u);
  const size_t sent = http.sent().size();
  const std::string info = text("info");

  app_.reset();
  for (const auto* r : http.pending()) {
    if (GetParam() == Answer::Reply)
      http.reply(r->id, access_reply(jokes(3)));
    else
      http.fail(r->id, "connection refused");
  }
  sim().advance(20000);  // every timer, tween and channel end falls due

  EXPECT_EQ(http.sent().size(), sent);  // nothing answered by sending more
  EXPECT_EQ(sim().stage().get("info").text, info);
}

INSTANTIATE_TEST_SUITE_P(Answers, LifetimeTest, ::testing::Values(Answer::Reply, Answer::Fail));

}  // namespace
}  // namespace jr::testing
