// The jokeradio command line: options, the link that becomes the launch's invoke argument,
// and the faults that print the usage.
#include <gtest/gtest.h>

#include "platform/desktop/desktop_app.h"

namespace jr::platform::desktop {
namespace {

// Passes argument lists straight to parse_options, without starting the application, and checks
// the options or the message that comes back. A failed parse returns nothing and fills the error
// string.
TEST(ParseOptions, OptionsAndTheLink) {
  std::string err;
  auto o = parse_options({"--config", "c.json", "--headless", "--script", "s.txt", "--screenshot",
                          "a.png", "--scale", "1.5", "--data", "d", "grentu://id=42"},
                         &err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->config_path, "c.json");
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->script_path, "s.txt");
  EXPECT_EQ(o->screenshot_path, "a.png");
  EXPECT_DOUBLE_EQ(o->window_scale, 1.5);
  EXPECT_EQ(o->data_dir, "d");
  EXPECT_EQ(o->link, "grentu://id=42");
  // With no arguments the defaults show: a window, at twice the stage's size.
  auto plain = parse_options({}, &err);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->headless);
  EXPECT_DOUBLE_EQ(plain->window_scale, 2);
  EXPECT_EQ(plain->link, "");
}

TEST(ParseOptions, FaultsAreNamed) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--config"}, "--config needs a value"},
      {{"--scale", "-2"}, "--scale needs a positive number"},
      {{"--run-ms", "soon"}, "--run-ms needs a positive number"},
      {{"--fast"}, "unknown option --fast"},
      {{"a://1", "b://2"}, "only one link can be given"},
  };
  for (const auto& [args, why] : cases) {
    std::string err;
    EXPECT_FALSE(parse_options(args, &err));
    EXPECT_EQ(err, why);
  }
}

// Help is a request of its own, not an error: main prints kUsage on stdout and ends with 0.
TEST(ParseOptions, HelpIsAskedForNotAFault) {
  const std::vector<std::string> cases[] = {
      {"--help"}, {"-h"}, {"--headless", "--help"}, {"--help", "--fast"}};
  for (const auto& args : cases) {
    std::string err;
    auto o = parse_options(args, &err);
    ASSERT_TRUE(o) << args.front() << ": " << err;
    EXPECT_TRUE(o->help);
    EXPECT_EQ(err, "");
  }
  std::string err;
  auto plain = parse_options({"--headless"}, &err);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->help);
}

}  // namespace
}  // namespace jr::platform::desktop
