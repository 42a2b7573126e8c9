// Scenario-test fixture: the controller on the simulated platform, driven in the user's words
// (invoke, tap, press, lift, swipe, advance, reply, fail, deactivate) with readable checks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/grentu.h"
#include "platform/sim/sim_platform.h"
#include "platform/text_input.h"
#include "replies.h"

namespace jr::testing {

class AppTest : public ::testing::Test {
 protected:
  // Builds the simulated platform from the shipped layout and configuration; `app_setting`
  // replaces the build's "KZ"/multi-edition setting before the controller is made.
  void SetUp() override;
  void TearDown() override;
  void make_app(const std::string& app_setting = "MULTI", const std::string& platform = "ANDROID");

  app::grentu& app() { return *app_; }
  sim::SimPlatform& sim() { return *sim_; }
  platform::Control& ctl(const std::string& name) { return sim_->stage().get(name); }
  bool visible(const std::string& name) { return ctl(name).visible; }
  std::string text(const std::string& name) { return ctl(name).text; }

  // User and system events.
  void invoke(const std::vector<std::string>& args = {});
  void deactivate();
  void tap(const std::string& control);  // the control's tap, then the screen-wide tap
  void press(const std::string& control);
  void lift(const std::string& control);
  void advance(double ms);

  // The request channel. Commands are the "params" field of requests to req.php.
  std::vector<std::string> commands_sent() const;
  const sim::SentRequest& pending_channel_request() const;  // oldest pending req.php / en.php
  void reply(const std::string& text);  // answers the oldest pending channel request
  void fail(const std::string& error = "connection refused");
  size_t pending_count() const;

  // The usual path to the home screen: invoke, the 100 ms timer, the edition choice (by
  // stored country or the KZ build), and an access reply with these jokes.
  void launch_into(const std::string& edition, const std::vector<TestJoke>& jokes,
                   const TestTrailer& trailer = {});

  platform::Store& main_store();
  platform::Store& edition_store(const std::string& name);

  std::unique_ptr<sim::SimPlatform> sim_;
  std::unique_ptr<app::grentu> app_;
};

}  // namespace jr::testing
