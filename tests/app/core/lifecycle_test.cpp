// Invoke, the double-invoke guard, the skip window and deactivation.
#include "support/app_fixture.h"

namespace jr::testing {
namespace {

// Plays the platform's invoke and deactivate events against the controller and counts the commands
// that result. Most tests note the number of commands sent, raise an event, advance the simulated
// clock and compare. The clock moves only through advance, so the sums of those steps decide which
// side of a timer each check falls on.
class LifecycleTest : public AppTest {};

TEST_F(LifecycleTest, TwoInvokesAtLaunchChooseOnceWithTheSecondArgument) {
  make_app("MULTI");
  invoke({"olvento://7"});
  advance(30);
  invoke({"grentu://55"});
  advance(100);
  ASSERT_EQ(commands_sent().size(), 1u);
  EXPECT_EQ(app().country, "EN");
  EXPECT_EQ(app().invokeArg, "grentu://55");
  EXPECT_EQ(app().banc_invoke_id, 55);
}

TEST_F(LifecycleTest, InvokeWhileAccessIsAwaitedChangesOnlyArgumentLocaleAndInfo) {
  launch_into("EN", jokes(3));
  invoke();
  advance(100);
  ASSERT_EQ(commands_sent().size(), 2u);  // the second access
  app().set_info("something");
  sim().device().set_locale("fr_FR");
  invoke({"moskaro://1"});
  advance(500);
  EXPECT_EQ(commands_sent().size(), 2u);
  EXPECT_EQ(app().invokeArg, "moskaro://1");
  EXPECT_EQ(app().locale, "fr_FR");
  EXPECT_EQ(text("info"), "");
  EXPECT_EQ(app().country, "EN");
}

TEST_F(LifecycleTest, SkipWindowBlocksReloadFor10Seconds) {
  launch_into("EN", jokes(3));
  const size_t sent = commands_sent().size();
  app().skip_access_10();
  advance(5000);
  invoke();
  advance(200);
  EXPECT_EQ(commands_sent().size(), sent) << "no reload inside the window";
  advance(7000);  // 12 s after the window opened
  invoke();
  advance(200);
  ASSERT_EQ(commands_sent().size(), sent + 1);
  EXPECT_EQ(commands_sent().back().rfind("access|", 0), 0u);
}

TEST_F(LifecycleTest, SecondSkipCallRestartsTheWindow) {
  make_app();
  app().skip_access_10();
  advance(8000);
  app().skip_access_10();
  advance(8000);
  // Here 16 s have passed since the first call but only 8 s since the second, so the flag survives
  // only if the second call replaced the first timer. At 10.1 s after the second call it is down.
  EXPECT_EQ(app().flag_skip, 1);
  advance(2100);
  EXPECT_EQ(app().flag_skip, 0);
}

TEST_F(LifecycleTest, DeactivateSendsExitUnlessAnAdvertIsShowing) {
  launch_into("EN", jokes(2));
  const size_t before = commands_sent().size();
  deactivate();
  deactivate();
  ASSERT_EQ(commands_sent().size(), before + 2);
  EXPECT_EQ(commands_sent().back(), "exit");
  app().flag_exit = 1;  // an advert is on screen
  deactivate();
  EXPECT_EQ(commands_sent().size(), before + 2);
}

TEST_F(LifecycleTest, DeactivateStopsTheLikeFallback) {
  make_app();
  sim().scheduler().start(app().timer_like);
  deactivate();
  EXPECT_FALSE(sim().scheduler().running(app().timer_like));
}

}  // namespace
}  // namespace jr::testing
