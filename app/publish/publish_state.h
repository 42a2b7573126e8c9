// State of publishing: one publish's number and progress, the compressed take until the upload
// takes it, and the countdown's measures.
#pragma once

#include <cstdint>
#include <vector>

#include "app/publish/upload_estimate.h"
#include "platform/scheduler.h"

namespace jr::app {

struct PublishState {
  int banc_id_trimite = 0;
  int flag_anonym = 0;

  // One publish (DeployBanc): its number, so that answers of an earlier publish's requests
  // change nothing; 1 from the start until its answer or failure, when a second start waits.
  int upload_run = 0;
  int upload_running = 0;
  std::vector<uint8_t> upload_body;        // the compressed WAV until the upload request takes it
  publish::SpeedCheck speed_check;         // G1, G2, T1, T2 and W
  int64_t speed_check_step = 1;            // k of the countdown
  platform::TimerId title_move_timer = 0;  // the 500 ms before the title moves over the keyboard

  // The take's compressed WAV made ahead on the worker: which encoding counts (a new take
  // makes older ones void), whether it is under way or done, and a publish waiting for it.
  int take_encode_run = 0;
  bool take_encoding = false;
  bool take_encoded = false;
  std::vector<uint8_t> encoded_take;
  int upload_waits_for_take = 0;  // the publish run waiting for the body; 0 for none
};

}  // namespace jr::app
