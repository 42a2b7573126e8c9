// The command texts: names, field order and empty fields.
#include "app/protocol/commands.h"

#include <gtest/gtest.h>

namespace jr::app {
namespace {

// Field counts are part of the format. click_play_radio still sends its two fields, as 0 and
// nothing, while exit has no separator at all. search_teller leaves the joke text empty so that
// the teller stays in the third place: "search||1234" asks for a teller, "search|1234" would
// search for the text 1234.
TEST(Commands, TextsAsTheServerReadsThem) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {cmd::welcome(), "welcome|"},
      {cmd::access("ORG", "en_US"), "access|ORG|en_US"},
      {cmd::exit(), "exit"},
      {cmd::click_play(123, "Un banc"), "click_play|123|Un banc"},
      {cmd::click_play_radio(), "click_play|0|"},
      {cmd::search_all(), "search|"},
      {cmd::search_text("bulă"), "search|bulă"},
      {cmd::search_teller("ALL"), "search||ALL"},
      {cmd::search_teller("1234"), "search||1234"},
      {cmd::check_vote("PLUS", 123, 456), "check_vote|PLUS|123|456"},
      {cmd::check_vote("MINUS", 7, 0), "check_vote|MINUS|7|0"},
      {cmd::click_report(9, "t"), "click_report|9|t"},
      {cmd::click_like("EN"), "click_like|EN"},
      {cmd::click_share(0), "click_share|0"},
      {cmd::login("FR"), "login|FR"},
      {cmd::logout(), "logout"},
      {cmd::ad_opened("nav"), "ad_opened|nav"},
      {cmd::ad_closed("down"), "ad_closed|down"},
      {cmd::ad_click("send"), "ad_click|send"},
      {cmd::ad_failed_rewarded(3, "no fill"), "ad_failed|rew|3|no fill"},
      {cmd::ad_failed_interstitial(), "ad_failed|int"},
      {cmd::ad_reward("send"), "ad_reward|send"},
      {cmd::click_start_rec(), "click_start_rec"},
      {cmd::click_stop_rec(), "click_stop_rec"},
  };
  // EXPECT rather than ASSERT, so one run lists each text that differs.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Commands, TrimiteCarriesElevenFieldsInOrder) {
  cmd::TrimiteFields f;
  f.banc_id_trimite = 0;
  f.title = "Bulă";
  f.background = "backgr_2";
  // The number must go out in its short decimal form, "2.3", with no padding zeros and no binary
  // rounding tail.
  f.rate_times_two = 2.3;
  f.length_seconds = 13;
  f.locale = "ro_RO";
  f.country = "RO";
  f.activity_avg = 41;
  f.platform = "ANDROID";
  f.main_session_id = "77";
  // This value holds separators of its own and goes in unescaped. The finished text therefore
  // splits into 19 pieces: the name, ten single fields and these eight, so it has to stay the last
  // field.
  f.fb_response = "0|0|0|0|0|0|0|0";
  EXPECT_EQ(cmd::trimite(f),
            "trimite|0|Bulă|backgr_2|2.3|13|ro_RO|RO|41|ANDROID|77|0|0|0|0|0|0|0|0");
}

}  // namespace
}  // namespace jr::app
