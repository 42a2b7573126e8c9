// The publish press's decision: the checks on the take, its length and title, the anonymous
// confirmation, then the upload at once or through the rewarded-video gate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jr::publish {

inline constexpr int64_t kMinTakeBytes = 500000;  // 125,000 samples, about 2.8 s: too short
inline constexpr int kMaxTakeMinutes = 3;

// What the press reads.
struct PublishPress {
  int banc_recorded = 0;   // 1: an accepted take exists
  int64_t take_bytes = 0;  // four per sample
  int minute = 0;          // whole minutes the recording reached
  size_t title_chars = 0;  // characters (not bytes) in the title field
  int flag_login = 0;
  int flag_anonym = 0;     // the anonymous confirmation was shown for this take
  int flag_adwatch = 0;    // the next press may upload without a video
  int admob_campaign = 0;  // adverts run when above 0
};

enum class PublishStep {
  NoTake,            // "You didn't say any joke..."
  TooShort,          // "The joke is too short"
  TooLong,           // "Wow, that's a big joke..."
  NoTitle,           // "There's no title..."
  ConfirmAnonymous,  // "The author will be ANONYMOUS..." and the anonymous identity
  UploadNow,         // a reward or a failed video came before: no video
  AdvertGate,        // the rewarded video stands before the upload
  UploadAdvertsOff,  // the server runs no adverts: nothing to watch, upload at once
};

// The first step whose condition holds, in the order above.
PublishStep publish_step(const PublishPress& p);

}  // namespace jr::publish
