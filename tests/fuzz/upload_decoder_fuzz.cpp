// The upload's decoding on any request: the command's fields (up to a newline), then the body
// inflated under a cap and read as the app's WAV, every sample of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "server/http/zlib_inflate.h"
#include "server/protocol/upload_request.h"
#include "server/protocol/wav_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jr::fuzz::FuzzInput in(data, size);
  const std::string command = in.until('\n');
  (void)jr::server::parse_upload_fields(command);
  const auto body = in.rest();
  auto inflated = jr::server::inflate_capped(body, 1 << 20);
  for (std::string_view file : {std::string_view(inflated.data), body}) {
    auto wav = jr::server::parse_wav(file);
    int64_t sum = 0;
    for (size_t i = 0; i < wav.sample_count(); ++i) sum += jr::server::wav_sample(wav, i);
    (void)sum;
  }
  return 0;
}
