// Scenarios of publishing on the simulator: a take and a title in place, the Send press, and
// the publish's requests (round trips, probes, upload) found and answered by kind.
#pragma once

#include <string>
#include <vector>

#include "support/app_fixture.h"

namespace jr::testing {

class PublishTest : public AppTest {
 protected:
  // The EN home screen with three jokes (session 77); adverts on unless the trailer says so.
  void launch(const TestTrailer& trailer = {});
  // A take of `samples` samples of noise (so it barely compresses), accepted, at `minute`.
  void record_take(int64_t samples, int minute = 0);
  void set_title(const std::string& t) { ctl("text_input_title").text = t; }
  void press_send();
  // Logged in with a Facebook user (what the login would leave behind).
  void log_in();

  // The publish's requests, oldest first.
  std::vector<const sim::SentRequest*> plain_checks() const;  // GET req.php
  std::vector<const sim::SentRequest*> probes() const;        // binary POST without a command
  const sim::SentRequest* upload() const;                     // binary POST with the command
  void answer(const sim::SentRequest* r, const std::string& text = "ok");
  const sim::SentRequest* find_secure() const;     // the newest request to the secure endpoint
  const sim::SentRequest& secure_request() const;  // throws when there is none

  // Runs the round trips and probes to the upload: G1 = G2 = g, T1 = t1, T2 = t2 (2g <= t1).
  void probe_through(double g, double t1, double t2);
  // A take ready, Send pressed with the video already done (flag_adwatch), the upload sent.
  void publish_to_upload();
  bool countdown_running() { return sim().scheduler().running(app().timer_speed_check); }

  std::vector<float> take_;
};

}  // namespace jr::testing
