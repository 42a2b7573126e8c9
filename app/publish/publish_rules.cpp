// The publish checks in their fixed order.
#include "app/publish/publish_rules.h"

namespace jr::publish {

// Returns at the first test that holds, so a take both too short and untitled reports TooShort;
// the advert gate is what remains when none does.
PublishStep publish_step(const PublishPress& p) {
  if (p.banc_recorded == 0) return PublishStep::NoTake;
  // Exactly 500000 bytes still counts as too short.
  if (p.take_bytes <= kMinTakeBytes) return PublishStep::TooShort;
  if (p.minute >= kMaxTakeMinutes) return PublishStep::TooLong;
  if (p.title_chars <= 1) return PublishStep::NoTitle;
  if (p.flag_login == 0 && p.flag_anonym == 0) return PublishStep::ConfirmAnonymous;
  if (p.flag_adwatch == 1) return PublishStep::UploadNow;
  if (p.admob_campaign <= 0) return PublishStep::UploadAdvertsOff;
  return PublishStep::AdvertGate;
}

}  // namespace jr::publish
