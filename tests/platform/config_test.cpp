// Configuration: the shipped assets/config.json reads completely; faults name their path.
#include "platform/config.h"

#include <gtest/gtest.h>

namespace jr::platform {
namespace {

// JR_SOURCE_DIR is a string literal joined to the path at compile time, so the test reads the same
// file from whatever directory it is run in. The count of 8 and the edition codes below are tied
// to that file's contents and change with it.
TEST(Config, ShippedFileReads) {
  const Config c = Config::from_file(JR_SOURCE_DIR "/assets/config.json");
  EXPECT_EQ(c.editions.size(), 8u);
  EXPECT_EQ(c.edition("EN").web.back(), '/');
  EXPECT_FALSE(c.edition("RO_KZ").fb_page.empty());
  EXPECT_THROW(c.edition("XX"), std::out_of_range);
  EXPECT_FALSE(c.secure_endpoint.empty());
  EXPECT_FALSE(c.radio_stream.empty());
  EXPECT_FALSE(c.graph_base.empty());
  // RO_KZ has its own advert ids; every other edition shares the "OTHER" ones.
  EXPECT_NE(c.ad("interstitial", "RO_KZ", "IOS"), c.ad("interstitial", "EN", "IOS"));
  EXPECT_EQ(c.ad("rewarded", "FR", "ANDROID"), c.ad("rewarded", "SP", "ANDROID"));
  EXPECT_FALSE(c.ad("app_id", "EN", "ANDROID").empty());
  // A missing advert id gives an empty string, whereas the unknown edition above throws.
  EXPECT_EQ(c.ad("banner", "EN", "ANDROID"), "");
}

TEST(Config, FaultsNameThePath) {
  const std::string fb =
      R"("facebook":{"app_id_kz":"1","app_id_multi":"2","graph_base":"g/","web_base":"w/"})";
  // The valid remainder of a configuration, without outer braces, editions or a leading comma;
  // each case that uses it adds those itself, so the fault lies in the part written out in the
  // case.
  const std::string good_rest = R"("secure_endpoint":"https://x/","radio_stream":"http://x/r",)" +
                                fb + R"(,"ads":{"app_id":{"OTHER":{"IOS":"a"}}})";
  const std::pair<std::string, std::string> cases[] = {
      {"{" + good_rest + "}", "$.editions: missing"},
      {R"({"editions":{"EN":{"web":"http://x/en"}},)" + good_rest + "}",
       "$.editions.EN.web: must end"},
      {R"({"editions":{"EN":{"web":5}},)" + good_rest + "}", "$.editions.EN.web: must be a text"},
      {R"({"editions":{"EN":{"web":"http://x/"}},"secure_endpoint":"s"})",
       "$.radio_stream: missing"},
      {R"({"editions":{"EN":{"web":"http://x/"}},"build":{"app":1},)" + good_rest + "}",
       "$.build.app"},
      {"[1,2]", "must be an object"},
      {"{", "not valid JSON"},
      // Numbers beyond a double, where a number is not even read.
      {R"({"build":{"version":1e999},)" + good_rest + "}", "not valid JSON"},
      {R"({"editions":{"EN":{"web":"http://x/","n":-1e999}},)" + good_rest + "}", "not valid JSON"},
  };
  for (const auto& [json, message] : cases) {
    try {
      // from_json has to throw for the loop to reach the catch; ADD_FAILURE records a miss without
      // stopping, so the remaining cases still run.
      Config::from_json(json);
      ADD_FAILURE() << "no fault for " << json;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  // The same good_rest with a sound edition is accepted, which shows that the faults above came
  // from the altered parts.
  const Config ok =
      Config::from_json(R"({"editions":{"EN":{"web":"http://x/"}},)" + good_rest + "}");
  EXPECT_EQ(ok.app, "KZ");  // build settings keep their defaults when absent
  EXPECT_EQ(ok.ad("app_id", "EN", "IOS"), "a");
}

}  // namespace
}  // namespace jr::platform
