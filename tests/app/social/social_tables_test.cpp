// Tables of the social feature's pure functions: identity strings, the page slug's id and
// hashtag, the like addresses, the profile JSON, the advert rule and the ad identifiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "app/social/ad_rule.h"
#include "app/social/ad_units.h"
#include "app/social/fb_page.h"
#include "app/social/identity.h"
#include "app/social/like_links.h"
#include "app/social/profile_json.h"
#include "platform/config.h"

namespace jr::app {
namespace {

// The id inside the user record is left empty, so the 1234 at the front of each string can only
// come from the first argument. The normal form fills its five profile places with 0, which keeps
// it at seven fields like the login form, while the secure form has three.
TEST(Identity, TheThreeFormsOfOneLogin) {
  FacebookUser u{"", "Ana Pop", "Ana", "Pop", "ana@example.org", "female"};
  EXPECT_EQ(login_identity("1234", u), "1234|Ana Pop|Ana|Pop|ana@example.org|female|FB");
  EXPECT_EQ(secure_identity("1234", "EAAtoken"), "1234|EAAtoken|FB");
  EXPECT_EQ(normal_identity("1234"), "1234|0|0|0|0|0|FB");
}

TEST(Identity, MissingFieldsStayInPlaceAndBarsCannotShiftThem) {
  FacebookUser declined{"", "Ion", "Ion", "", "", ""};
  EXPECT_EQ(login_identity("9", declined), "9|Ion|Ion||||FB");  // seven fields still
  // A bar separates the fields, so a bar inside a value would push every later field one place
  // along. Here A|B becomes A B and x|y@z becomes x y@z, and a split at the bars still gives seven
  // fields.
  FacebookUser odd{"", "A|B", "A", "B", "x|y@z", "male"};
  EXPECT_EQ(login_identity("9", odd), "9|A B|A|B|x y@z|male|FB");
}

// The id and the hashtag do not have to cut the slug at the same place. Grentu-100000000000002 has
// its only hyphen at index 6, before index 9, so the id is the whole slug while the hashtag still
// ends at the word. Hashtags come out in lower case, with the hyphen between words dropped.
TEST(FbPage, NumericIdAndHashtag) {
  struct Case {
    const char* slug;
    const char* id;
    const char* hashtag;
  };
  // In the long last row the hyphen is at index 10, so the id runs from index 11 to index 49: 39
  // of its 45 digits.
  const Case cases[] = {
      // The id's hyphen is the first one at or after index 9.
      {"Grentu-Radio-100000000000002", "100000000000002", "#grenturadio"},
      {"Pivolt-Bancuri-Audio-123", "Audio-123", "#pivoltbancuri"},  // index 14: "-Audio"
      {"Abcdefghij-555", "555", "#abcdefghij"},
      // No hyphen from index 9 on: the first 50 characters are the id.
      {"100000000000001", "100000000000001", "#100000000000001"},
      {"Grentu-100000000000002", "Grentu-100000000000002", "#grentu"},
      {"", "", "#"},
      // The id stops before index 50.
      {"Longnamexx-123456789012345678901234567890123456789012345",
       "123456789012345678901234567890123456789", "#longnamexx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_numeric_id(c.slug), c.id) << c.slug;
    EXPECT_EQ(page_hashtag(c.slug), c.hashtag) << c.slug;
  }
}

TEST(FbPage, EveryShippedSlugGivesANumericIdAndTheProductsHashtag) {
  // Each edition's product name; a page's name is the product and "Radio".
  const std::map<std::string, std::string> product = {
      {"RO", "pivolt"},  {"RO_KZ", "pivolt"}, {"EN", "grentu"},    {"FR", "moskaro"},
      {"IT", "tefluna"}, {"PT_BR", "drabix"}, {"PT_PT", "drabix"}, {"SP", "olvento"}};
  for (const char* file : {JR_SOURCE_DIR "/assets/config.json",
                           JR_SOURCE_DIR "/tests/platform/desktop/fixtures/assets/config.json"}) {
    SCOPED_TRACE(file);
    const auto config = platform::Config::from_file(file);
    // Equal sizes, together with product.at(code) below, which throws on an unknown code, make
    // both configurations list exactly the editions of this table. A new edition therefore needs a
    // row here and an entry in both files.
    ASSERT_EQ(config.editions.size(), product.size());
    for (const auto& [code, edition] : config.editions) {
      SCOPED_TRACE(code + ": " + edition.fb_page);
      const std::string id = page_numeric_id(edition.fb_page);
      // all_of is true for an empty range, so the digit check below would let an empty id through
      // without this line.
      EXPECT_FALSE(id.empty());
      EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
          << id;
      // An id cut short would still be all digits and pass the check above; only the comparison
      // with the slug's end reveals the cut. It also requires a hyphen right before the id.
      EXPECT_TRUE(edition.fb_page.ends_with("-" + id));  // the whole id, not cut at index 50
      EXPECT_EQ(page_hashtag(edition.fb_page), "#" + product.at(code) + "radio");
      // The page like opens the Facebook app's page link by that id.
      EXPECT_EQ(page_like_links("ANDROID", "https://fb.example/", edition.fb_page).app_link,
                "fb://page/" + id);
    }
  }
}

TEST(LikeLinks, PostPerPlatform) {
  auto a = post_like_links("ANDROID", "https://fb.example/", "111_222");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->web_fallback, "https://fb.example/111/posts/222");
  EXPECT_EQ(a->app_link, "fb://facewebmodal/f?href=https://fb.example/111/posts/222");
  // The base address has no closing slash this time, yet the web address equals the Android one:
  // the join gives one slash either way.
  auto i = post_like_links("IOS", "https://fb.example", "111_222");
  ASSERT_TRUE(i);
  EXPECT_EQ(i->web_fallback, "https://fb.example/111/posts/222");
  EXPECT_EQ(i->app_link, "fb://story?id=111_222");
}

// A post id is two runs of digits joined by a single underscore. The parts go into an address, so
// ids such as 111_22?x=1 or ../1_2, which would change its query or path, give no link at all.
TEST(LikeLinks, PostIdsThatGiveNoLink) {
  for (const char* bad : {"0", "", "_", "111_", "_222", "1_2_3", "111_22?x=1", "../1_2", "a_b"})
    EXPECT_FALSE(post_like_links("ANDROID", "https://fb.example/", bad)) << bad;
}

TEST(LikeLinks, PagePerPlatform) {
  const char* slug = "Grentu-Radio-100000000000002";
  auto a = page_like_links("ANDROID", "https://fb.example/", slug);
  EXPECT_EQ(a.app_link, "fb://page/100000000000002");
  EXPECT_EQ(a.web_fallback, "https://fb.example/Grentu-Radio-100000000000002");
  // On iOS both links carry the numeric id, whereas the Android web address keeps the full slug.
  auto i = page_like_links("IOS", "https://fb.example/", slug);
  EXPECT_EQ(i.app_link, "fb://page/?id=100000000000002");
  EXPECT_EQ(i.web_fallback, "https://fb.example/100000000000002");
}

TEST(ProfileJson, ReadsTheFiveFields) {
  auto u = parse_profile(
      R"({"id":"77","name":"Ana Pop","first_name":"Ana","last_name":"Pop","gender":"female",)"
      R"("email":"ana@example.org"})");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->id, "77");
  EXPECT_EQ(u->name, "Ana Pop");
  EXPECT_EQ(u->first_name, "Ana");
  EXPECT_EQ(u->last_name, "Pop");
  EXPECT_EQ(u->gender, "female");
  EXPECT_EQ(u->email, "ana@example.org");
}

// A null, a number or an array where text is expected reads as empty, just like a missing field,
// and does not cost the user the rest of the profile. The id is missing here too.
TEST(ProfileJson, AbsentOrOddFieldsReadEmpty) {
  auto u = parse_profile(R"({"name":"Ion","email":null,"gender":5,"first_name":["x"]})");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->name, "Ion");
  EXPECT_EQ(u->email, "");
  EXPECT_EQ(u->gender, "");
  EXPECT_EQ(u->first_name, "");
  EXPECT_EQ(u->last_name, "");
}

