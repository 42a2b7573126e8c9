// The publishing scenarios' helpers.
#include "publish_fixture.h"

#include <random>
#include <stdexcept>

namespace jr::testing {

namespace {
bool to_req_php(const sim::SentRequest& r) {
  return r.url.find("req.php") != std::string::npos;
}
// Probes and the upload are both binary POSTs; the command in the address is what tells them
// apart.
bool has_command(const sim::SentRequest& r) {
  return r.url.find("?params=") != std::string::npos;
}
}  // namespace

void PublishTest::launch(const TestTrailer& trailer) {
  launch_into("EN", jokes(3), trailer);
}

// Puts the take straight into the app's state without the microphone. A sample is a 4-byte float,
// so 125,000 samples make exactly 500,000 bytes. The fixed seed makes equal lengths give equal
// takes, and take_ keeps a copy for the tests to compare with.
void PublishTest::record_take(int64_t samples, int minute) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-0.9f, 0.9f);
  take_.assign(static_cast<size_t>(samples), 0.0f);
  for (auto& s : take_) s = d(rng);
  app().recordedBytes.clear();
  app().recordedBytes.append(take_);
  app().banc_recorded = 1;
  app().minute = minute;
  app().activity_avg = 40;
}

// The lift goes to button_trimite_click because that pressed image shows while the button is held.
void PublishTest::press_send() {
  open_panel();
  press("button_trimite");
  lift("button_trimite_click");
}

void PublishTest::log_in() {
  app().flag_login = 1;
  app().fb_response = app().fb_response_normal = "1000042|0|0|0|0|0|FB";
  app().fb_response_secure = "1000042|token42|FB";
}

// The results point at the simulator's own entries, not at copies. Call it again after time has
// moved on to see newer requests.
std::vector<const sim::SentRequest*> PublishTest::plain_checks() const {
  std::vector<const sim::SentRequest*> out;
  for (const auto& r : sim_->http().sent())
    if (r.method == platform::HttpMethod::Get && to_req_php(r)) out.push_back(&r);
  return out;
}

std::vector<const sim::SentRequest*> PublishTest::probes() const {
  std::vector<const sim::SentRequest*> out;
  for (const auto& r : sim_->http().sent())
    if (r.method == platform::HttpMethod::PostBinary && to_req_php(r) && !has_command(r))
      out.push_back(&r);
  return out;
}

const sim::SentRequest* PublishTest::upload() const {
  return sim_->http().find([](const sim::SentRequest& r) {
    return r.method == platform::HttpMethod::PostBinary && has_command(r);
  });
}

const sim::SentRequest* PublishTest::find_secure() const {
  const std::string secure = sim_->platform().config.secure_endpoint;
  return sim_->http().find([&](const sim::SentRequest& r) { return r.url == secure; });
}

// Throws instead of returning null, so a test can use the result directly.
const sim::SentRequest& PublishTest::secure_request() const {
  const auto* r = find_secure();
  if (!r) throw std::logic_error("no secure request was sent");
  return *r;
}

// A failed ASSERT leaves this helper, not the calling test, which carries on with the failure
// recorded.
void PublishTest::answer(const sim::SentRequest* r, const std::string& text) {
  ASSERT_NE(r, nullptr);
  sim_->http().reply(r->id, text);
}

// With g = 100, t1 = 600 and t2 = 500 the round trips are answered at 100 and 200, the first probe
// at 600 and the second at 1100. The first probe is already under way at the start, hence t1 - 2 *
// g for its remainder; 2g above t1 would make that step negative. at() throws if an expected
// request has not been sent.
void PublishTest::probe_through(double g, double t1, double t2) {
  advance(g);
  answer(plain_checks().at(0));
  advance(g);
  answer(plain_checks().at(1));
  advance(t1 - 2 * g);
  answer(probes().at(0));
  advance(t2);
  answer(probes().at(1));
}

void PublishTest::publish_to_upload() {
  // Three seconds are 132,300 samples or 529,200 bytes, a little over the 500,000 that are still
  // refused as too short.
  record_take(3 * 44100);
  set_title("My joke");
  app().flag_adwatch = 1;
  // While logged out the first press just asks for confirmation, so the second one starts the
  // upload.
  if (app().flag_login == 0) press_send();  // the anonymous confirmation
  press_send();
  probe_through(100, 600, 500);
  ASSERT_NE(upload(), nullptr);
}

}  // namespace jr::testing
