// Scenario-test fixture: the controller on the simulated platform, driven in the user's words
// (invoke, tap, press, lift, swipe, drag, advance, reply, fail, deactivate) with readable checks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/grentu.h"
#include "platform/input/pointer_rules.h"
#include "platform/input/text_input.h"
#include "platform/sim/sim_platform.h"
#include "replies.h"

namespace jr::testing {

// What the store backend persisted of one store: what a restart of the app finds, not the
// values the app holds unsaved.
class SavedStore {
 public:
  SavedStore(const sim::SimStoreBackend& backend, std::string name)
      : backend_(backend), name_(std::move(name)) {}
  bool has(const std::string& key) const { return get(key).has_value(); }
  std::optional<platform::StoreValue> get(const std::string& key) const {
    return backend_.saved_value(name_, key);
  }
  std::optional<std::string> text(const std::string& key) const {
    auto v = get(key);
    if (!v) return std::nullopt;
    return platform::store_value_text(*v);
  }

 private:
  const sim::SimStoreBackend& backend_;
  std::string name_;
};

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
  void advance(double ms);

  // Touches, through the simulator's pointer rules (platform/input/pointer_rules.h) as a finger
  // would make them: on a control by name at its touch point (its centre, else a free point of it),
  // or at a stage position. A control that a person could not touch (hidden, covered, taking
  // no touches) fails the test and is not touched. Taps and swipes take no time on the clock;
  // a drag advances it.
  void tap(const std::string& control);
  void tap_at(double x, double y);
  void press(const std::string& control);  // the finger down on it, and kept down
  void lift(const std::string& control);   // the finger moved onto it and lifted there
  // The finger that is down moves just out of `control` by its nearest edge and lifts there.
  void slide_off(const std::string& control);
  // A quick stroke of 120 px through the stage's centre.
  void swipe(platform::SwipeDirection d);
  // Down on the control, moved by (dx, dy) in ten steps over ms of the clock, lifted.
  void drag(const std::string& control, double dx, double dy, double ms);
  // An input field focused by a tap on it (when it has not the focus), then text typed into it
  // (filtered as by hand) or a key pressed (13 Enter, 8 backspace) through the pointer rules.
  void type(const std::string& field, const std::string& text);
  void key(const std::string& field, int code);
  // The field with the focus loses it (the platform's keyboard goes away).
  void blur() { pointer().focus(""); }
  // The finger that is down comes up where it is.
  void release() { touch_up(finger_x_, finger_y_); }
  // The finger at stage points, for strokes of the test's own.
  void touch_down(double x, double y);
  void touch_move(double x, double y);
  void touch_up(double x, double y);
  platform::PointerRules& pointer() { return sim_->pointer(); }
  // Advances the clock in steps of 50 ms until the control can be touched (a slide or panel
  // move has brought it in), at most max_ms; fails the test when it never can.
  void wait_until_touchable(const std::string& control, double max_ms = 3000);
  // Whether a person could touch the control now (shown, taking touches, not covered).
  bool touchable(const std::string& control) {
    return platform::touch_point(sim_->stage(), control).has_value();
  }
  // The record panel opened as a person opens it, by a tap on the footer's tab, and its opening
  // moves run to their end; nothing when it is open.
  void open_panel();
  // The menu opened by its button; nothing when it is open. Closed by a tap on its background.
  void open_menu();
  void close_menu();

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

  // Stored state as persisted by the store backend (main_stored_data, an edition's store).
  SavedStore main_store() const { return SavedStore(sim_->store_backend(), "main_stored_data"); }
  SavedStore edition_store(const std::string& name) const {
    return SavedStore(sim_->store_backend(), name);
  }
  // The store the app works on, with its unsaved values: for setting a state up.
  platform::Store& live_store(const std::string& name);

  // A new run of the app on the same device: the controller and the simulated phone go, a new
  // phone starts on the old one's disk (stores, kept take, media) and a new controller with the
  // same build settings on it. Nothing else is done (no invoke).
  void restart();

  std::unique_ptr<sim::SimPlatform> sim_;
  std::unique_ptr<app::grentu> app_;

 private:
  std::optional<platform::StagePoint> reachable(const std::string& control, const char* verb);
  double finger_x_ = 0, finger_y_ = 0;
  std::string app_setting_ = "MULTI", platform_ = "ANDROID";
};

}  // namespace jr::testing
