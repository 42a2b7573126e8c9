// The scenario fixture's event helpers and the path onto the home screen.
#include "app_fixture.h"

namespace jr::testing {

void AppTest::SetUp() {
  sim_ = std::make_unique<sim::SimPlatform>();
}

void AppTest::TearDown() {
  app_.reset();
  sim_.reset();
}

void AppTest::make_app(const std::string& app_setting, const std::string& platform) {
  sim_->config().app = app_setting;
  sim_->config().platform = platform;
  app_ = std::make_unique<app::grentu>(sim_->platform());
}

void AppTest::invoke(const std::vector<std::string>& args) {
  app_->on_invoke(args);
}
void AppTest::deactivate() {
  app_->on_deactivate();
}

void AppTest::tap(const std::string& control) {
  app_->on_tap(control);
  app_->on_screen_tap(control);
}
void AppTest::press(const std::string& control) {
  app_->on_press(control);
}
void AppTest::lift(const std::string& control) {
  app_->on_lift(control);
  app_->on_tap(control);
  app_->on_screen_tap(control);
}
void AppTest::advance(double ms) {
  sim_->advance(ms);
}

namespace {
bool is_channel(const sim::SentRequest& r) {
  return r.url.find("req.php") != std::string::npos || r.url.find("en.php") != std::string::npos;
}
}  // namespace

std::vector<std::string> AppTest::commands_sent() const {
  std::vector<std::string> out;
  for (const auto& r : sim_->http().sent())
    if (r.url.find("req.php") != std::string::npos && r.has_field("params"))
      out.push_back(r.field("params"));
  return out;
}

const sim::SentRequest& AppTest::pending_channel_request() const {
  const auto* r = sim_->http().find_pending(is_channel);
  if (!r) throw std::logic_error("no channel request is pending");
  return *r;
}

void AppTest::reply(const std::string& text) {
  sim_->http().reply(pending_channel_request().id, text);
}
void AppTest::fail(const std::string& error) {
  sim_->http().fail(pending_channel_request().id, error);
}

size_t AppTest::pending_count() const {
  size_t n = 0;
  for (const auto* r : sim_->http().pending())
    if (is_channel(*r)) ++n;
  return n;
}

void AppTest::launch_into(const std::string& edition, const std::vector<TestJoke>& jokes,
                          const TestTrailer& trailer) {
  if (!app_) {
    if (edition == "RO_KZ") {
      make_app("KZ");
    } else {
      sim_->store_backend().seed("main_stored_data", "country", edition);
      make_app("MULTI");
    }
  }
  invoke();
  advance(100);
  reply(access_reply(jokes, trailer));
}

platform::Store& AppTest::main_store() {
  return sim_->stores().open("main_stored_data");
}
platform::Store& AppTest::edition_store(const std::string& name) {
  return sim_->stores().open(name);
}

}  // namespace jr::testing
