// The scenario fixture's event helpers and the path onto the home screen.
#include "app_fixture.h"

#include <algorithm>

namespace jr::testing {

// Drives one controller on a simulated phone and turns a scenario's words into pointer events,
// clock steps and channel replies. Named touches are first resolved to a reachable point, then go
// through the simulator's pointer rules to the controller, which make_app sets as their handler.
// The finger's last position is shared by the touch helpers, so a press can be finished by a later
// lift, slide or release. make_app, or launch_into which calls it, must run before any helper that
// uses the controller. Time moves only when a helper advances the clock.
void AppTest::SetUp() {
  sim_ = std::make_unique<sim::SimPlatform>();
}

void AppTest::TearDown() {
  // The pointer rules hold a raw pointer to the controller, so it is taken back before the
  // controller goes. The controller was built on the simulator's platform and so is destroyed
  // before it.
  sim_->pointer().set_handler(nullptr);
  app_.reset();
  sim_.reset();
}

void AppTest::make_app(const std::string& app_setting, const std::string& platform) {
  // Kept so that restart can build the next controller with the same settings.
  app_setting_ = app_setting;
  platform_ = platform;
  sim_->config().app = app_setting;
  sim_->config().platform = platform;
  sim_->pointer().set_handler(nullptr);
  app_.reset();
  app_ = std::make_unique<app::grentu>(sim_->platform());
  sim_->pointer().set_handler(app_.get());
}

void AppTest::invoke(const std::vector<std::string>& args) {
  app_->on_invoke(args);
}
void AppTest::deactivate() {
  app_->on_deactivate();
}

// Records a test failure with the reason and returns nothing when the control can't be touched;
// callers then send no touch to it.
std::optional<platform::StagePoint> AppTest::reachable(const std::string& control,
                                                       const char* verb) {
  std::string why;
  auto p = platform::touch_point(sim_->stage(), control, &why);
  if (!p) ADD_FAILURE() << "cannot " << verb << " " << control << ": " << why;
  return p;
}

void AppTest::touch_down(double x, double y) {
  finger_x_ = x;
  finger_y_ = y;
  pointer().pointer_down(x, y, sim_->now());
}
void AppTest::touch_move(double x, double y) {
  finger_x_ = x;
  finger_y_ = y;
  pointer().pointer_move(x, y, sim_->now());
}
void AppTest::touch_up(double x, double y) {
  finger_x_ = x;
  finger_y_ = y;
  pointer().pointer_up(x, y, sim_->now());
}

void AppTest::tap(const std::string& control) {
  if (pointer().pointer_is_down()) ADD_FAILURE() << "tap " << control << " with a finger down";
  if (auto p = reachable(control, "tap")) tap_at(p->x, p->y);
}
void AppTest::tap_at(double x, double y) {
  touch_down(x, y);
  touch_up(x, y);
}
void AppTest::press(const std::string& control) {
  if (pointer().pointer_is_down()) ADD_FAILURE() << "press " << control << " with a finger down";
  if (auto p = reachable(control, "press")) touch_down(p->x, p->y);
}
void AppTest::lift(const std::string& control) {
  auto p = reachable(control, "lift on");
  if (!p) {
    // Without the cancel, the finger from an earlier press would stay down and fail the next tap
    // or press.
    pointer().pointer_cancel();
    return;
  }
  // With no finger down, the lift makes its own touch at the same point and so acts as a whole
  // tap.
  if (!pointer().pointer_is_down()) touch_down(p->x, p->y);
  touch_move(p->x, p->y);
  touch_up(p->x, p->y);
}
void AppTest::slide_off(const std::string& control) {
  const platform::Control* c = sim_->stage().find(control);
  if (c == nullptr || !pointer().pointer_is_down()) {
    ADD_FAILURE() << "slide off " << control << ": no finger down on it";
    return;
  }
  const double x = finger_x_, y = finger_y_;
  const double to_left = x - c->x, to_right = c->right() - x;
  const double to_top = y - c->y, to_bottom = c->bottom() - y;
  // For a control spanning x 10 to 110 and y 0 to 40, a finger at (30, 25) has distances 20, 80,
  // 25 and 15, so it leaves by the bottom, at y 41. On a tie the order is left, right, top,
  // bottom.
  const double nearest = std::min(std::min(to_left, to_right), std::min(to_top, to_bottom));
  double ox = x, oy = y;
  if (nearest == to_left)
    ox = c->x - 1;
  else if (nearest == to_right)
    ox = c->right() + 1;
  else if (nearest == to_top)
    oy = c->y - 1;
  else
    oy = c->bottom() + 1;
  touch_move(ox, oy);
  touch_up(ox, oy);
}
void AppTest::type(const std::string& field, const std::string& text) {
  if (pointer().focused() != field) tap(field);
  pointer().text_typed(text);
}
void AppTest::key(const std::string& field, int code) {
  if (pointer().focused() != field) tap(field);
  pointer().key(code);
}
void AppTest::swipe(platform::SwipeDirection d) {
  using platform::SwipeDirection;
  const double dx = d == SwipeDirection::Left ? -120 : d == SwipeDirection::Right ? 120 : 0;
  const double dy = d == SwipeDirection::Up ? -120 : d == SwipeDirection::Down ? 120 : 0;
  const double cx = sim_->stage().width() / 2, cy = sim_->stage().height() / 2;
  // Starting half the stroke before the centre makes it symmetric: a left swipe runs from 60 px
  // right of the centre to 60 px left of it.
  const auto stroke = platform::straight_stroke(cx - dx / 2, cy - dy / 2, dx, dy, sim_->now(), 0);
  platform::play_stroke(pointer(), stroke);
}
void AppTest::drag(const std::string& control, double dx, double dy, double ms) {
  auto p = reachable(control, "drag");
  if (!p) return;
  touch_down(p->x, p->y);
  // The touch point is found once, so the path stays straight even if the control moves along.
  // With dx 50 and ms 200, each step waits 20 ms and moves 5 px; the tenth already reaches the
  // lifting point.
  for (int k = 1; k <= 10; ++k) {
    advance(ms / 10);
    touch_move(p->x + dx * k / 10, p->y + dy * k / 10);
  }
  touch_up(p->x + dx, p->y + dy);
}
void AppTest::open_panel() {
  if (app_->flag_footer == 1) return;
  tap(visible("footer_off_main") ? "footer_off_main" : "footer_off");
  advance(600);  // the slowest opening move takes 0.5 s
}

void AppTest::open_menu() {
  if (app_->menu_open()) return;
  tap("button_menu");
}

void AppTest::wait_until_touchable(const std::string& control, double max_ms) {
  // The control is checked before each wait, so one already in reach costs no time. The default
  // 3000 ms allows 60 steps and a last check after them.
  for (double waited = 0; !touchable(control); waited += 50) {
    if (waited >= max_ms) {
      ADD_FAILURE() << control << " never came within reach";
      return;
    }
    advance(50);
  }
}

void AppTest::close_menu() {
  if (app_->menu_open()) tap("background_menu");
}

void AppTest::advance(double ms) {
  sim_->advance(ms);
}

namespace {
// Wider than the filter in commands_sent: a pending en.php request is counted and can be answered,
// but is not listed as a command.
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
  // A reference must be returned, so there is no empty result to give; the throw ends the test
  // body.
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
  // A controller the test has already made is kept with its own settings, and `edition` is then
  // not used.
  if (!app_) {
    if (edition == "RO_KZ") {
      make_app("KZ");
    } else {
      // Seeded before the controller is made, so the choice is already stored whenever the
      // controller reads it.
      sim_->store_backend().seed("main_stored_data", "country", edition);
      make_app("MULTI");
    }
  }
  invoke();
  // The access request must be pending before the reply, or looking it up throws.
  advance(100);
  reply(access_reply(jokes, trailer));
}

platform::Store& AppTest::live_store(const std::string& name) {
  return sim_->stores().open(name);
}

void AppTest::restart() {
  sim_->pointer().set_handler(nullptr);
  app_.reset();
  // The old simulator outlives its controller and stays until its disk has been copied to the new
  // one.
  auto old = std::move(sim_);
  sim_ = std::make_unique<sim::SimPlatform>();
  sim_->carry_over_disk(*old);
  make_app(app_setting_, platform_);
}

}  // namespace jr::testing
