// The take's upload body made ahead: the WAV and its zlib stream are written on the platform's
// worker from a snapshot of the take, and handed back on the app thread.
#include <memory>

#include "app/core/grentu.h"
#include "app/publish/compress.h"

namespace jr::app {

void grentu::forget_encoded_take() {
  ++take_encode_run;
  take_encoding = take_encoded = false;
  std::vector<uint8_t>().swap(encoded_take);
}

void grentu::encode_take() {
  forget_encoded_take();
  if (P.work == nullptr || recordedBytes.empty()) return;
  const int run = take_encode_run;
  take_encoding = true;
  // The job reads the snapshot and writes only `body`; both are let go on the app thread, in
  // the completion, so the take's storage is never released or reused under the worker.
  auto take = recordedBytes.snapshot();
  auto body = std::make_shared<std::vector<uint8_t>>();
  const std::vector<float>* samples = take.get();
  std::vector<uint8_t>* out = body.get();
  P.work->post([samples, out] { *out = publish::compressed_wav(*samples); },
               lifetime.guard([this, run, take, body] {
                 if (run != take_encode_run) return;
                 take_encoding = false;
                 take_encoded = !body->empty();  // a failed encoding: made again at Send
                 encoded_take = std::move(*body);
                 const int waiting = upload_waits_for_take;
                 upload_waits_for_take = 0;
                 if (waiting != 0 && waiting == upload_run && take_upload_body(waiting))
                   start_upload_checks(waiting);
               }));
}

bool grentu::take_upload_body(int run) {
  if (take_encoded) {
    upload_body = std::move(encoded_take);  // a copy of 14 MB would cost the turn 5 to 10 ms
    // Made again on the worker for a second Send (after a failed publish).
    encode_take();
    return true;
  }
  if (take_encoding) {
    upload_waits_for_take = run;
    return false;
  }
  upload_body = publish::compressed_wav(recordedBytes.samples());
  return true;
}

}  // namespace jr::app