TEST(ProfileJson, BadAnswersGiveNoProfile) {
  // Valid JSON is not enough: an array, a string, a number and null are refused, and so is the
  // well-formed error object at the end.
  for (const char* bad : {"", "not json", "{\"name\":", "[1,2]", "\"text\"", "42", "null",
                          R"({"error":{"message":"Invalid OAuth access token","code":190}})"})
    EXPECT_FALSE(parse_profile(bad)) << bad;
}

TEST(AdRule, WhenAnAdvertIsDue) {
  struct Case {
    AdCount a;
    bool due;
  };
  // The campaign and the block are conditions of both ways to an advert. With those met, either
  // the counter equals its reference exactly or move_down is 0, so a counter of 7 against 2 is due
  // with move_down 0 but not with 2.
  const Case cases[] = {
      {{1, 0, 2, 2, 1}, true},   // the count reached
      {{1, 0, 1, 2, 1}, false},  // not yet
      {{1, 0, 3, 2, 1}, false},  // passed: waits for the reset
      {{1, 1, 2, 2, 1}, false},  // blocked
      {{0, 0, 2, 2, 1}, false},  // campaign off
      {{-1, 0, 2, 2, 0}, false},
      {{1, 0, 7, 2, 0}, true},   // the panel's first close, whatever the count
      {{1, 1, 7, 2, 0}, false},  // ... but not while blocked
      {{1, 0, 7, 2, 2}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(advert_due(c.a), c.due) << c.a.campaign << " " << c.a.flag_admob << " " << c.a.counter
                                      << " " << c.a.counter_ref << " " << c.a.move_down;
}

TEST(AdUnits, ByBuildEditionAndPlatform) {
  // Each entry has a different value, so a lookup that mixes up the build, the edition, the
  // platform or the kind of advert shows in the result.
  platform::Config cfg;
  cfg.ads["app_id"]["RO_KZ"]["ANDROID"] = "pub~1";
  cfg.ads["app_id"]["RO_KZ"]["IOS"] = "pub~2";
  cfg.ads["app_id"]["OTHER"]["ANDROID"] = "pub~3";
  cfg.ads["app_id"]["OTHER"]["IOS"] = "pub~4";
  cfg.ads["interstitial"]["RO_KZ"]["IOS"] = "pub/5";
  cfg.ads["interstitial"]["OTHER"]["IOS"] = "pub/6";
  cfg.ads["rewarded"]["RO_KZ"]["IOS"] = "pub/7";
  cfg.ads["rewarded"]["OTHER"]["IOS"] = "pub/8";
  EXPECT_EQ(ad_app_id(cfg, "KZ", "ANDROID"), "pub~1");
  EXPECT_EQ(ad_app_id(cfg, "KZ", "IOS"), "pub~2");
  EXPECT_EQ(ad_app_id(cfg, "MULTI", "ANDROID"), "pub~3");
  EXPECT_EQ(ad_app_id(cfg, "MULTI", "IOS"), "pub~4");
  EXPECT_EQ(edition_ad_units(cfg, "RO_KZ", "IOS").interstitial, "pub/5");
  EXPECT_EQ(edition_ad_units(cfg, "RO_KZ", "IOS").rewarded, "pub/7");
  // RO has no row of its own and must fall to OTHER, not to RO_KZ, whose code merely starts the
  // same way.
  for (const char* e : {"RO", "EN", "SP"}) {
    EXPECT_EQ(edition_ad_units(cfg, e, "IOS").interstitial, "pub/6") << e;
    EXPECT_EQ(edition_ad_units(cfg, e, "IOS").rewarded, "pub/8") << e;
  }
}

}  // namespace
}  // namespace jr::app
