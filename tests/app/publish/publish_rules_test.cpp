// The Send press's checks in their order, each case one condition away from the next branch.
#include "app/publish/publish_rules.h"

#include <gtest/gtest.h>

namespace jr::publish {
namespace {

// A press that passes every check as a logged-in user with adverts on.
PublishPress passing() {
  // The base that the cases alter. It stops at the advert gate because adverts are on and no video
  // is done, so a different result comes from the changed fields alone.
  return {.banc_recorded = 1,
          .take_bytes = 600000,
          .minute = 0,
          .title_chars = 8,
          .flag_login = 1,
          .flag_anonym = 0,
          .flag_adwatch = 0,
          .admob_campaign = 1};
}

// The order under test is: take present, long enough, not too long, titled, confirmed if logged
// out, then the video already done, then adverts off, and otherwise the gate. Cases that break two
// rules at once pin which of them wins, so moving a check shows up here.
TEST(PublishRules, FirstFailingCheckDecides) {
  struct Case {
    const char* why;
    PublishPress p;
    PublishStep step;
  };
  // Each call starts from a fresh passing press, so no change carries over into the next case.
  auto with = [](auto change) {
    PublishPress p = passing();
    change(p);
    return p;
  };
  const Case cases[] = {
      {"passing, logged in", passing(), PublishStep::AdvertGate},
      {"no take", with([](auto& p) { p.banc_recorded = 0; }), PublishStep::NoTake},
      {"no take wins over every later check", with([](auto& p) {
         // All four of the take and title checks would refuse this press; the first must answer.
         p.banc_recorded = 0;
         p.take_bytes = 0;
         p.minute = 5;
         p.title_chars = 0;
       }),
       PublishStep::NoTake},
      {"exactly 500,000 bytes", with([](auto& p) { p.take_bytes = 500000; }),
       PublishStep::TooShort},
      {"500,004 bytes", with([](auto& p) { p.take_bytes = 500004; }), PublishStep::AdvertGate},
      {"too short wins over too long", with([](auto& p) {
         // Four bytes with a minute of 3 is not a natural take. It is there to show that size is
         // checked before length.
         p.take_bytes = 4;
         p.minute = 3;
       }),
       PublishStep::TooShort},
      {"2 min 59 s", with([](auto& p) { p.minute = 2; }), PublishStep::AdvertGate},
      {"3:00 reached", with([](auto& p) { p.minute = 3; }), PublishStep::TooLong},
      {"too long wins over no title", with([](auto& p) {
         p.minute = 4;
         p.title_chars = 0;
       }),
       PublishStep::TooLong},
      {"empty title", with([](auto& p) { p.title_chars = 0; }), PublishStep::NoTitle},
      {"one-letter title", with([](auto& p) { p.title_chars = 1; }), PublishStep::NoTitle},
      {"two-letter title", with([](auto& p) { p.title_chars = 2; }), PublishStep::AdvertGate},
      {"logged out, first press", with([](auto& p) { p.flag_login = 0; }),
       PublishStep::ConfirmAnonymous},
      {"no title wins over the confirmation", with([](auto& p) {
         p.flag_login = 0;
         p.title_chars = 1;
       }),
       PublishStep::NoTitle},
      {"logged out, confirmed", with([](auto& p) {
         // The state after a first press has been answered with the confirmation: still logged
         // out, but flag_anonym is set, so the press moves on to the gate.
         p.flag_login = 0;
         p.flag_anonym = 1;
       }),
       PublishStep::AdvertGate},
      {"after a failed or rewarded video", with([](auto& p) { p.flag_adwatch = 1; }),
       PublishStep::UploadNow},
      {"video done, adverts off too", with([](auto& p) {
         // Both ways past the gate are open. UploadNow shows that the finished video is looked at
         // before the campaign; the other order would give UploadAdvertsOff.
         p.flag_adwatch = 1;
         p.admob_campaign = 0;
       }),
       PublishStep::UploadNow},
      {"confirmation before the free upload", with([](auto& p) {
         // A finished video does not replace the confirmation; a logged-out user is still asked
         // first.
         p.flag_login = 0;
         p.flag_adwatch = 1;
       }),
       PublishStep::ConfirmAnonymous},
      {"adverts off", with([](auto& p) { p.admob_campaign = 0; }), PublishStep::UploadAdvertsOff},
      {"adverts off (negative)", with([](auto& p) { p.admob_campaign = -1; }),
       PublishStep::UploadAdvertsOff},
  };
  // The message names the failing case, since the loop reports the same source line for all of
  // them.
  for (const auto& c : cases) EXPECT_EQ(publish_step(c.p), c.step) << c.why;
}

}  // namespace
}  // namespace jr::publish
